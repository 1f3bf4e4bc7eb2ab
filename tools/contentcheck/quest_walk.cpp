/*
 * Plays the quest documents from a new game on, without a player, and reports what that play does
 * not reach: the win, a town or a farm. Each document is read once into towns, quests and
 * sub-quests that point into its node tree, and all the checks share these. Before the walk, each
 * town is checked by itself for farm items its farm cannot hold, missing texts and trades without
 * a reply. The walk then plays one sub-quest at a time, and its actions change the marks, places
 * and quest states that decide what can be played next.
 */
#include "tools/contentcheck/quest_walk.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "game/base/data_paths.h"
#include "game/base/item_documents.h"
#include "game/world/inventory_item.h"
#include "game/world/item_creator.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/xml/xml_node.h"
#include "tools/contentcheck/attribute_line.h"
#include "tools/contentcheck/farm_data.h"

namespace harvora::tools {

namespace {

using tovek::tandry::xml::Node;

// The town open in a new game; its first dialogue opens its farm.
const char kWalkFirstTown[] = "location_1";
// Marks the game sets by itself once the quests allow it.
const char kWalkAllDone[] = "all_quests_done";
// Unlike the mark above, this one has to come from a quest's set_mark; the walk takes it as proof
// that the game can be won.
const char kWalkWin[] = "win";

// The first child of that name, or null; further children of the same name are not looked at.
const Node* WalkChild(const Node& node, const std::string& name) {
    for (const auto& child : node.children)
        if (child->name == name) return child.get();
    return nullptr;
}

// A missing attribute and an empty one look the same to the callers.
std::string WalkText(const Node& node, const char* key) { return tovek::harvora::text_attribute(node, key).value_or(""); }

// One sub-quest as the walk sees it.
struct WalkSubQuest {
    std::string name;
    // Points into the tree owned by the town's document and is valid only as long as that document
    // lives.
    const Node* node = nullptr;
};

struct WalkQuest {
    std::string name;
    const Node* node = nullptr;
    std::vector<WalkSubQuest> subQuests;  // in document order
};

struct WalkTown {
    std::string name;
    std::string file;  // "xml/locations/<town>_quests.xml"
    // Keeps alive the nodes that the quests and sub-quests point to. Being shared, it lets a town
    // be copied or moved, as happens when the vector of towns grows, without the nodes changing
    // their address.
    std::shared_ptr<tovek::tandry::xml::XmlNodeReader> document;
    std::vector<WalkQuest> quests;  // in document order
};

// Where a quest, sub-quest or command is, as the finding's id.
std::string WalkId(const std::string& quest, const std::string& subQuest, const std::string& command = {}) {
    std::string id = quest + "/" + subQuest;
    if (!command.empty()) id += "/" + command;
    return id;
}

WalkTown ReadWalkTown(const std::string& name) {
    WalkTown town{name, tovek::harvora::quests_path(name), nullptr, {}};
    town.document = std::make_shared<tovek::tandry::xml::XmlNodeReader>(town.file);
    for (const auto& top : town.document->nodes()) {
        if (top->name != "quests") continue;
        for (const auto& quest : top->children) {
            WalkQuest walked{quest->name, quest.get(), {}};
            // A quest without this element is kept with an empty list: the walk has nothing to
            // play in it, but its texts and conditions are still checked.
            if (const Node* subQuests = WalkChild(*quest, "sub_quests"))
                for (const auto& subQuest : subQuests->children) walked.subQuests.push_back({subQuest->name, subQuest.get()});
            town.quests.push_back(std::move(walked));
        }
    }
    return town;
}

// Every action a sub-quest can run, in order: those of every answer of its dialogue (nested
// dialogues too), then its own.
void CollectDialogActions(const Node& dialog, std::vector<const Node*>& actions) {
    for (const auto& step : dialog.children) {
        if (step->name != "question") continue;
        for (const auto& answer : step->children) {
            if (answer->name != "answer") continue;
            // The actions of all the answers are collected, though a player picks one: the walk
            // asks what a sub-quest can bring about, not what one choice does. An answer's own
            // actions come before those of its nested dialogue.
            if (const Node* list = WalkChild(*answer, "actions"))
                for (const auto& action : list->children) actions.push_back(action.get());
            if (const Node* nested = WalkChild(*answer, "dialog")) CollectDialogActions(*nested, actions);
        }
    }
}

// The order counts, because Play carries the actions out one after another and a later one can
// undo an earlier one.
std::vector<const Node*> SubQuestActions(const Node& subQuest) {
    std::vector<const Node*> actions;
    if (const Node* dialog = WalkChild(subQuest, "dialog")) CollectDialogActions(*dialog, actions);
    if (const Node* list = WalkChild(subQuest, "actions"))
        for (const auto& action : list->children) actions.push_back(action.get());
    return actions;
}

// Every condition element under the node (enable conditions, answers' active_if), any depth.
void CollectConditions(const Node& node, const char* name, std::vector<const Node*>& found) {
    for (const auto& child : node.children) {
        if (child->name == name) found.push_back(child.get());
        // Goes on below a matching element too, so conditions nested in one another are all found.
        CollectConditions(*child, name, found);
    }
}

// A sub-quest can be played while it is in "enabled" and not in "played". Once "done" is set, the
// whole quest is closed, whatever the two sets hold.
struct WalkQuestRun {
    bool done = false;
    std::set<std::string> enabled;
    std::set<std::string> played;
};

// What store_state saves and restore_state brings back: the open towns and farms, not the marks or
// the quest states.
struct WalkPlaces {
    std::set<std::string> towns;
    std::set<std::string> farms;
};

// A hopeful play of the game: conditions it does not decide count as met, and a sub-quest runs the
// actions of all its answers. What it cannot reach is therefore reported, while reaching something
// does not show that each choice of the player leads there. Run is meant to be called once, as the
// marks and quest states are not reset.
class QuestWalk {
public:
    QuestWalk(std::vector<WalkTown>& towns, std::set<std::string> locations, std::set<std::string> dayMarks,
              Findings& findings)
        : towns_(towns), locations_(std::move(locations)), dayMarks_(std::move(dayMarks)), findings_(findings) {
        for (const WalkTown& town : towns_)
            for (const WalkQuest& quest : town.quests) {
                // Creates a state for each quest, even one that enables nothing at first;
                // QuestOpen relies on this, since its lookup throws for an unknown key.
                WalkQuestRun& run = runs_[Key(town, quest)];
                if (quest.node)
                    for (const std::string& name : Names(WalkText(*quest.node, "enabled_sub_quests"))) run.enabled.insert(name);
            }
        // Only the first town is open at the start and no farm is, so the first dialogue has to
        // open the farm itself.
        places_.towns.insert(kWalkFirstTown);
        townsEver_ = places_.towns;
    }

