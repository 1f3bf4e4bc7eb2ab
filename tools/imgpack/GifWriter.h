#pragma once
// GIF 89a files of one picture, written with our own LZW coder: a global colour table of
// the picture's opaque colours (reduced to the 255 or 256 the table holds by median cut when
// there are more), and, when the picture has transparent pixels, one more entry that a
// graphic control extension names as the transparent colour. A pixel whose alpha is below
// 128 is transparent; the others become opaque. Interlaced files store their rows in the four
// passes of the format (every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd
// from 1).
#include <cstdint>
#include <string>
#include <vector>

#include "framework/media/ImageLib.h"

namespace imgpack {

std::string EncodeGif(const Lumo::ImageLib::Image& image, bool interlaced);

// The LZW code stream of the indices (each below 2^minimumCodeSize), codes packed least
// significant bit first, as the image data of a GIF holds it before its cut into sub-blocks:
// a clear code first, a clear code again whenever the table fills, the end code last.
std::string LzwEncode(const std::vector<std::uint8_t>& indices, int minimumCodeSize);

// The rows in the order an interlaced GIF stores them.
std::vector<int> InterlacedRowOrder(int height);

}  // namespace imgpack
