#pragma once
// What one image in memory costs, by the form its pixels are kept in, for the developer
// reports (the image dump and the video statistics).
#include <cstdint>
#include <vector>

namespace Lumo {

class MemoryImage;

struct ImageMemoryUse {
    std::uint64_t bits = 0;          // "mBits": the 32-bit pixels
    std::uint64_t palette = 0;       // "Palletized": indices and the 256-colour table
    std::uint64_t surface = 0;       // "DDSurface": a display surface
    std::uint64_t texture = 0;       // "Texture": the 3-D renderer's textures
    int textureFormat = 0;           // their format code (0 without textures)
    bool hasTexture = false;
    std::uint64_t nativeAlpha = 0;   // "NativeAlpha": display-format pixels
    std::uint64_t alphaRuns = 0;     // "RLAlpha"
    std::uint64_t nonBlackRuns = 0;  // "RLAdditive"
    bool drawsFromBits = false;      // "Volatile"
    bool alphaForced = false;        // "Forced"
    bool hasTranslucency = false;    // "HasAlpha"
    bool hasTransparency = false;    // "HasTrans"

    std::uint64_t Total() const
    {
        return bits + palette + surface + texture + nativeAlpha + alphaRuns + nonBlackRuns;
    }
};

ImageMemoryUse MeasureImageMemory(const MemoryImage& image);

// The image's pixels as 32-bit ARGB, width x height values, read without changing the image:
// from a copy of it, or for a surface image whose pixels live only in its surface through a
// second image over that surface. False when there are none.
bool ReadImagePixels(MemoryImage& image, std::vector<std::uint32_t>& pixels);

// "A8R8G8B8", "A4R4G4B4", "R5G6B5", "Palette8", or "" for another code.
const char* TextureFormatName(int formatCode);

}  // namespace Lumo
