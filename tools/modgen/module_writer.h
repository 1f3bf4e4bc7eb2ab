#pragma once
// A song score (tools/sfxgen/song_score.h) as a four-channel "M.K." module: the 1084-byte
// header (title, 31 sample headers, the order table, "M.K."), 64-row patterns of 4 cells of
// 4 bytes, then the samples, made in place as 8-bit signed sounds from the score's voices.
//
// A sample is made at its base note for the period of C in the middle of the three octaves a
// module plays (428), so a note plays at the period of its distance from the base. The
// song's speed and tempo are set at the first row of the first pattern played (when they are
// not the players' 6 and 125), a silence is a volume of 0, and a song with fewer than 64 rows
// a pattern breaks each pattern after its last row; each takes a free effect column of its
// row. A note out of the three octaves, a row with no free effect column, or a sample longer
// than a module holds is a TableError at its score line.
#include <string>

#include "tools/sfxgen/song_score.h"

namespace harvora::tools {

// The module's bytes; the title is at most 20 characters.
std::string ModuleFile(const std::string& scoreFile, const Score& score, const std::string& title);

// The rate a sample is made at: the one at which the period 428 plays it at its own pitch.
constexpr double kModuleSampleRate = 7093789.2 / (2 * 428);

}  // namespace harvora::tools
