#pragma once
// A game on the small test farm (tests/game/zeda/farm_test_support.h) whose towns are real
// SimpleTowns: location_1 has a quest document of two quests and their texts in the language
// document "xml/en/en.xml".
//
//     town_test::TownGame world;
//     auto& town = world.town();            // the town of location_1, made on first use
//     town.quest_manager().refresh();
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "game/towns/town.h"
#include "game/world/game.h"
#include "tandry/config/config_store.h"
#include "tandry/config/config_values.h"
#include "tests/game/zeda/farm_test_support.h"

namespace town_test {

// q1: enabled at once, offers "intro" (farmer: one question, the second answer only with 1000
// money) and then "deliver" (farmer: a phrase, then gives 50 money and is done). q2: enabled
// once q1 is done, offers "chat" (smith: a phrase only).
inline const char* const quests_xml =
    "<quests>"
    "<q1 enabled_sub_quests=\"intro\">"
    "<sub_quests>"
    "<intro holder=\"farmer\"><dialog><question talker=\"farmer\">"
    "<answer><actions><next_sub_quest name=\"deliver\"/><set_detail text=\"Bring it\"/></actions></answer>"
    "<answer><active_if><have_items name=\"money\" count=\"1000\"/></active_if></answer>"
    "</question></dialog></intro>"
    "<deliver holder=\"farmer\"><dialog><phrase talker=\"farmer\"/></dialog>"
    "<actions><add_items name=\"money\" count=\"50\"/><set_quest_status status=\"done\"/></actions></deliver>"
    "</sub_quests></q1>"
    "<q2 enabled_sub_quests=\"chat\">"
    "<enable_condition><quest_status name=\"q1\" status=\"done\"/></enable_condition>"
    "<sub_quests><chat holder=\"smith\"><dialog><phrase talker=\"smith\"/></dialog>"
    "<actions><set_mark mark=\"met_smith\"/></actions></chat></sub_quests>"
    "</q2>"
    "</quests>";

inline const char* const texts_xml =
    "<root><quests><location_1><quests>"
    "<q1 header=\"The first\"><sub_quests><intro header=\"Hello\"><dialog><question text=\"Help me?\">"
    "<answer_1 text=\"Yes\"/><answer_2 text=\"Pay me\"/></question></dialog></intro></sub_quests></q1>"
    "</quests></location_1></quests></root>";

class TownGame {
public:
    explicit TownGame(const std::string& quests = quests_xml, const std::string& texts = texts_xml,
                      const std::string& language = farm_test::farm_language_xml)
        : world_(farm_test::location_1_xml, 12345, language, [](tovek::harvora::GameParts& parts) {
              parts.make_town = [](tovek::harvora::Game& game, const std::string& name) {
                  return std::make_shared<tovek::harvora::SimpleTown>(game, name);
              };
              parts.make_town_for_loading = [](tovek::harvora::Game& game) {
                  return std::make_shared<tovek::harvora::SimpleTown>(game);
              };
          }) {
        world_.data().write("xml/language_id.xml", "<language lang=\"en\"/>");
        world_.data().write("xml/en/en.xml", texts);
        world_.data().write("xml/locations/location_1_quests.xml", quests);
    }

    tovek::harvora::Game& game() { return world_.game(); }
    tovek::harvora::Zeda& farm() { return world_.farm(); }
    farm_test::FarmGame& world() { return world_; }
    tovek::harvora::SimpleTown& town(const std::string& name = "location_1") {
        return static_cast<tovek::harvora::SimpleTown&>(*game().town(name));
    }
    tovek::harvora::QuestManager& manager() { return town().quest_manager(); }

private:
    farm_test::FarmGame world_;
};

// The bytes of the town's record.
inline std::string town_record(const tovek::harvora::TownSite& town) {
    std::stringbuf buffer;
    tovek::io::OStream out(&buffer);
    out.exceptions(0);
    town.write(out);
    EXPECT_TRUE(out.good());
    return buffer.str();
}

// Reads the bytes into the town; whether the stream stayed good.
inline bool read_town_record(tovek::harvora::TownSite& town, const std::string& bytes) {
    std::stringbuf buffer(bytes);
    tovek::io::IStream in(&buffer);
    in.exceptions(0);
    town.read(in);
    return !in.failed();
}

// "debug/@debug_quests" holds while it lives.
class DebugQuests {
public:
    DebugQuests() {
        tovek::tandry::app_config().set("debug/@debug_quests", true);
        tovek::tandry::app_config().load_values();
    }
    ~DebugQuests() {
        tovek::tandry::app_config().reset();
        tovek::tandry::app_config().load_values();
    }
    DebugQuests(const DebugQuests&) = delete;
    DebugQuests& operator=(const DebugQuests&) = delete;
};

}  // namespace town_test
