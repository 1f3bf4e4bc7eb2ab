// TGA files: 32-bit uncompressed true-colour pictures only. Rows are stored bottom row
// first, whatever the descriptor byte says; pixels are little-endian 0xAARRGGBB words.
#include <algorithm>
#include <bit>
#include <cstring>

#include "framework/display/ImageLimits.h"
#include "framework/media/ImageLib.h"
#include "framework/media/PakFileFunctions.h"

namespace Lumo {

namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr std::uint8_t kUncompressedTrueColor = 2;

}  // namespace

ImagePtr LoadTgaImage(std::string_view path) {
    const PakFilePtr scoped = PakFOpen(path, "rb");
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
    if (width == 0 || height == 0 || !IsLoadedSizeAllowed(width, height)) return nullptr;

    // The image ID and a colour map (which true-colour pixels do not use) lie before the pixels.
    long skip = static_cast<long>(idLength);
    if (colorMapType == 1) skip += static_cast<long>(colorMapLength) * static_cast<long>((colorMapEntryBits + 7) / 8);
    if (skip > 0 && PakFSeek(file, skip, SEEK_CUR) != 0) return nullptr;

    // Rows go straight from the file into their place in the picture, and only the rows the
    // file holds are read; a small picture whose file is short keeps transparent black pixels
    // where the file holds none, a larger one must be held whole.
    const long start = PakFTell(file);
    if (start < 0) return nullptr;
    const std::uint64_t end = PakFileSize(file);
    const std::size_t held = end > static_cast<std::uint64_t>(start) ? static_cast<std::size_t>(end - static_cast<std::uint64_t>(start)) : 0;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (!IsHeldByFile(pixels, pixels * 4, held, kTgaBytesPerByte)) return nullptr;
    const int rowsHeld = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(height),
                                                                (held + rowBytes - 1) / rowBytes));

    auto image = std::make_unique<ImageLib::Image>(width, height);
    std::uint32_t* bits = image->GetBits();
    for (int row = 0; row < rowsHeld; ++row) {
        std::uint32_t* out = bits + static_cast<std::size_t>(height - 1 - row) * static_cast<std::size_t>(width);
        const std::size_t got = PakFRead(out, 1, rowBytes, file);
        if constexpr (std::endian::native == std::endian::big) {
            // The file's pixels are little-endian words.
            for (int x = 0; x < width; ++x) {
                const std::uint32_t v = out[x];
                out[x] = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
            }
        }
        if (got < rowBytes) {
            std::memset(reinterpret_cast<std::uint8_t*>(out) + got, 0, rowBytes - got);
            break;
        }
    }
    return image;
}

}  // namespace Lumo
