#include "game/screens/adventure_screens.h"

#include "game/app/app.h"
#include "game/screens/message_screen.h"

namespace tovek::harvora {

AdventureScreens default_adventure_screens() {
    // The in-game menu, the quest dialogues, the farm shop and the farm day are made by screens
    // of their own; until those are plugged in here, asking for one says it is not built yet.
    return {};
}

void push_opened(tandry::screens::ScreenSystem* system, const ScreenPtr& screen, bool modal) {
    if (!screen || !system)
        return;
    if (modal)
        system->push_modal_screen(screen.get());
    else
        system->push_screen(screen.get());
}

std::shared_ptr<MessageScreen> tell_not_built(App& app, const std::wstring& what) {
    auto notice =
        std::make_shared<MessageScreen>(app, MessageScreen::ok_only, what + L" screen is not built yet.", nullptr);
    app.zeda_screen_system().push_modal_screen(notice.get());
    return notice;
}

}  // namespace tovek::harvora
