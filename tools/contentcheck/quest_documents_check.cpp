/*
 * Finds the locations that have quest documents in xml.pak and runs two checks over them: the
 * game's own quest checker, document by document, and the walk that plays all of them together.
 * Both entry points set up the same surroundings first, a document cache of their own and then the
 * item catalogue. Both do nothing when there is no quest document, before the catalogue is built.
 */
#include "tools/contentcheck/quest_documents_check.h"

#include <memory>

#include "game/base/data_paths.h"
#include "game/base/resource_cache.h"
#include "game/towns/quest_checks.h"
#include "game/world/game_holder.h"
#include "game/app/game_parts.h"
#include "game/world/item_creator.h"
#include "tandry/quests/quest_checker.h"
#include "tools/contentcheck/attribute_line.h"
#include "tools/contentcheck/farm_data.h"
#include "tools/contentcheck/quest_walk.h"

namespace harvora::tools {

namespace {

const char kQuestsFolder[] = "xml\\locations\\";
const char kQuestsSuffix[] = "_quests.xml";

// Where a problem was found, as the finding's id: "quest/sub-quest/command" without the parts
// that are empty.
std::string ProblemId(const tovek::tandry::quests::QuestProblem& problem) {
    std::string id;
    for (const std::string* part : {&problem.quest, &problem.sub_quest, &problem.command}) {
        if (part->empty())
            continue;
        if (!id.empty())
            id += "/";
        id += *part;
    }
    // A problem found outside any quest has no parts to join and is named by its file.
    return id.empty() ? problem.file : id;
}

// The game's item catalogue as a new game builds it from the game folder.
std::unique_ptr<tovek::harvora::ItemCreator> GameCatalogue() {
    auto catalogue = std::make_unique<tovek::harvora::ItemCreator>(tovek::harvora::default_game_parts().make_vegetation);
    catalogue->load(std::make_shared<tovek::harvora::GameHolder>());
    return catalogue;
}

}  // namespace

std::vector<std::string> QuestLocations(const std::vector<std::string>& xmlEntries) {
    std::vector<std::string> locations;
    const std::string folder = kQuestsFolder;
    const std::string suffix = kQuestsSuffix;
    for (const std::string& entry : xmlEntries) {
        const std::string name = ArchiveName(entry);
        // The length test asks for at least one character between folder and suffix.
        // "xml\locations\location_1_quests.xml" has 35 characters, less 14 and 11 leaves the 10 of
        // "location_1"; "xml\locations\_quests.xml" has only the 25 and is skipped.
        if (name.size() <= folder.size() + suffix.size() || name.rfind(folder, 0) != 0 || !name.ends_with(suffix))
            continue;
        const std::string location = name.substr(folder.size(), name.size() - folder.size() - suffix.size());
        // A name with a further backslash lies in a subfolder and is not a location.
        if (location.find('\\') == std::string::npos)
            locations.push_back(location);
    }
    return locations;
}

void CheckQuestDocuments(const std::vector<std::string>& xmlEntries, Findings& findings) {
    // The game's code reads its documents through the cache in use: the check's own.
    tovek::harvora::ResourceManager documents;
    // Declared after the cache, so it is destroyed before it: the cache outlives its time in use.
    const tovek::harvora::ResourceManager::InUse inUse(documents);
    const std::vector<std::string> locations = QuestLocations(xmlEntries);
    if (locations.empty())
        return;
    // Has to come after the cache is in use, since loading the catalogue runs game code. It is
    // declared before the checker, which asks it for the known items, and so outlives it.
    std::unique_ptr<tovek::harvora::ItemCreator> catalogue = GameCatalogue();
    const tovek::tandry::quests::QuestChecker checker =
        tovek::harvora::game_quest_checker(tovek::harvora::item_known_by(*catalogue));
    for (const std::string& location : locations) {
        const std::string file = tovek::harvora::quests_path(location);
        // The finding carries no line number; the id has to lead to the place in the document.
        for (const tovek::tandry::quests::QuestProblem& problem : checker.check_document(file))
            findings.Add(ArchiveName(file), 0, "V9", ProblemId(problem), problem.text());
    }
}

void WalkQuestDocuments(const std::vector<std::string>& xmlEntries, const std::string& textFile, Findings& findings) {
    // The game's code reads its documents through the cache in use: the check's own.
    tovek::harvora::ResourceManager documents;
    const tovek::harvora::ResourceManager::InUse inUse(documents);
    const std::vector<std::string> locations = QuestLocations(xmlEntries);
    if (locations.empty())
        return;
    std::unique_ptr<tovek::harvora::ItemCreator> catalogue = GameCatalogue();
    // The quest locations are the towns to play, while the location names also bring in places
    // without a quest document, which the walk still expects to be opened.
    WalkQuests(locations, LocationNames(xmlEntries), *catalogue, textFile, findings);
}

}  // namespace harvora::tools
