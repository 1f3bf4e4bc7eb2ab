// The game's quest actions and conditions (QuestManager::run_action, decide_condition).
#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

#include "foundation/exception.h"
#include "foundation/log.h"
#include "foundation/value_text.h"
#include "game/towns/quest_manager.h"
#include "game/towns/town.h"
#include "game/world/game.h"
#include "game/world/item_kinds.h"
#include "game/zeda/ridge.h"
#include "game/zeda/zeda.h"
#include "tandry/config/config_values.h"
#include "tandry/quests/quest_command.h"

namespace tovek::harvora {

using tandry::quests::QuestCommand;

namespace {

using Action = std::function<void(QuestManager& manager, Game& game, const QuestCommand& command)>;

// This name in an item command means the game's money, not a catalogue entry. add_items,
// remove_items and have_items compare with it before they ask the item creator.
const char* const money_name = "money";
// "set_barrels" adds at most this many waters, whatever the capacity says.
constexpr int max_filled_barrels = 10000;

std::vector<std::string> name_list(const std::string& text) {
    std::vector<std::string> names;
    properties::split_semicolon_list(names, text);
    return names;
}

// The list parameter's names; nothing when it is absent.
std::vector<std::string> required_names(const QuestCommand& command, const char* key) {
    std::string text;
    if (!command.get_string(key, text))
        return {};
    return name_list(text);
}

// Actions that take required parameters read them before calling this, so a command with a missing
// parameter does nothing even where there is no farm. With its parameters present, it throws here.
Zeda& current_farm(Game& game, const QuestCommand& command) {
    auto* farm = dynamic_cast<Zeda*>(game.current_zeda().get());
    if (farm == nullptr)
        throw Exception(
            ("The quest action '" + command.name + "' needs a farm, and the current location has none.").c_str());
    return *farm;
}

void add_items(Game& game, const QuestCommand& command) {
    std::string name;
    if (!command.get_string("name", name))
        return;
    // The count is optional: the result of get_int is ignored, and the quest checker requires just
    // the name.
    int count = 1;
    command.get_int("count", count);
    // Money is handled before the catalogue lookup, so it needs no catalogue entry and the item
    // limit below does not apply to it.
    if (name == money_name) {
        game.add_money(count);
        return;
    }
    if (!game.item_creator().contains(name)) {
        warning_log.default_stream() << "The quest action 'add_items' names '" << name
                                     << "', which is no item of the catalogue; skipped" << std::endl;
        return;
    }
    // Each pass creates its own item object. A count of 25000 is cut to 10000 items, and zero or a
    // negative count adds nothing.
    for (int i = 0; i < std::min(count, QuestManager::max_added_items); ++i)
        game.add_item(game.item_creator().create(name));
}

// Unlike add_items, this reads the name as a semicolon list and applies the same count to each
// name: "money;x" with count 3 takes 3 money and 3 of x.
void remove_items(Game& game, const QuestCommand& command) {
    int count = 1;
    command.get_int("count", count);
    for (const std::string& name : required_names(command, "name")) {
        if (name == money_name) {
            game.add_money(-count);
        } else if (const std::shared_ptr<InventoryItem> item = game.item_creator().create(name)) {
            // The created item is a sample that tells remove_item which kind to take; it was never
            // added to the inventory here. A name for which the creator returns null is skipped.
            game.remove_item(*item, count);
        }
    }
}

// The action with the list parameter "name" calls the operation per name.
Action per_name(void (*operation)(Game& game, const std::string& name)) {
    // The operation pointer is captured by value because the returned action lives on in the table
    // after this call has ended.
    return [operation](QuestManager&, Game& game, const QuestCommand& command) {
        for (const std::string& name : required_names(command, "name"))
            operation(game, name);
    };
}

// Like per_name, but the operation gets the farm. An absent or empty list returns before
// current_farm is called, so it cannot throw for a missing farm. The farm is looked up once for
// the whole list.
Action per_farm_name(void (*operation)(Zeda& farm, const std::string& name)) {
    return [operation](QuestManager&, Game& game, const QuestCommand& command) {
        const std::vector<std::string> names = required_names(command, "name");
        if (names.empty())
            return;
        Zeda& farm = current_farm(game, command);
        for (const std::string& name : names)
            operation(farm, name);
    };
}

// The action with the required bool parameter "enable" calls the farm's setter.
Action farm_switch(void (Zeda::*setter)(bool)) {
    // A value of false is passed to the setter just as true is. Without the parameter the setter
    // is not called and the farm keeps its present state.
    return [setter](QuestManager&, Game& game, const QuestCommand& command) {
        bool enable = false;
        if (command.get_bool("enable", enable))
            (current_farm(game, command).*setter)(enable);
    };
}

// The action without parameters calls the farm's operation.
Action farm_operation(void (Zeda::*operation)()) {
    return [operation](QuestManager&, Game& game, const QuestCommand& command) {
        (current_farm(game, command).*operation)();
    };
}

// The action with the required int parameter "count" calls the farm's operation.
Action farm_count(void (*operation)(Game& game, Zeda& farm, std::int32_t count)) {
    return [operation](QuestManager&, Game& game, const QuestCommand& command) {
        int count = 0;
        if (command.get_int("count", count))
            operation(game, current_farm(game, command), count);
    };
}

// Stops at the first ridge whose vegetation has the name, so one call clears at most one ridge
// even when several grow the same plant.
void remove_named_vegetation(Zeda& farm, const std::string& name) {
    for (const std::shared_ptr<Ridge>& ridge : farm.ridges()) {
        // The cast gives null both for an empty ridge and for vegetation that is no inventory
        // item; the null check below skips both.
        const auto* item = dynamic_cast<const InventoryItem*>(ridge->vegetation().get());
        if (item != nullptr && name == item->name()) {
            ridge->remove_vegetation();
            return;
        }
    }
}

// Adds the new vegetation to the game's items before planting it. When no planting takes place,
// one of that kind is removed again, so a failed attempt leaves no extra item behind. A name the
// catalogue lacks is ignored without a log entry.
void add_vegetation(Game& game, const std::string& name) {
    if (!game.item_creator().contains(name))
        return;
    std::shared_ptr<InventoryItem> vegetation = game.item_creator().create(name);
    game.add_item(vegetation);
    if (!game.current_zeda()->plant_vegetation(vegetation))
        game.remove_item(*vegetation, 1);
}

// Sets the barrels first, so the limit is asked with the new count in place, then adds waters one
// by one. The limit is tested before each addition: if it is already reached, no water is added.
// The fixed loop bound ends the filling even if the limit is never reported.
void fill_barrels(Game& game, Zeda& farm, std::int32_t count) {
    farm.water_storage().set_barrels(count);
    for (int i = 0; i < max_filled_barrels; ++i) {
        auto water = std::make_shared<Water>();
        if (water->is_max_reached(game))
            return;
        game.add_item(water);
    }
}

// The table is built on the first call and shared by later ones. A new action also needs an entry
// in game_quest_checker, which lists the same names with their required parameters; neither list
// is derived from the other.
const std::map<std::string, Action>& actions() {
    static const std::map<std::string, Action> table = {
        {"enable_bug_item",
         [](QuestManager&, Game& game, const QuestCommand& command) {
             std::string item;
             int count = 0;
             if (command.get_string("item", item) && command.get_int("count", count)) game.enable_bug_item(item, count);
         }},
        {"reset_bug_item",
         [](QuestManager&, Game& game, const QuestCommand& command) {
             std::string item;
             if (command.get_string("item", item)) game.reset_bug_item(item);
         }},
        {"add_items", [](QuestManager&, Game& game, const QuestCommand& command) { add_items(game, command); }},
        {"remove_items", [](QuestManager&, Game& game, const QuestCommand& command) { remove_items(game, command); }},
        {"set_money",
         [](QuestManager&, Game& game, const QuestCommand& command) {
             // Starting from the present money makes the count optional: a command without it sets
             // the money to what it already is.
             int money = game.money();
             command.get_int("count", money);
             game.set_money(money);
         }},
        {"set_pests_key",
         [](QuestManager&, Game& game, const QuestCommand& command) {
             std::string key;
             if (command.get_string("key", key)) current_farm(game, command).bug_arriver().set_pests_key(key);
         }},
        {"enable_zeda", per_name([](Game& game, const std::string& name) { game.enable_zeda(name); })},
        {"enable_town", per_name([](Game& game, const std::string& name) { game.enable_town(name); })},
        {"disable_zeda", per_name([](Game& game, const std::string& name) { game.disable_zeda(name); })},
        {"disable_town", per_name([](Game& game, const std::string& name) { game.disable_town(name); })},
        {"store_state", [](QuestManager& manager, Game&, const QuestCommand&) { manager.store_state(); }},
        {"restore_state", [](QuestManager& manager, Game&, const QuestCommand&) { manager.restore_state(); }},
        {"set_mark",
         [](QuestManager&, Game& game, const QuestCommand& command) {
             std::string mark;
             if (command.get_string("mark", mark)) game.set_mark(mark);
         }},
        {"reset_mark",
         [](QuestManager&, Game& game, const QuestCommand& command) {
             std::string mark;
             if (command.get_string("mark", mark)) game.reset_mark(mark);
         }},
        {"enable_helper", [](QuestManager&, Game& game, const QuestCommand& command) { hire_helper(game, command.name); }},
        {"disable_helper", [](QuestManager&, Game& game, const QuestCommand&) { game.set_helper(nullptr); }},
        {"clear_bouquets",
         [](QuestManager&, Game& game, const QuestCommand& command) { current_farm(game, command).reset_bouquet_orders(); }},
        {"remove_all_vegetations",
         [](QuestManager&, Game& game, const QuestCommand& command) {
             // Unlike remove_named_vegetation, this calls every ridge of the farm, whatever grows
             // there.
             for (const std::shared_ptr<Ridge>& ridge : current_farm(game, command).ridges()) ridge->remove_vegetation();
         }},
        {"remove_vegetation", per_farm_name(remove_named_vegetation)},
        {"add_vegetation", per_name(add_vegetation)},
        {"enable_buy_vegetation",
         per_farm_name([](Zeda& farm, const std::string& name) { farm.enable_buy_vegetation(name); })},
        {"disable_buy_vegetation",
         per_farm_name([](Zeda& farm, const std::string& name) { farm.disable_buy_vegetation(name); })},
        {"remove_well", farm_operation(&Zeda::remove_well)},
        {"add_well", farm_operation(&Zeda::add_well)},
        {"enable_buy_well", farm_switch(&Zeda::set_can_buy_well)},
        {"enable_buy_water", farm_switch(&Zeda::set_buy_water_enabled)},
        {"enable_manual_work", farm_switch(&Zeda::set_manual_work_enabled)},
        {"set_max_barrels",
         farm_count([](Game&, Zeda& farm, std::int32_t count) { farm.water_storage().set_max_barrels(count); })},
        {"set_barrels", farm_count(fill_barrels)},
        {"set_max_boxes",
         farm_count([](Game&, Zeda& farm, std::int32_t count) { farm.product_storage().set_max_boxes(count); })},
        {"set_boxes", farm_count([](Game&, Zeda& farm, std::int32_t count) { farm.product_storage().set_boxes(count); })},
        {"set_ridges",
         [](QuestManager&, Game& game, const QuestCommand& command) {
             // Both numbers are needed. If either is missing, the farm's ridges stay as they are.
             int installed = 0;
             int not_installed = 0;
             if (command.get_int("installed", installed) && command.get_int("not_installed", not_installed))
                 current_farm(game, command).set_ridges(installed, not_installed);
         }},
    };
    return table;
}

bool have_items(Game& game, const QuestCommand& command) {
    // In quest debugging the condition holds before its parameters are read, so even a command
    // without a name or count is met.
    if (tandry::config_debug_quests())
        return true;
    std::string name;
    int count = 0;
    // Here the count is required, unlike in add_items: a condition without it does not hold.
    if (!command.get_string("name", name) || !command.get_int("count", count))
        return false;
    // The comparison includes equality: with 100 money, a count of 100 holds and 101 does not.
    if (name == money_name)
        return game.money() >= count;
    // The sample item selects the inventory to look in and the kind to count there. If the creator
    // returns null, the condition does not hold.
    const std::shared_ptr<InventoryItem> item = game.item_creator().create(name);
    return item && game.inventory_for(*item).count(*item) >= count;
}

}  // namespace

// The factory in the game's parts may be unset, so it is tested before it is called. In that case
// the error is logged and the present helper stays.
void hire_helper(Game& game, const std::string& action) {
    if (!game.parts().make_helper_for_loading) {
        error_log.default_stream() << "The quest action '" << action
                                   << "' cannot hire a helper: this build has no farm helper" << std::endl;
        return;
    }
    // A helper made for loading is a new default helper until a record is read into it.
    game.set_helper(game.parts().make_helper_for_loading(game));
}

// True means the name was found, not that the action changed something: an action that gave up on
// a missing parameter still counts as run. False lets on_action report the command as unknown.
bool QuestManager::run_action(const QuestCommand& command) {
    const auto found = actions().find(command.name);
    if (found == actions().end())
        return false;
    found->second(*this, game(), command);
    return true;
}

// The return value tells whether the condition is known, and result carries its answer. For an
// unknown name result is left untouched, so callers must look at the return value first.
bool QuestManager::decide_condition(const QuestCommand& command, bool& result) {
    Game& world = game();
    if (command.name == "have_items") {
        result = have_items(world, command);
    } else if (command.name == "day_delay") {
        // If either parameter is missing the answer is false and no start day is recorded.
        int delay = 0;
        std::string id;
        result = false;
        if (command.get_int("delay", delay) && command.get_string("id", id)) {
            // The first question for an id records today as its start; later ones find that entry
            // and keep it. With delay 3 first asked on day 5, day 7 gives 2 >= 3, false, and day 8
            // gives 3 >= 3, true. Commands that share an id share the start day, even with
            // different delays.
            const std::int32_t start = delay_starts_.try_emplace(id, world.day()).first->second;
            // The day is widened to 64 bits before the subtraction, so the difference cannot
            // overflow. A delay of 0 holds at the first question.
            result = static_cast<std::int64_t>(world.day()) - start >= delay;
        }
    } else if (command.name == "have_mark") {
        std::string mark;
        result = command.get_string("mark", mark) && world.has_mark(mark);
    } else if (command.name == "have_empty_ridge") {
        // A location without a farm answers false here, whereas current_farm would throw.
        auto* farm = dynamic_cast<Zeda*>(world.current_zeda().get());
        result = farm != nullptr && farm->has_empty_ridge();
    } else {
        return false;
    }
    return true;
}

}  // namespace tovek::harvora
