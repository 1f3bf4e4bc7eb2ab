/*
 * Gathers the marks that quest documents test and the marks that something sets, then reports each
 * tested mark that has no setter. Both collections are filled from all the quest documents before
 * they are compared, so a mark set in one town's document answers a test in another's. The day
 * schedule joins the set marks last, read from the language manager rather than from the entries
 * passed in.
 */
#include "tools/contentcheck/marks_check.h"

#include <map>
#include <set>

#include "game/base/item_documents.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/xml/xml_node.h"
#include "tools/contentcheck/attribute_line.h"
#include "tools/contentcheck/farm_data.h"

namespace harvora::tools {

namespace {

// Marks the game sets itself: the first vegetation bought, the high score entered, every
// quest done.
const char* const kGameMarks[] = {"first_vegetation", "highscored", "all_quests_done"};

// Every command element of the quest documents by name: its "mark" values, with the file.
void CollectMarks(const tovek::tandry::xml::Node& node, const std::string& file,
                  std::map<std::string, std::pair<std::string, std::string>>& tested, std::set<std::string>& set) {
    if (node.name == "have_mark" || node.name == "set_mark") {
        const std::string mark = tovek::harvora::text_attribute(node, "mark").value_or("");
        // A tested mark keeps the first file that names it, because emplace leaves an existing
        // entry alone; a mark tested in three towns gives one finding.
        if (node.name == "set_mark")
            set.insert(mark);
        else
            tested.emplace(mark, std::pair{file, mark});
    }
    for (const auto& child : node.children) CollectMarks(*child, file, tested, set);
}

}  // namespace

void CheckMarks(const std::vector<std::string>& xmlEntries, Findings& findings) {
    std::map<std::string, std::pair<std::string, std::string>> tested;
    std::set<std::string> set(std::begin(kGameMarks), std::end(kGameMarks));
    for (const std::string& entry : xmlEntries) {
        // Entries come with backslashes and are matched in that form; the loop below turns them
        // into the forward slashes the document is opened with.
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

}

}  // namespace harvora::tools
