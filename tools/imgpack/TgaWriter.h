#pragma once
// 32-bit uncompressed true-colour TGA files, rows stored bottom row first (the order the
// game's reader takes them in), pixels as little-endian 0xAARRGGBB words.
#include <string>

#include "framework/media/ImageLib.h"

namespace imgpack {

std::string EncodeTga(const Lumo::ImageLib::Image& image);

}  // namespace imgpack
