/*
 * Fills a table of callables through which a game makes its farm, helper, vegetation, town, shop,
 * reward and screen objects. The lambdas capture nothing and construct their concrete class only
 * when called, so filling the table makes no game object, and one table can serve several games.
 * The game or session a part belongs to comes in as an argument of the call, and each lambda hands
 * its new object to the caller as an owning pointer.
 */
#include "game/app/game_parts.h"

#include "game/controls/level_up_control.h"
#include "game/screens/bouquets_screen.h"
#include "game/screens/level_up_screen.h"
#include "game/screens/tutorial_screen.h"
#include "game/shop/shop_item_registry.h"
#include "game/towns/town.h"
#include "game/world/game.h"
#include "game/zeda/farm_rewards.h"
#include "game/zeda/helper.h"
#include "game/zeda/skill_event_counter.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"

namespace tovek::harvora {

GameParts default_game_parts() {
    GameParts parts;
    parts.make_zeda = [](Game& game, const std::string& location) { return std::make_shared<Zeda>(game, location); };
    // Unlike make_zeda, the loading variant gets no location and builds the object from the game
    // alone.
    parts.make_zeda_for_loading = [](Game& game) { return std::make_shared<Zeda>(game); };
    parts.make_helper_for_loading = [](Game&) { return std::make_shared<Helper>(); };
    parts.make_vegetation = [](const std::string& kind) -> std::shared_ptr<InventoryItem> {
        auto vegetation = std::make_shared<Vegetation>();
        // The object is built without arguments, so its kind has to be set here, before it leaves
        // as an InventoryItem.
        vegetation->set_name(kind);
        return vegetation;
    };
    parts.make_town = [](Game& game, const std::string& location) {
        return std::make_shared<SimpleTown>(game, location);
    };
    parts.make_town_for_loading = [](Game& game) { return std::make_shared<SimpleTown>(game); };
    parts.open_bouquets_screen = open_bouquets_screen;
    parts.make_shop_catalogue = [](Game& game) -> std::unique_ptr<ShopCatalogue> {
        return std::make_unique<ShopItemRegistry>(game);
    };
    parts.make_skill_event_counter = [](Game& game) -> std::unique_ptr<GameEventsListener> {
        return std::make_unique<SkillEventCounter>(game.skill_events());
    };
    parts.make_farm_rewards = [](Game& game) -> std::unique_ptr<FarmRewardsSite> {
        return std::make_unique<FarmRewards>(game);
    };
    parts.make_tutorial_balloon = [](GameSession& session,
                                     const std::string& hint) -> std::unique_ptr<TutorialBalloon> {
        return std::make_unique<TutorialScreen>(session, hint);
    };
    parts.make_level_up_screen = [](GameSession& session) -> std::shared_ptr<tandry::BasicScreen> {
        // The control's ownership goes to the screen's constructor, while the session reaches the
        // control as a bare pointer.
        return std::make_shared<LevelUpScreen>(session, std::make_unique<LevelUpControl>(&session, true));
    };
    return parts;
}

}  // namespace tovek::harvora
