// TGA files: 32-bit uncompressed true-colour pictures only. Rows are stored bottom row
// first, whatever the descriptor byte says; pixels are little-endian 0xAARRGGBB words.
#include <vector>

#include "framework/display/ImageLimits.h"
#include "framework/media/ImageLib.h"
#include "framework/media/PakFileFunctions.h"
#include "framework/media/ScopedPakFile.h"

namespace Lumo {

namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr std::uint8_t kUncompressedTrueColor = 2;

}  // namespace

ImagePtr LoadTgaImage(std::string_view path) {
    ScopedPakFile scoped(PakFOpen(path, "rb"));
    if (!scoped) return nullptr;
    PakFile* file = scoped.get();

    std::uint8_t header[kHeaderSize];
    if (PakFRead(header, 1, kHeaderSize, file) != kHeaderSize) return nullptr;
    const unsigned idLength = header[0];
    const unsigned colorMapType = header[1];
    const unsigned imageType = header[2];
    const unsigned colorMapLength = header[5] | (header[6] << 8);
    const unsigned colorMapEntryBits = header[7];
    const int width = header[12] | (header[13] << 8);
    const int height = header[14] | (header[15] << 8);
    const unsigned depth = header[16];
    if (depth != 32 || imageType != kUncompressedTrueColor) return nullptr;
    if (width == 0 || height == 0 || !IsImageSizeAllowed(width, height)) return nullptr;

    // The image ID and a colour map (which true-colour pixels do not use) lie before the pixels.
    long skip = static_cast<long>(idLength);
    if (colorMapType == 1) skip += static_cast<long>(colorMapLength) * static_cast<long>((colorMapEntryBits + 7) / 8);
    if (skip > 0 && PakFSeek(file, skip, SEEK_CUR) != 0) return nullptr;

    auto image = std::make_unique<ImageLib::Image>(width, height);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> data(rowBytes * static_cast<std::size_t>(height), 0);
    // A short file leaves the pixels it does not hold transparent black.
    PakFRead(data.data(), 1, data.size(), file);

    std::uint32_t* bits = image->GetBits();
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* in = data.data() + static_cast<std::size_t>(row) * rowBytes;
        std::uint32_t* out = bits + static_cast<std::size_t>(height - 1 - row) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x, in += 4)
            out[x] = static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
                     (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
    }
    return image;
}

}  // namespace Lumo
