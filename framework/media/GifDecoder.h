#pragma once
// GIF data sub-blocks: a length byte (0 ends a chain) and that many bytes. The decoder
// itself is LoadGifImage (ImageLib.h).
#include <cstddef>
#include <cstdint>

#include "framework/media/PakFileFunctions.h"

namespace Lumo {

// Reads one sub-block into buffer (room for 255 bytes); returns the bytes read, 0 at the end
// of a chain or of the file.
std::size_t ReadGifSubBlock(PakFile* file, std::uint8_t* buffer);

}  // namespace Lumo
