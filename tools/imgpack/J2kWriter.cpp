/*
 * Splits a picture's packed pixels into red, green and blue planes, has the platform codec
 * compress them, and returns the bytes as a string.
 */
#include "tools/imgpack/J2kWriter.h"

#include <cstdio>

#include "platform/jpeg2000.h"

namespace imgpack {

std::optional<std::string> EncodeJ2k(const Lumo::ImageLib::Image& image, J2kContainer container) {
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    // Must precede the plane allocation: a negative size cast to size_t would become enormous.
    if (width <= 0 || height <= 0 || !image.GetBits()) return std::nullopt;

    platform::jpeg2000::Planes planes;
    planes.width = width;
    planes.height = height;
    planes.components.assign(3, std::vector<std::int32_t>(static_cast<std::size_t>(width) * height));
    const std::uint32_t* bits = image.GetBits();
    for (std::size_t i = 0; i < planes.components[0].size(); ++i) {
        // The pixel 0x80102030 gives 16, 32 and 48; its top byte, 0x80, is dropped without a
        // message.
        planes.components[0][i] = static_cast<std::int32_t>((bits[i] >> 16) & 0xFF);
        planes.components[1][i] = static_cast<std::int32_t>((bits[i] >> 8) & 0xFF);
        planes.components[2][i] = static_cast<std::int32_t>(bits[i] & 0xFF);
    }
    std::string error;
    const auto encoded = platform::jpeg2000::encode_lossless(
        planes, container == J2kContainer::Jp2 ? platform::jpeg2000::Container::Jp2
                                               : platform::jpeg2000::Container::CodeStream,
        error);
    if (!encoded) {
        // The codec's reason goes only to stderr; the caller just gets an empty result.
        std::fprintf(stderr, "imgpack: JPEG 2000: %s\n", error.c_str());
        return std::nullopt;
    }
    return std::string(encoded->begin(), encoded->end());
}

}  // namespace imgpack
