#include "game/screens/main_menu_screens.h"

namespace tovek::harvora {

MenuScreens default_menu_screens() {
    // The profile, options, high-score and credits screens are not built yet: the menu says so
    // when asked for them.
    return MenuScreens{};
}

}  // namespace tovek::harvora
