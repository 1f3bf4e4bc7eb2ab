#pragma once
// Small helpers shared by the media tests: raw archive bytes (for damaged archives the
// writer refuses to make), byte strings and a quiet image host.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/display/ImageHost.h"
#include "framework/media/PakInterface.h"
#include "framework/media/PakWriter.h"

namespace media_test {

// Image-host operations that do nothing, with no display behind them, over either host
// interface (the image host or the media host built on it); the tests' hosts override what
// they look at.
template <class Host>
class QuietImageHostOf : public Host {
public:
    void AddMemoryImage(Lumo::MemoryImage*) override {}
    void RemoveMemoryImage(Lumo::MemoryImage*) override {}
    void Remove3DData(Lumo::MemoryImage*) override {}
    bool Is3DAccelerated() const override { return false; }
    const Lumo::NativeDisplay* GetNativeDisplay() const override { return nullptr; }
    Lumo::D3DInterface* Get3DInterface() const override { return nullptr; }
    Lumo::SharedImageRef AcquireSharedImage(const std::string&, const std::string&, bool*) override { return {}; }
    void CleanSharedImages() override {}
    void MarkSharedImagesDirty() override {}
    void ReleaseImageLink(Lumo::MemoryImage*) override {}
};

using QuietImageHost = QuietImageHostOf<Lumo::ImageHost>;

inline std::vector<std::uint8_t> Bytes(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

inline std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i));
}

// One directory record as it lies in the file (before scrambling).
struct RawRecord {
    std::string name;
    std::int32_t size = 0;
    std::uint64_t fileTime = 0;
};

// Header, records, an optional end byte and the data, then scrambled. Everything can be set
// wrong on purpose.
inline std::string RawArchive(const std::vector<RawRecord>& records, std::string_view data, bool endByte = true,
                              std::uint32_t magic = Lumo::kPakMagic, std::uint32_t version = Lumo::kPakVersion) {
    std::string out;
    PutU32(out, magic);
    PutU32(out, version);
    for (const RawRecord& record : records) {
        out += '\0';
        out += static_cast<char>(record.name.size());
        out += record.name;
        PutU32(out, static_cast<std::uint32_t>(record.size));
        PutU32(out, static_cast<std::uint32_t>(record.fileTime));
        PutU32(out, static_cast<std::uint32_t>(record.fileTime >> 32));
    }
    if (endByte) out += static_cast<char>(Lumo::kPakEndOfDirectory);
    out += data;
    for (char& c : out) c = static_cast<char>(c ^ Lumo::kPakScrambleKey);
    return out;
}

inline std::string BuiltArchive(const std::vector<std::pair<std::string, std::string>>& files) {
    Lumo::PakWriter writer;
    for (const auto& [name, data] : files) writer.AddFile(name, Bytes(data));
    const std::vector<std::uint8_t> bytes = writer.Build();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace media_test
