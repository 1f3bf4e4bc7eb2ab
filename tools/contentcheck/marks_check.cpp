#include "tools/contentcheck/marks_check.h"

#include <map>
#include <set>

#include "game/zeda/item_documents.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/skin/skin.h"
#include "tandry/xml/xml_node.h"
#include "tools/contentcheck/attribute_line.h"
#include "tools/contentcheck/farm_data.h"

namespace harvora::tools {

namespace {

// Marks the game sets itself: the first vegetation bought, the high score entered, every
// quest done.
const char* const kGameMarks[] = {"first_vegetation", "highscored", "all_quests_done"};

// The hints the game queues for the tutorial screen.
const char* const kHints[] = {"town_talker", "helper", "bug", "flower", "water", "first_vegetation_dead", "first_no_room",
                              "first_no_water", "box", "new_ridge", "barrel", "well", "start_day", "bouquets_1",
                              "bouquets_2", "bouquets_3", "bouquets_4", "full_bouquet"};

// Every command element of the quest documents by name: its "mark" values, with the file.
void CollectMarks(const tovek::tandry::xml::Node& node, const std::string& file,
                  std::map<std::string, std::pair<std::string, std::string>>& tested, std::set<std::string>& set) {
    if (node.name == "have_mark" || node.name == "set_mark") {
        const std::string mark = tovek::harvora::text_attribute(node, "mark").value_or("");
        if (node.name == "set_mark")
            set.insert(mark);
        else
            tested.emplace(mark, std::pair{file, mark});
    }
    for (const auto& child : node.children) CollectMarks(*child, file, tested, set);
}

}  // namespace

void CheckMarksAndHints(const std::vector<std::string>& xmlEntries, const GameFiles& game, Findings& findings) {
    std::map<std::string, std::pair<std::string, std::string>> tested;
    std::set<std::string> set(std::begin(kGameMarks), std::end(kGameMarks));
    for (const std::string& entry : xmlEntries) {
        if (entry.rfind("xml\\locations\\", 0) != 0 || !entry.ends_with("_quests.xml")) continue;
        std::string file = entry;
        for (char& c : file)
            if (c == '\\') c = '/';
        const tovek::tandry::xml::XmlNodeReader document(file);
        for (const auto& node : document.nodes()) CollectMarks(*node, file, tested, set);
    }
    const auto schedule = PropertyValue(tovek::tandry::lang_property_manager(), "root/set_mark_by_day/set", "marks");
    for (const std::string& mark : Names(schedule.value_or(""))) set.insert(mark);
    for (const auto& [mark, where] : tested)
        if (!set.count(mark))
            findings.Add(ArchiveName(where.first), ValueLine(where.first, "mark", where.second), "V11", mark,
                         "a quest tests the mark, but nothing sets it (no set_mark, no day in root/set_mark_by_day/set)");

    const std::string languageFile = game.LanguagePropertiesFile();
    const tovek::tandry::Skin skin(nullptr, game.SkinFile(), game.Language(), game.TextFile(), false);
    for (const char* hint : kHints) {
        const std::string group = std::string("root/tutorial/") + hint;
        if (!skin.text_exist("root/tutorial/@" + std::string(hint)))
            findings.Add(ArchiveName(game.TextFile()), 0, "V11", hint, "the hint's text root/tutorial/@" + std::string(hint) + " is missing");
        if (!PropertyValue(tovek::tandry::lang_property_manager(), group, "baloon_pos"))
            findings.Add(ArchiveName(languageFile), 0, "V11", hint,
                         "the hint's balloon has no place: " + group + "/@baloon_pos is missing");
    }
}

}  // namespace harvora::tools
