// V9: the quest documents of the game folder through the game's own quest check.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/base/resource_cache.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"
#include "tools/contentcheck/findings.h"
#include "tools/contentcheck/quest_documents_check.h"

namespace quest_v9 {

// A folder holding items.xml and the quest documents, made the working folder.
class QuestFolder {
public:
    // The body runs after both members are initialised, so the folder exists and the former
    // working directory is already saved. The item catalogue written here is the one the add_items
    // checks are measured against: it has water and simple_sword, and nothing else.
    QuestFolder() {
        folder_.write("xml/locations/items.xml",
                      "<weapons><simple_sword attack=\"1\"/></weapons><items><water price=\"3\"/></items>");
        platform::set_current_directory(folder_.path());
        // Relative names mean other files once the working directory changes, so paths resolved
        // before that must be dropped.
        platform::forget_resolved_paths();
        // A new manager for each folder keeps documents loaded by one test from answering for the
        // next.
        tovek::harvora::ResourceManager::set_instance(std::make_shared<tovek::harvora::ResourceManager>());
    }
    // Members are destroyed after this body, so the process has left the temporary folder before
    // folder_ goes.
    ~QuestFolder() {
        tovek::harvora::ResourceManager::set_instance(nullptr);
        platform::set_current_directory(working_);
        platform::forget_resolved_paths();
    }
    // For files added after construction. A path looked up before the file was there must be
    // resolved anew, hence the second forget.
    void write(const std::string& relative, const std::string& text) {
        folder_.write(relative, text);
        platform::forget_resolved_paths();
    }

private:
    // Initialised before the constructor body changes the directory. Were it read later, it would
    // hold the temporary folder and the destructor would restore the wrong place.
    std::string working_ = platform::current_directory();
    test_support::TempFolder folder_{"harvora-v9"};
};

// Both kinds of slash are taken, and the result is the bare location name without folder and
// suffix. The other four names fail for one reason each: no _quests suffix, nothing before the
// suffix, a deeper folder, and a folder other than xml/locations.
TEST(QuestDocumentsCheck, QuestLocationsOfTheArchive) {
    EXPECT_EQ(
        harvora::tools::QuestLocations({"xml\\locations\\location_1_quests.xml", "xml/locations/location_2_quests.xml",
                                        "xml\\locations\\location_1.xml", "xml\\locations\\_quests.xml",
                                        "xml\\locations\\deep\\x_quests.xml", "xml\\en\\location_3_quests.xml"}),
        (std::vector<std::string>{"location_1", "location_2"}));
}

TEST(QuestDocumentsCheck, EachProblemIsAFindingOfItsDocument) {
    // Must stand before the check, which is given relative names that are found through the
    // working directory this object sets.
    QuestFolder folder;
    // Four commands, three faults. The first add_items names water, which items.xml has, so it
    // must stay silent; gold_bar is not there, fly is no known action and set_mark comes without
    // its mark.
    folder.write("xml/locations/location_1_quests.xml",
                 "<quests><q enabled_sub_quests=\"s\"><sub_quests><s holder=\"h\"><dialog><phrase/></dialog><actions>"
                 "<add_items name=\"water\"/><add_items name=\"gold_bar\"/><fly/><set_mark/></actions></s></sub_quests>"
                 "</q></quests>");
    // An empty quests element is a valid document and adds no finding, unlike a document that
    // lacks the element.
    folder.write("xml/locations/location_2_quests.xml", "<quests/>");
    harvora::tools::Findings findings;
    // The list also names items.xml, which is no quest document and must be passed over without a
    // finding.
    harvora::tools::CheckQuestDocuments(
        {"xml\\locations\\location_1_quests.xml", "xml\\locations\\location_2_quests.xml", "xml\\locations\\items.xml"},
        findings);
    std::vector<std::string> messages;
    for (const harvora::tools::Finding& finding : findings.All())
        messages.push_back(finding.Message());
    // The finding starts with the path as the list spells it, with backslashes, while its text
    // names the document with forward slashes. Between them stand the check's name and an id of
    // quest, sub-quest and command, as in q/s/fly.
    const std::string at = "xml\\locations\\location_1_quests.xml: V9 q/s/";
    const std::string place =
        "Quest document 'xml/locations/location_1_quests.xml', quest 'q', sub-quest 's', command ";
    // Comparing the whole vector also proves that water, the empty document and items.xml added
    // nothing.
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  at + "add_items: " + place + "'add_items': adds 'gold_bar', which is no item of the catalogue",
                  at + "fly: " + place + "'fly': unknown action",
                  at + "set_mark: " + place + "'set_mark': missing the parameter 'mark'",
              }));
}

TEST(QuestDocumentsCheck, ADocumentWithoutQuestsIsAFinding) {
    QuestFolder folder;
    folder.write("xml/locations/location_1_quests.xml", "<other/>");
    harvora::tools::Findings findings;
    harvora::tools::CheckQuestDocuments({"xml\\locations\\location_1_quests.xml"}, findings);
    // Stops the test on a wrong count, since the next lines index the first finding.
    ASSERT_EQ(findings.All().size(), 1u);
    EXPECT_EQ(findings.All()[0].check, "V9");
    EXPECT_NE(findings.All()[0].text.find("has no 'quests' element"), std::string::npos) << findings.All()[0].text;
}

