#pragma once
// The one cap on picture sizes that every image, loader and surface checks before it
// allocates pixels, so that a damaged file or a bad request can never ask for more.
#include <cstddef>
#include <cstdint>

namespace Lumo {

// Longest side of any image, in pixels.
inline constexpr int kMaxImageSide = 16384;
// Most pixels in one image: 64 Mpixel, 256 MiB of 32-bit pixels.
inline constexpr std::size_t kMaxImagePixels = std::size_t{1} << 26;

// Sources of a stretching blit at least this wide or high are refused, as by the rotated blit.
inline constexpr int kMaxStretchSide = 32768;

// True when an image of width x height may be made. Sizes are taken as 64-bit so callers
// can pass values read from files before narrowing them.
constexpr bool IsImageSizeAllowed(std::int64_t width, std::int64_t height)
{
    return width >= 0 && height >= 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           static_cast<std::size_t>(width) * static_cast<std::size_t>(height) <= kMaxImagePixels;
}

}  // namespace Lumo
