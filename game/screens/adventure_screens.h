#pragma once
// The screens that the global map, the town screen and the bouquets screen open but do not
// make themselves: the in-game menu, the quest dialogues, the farm shop between days, the farm
// day; the bouquets screen's sell slots, and the tutorial hints' showing. The map takes
// a set of makers and hands it to every town it opens; default_adventure_screens() holds the
// makers this build has, and a missing one makes the opener say in a message box that the
// screen is not built yet (tell_not_built) instead of opening anything.
//
//     AdventureScreens screens = default_adventure_screens();
//     screens.quest_dialog = [](App& app, tandry::quests::SubQuest& quest, QuestManager& manager) { ... };
//     auto map = std::make_shared<GlobalMapScreen>(session, screens);
#include <functional>
#include <memory>
#include <string>

#include "game/towns/quest_manager.h"

namespace tovek::tandry {
class Control;
}
namespace tovek::tandry::quests {
class SubQuest;
}
namespace tovek::tandry::screens {
class Screen;
class ScreenSystem;
}  // namespace tovek::tandry::screens

namespace tovek::harvora {

class App;
class Game;
class GameSession;
class InventoryItem;
class MessageScreen;

using ScreenPtr = std::shared_ptr<tandry::screens::Screen>;

// The choice between several sub-quests of one holder; chosen gives the one picked (null for
// none) once the screen has closed.
struct SubQuestChoice {
    ScreenPtr screen;
    std::function<tandry::quests::SubQuest*()> chosen;
};

// The farm shop between two days; to_town_requested tells, once it has closed, whether the
// player left it toward the town (rather than starting the day).
struct ZedaShopScreen {
    ScreenPtr screen;
    std::function<bool()> to_town_requested;
};

// The sell slots of the product storage: a control, and the refresh of its slots from the
// products' inventory.
struct SellSlots {
    std::shared_ptr<tandry::Control> control;
    std::function<void()> refresh_slots;
};

struct AdventureScreens {
    std::function<ScreenPtr(GameSession& session)> game_menu;
    std::function<ScreenPtr(App& app, tandry::quests::SubQuest& sub_quest, QuestManager& manager)> quest_dialog;
    std::function<SubQuestChoice(App& app, const QuestManager::SubQuestSet& sub_quests)> select_quest;
    std::function<ScreenPtr(App& app, QuestManager& manager)> quest_info;
    // The shop calls on_start_day when its start button was used (after queueing its own pop).
    std::function<ZedaShopScreen(GameSession& session, std::function<void()> on_start_day)> zeda_shop;
    // The play screen of the farm day that has just started.
    std::function<ScreenPtr(GameSession& session)> zeda_day;
    // The sell slots of the product storage on the bouquets screen.
    std::function<SellSlots(Game& game, std::function<void(const std::shared_ptr<InventoryItem>&)> on_sold)> sell_slots;
    // Shows the next tutorial hint queued for the context that the user has not seen; whether
    // a balloon is now up. Without it no queued hint is shown.
    std::function<bool(GameSession& session, const std::string& context)> show_next_hint;
};

// The makers this build has.
AdventureScreens default_adventure_screens();

// Pushes the screen an opener made (nothing for none, or once the screen system has gone).
void push_opened(tandry::screens::ScreenSystem* system, const ScreenPtr& screen, bool modal);

// A modal box "<what> screen is not built yet." pushed over the opener; the opener keeps it.
std::shared_ptr<MessageScreen> tell_not_built(App& app, const std::wstring& what);

}  // namespace tovek::harvora
