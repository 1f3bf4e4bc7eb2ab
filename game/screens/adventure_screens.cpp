/*
 * Binds the set of screen makers to the concrete screen classes, so that code opening a screen
 * needs only the AdventureScreens table. Each maker creates its object on the heap and returns it
 * shared; pushing it is left to the opener, through push_opened or on its own. Where an opener
 * needs an answer later, the maker also returns a function that reads it from the screen.
 */
#include "game/screens/adventure_screens.h"

#include "game/controls/sell_products_control.h"
#include "game/screens/game_menu_screen.h"
#include "game/screens/game_screen.h"
#include "game/screens/message_screen.h"
#include "game/screens/quest_dialog_screen.h"
#include "game/screens/quest_info_screen.h"
#include "game/screens/select_quest_dialog_screen.h"
#include "game/screens/shop_screen_zeda.h"
#include "game/shell/app.h"
#include "game/world/game.h"
#include "game/world/session.h"
#include "game/zeda/product.h"

namespace tovek::harvora {

AdventureScreens default_adventure_screens() {
    AdventureScreens screens;
    screens.game_menu = [](GameSession& session) -> ScreenPtr { return std::make_shared<GameMenuScreen>(session); };
    screens.quest_dialog = [](App& app, tandry::quests::SubQuest& sub_quest, QuestManager& manager) -> ScreenPtr {
        return std::make_shared<QuestDialogScreen>(app, sub_quest, manager);
    };
    screens.select_quest = [](App& app, const QuestManager::SubQuestSet& sub_quests) {
        auto screen = std::make_shared<SelectQuestDialogScreen>(app, sub_quests);
        // The function holds its own reference to the screen, so the choice can still be read
        // after the opener has let the screen go. The shop's maker below does the same.
        return SubQuestChoice{screen, [screen] { return screen->chosen(); }};
    };
    screens.quest_info = [](App& app, QuestManager& manager) -> ScreenPtr {
        return std::make_shared<QuestInfoScreen>(app, manager);
    };
    screens.zeda_day = [](GameSession& session) -> ScreenPtr { return std::make_shared<GameScreen>(session); };
    screens.zeda_shop = [](GameSession& session, std::function<void()> on_start_day) {
        auto screen = std::make_shared<ShopScreenZeda>(session, std::move(on_start_day));
        return ZedaShopScreen{screen, [screen] { return screen->to_town_requested(); }};
    };
    screens.sell_slots = [](Game& game, std::function<void(const std::shared_ptr<InventoryItem>&)> on_sold) {
        auto row = std::make_shared<SellProductsControl>(
            &game, [on_sold = std::move(on_sold)](const std::shared_ptr<Product>& sold) { on_sold(sold); });
        // Here the function holds only a bare pointer, so it must not be called once the control
        // has been released.
        return SellSlots{row, [shown = row.get()] { shown->refresh_slots(); }};
    };
    screens.show_next_hint = [](GameSession& session, const std::string& context) {
        return session.game() != nullptr && session.game()->tutorial().show_next_hint(session, context);
    };
    return screens;
}

// The system is handed a bare pointer, so the caller has to hold its ScreenPtr while the screen is
// up.
void push_opened(tandry::screens::ScreenSystem* system, const ScreenPtr& screen, bool modal) {
    if (!screen || !system)
        return;
    if (modal)
        system->push_modal_screen(screen.get());
    else
        system->push_screen(screen.get());
}

// With what as "Shop" the box reads "Shop screen is not built yet."
std::shared_ptr<MessageScreen> tell_not_built(App& app, const std::wstring& what) {
    auto notice =
        std::make_shared<MessageScreen>(app, MessageScreen::ok_only, what + L" screen is not built yet.", nullptr);
    app.zeda_screen_system().push_modal_screen(notice.get());
    return notice;
}

}  // namespace tovek::harvora