// Two towns: the farmer opens the first farm and the second town, a self-closing tour there
// opens the farm and lends a state that the finish gives back before the win; a free play
// after the win restores with nothing stored (every farm and town). Nothing to find.
TEST(QuestDocumentsCheck, AWalkToTheWinFindsNothing) {
    QuestFolder folder;
    // The texts mirror the quest documents below by location, quest and sub-quest name. Dialog
    // parts are numbered here: the single phrase there answers to phrase_1, and the two answers of
    // the finish to answer_1 and answer_2.
    folder.write("xml/en/en.xml",
                 "<root><quests>"
                 "<location_1><quests><q1 header=\"1\"><sub_quests><intro header=\"i\"><dialog><phrase_1 text=\"p\"/>"
                 "</dialog></intro></sub_quests></q1>"
                 "<free header=\"f\"><sub_quests><play header=\"p\"><dialog><phrase_1 text=\"p\"/></dialog></play>"
                 "</sub_quests></free></quests></location_1>"
                 "<location_2><quests><q2 header=\"2\"><sub_quests><start header=\"s\"><dialog><phrase_1 text=\"p\"/>"
                 "</dialog></start><tour header=\"t\"><dialog><phrase_1 text=\"p\"/></dialog></tour><finish header=\"f\">"
                 "<dialog><question text=\"q\"><answer_1 text=\"a\"/><answer_2 text=\"b\"/></question></dialog></finish>"
                 "</sub_quests></q2></quests></location_2></quests></root>");
    // The intro opens location_1 and the second town, without which the quest there could not be
    // walked to. The free quest waits for the mark all_quests_done, which no action in these
    // documents sets.
    folder.write("xml/locations/location_1_quests.xml",
                 "<quests><q1 enabled_sub_quests=\"intro\"><sub_quests><intro holder=\"farmer\"><dialog><phrase/></dialog>"
                 "<actions><enable_zeda name=\"location_1\"/><enable_town name=\"location_2\"/>"
                 "<set_quest_status status=\"done\"/></actions></intro></sub_quests></q1>"
                 "<free enabled_sub_quests=\"play\"><enable_condition><have_mark mark=\"all_quests_done\"/></enable_condition>"
                 "<sub_quests><play holder=\"farmer\"><dialog><phrase/></dialog><actions><restore_state/>"
                 "<set_quest_status status=\"done\"/></actions></play></sub_quests></free></quests>");
    // The start leads to the tour, and the tour enables the finish. In the tour, store_state
    // stands before location_1 is disabled, and the finish restores before it sets the win mark,
    // so the store has exactly one restore on the way to the win. The first answer needs 5 money;
    // the second has neither condition nor actions.
    folder.write("xml/locations/location_2_quests.xml",
                 "<quests><q2 enabled_sub_quests=\"start\"><sub_quests>"
                 "<start holder=\"smith\"><dialog><phrase/></dialog><actions><open_next_sub_quest name=\"tour\"/></actions></start>"
                 "<tour holder=\"smith\"><dialog><phrase/></dialog><actions><enable_zeda name=\"location_2\"/><store_state/>"
                 "<disable_zeda name=\"location_1\"/><enable_sub_quest name=\"finish\"/><disable_sub_quest name=\"\"/></actions></tour>"
                 "<finish holder=\"smith\"><dialog><question><answer><active_if><have_items name=\"money\" count=\"5\"/></active_if>"
                 "<actions><restore_state/><set_mark mark=\"win\"/><set_quest_status status=\"done\"/></actions></answer>"
                 "<answer/></question></dialog></finish>"
                 "</sub_quests></q2></quests>");
    harvora::tools::Findings findings;
    harvora::tools::WalkQuestDocuments(
        {"xml\\locations\\location_1_quests.xml", "xml\\locations\\location_2_quests.xml", "xml\\locations\\items.xml"},
        "xml/en/en.xml", findings);
    std::vector<std::string> messages;
    // Findings of any check count here, not just V9, and comparing their messages makes a failure
    // print what was found.
    for (const harvora::tools::Finding& finding : findings.All()) messages.push_back(finding.Message());
    EXPECT_EQ(messages, std::vector<std::string>{});
}

// A state stored twice before its restore: the first would be lost. The walk finds it where
// the second store runs.
TEST(QuestDocumentsCheck, TheWalkFindsASecondStoreBeforeTheRestore) {
    QuestFolder folder;
    // The intro stores and moves on to again without restoring, so the store there meets a state
    // still waiting. Neither sub-quest is wrong by itself; the fault shows only when their actions
    // are followed in order across both.
    folder.write("xml/locations/location_1_quests.xml",
                 "<quests><q1 enabled_sub_quests=\"intro\"><sub_quests><intro holder=\"farmer\"><dialog><phrase/></dialog>"
                 "<actions><enable_zeda name=\"location_1\"/><set_mark mark=\"win\"/><store_state/>"
                 "<next_sub_quest name=\"again\"/></actions></intro>"
                 "<again holder=\"farmer\"><dialog><phrase/></dialog><actions><store_state/><restore_state/>"
                 "<set_quest_status status=\"done\"/></actions></again>"
                 "</sub_quests></q1></quests>");
    harvora::tools::Findings findings;
    harvora::tools::WalkQuestDocuments({"xml\\locations\\location_1_quests.xml"}, "xml/en/en.xml", findings);
    std::vector<std::string> messages;
    // This folder has no xml/en/en.xml, so the comparison is narrowed to V9 and leaves findings of
    // other checks aside.
    for (const harvora::tools::Finding& finding : findings.All())
        if (finding.check == "V9") messages.push_back(finding.id + ": " + finding.text);
    // The one finding is placed at again, where the second store runs, not at the intro that
    // stored first. The restore that follows it adds none.
    EXPECT_EQ(messages, (std::vector<std::string>{"q1/again/store_state: stores the game's state while a stored state waits "
                                                  "for its restore_state: the first would be lost"}));
}

}  // namespace quest_v9