    void Run() {
        const WalkTown* first = Town(kWalkFirstTown);
        const std::string firstFile = first ? first->file : tovek::harvora::quests_path(kWalkFirstTown);
        bool firstPlayed = false;
        // The limit ends quests that go round in circles: next_sub_quest makes its target playable
        // again, so A leading to B and B back to A would otherwise never stop.
        for (int steps = 0; steps < 10000; ++steps) {
            if (PlayNext()) {
                if (!firstPlayed) {
                    firstPlayed = true;
                    // Looked at once, right after the first sub-quest played; a farm opened by the
                    // second one comes too late.
                    if (!places_.farms.count(kWalkFirstTown))
                        findings_.Add(ArchiveName(firstFile), 0, "V9", kWalkFirstTown,
                                      "the first dialogue of the new game does not enable the farm location_1 (enable_zeda)");
                }
                continue;
            }
            // Nothing more to play today: the calendar's marks come in time, then the game marks
            // every quest done.
            if (!dayMarksGiven_) {
                // The day marks are held back until nothing else can be played, then all given at
                // once. The loop tries again afterwards, as they may have opened quests.
                dayMarksGiven_ = true;
                marks_.insert(dayMarks_.begin(), dayMarks_.end());
                continue;
            }
            // Comes after the day marks, so quests that wait for a day are played first. A quest
            // that tests this very mark is not open yet and does not hold it back; it becomes
            // playable in the next round.
            if (!marks_.count(kWalkAllDone) && AllOpenQuestsDone()) {
                marks_.insert(kWalkAllDone);
                continue;
            }
            break;
        }
        if (!firstPlayed)
            findings_.Add(ArchiveName(firstFile), 0, "V9", kWalkFirstTown, "the new game offers no dialogue in the town location_1");
        if (!winSet_)
            findings_.Add(ArchiveName(firstFile), 0, "V9", kWalkWin,
                          "no walk from the new game sets the mark \"win\": the game cannot be won");
        for (const std::string& location : locations_) {
            // Asks whether the place was ever open, not whether it is open at the end, so a town
            // that a quest closes again still counts.
            if (!townsEver_.count(location))
                findings_.Add(ArchiveName(FileOf(location)), 0, "V9", location,
                              "the town is never enabled on the walk from the new game (enable_town)");
            if (!farmsEver_.count(location))
                findings_.Add(ArchiveName(FileOf(location)), 0, "V9", location,
                              "the farm is never enabled on the walk from the new game (enable_zeda)");
        }
    }

private:
    // The town is part of the key because two towns may use the same quest name.
    static std::string Key(const WalkTown& town, const WalkQuest& quest) { return town.name + "/" + quest.name; }

