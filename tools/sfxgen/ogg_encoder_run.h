#pragma once
// Ogg Vorbis files of the content build come from the encoder program (tools/oggenc), which
// links libvorbis: the tools that link the game's libraries cannot (the game's integer
// decoder defines the same symbols). This runs it with the samples on its standard input.
#include <cstdint>
#include <string>
#include <vector>

namespace harvora::tools {

// The stream's serial number for a file: FNV-1a of its name without the folders, so a file
// gets the same serial wherever the build puts it.
std::uint32_t OggSerialFor(const std::string& path);

// Runs the encoder on one channel of samples at the rate; true with the stream, or false with
// the reason.
bool EncodeOgg(const std::string& encoder, const std::vector<std::int16_t>& samples, int rate, std::uint32_t serial,
               std::string& stream, std::string& error);

}  // namespace harvora::tools
