#pragma once
// The record of a game in its ".game" file (an object stream), version 2:
//
//    1 int32 version (2)                 15 int32 level
//    2 the game holder (shared reference) 16 int32 skill points
//    3 the kind                          17 enabled towns (string set)
//    4 int32 farm count                  18 enabled farms (string set)
//    5 the farms' records, by name       19 bug items remaining (string-to-int map)
//    6 int32 town count                  20 reserved names (string set)
//    7 the towns' records, by name       21 the skill table
//    8 int32 0, location name, in farm, in town (bytes)   22 the skill events
//    9 the game's inventory              23 marks (string set)
//   10 the current weapon (shared reference; null without one)   24 the tutorial
//   11 int32 money                       25 comics shown (byte)
//   12 int32 money earned (since 1)      26 bug items total (since 2)
//   13 int32 day                         27 helper hired (byte)
//   14 int32 experience                  28 the helper's record (when hired)
//
// The farms, towns and helper write and read their own records (game_parts.h); each is reached
// from here only. The reader refuses a version above 2, farm and town counts above their cap or
// beyond the data, and a location name that is not a safe file name ([A-Za-z0-9_-]), since it
// names the location's document; then it points the holder at the game, loads the catalogue,
// registers the quest items of the bug counters, applies the day's marks, drops the mark "debug"
// and the items marked taken.
#include <cstdint>

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::harvora {

class Game;

inline constexpr std::int32_t game_record_version = 2;
// Most farms and towns a saved game may hold.
inline constexpr std::int32_t max_saved_locations = 256;

void write_game(io::OStream& out, const Game& game);
// Reads into an empty game (Game's loading constructor). A damaged record fails the stream
// (raising with the stream's mask) and leaves the game unfit to keep.
void read_game(io::IStream& in, Game& game);

}  // namespace tovek::harvora