    const WalkTown* Town(const std::string& name) const {
        for (const WalkTown& town : towns_)
            if (town.name == name) return &town;
        return nullptr;
    }

    std::string FileOf(const std::string& location) const {
        const WalkTown* town = Town(location);
        // A location without a quest document is reported at its own location file.
        return town ? town->file : LocationFile(location);
    }

    // Whether every condition the walk decides holds: marks and quest states; everything else
    // comes in time.
    bool ConditionsHold(const WalkTown& town, const Node* list) const {
        if (!list) return true;
        for (const auto& condition : list->children) {
            if (condition->name == "have_mark" && !marks_.count(WalkText(*condition, "mark"))) return false;
            // Only the status "done" is decided; a test for another status passes. The name is
            // looked up among the quests of the same town, and a quest that does not exist there
            // is never done, so the condition fails.
            if (condition->name == "quest_status" && WalkText(*condition, "status") == "done") {
                const auto run = runs_.find(town.name + "/" + WalkText(*condition, "name"));
                if (run == runs_.end() || !run->second.done) return false;
            }
        }
        return true;
    }

    bool QuestOpen(const WalkTown& town, const WalkQuest& quest) const {
        return !runs_.at(Key(town, quest)).done && ConditionsHold(town, WalkChild(*quest.node, "enable_condition"));
    }

    bool AllOpenQuestsDone() const {
        for (const WalkTown& town : towns_) {
            // Quests of closed towns do not count, nor do those whose conditions fail, since
            // QuestOpen is false for them. An open quest that never gets the status "done" keeps
            // the mark from being given.
            if (!places_.towns.count(town.name)) continue;
            for (const WalkQuest& quest : town.quests)
                if (QuestOpen(town, quest)) return false;
        }
        return true;
    }

