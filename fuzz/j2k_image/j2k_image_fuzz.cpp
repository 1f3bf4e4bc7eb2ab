// Fuzz target for the JPEG 2000 reader: the input is one picture file. A picture that loads
// keeps to the image size cap and holds a pixel for every position.
#include <cstddef>
#include <cstdint>

#include "framework/media/ImageLib.h"
#include "fuzz/picture_file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return media_fuzz::CheckPictureFile("input.j2k", Lumo::LoadJ2kImage, data, size);
}
