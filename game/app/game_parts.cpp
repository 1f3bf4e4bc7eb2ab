#include "game/app/game_parts.h"

namespace tovek::harvora {

GameParts default_game_parts() {
    // The farm (make_zeda, make_zeda_for_loading, make_vegetation), the towns (make_town,
    // make_town_for_loading) and the helper (make_helper_for_loading) are not part of this
    // build yet: their makers stay empty.
    return GameParts{};
}

}  // namespace tovek::harvora
