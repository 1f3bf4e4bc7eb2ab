#pragma once
// A libjpeg source manager that reads a JPEG stream through the archive file functions.
#include "framework/media/PakFileFunctions.h"

struct jpeg_decompress_struct;

namespace Lumo {

// Makes the decompressor read from `file` (4096 bytes at a time). A stream that ends early
// gets an end-of-image marker and a warning; an empty one is an error.
void SetPakJpegSource(jpeg_decompress_struct* info, PakFile* file);

}  // namespace Lumo
