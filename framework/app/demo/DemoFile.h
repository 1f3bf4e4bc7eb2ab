#pragma once
// The demo file: a little-endian header (magic, format version, random seed, the product
// version text, the marker block, the demo's length in updates) followed by the bytes of the
// record log. Reading checks every length against the bytes left before it allocates.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace Lumo {

inline constexpr std::uint32_t kDemoFileMagic = 0x42BEEF78;
inline constexpr std::int32_t kDemoFileVersion = 2;
// Larger files are refused unread: hours of input take a few megabytes, and every bit
// position of a log this size still fits an int.
inline constexpr std::size_t kMaxDemoFileBytes = 64u * 1024u * 1024u;

struct DemoFileContents {
    std::int32_t version = kDemoFileVersion;
    std::uint32_t randomSeed = 0;
    std::string productVersion;
    // (name, update number), in file order.
    std::list<std::pair<std::string, int>> markers;
    std::int32_t length = 0;
    std::vector<std::uint8_t> records;
};

// The file's bytes, always in the current format version.
std::vector<std::uint8_t> EncodeDemoFile(const DemoFileContents& contents);

enum class DemoFileStatus {
    Ok,
    Invalid,       // not a demo file, or damaged
    OtherVersion,  // recorded by another version of the program
};
// Reads a demo file's bytes. With OtherVersion the seed and the recorded version text are
// filled in. The record log must consist of whole records.
DemoFileStatus DecodeDemoFile(const std::uint8_t* data, std::size_t size, const std::string& productVersion,
                              DemoFileContents& contents);

// The user's message for a status other than Ok.
std::string DemoFileErrorText(DemoFileStatus status, const DemoFileContents& contents);

}  // namespace Lumo
