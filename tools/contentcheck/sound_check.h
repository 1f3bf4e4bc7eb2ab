#pragma once
// V12, the sound files main.pak ships under data\sounds\, each read with the game's reader of
// its format (tools/contentcheck/sound_probe.h):
// - a format the game plays from an archive: ".wav", ".ogg" or ".au";
// - one format a name: the loader takes ".wav", then ".ogg", then ".au", so a second file of
//   the same name would never play;
// - a WAV file is PCM, 8 or 16 bits, 1 or 2 channels, and its "fmt " chunk comes before its
//   "data" (the reader plays data met before any "fmt " as 16-bit mono 22050 Hz);
// - an Ogg Vorbis file decodes; an AU file has encoding 1 (mu-law) or 2 (8-bit linear).
// The sounds that screens play by name are checked with the other things they read
// (required_check.h). Runs inside GameFiles.
#include <string>
#include <vector>

#include "tools/contentcheck/findings.h"
#include "tools/contentcheck/sound_probe.h"

namespace harvora::tools {

void CheckSounds(const std::vector<std::string>& mainEntries, SoundProbe& sounds, Findings& findings);

}  // namespace harvora::tools
