/*
 * Builds the rules by which a quest document's commands are checked, as a table of names and
 * required parameters. item_known_by turns the catalogue into a yes-or-no function, and
 * game_quest_checker stores that function in the checker it returns. The names repeat those that
 * QuestManager::run_action and decide_condition accept, so a command added there must be added
 * here too.
 */
#include "game/towns/quest_checks.h"

#include "game/world/item_creator.h"
#include "tandry/quests/quest_checker.h"

namespace tovek::harvora {

using tandry::quests::QuestChecker;
using tandry::quests::QuestCommand;
using tandry::quests::QuestCommandPlace;

// The returned function keeps a reference, so the catalogue must outlive it and any checker built
// with it.
ItemKnown item_known_by(const ItemCreator& catalogue) {
    return [&catalogue](const std::string& name) { return catalogue.contains(name); };
}

tandry::quests::QuestChecker game_quest_checker(const ItemKnown& item_known) {
    QuestChecker checker;
    checker.add_action("enable_bug_item", {"item", "count"});
    checker.add_action("reset_bug_item", {"item"});
    checker.add_action("add_items", {"name"});
    checker.add_action("remove_items", {"name"});
    // No parameter is required, because without a count the action falls back on the present
    // money.
    checker.add_action("set_money");
    checker.add_action("set_pests_key", {"key"});
    for (const char* name : {"enable_zeda", "enable_town", "disable_zeda", "disable_town", "remove_vegetation",
                             "add_vegetation", "enable_buy_vegetation", "disable_buy_vegetation"})
        checker.add_action(name, {"name"});
    for (const char* name : {"store_state", "restore_state", "enable_helper", "disable_helper", "clear_bouquets",
                             "remove_all_vegetations", "remove_well", "add_well"})
        checker.add_action(name);
    for (const char* name : {"enable_buy_well", "enable_buy_water", "enable_manual_work"})
        checker.add_action(name, {"enable"});
    for (const char* name : {"set_max_barrels", "set_barrels", "set_max_boxes", "set_boxes"})
        checker.add_action(name, {"count"});
    checker.add_action("set_mark", {"mark"});
    checker.add_action("reset_mark", {"mark"});
    checker.add_action("set_ridges", {"installed", "not_installed"});
    // An empty function skips this block. Otherwise the function is copied into the callback,
    // which outlives this call.
    if (item_known) {
        checker.add_action(
            "add_items", {},
            [item_known](const QuestCommand& command, const QuestCommandPlace&, std::vector<std::string>& messages) {
                std::string name;
                // "money" is let through because the action handles it before looking in the
                // catalogue. A missing name gives no message here; it is covered by the
                // requirement registered above.
                if (command.get_string("name", name) && name != "money" && !item_known(name))
                    messages.push_back("adds '" + name + "', which is no item of the catalogue");
            });
    }
    checker.add_condition("have_items", {"name", "count"});
    checker.add_condition("day_delay", {"delay", "id"});
    checker.add_condition("have_mark", {"mark"});
    checker.add_condition("have_empty_ridge");
    return checker;
}

}  // namespace tovek::harvora
