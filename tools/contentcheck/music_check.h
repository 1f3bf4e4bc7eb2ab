#pragma once
// V13, the music main.pak ships under data\music\:
// - every play list (a ".txt" file) has LF line ends only and no empty line (the player would
//   take a carriage return into the song's name, and an empty line as a song that never
//   loads: the music stops there);
// - every entry names a song file of the game with its extension, and the song loads as the
//   music player loads it: a ".wav", ".ogg" or ".mp3" file is a stream that decodes to its
//   end, any other file a module the module player opens and renders;
// - one format a song: no two songs share a name without extension;
// - the songs of all play lists play within 2 dB of each other (RMS level of their first
//   minute as the player renders it), so no song is much louder than the one before it.
// Runs inside GameFiles: names resolve as in play.
#include <string>
#include <vector>

#include "tools/contentcheck/findings.h"

namespace harvora::tools {

void CheckMusic(const std::vector<std::string>& mainEntries, Findings& findings);

// Why the song file does not load as the music player loads it; empty when it does.
std::string SongFault(const std::string& name);

}  // namespace harvora::tools
