// The search for markers in the program's image.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "framework/app/devtools/ModValReload.h"
#include "platform/memory.h"

namespace Lumo {

namespace {

constexpr std::size_t kScanChunkBytes = 1 << 20;
// Longer than any file name and two numbers: a longer text without its zero byte is no
// marker text.
constexpr std::size_t kMaxMarkerTextBytes = 4096;

// The zero-terminated text at the address, read no further than the end; nothing when no
// zero byte comes within reach.
std::optional<std::string> ReadMarkerText(std::uintptr_t at, std::uintptr_t end)
{
    std::string text;
    char piece[256];
    while (at < end && text.size() < kMaxMarkerTextBytes) {
        const std::size_t count = std::min<std::uintptr_t>(sizeof piece, end - at);
        if (!platform::read_memory(at, piece, count))
            return std::nullopt;
        const void* zero = std::memchr(piece, 0, count);
        if (zero != nullptr) {
            text.append(piece, static_cast<const char*>(zero) - piece);
            return text;
        }
        text.append(piece, count);
        at += count;
    }
    return std::nullopt;
}

}  // namespace

bool ScanBlockForMarkers(std::uintptr_t first, std::uintptr_t end, ModValFileMap& files)
{
    const std::string_view word(kModValMarkerWord);
    bool found = false;
    std::vector<char> chunk;
    // Each chunk repeats the last bytes of the one before, so a word across the seam is seen.
    for (std::uintptr_t at = first; at < end;) {
        const std::size_t count = std::min<std::uintptr_t>(kScanChunkBytes, end - at);
        chunk.resize(count);
        if (!platform::read_memory(at, chunk.data(), count))
            break;
        const std::string_view bytes(chunk.data(), count);
        for (std::size_t hit = bytes.find(word); hit != std::string_view::npos; hit = bytes.find(word, hit + 1)) {
            const std::uintptr_t wordAt = at + hit;
            if (wordAt < first + kModValMarkerWordOffset)
                continue;
            const auto text = ReadMarkerText(wordAt + word.size(), end);
            const auto parts = text ? SplitMarkerText(*text) : std::nullopt;
            if (!parts)
                continue;
            const auto* marker = reinterpret_cast<const volatile char*>(wordAt - kModValMarkerWordOffset);
            files[parts->fileName].lines[parts->line] = ModValMarkerEntry{marker, parts->second};
            found = true;
        }
        if (at + count >= end)
            break;
        at += count - (word.size() - 1);
    }
    return found;
}

void ScanForModValMarkers(ModValFileMap& files)
{
    std::uintptr_t blockFirst = 0;
    std::uintptr_t blockEnd = 0;
    for (const platform::MemoryRegion& region : platform::memory_regions()) {
        if (!region.readable || !region.image)
            continue;
        if (blockEnd != 0 && region.start == blockEnd) {
            blockEnd = region.end;
            continue;
        }
        if (blockEnd != 0 && ScanBlockForMarkers(blockFirst, blockEnd, files))
            return;
        blockFirst = region.start;
        blockEnd = region.end;
    }
    if (blockEnd != 0)
        ScanBlockForMarkers(blockFirst, blockEnd, files);
}

}  // namespace Lumo