    // Plays at most one sub-quest and returns, because its actions may open or close towns and
    // quests; the next call gathers the open towns afresh. False means that nothing can be played
    // now.
    bool PlayNext() {
        std::vector<const WalkTown*> open;
        for (const WalkTown& town : towns_)
            if (places_.towns.count(town.name)) open.push_back(&town);
        // Sorted as text, so the order does not depend on that of the archive; "location_10" comes
        // before "location_2".
        std::sort(open.begin(), open.end(), [](const WalkTown* a, const WalkTown* b) { return a->name < b->name; });
        for (const WalkTown* town : open)
            for (const WalkQuest& quest : town->quests) {
                if (!QuestOpen(*town, quest)) continue;
                WalkQuestRun& run = runs_[Key(*town, quest)];
                for (const WalkSubQuest& subQuest : quest.subQuests) {
                    if (!run.enabled.count(subQuest.name) || run.played.count(subQuest.name)) continue;
                    // Has to come before Play: a sub-quest whose next_sub_quest names itself is
                    // taken out of "played" there, and marking it afterwards would block the
                    // repeat.
                    run.played.insert(subQuest.name);
                    Play(*town, quest, subQuest, run);
                    return true;
                }
            }
        return false;
    }

    // Takes a list of names, so one action can open several places. Closing a place leaves it in
    // "ever", which is what the final findings are judged by.
    void SetPlaces(const std::string& list, std::set<std::string>& places, std::set<std::string>& ever, bool enable) {
        for (const std::string& name : Names(list)) {
            if (enable) {
                places.insert(name);
                ever.insert(name);
            } else {
                places.erase(name);
            }
        }
    }

    // Carries out the actions the walk understands and passes over the others, such as those that
    // give items. The state handed in must be that of the same quest, as the sub-quest actions
    // change it directly.
    void Play(const WalkTown& town, const WalkQuest& quest, const WalkSubQuest& subQuest, WalkQuestRun& run) {
        for (const Node* action : SubQuestActions(*subQuest.node)) {
            const std::string& name = action->name;
            const std::string named = WalkText(*action, "name");
            if (name == "enable_zeda" || name == "disable_zeda") {
                SetPlaces(named, places_.farms, farmsEver_, name == "enable_zeda");
            } else if (name == "enable_town" || name == "disable_town") {
                SetPlaces(named, places_.towns, townsEver_, name == "enable_town");
            } else if (name == "set_mark") {
                marks_.insert(WalkText(*action, "mark"));
                // Kept apart from the marks, so a later reset_mark does not take the win back.
                if (WalkText(*action, "mark") == kWalkWin) winSet_ = true;
            } else if (name == "reset_mark") {
                marks_.erase(WalkText(*action, "mark"));
            } else if (name == "store_state") {
                // There is room for one stored state. A second store before the restore is
                // reported and changes nothing, so the next restore_state brings back the first.
                if (stored_)
                    findings_.Add(ArchiveName(town.file), 0, "V9", WalkId(quest.name, subQuest.name, name),
                                  "stores the game's state while a stored state waits for its restore_state: the first would be lost");
                else
                    stored_ = places_;
            } else if (name == "restore_state") {
                if (stored_) {
                    // Both sets are replaced as a whole: a town opened since the store is closed
                    // again and one closed since is open again. The "ever" sets need no change, as
                    // each place stored here was recorded when it was opened.
                    places_ = *stored_;
                    stored_.reset();
                } else {
                    // Nothing stored: every farm and town opens.
                    SetPlaces(JoinedLocations(), places_.towns, townsEver_, true);
                    SetPlaces(JoinedLocations(), places_.farms, farmsEver_, true);
                }
            } else if (name == "next_sub_quest" || name == "open_next_sub_quest") {
                // Erasing comes before inserting so that a sub-quest naming itself stays enabled.
                // The target is also taken out of "played" and can run again even if it ran
                // before.
                run.enabled.erase(subQuest.name);
                run.enabled.insert(named);
                run.played.erase(named);
            } else if (name == "enable_sub_quest") {
                // Without a name the action means the running sub-quest. One already played is not
                // played again through this, as "played" stays unchanged.
                run.enabled.insert(named.empty() ? subQuest.name : named);
            } else if (name == "disable_sub_quest") {
                run.enabled.erase(named.empty() ? subQuest.name : named);
            } else if (name == "set_quest_status" && WalkText(*action, "status") == "done") {
                // Closes the quest for later calls of PlayNext; the remaining actions of this
                // sub-quest still run.
                run.done = true;
            }
        }
    }

