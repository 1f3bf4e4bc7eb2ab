#pragma once
// The game's composition root for the screens a session opens (the new-or-continue question and
// the map of locations).
//
//     GameSession session(app, default_session_screens(), default_game_parts());
#include "game/world/session.h"

namespace tovek::harvora {

SessionScreens default_session_screens();

}  // namespace tovek::harvora
