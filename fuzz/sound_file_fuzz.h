#pragma once
// Shared by the sound file fuzz targets: one sound manager on the headless output, and the
// checks every loaded sound must pass.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/media/DSoundManager.h"
#include "fuzz/media_fuzz_file.h"

namespace media_fuzz {

inline Lumo::DSoundManager& sound_manager() {
    static const std::unique_ptr<Lumo::DSoundManager> manager = [] {
        auto made = std::make_unique<Lumo::DSoundManager>(platform::WindowId{1}, false);
        made->SetCacheFolder("");  // readers only: nothing is cached
        return made;
    }();
    return *manager;
}

// A loaded sound has a playable format and no more data than `limit` bytes.
inline void CheckLoadedSound(bool loaded, std::size_t limit) {
    Lumo::DSoundManager& manager = sound_manager();
    Check(loaded == manager.HasBuffer(0) || !manager.IsReady(), "the answer matches the id's state");
    if (!loaded || !manager.IsReady()) return;
    const auto data = manager.GetVoiceData(0);
    Check(data != nullptr && data->format.valid(), "a loaded sound has a valid format");
    Check(data->bytes.size() <= limit, "a sound holds no more data than its file allows");
    Check(data->bytes.size() % data->format.block_align() == 0, "whole frames only");
    Check(manager.GetBufferSize(0) == data->bytes.size(), "the recorded size is the data's");
    manager.FreeSound(0);
}

}  // namespace media_fuzz