    // Puts the locations back into the list form SetPlaces takes apart: "location_1;location_2;".
    std::string JoinedLocations() const {
        std::string list;
        for (const std::string& location : locations_) list += location + ";";
        return list;
    }

    // Held by reference and not copied: the towns must outlive the walk.
    std::vector<WalkTown>& towns_;
    std::set<std::string> locations_;
    std::set<std::string> dayMarks_;
    Findings& findings_;
    // Keyed by town and quest, as in "location_1/" followed by the quest's name.
    std::map<std::string, WalkQuestRun> runs_;
    WalkPlaces places_;
    std::set<std::string> townsEver_;
    std::set<std::string> farmsEver_;
    std::set<std::string> marks_;
    // Empty while no state waits for its restore_state.
    std::optional<WalkPlaces> stored_;
    bool dayMarksGiven_ = false;
    bool winSet_ = false;
};

// The farm items the farm of the town can ever hold: what its shop sells and its plants grow,
// what its town's quests give, and water.
std::set<std::string> FarmItemsOf(const WalkTown* town, const std::string& location) {
    // The plants are gathered first, from the shop and the quests, and then turned into products.
    // Without a town only the location file contributes.
    std::set<std::string> items{"water"};
    std::vector<std::string> plants;
    const tovek::tandry::xml::XmlNodeReader document(LocationFile(location));
    for (const auto& top : document.nodes()) {
        if (const Node* set = WalkChild(*top, "buy_vegetation_set"))
            for (const std::string& kind : Names(WalkText(*set, "vegetations"))) plants.push_back(kind);
        if (const Node* shop = WalkChild(*top, "shop"))
            if (const Node* buy = WalkChild(*shop, "buy"))
                for (const std::string& item : Names(WalkText(*buy, "items"))) items.insert(item);
    }
    if (town) {
        std::vector<const Node*> given;
        for (const WalkQuest& quest : town->quests)
            for (const WalkSubQuest& subQuest : quest.subQuests)
                for (const Node* action : SubQuestActions(*subQuest.node)) given.push_back(action);
        for (const Node* action : given) {
            if (action->name == "add_vegetation")
                for (const std::string& kind : Names(WalkText(*action, "name"))) plants.push_back(kind);
            else if (action->name == "add_items")
                items.insert(WalkText(*action, "name"));
            else if (action->name == "add_well")
                items.insert("well");
        }
    }
    const auto* language = tovek::tandry::lang_property_manager();
    // Counts by index because the list grows on the way: a plant's upgrade is added at the end and
    // handled in a later turn.
    for (std::size_t i = 0; i < plants.size(); ++i) {
        // A copy, since adding the upgrade below may move the strings of the vector and leave a
        // reference dangling.
        const std::string kind = plants[i];
        // The set of items also serves as the record of plants already handled: if A upgrades to B
        // and B back to A, the second A stops here and the loop ends.
        if (!items.insert(kind).second) continue;
        const std::string group = "root/vegetations/" + kind;
        const std::string upgrade = PropertyValue(language, group, "upgrade_to_vegetation").value_or("");
        if (!upgrade.empty()) plants.push_back(upgrade);
        auto addList = [&](const std::string& list) {
            long count = 0;
            const std::string text = PropertyValue(language, list, "available_products").value_or("0");
            // Text that is not a number reads as 0 and gives no products.
            count = std::strtol(text.c_str(), nullptr, 10);
            // Products are numbered from 1 and a number without an entry is passed over. With the
            // count "3" the entries product_1 to product_3 are asked for; the limit of 1000 keeps
            // a wildly wrong count from running on.
            for (long j = 1; j <= count && j < 1000; ++j)
                if (auto product = PropertyValue(language, list + "/product_" + std::to_string(j), "product"))
                    items.insert(*product);
        };
        addList(group + "/products");
        const long nodes = std::strtol(PropertyValue(language, group + "/nodes", "nodes_count").value_or("0").c_str(), nullptr, 10);
        // A plant can also list products at its nodes; these count in the same way as those of the
        // plant itself.
        for (long n = 1; n <= nodes && n < 1000; ++n) addList(group + "/nodes/node_" + std::to_string(n));
    }
    return items;
}

// A price among the products settles it without the catalogue. Otherwise the item itself is asked
// which inventory it belongs to, and a name the catalogue cannot create is no farm item.
bool IsFarmItem(const tovek::harvora::ItemCreator& catalogue, const std::string& name) {
    if (PropertyValue(tovek::tandry::common_property_manager(), "root/products/" + name, "price")) return true;
    const std::shared_ptr<tovek::harvora::InventoryItem> item = catalogue.create(name);
    return item && item->in_zeda_inventory();
}

void CheckFarmItemTests(const WalkTown& town, const tovek::harvora::ItemCreator& catalogue, Findings& findings) {
    // Worked out at the first farm item tested and then kept for the whole town, so a town that
    // tests none does not have its location file read here.
    std::optional<std::set<std::string>> farmItems;
    for (const WalkQuest& quest : town.quests) {
        std::vector<const Node*> tests;
        CollectConditions(*quest.node, "have_items", tests);
        for (const Node* test : tests) {
            const std::string item = WalkText(*test, "name");
            // Money is not looked for on a farm, and an item of another inventory is no concern of
            // this check.
            if (item.empty() || item == "money" || !IsFarmItem(catalogue, item)) continue;
            if (!farmItems) farmItems = FarmItemsOf(&town, town.name);
            if (farmItems->count(item)) continue;
            findings.Add(ArchiveName(town.file), ValueLine(town.file, "name", item), "V9", quest.name + "/" + item,
                         "tests the farm item '" + item + "', which the farm of " + town.name +
                             " never holds (farm inventories are per location: test it in its own location's town)");
        }
    }
}

// An answer that gives or takes items (coins among them) says what happened: its nested
// dialogue has a phrase, so the player does not see the dialogue close on a silent trade.
void CheckTradeReplies(const Node& dialog, const std::string& town, const std::string& id, Findings& findings) {
    // Nested dialogues are checked under the same id, and the answers are counted from 1 again at
    // each question. The id therefore names the sub-quest and the answer's place in its question,
    // not the path down to it.
    for (const auto& step : dialog.children) {
        if (step->name != "question") continue;
        std::size_t number = 0;
        for (const auto& answer : step->children) {
            if (answer->name != "answer") continue;
            ++number;
            const Node* nested = WalkChild(*answer, "dialog");
            if (nested) CheckTradeReplies(*nested, town, id, findings);
            bool trades = false;
            if (const Node* list = WalkChild(*answer, "actions"))
                for (const auto& action : list->children)
                    trades = trades || action->name == "add_items" || action->name == "remove_items";
            // The phrase has to stand directly in the answer's nested dialogue; one further down,
            // behind another question, does not count.
            if (!trades || (nested && WalkChild(*nested, "phrase"))) continue;
            findings.Add(town, 0, "V9", id + "/answer_" + std::to_string(number),
                         "the answer gives or takes items but has no reply phrase saying what happened");
        }
    }
}

// Starts the check above at the outer dialogue of each sub-quest; a sub-quest without a dialogue
// has no answers to look at.
void CheckTradeReplies(const WalkTown& town, Findings& findings) {
    for (const WalkQuest& quest : town.quests)
        for (const WalkSubQuest& subQuest : quest.subQuests)
            if (const Node* dialog = WalkChild(*subQuest.node, "dialog"))
                CheckTradeReplies(*dialog, ArchiveName(town.file), WalkId(quest.name, subQuest.name), findings);
}

// The texts of a dialogue: a phrase per phrase step (numbered with the questions), the
// question's and each answer's, and the nested dialogues at their answers' paths.
void CollectDialogTexts(const Node& dialog, const std::string& path, std::vector<std::string>& texts) {
    // Counts phrases and questions together, other elements not at all. A dialogue of phrase,
    // question, phrase gives "phrase_1", "question" and "phrase_3"; the number of the question
    // does not appear in its path.
    std::size_t step = 0;
    for (const auto& item : dialog.children) {
        if (item->name == "phrase") {
            texts.push_back(path + "/phrase_" + std::to_string(step + 1));
        } else if (item->name == "question") {
            const std::string question = path + "/question";
            texts.push_back(question);
            std::size_t number = 0;
            for (const auto& answer : item->children) {
                if (answer->name != "answer") continue;
                const std::string answerPath = question + "/answer_" + std::to_string(++number);
                texts.push_back(answerPath);
                // The nested dialogue goes on from the answer's path, as in
                // "question/answer_2/phrase_1", and starts its own count of steps.
                if (const Node* nested = WalkChild(*answer, "dialog")) CollectDialogTexts(*nested, answerPath, texts);
            }
        } else {
            continue;
        }
        ++step;
    }
}

void CheckQuestTexts(const WalkTown& town, const std::string& textFile, Findings& findings) {
    const tovek::tandry::xml::XmlNodeReader language(textFile);
    for (const WalkQuest& quest : town.quests) {
        const std::string questPath = "root/quests/" + town.name + "/quests/" + quest.name;
        // Pairs of path and attribute: quests and sub-quests have a "header", the steps of a
        // dialogue a "text".
        std::vector<std::pair<std::string, const char*>> texts{{questPath, "header"}};
        for (const WalkSubQuest& subQuest : quest.subQuests) {
            const std::string subPath = questPath + "/sub_quests/" + subQuest.name;
            texts.emplace_back(subPath, "header");
            std::vector<std::string> steps;
            if (const Node* dialog = WalkChild(*subQuest.node, "dialog")) CollectDialogTexts(*dialog, subPath + "/dialog", steps);
            for (const std::string& step : steps) texts.emplace_back(step, "text");
        }
        for (const auto& [path, key] : texts) {
            std::wstring text;
            // Only the presence of the text is checked; what it says is not looked at.
            if (!language.get_attribute(path, key, text))
                findings.Add(ArchiveName(textFile), 0, "V6", path + "/@" + key,
                             "the quest text is missing (" + ArchiveName(town.file) + " shows it)");
        }
    }
}

}  // namespace

void WalkQuests(const std::vector<std::string>& questTowns, const std::vector<std::string>& locations,
                const tovek::harvora::ItemCreator& catalogue, const std::string& textFile, Findings& findings) {
    std::vector<WalkTown> towns;
    // All the towns are read before the checks start, because the walk plays them together: a
    // quest in one town can open another.
    for (const std::string& name : questTowns) towns.push_back(ReadWalkTown(name));
    for (const WalkTown& town : towns) {
        CheckFarmItemTests(town, catalogue, findings);
        CheckQuestTexts(town, textFile, findings);
        CheckTradeReplies(town, findings);
    }
    std::set<std::string> all(locations.begin(), locations.end());
    // Joins both lists, so a town counts as a location to be opened if either its location file or
    // its quest document is known.
    all.insert(questTowns.begin(), questTowns.end());
    std::set<std::string> dayMarks;
    const auto schedule = PropertyValue(tovek::tandry::lang_property_manager(), "root/set_mark_by_day/set", "marks");
    for (const std::string& mark : Names(schedule.value_or(""))) dayMarks.insert(mark);
    // Comes after the checks of the single towns, as it needs the complete list. It keeps a
    // reference to the towns, which live until this function returns.
    QuestWalk walk(towns, std::move(all), std::move(dayMarks), findings);
    walk.Run();
}

}  // namespace harvora::tools
