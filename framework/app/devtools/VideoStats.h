#pragma once
// The video-memory report of the developer keys: images, sounds, display and texture memory.
#include <array>
#include <cstdint>
#include <string>

namespace Lumo {

struct VideoStats {
    bool is3D = false;
    int images = 0;
    int sounds = 0;
    // The display's video memory; both 0 where the display cannot tell.
    std::uint64_t videoTotal = 0;
    std::uint64_t videoFree = 0;
    std::uint64_t textureBytes = 0;
    // Images and texture bytes per texture format: A8R8G8B8, A4R4G4B4, R5G6B5, Palette8.
    std::array<int, 4> formatImages{};
    std::array<std::uint64_t, 4> formatBytes{};
};

// The report's text, every line ending in "\r\n".
std::string FormatVideoStats(const VideoStats& stats);

}  // namespace Lumo
