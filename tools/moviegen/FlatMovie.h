#pragma once
// A Theora stream of flat grey key frames written without the encoder: a header may declare a
// coded frame of any size the format holds (up to 1,048,560 pixels a side) and the file stays a
// few kilobytes, made in moments. What a hostile movie looks like, for the player's tests.
#include <string>

#include "tools/moviegen/TheoraWriter.h"

namespace moviegen {

// The bytes of an Ogg file: `keyFrames` flat key frames of the format's coded frame, the last
// of them followed by `empty` frames that show it again. Throws std::runtime_error when the
// format is one the stream cannot hold.
std::string FlatMovie(const MovieFormat& format, int keyFrames, int empty);

}  // namespace moviegen
