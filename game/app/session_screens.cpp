#include "game/app/session.h"

namespace tovek::harvora {

SessionScreens default_session_screens() {
    // The new-or-continue dialog and the global map come with the game's screens; until then
    // the session and the adventure's starter say that they cannot open them.
    return SessionScreens{};
}

}  // namespace tovek::harvora
