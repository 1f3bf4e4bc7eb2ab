// V9: the quest documents of the game folder through the game's own quest check.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/app/resource_cache.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"
#include "tools/contentcheck/findings.h"
#include "tools/contentcheck/quest_documents_check.h"

namespace quest_v9 {

// A folder holding items.xml and the quest documents, made the working folder.
class QuestFolder {
public:
    QuestFolder() {
        folder_.write("xml/locations/items.xml",
                      "<weapons><simple_sword attack=\"1\"/></weapons><items><water price=\"3\"/></items>");
        platform::set_current_directory(folder_.path());
        platform::forget_resolved_paths();
        tovek::harvora::ResourceManager::set_instance(std::make_shared<tovek::harvora::ResourceManager>());
    }
    ~QuestFolder() {
        tovek::harvora::ResourceManager::set_instance(nullptr);
        platform::set_current_directory(working_);
        platform::forget_resolved_paths();
    }
    void write(const std::string& relative, const std::string& text) {
        folder_.write(relative, text);
        platform::forget_resolved_paths();
    }

private:
    std::string working_ = platform::current_directory();
    test_support::TempFolder folder_{"harvora-v9"};
};

TEST(QuestDocumentsCheck, QuestLocationsOfTheArchive) {
    EXPECT_EQ(
        harvora::tools::QuestLocations({"xml\\locations\\location_1_quests.xml", "xml/locations/location_2_quests.xml",
                                        "xml\\locations\\location_1.xml", "xml\\locations\\_quests.xml",
                                        "xml\\locations\\deep\\x_quests.xml", "xml\\en\\location_3_quests.xml"}),
        (std::vector<std::string>{"location_1", "location_2"}));
}

TEST(QuestDocumentsCheck, EachProblemIsAFindingOfItsDocument) {
    QuestFolder folder;
    folder.write("xml/locations/location_1_quests.xml",
                 "<quests><q enabled_sub_quests=\"s\"><sub_quests><s holder=\"h\"><dialog><phrase/></dialog><actions>"
                 "<add_items name=\"water\"/><add_items name=\"gold_bar\"/><fly/><set_mark/></actions></s></sub_quests>"
                 "</q></quests>");
    folder.write("xml/locations/location_2_quests.xml", "<quests/>");
    harvora::tools::Findings findings;
    harvora::tools::CheckQuestDocuments(
        {"xml\\locations\\location_1_quests.xml", "xml\\locations\\location_2_quests.xml", "xml\\locations\\items.xml"},
        findings);
    std::vector<std::string> messages;
    for (const harvora::tools::Finding& finding : findings.All())
        messages.push_back(finding.Message());
    const std::string at = "xml\\locations\\location_1_quests.xml: V9 q/s/";
    const std::string place =
        "Quest document 'xml/locations/location_1_quests.xml', quest 'q', sub-quest 's', command ";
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
    ASSERT_EQ(findings.All().size(), 1u);
    EXPECT_EQ(findings.All()[0].check, "V9");
    EXPECT_NE(findings.All()[0].text.find("has no 'quests' element"), std::string::npos) << findings.All()[0].text;
}

}  // namespace quest_v9
