#include "tools/imgpack/TgaWriter.h"

#include <cstdint>

namespace imgpack {

namespace {

constexpr std::uint8_t kUncompressedTrueColor = 2;
constexpr std::uint8_t kAlphaBits = 8;  // descriptor: 8 alpha bits, origin at the bottom left

void PutWord(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

std::string EncodeTga(const Lumo::ImageLib::Image& image) {
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    std::string out;
    out.reserve(18 + static_cast<std::size_t>(width) * height * 4);
    out += '\0';  // no image ID
    out += '\0';  // no colour map
    out += static_cast<char>(kUncompressedTrueColor);
    out.append(5, '\0');  // colour map origin, length and entry size: none
    PutWord(out, 0);      // x origin
    PutWord(out, 0);      // y origin
    PutWord(out, static_cast<unsigned>(width));
    PutWord(out, static_cast<unsigned>(height));
    out += static_cast<char>(32);
    out += static_cast<char>(kAlphaBits);
    const std::uint32_t* bits = image.GetBits();
    for (int row = height - 1; row >= 0; --row) {
        const std::uint32_t* pixel = bits + static_cast<std::size_t>(row) * width;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixel[x];
            out += static_cast<char>(v & 0xFF);
            out += static_cast<char>((v >> 8) & 0xFF);
            out += static_cast<char>((v >> 16) & 0xFF);
            out += static_cast<char>(v >> 24);
        }
    }
    return out;
}

}  // namespace imgpack
