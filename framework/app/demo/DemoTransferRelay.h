#pragma once
// Connects HTTP transfers with demos. Recording appends each change of a transfer's result to
// the demo log; playback hands a transfer the record that the log delivers for its id, which
// it keeps until the transfer polls (the polling may happen on another thread).
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "framework/app/net/HTTPTransfer.h"

namespace Lumo {

class LumoAppBase;

class DemoTransferRelay final : public HTTPDemoChannel {
public:
    explicit DemoTransferRelay(LumoAppBase& application) : application_(application) {}

    bool IsPlayingDemo() override;
    bool IsRecordingDemo() override;
    bool TakeTransferRecord(int transferId, int& result, std::string& body) override;
    void WriteTransferRecord(int transferId, int result, const std::string& body) override;

    // Playback: a transfer record came due; the newest one per transfer is kept.
    void Deliver(std::uint32_t transferId, int result, std::string body);

private:
    LumoAppBase& application_;
    std::mutex lock_;
    std::map<std::uint32_t, std::pair<int, std::string>> delivered_;
};

}  // namespace Lumo
