#pragma once
// A farm with bugs for the tests of bugs, their mover and their waves: the farm of
// farm_test_support.h, with three bug types in the language properties and every bug picture
// made on request (41 x 21, each column its own colour, so mirroring shows), counted.
//
//     bug_test::BugWorld world;          // inside a test whose fixture runs a sound manager
//     auto& farm = world.farm();
//     farm.spawn_bug("snail", {125, 400});
//
// snail: speed 50, attack 3, life 5, exp 4, obst_radius 20, items lost_key; its hit lasts
// 0.3 s and does not loop. caterpillar: life 2, exp 5, turns into butterfly (reincorn 0.5 s).
// butterfly: life 3, exp 7, its pictures in the folder "snail".
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "game/world/game.h"
#include "game/zeda/zeda.h"
#include "tests/game/zeda/farm_test_support.h"

namespace bug_test {

inline const char* const bugs_xml =
    "<bugs>"
    "<snail speed=\"50\" attack=\"3\" life=\"5\" exp=\"4\" obst_radius=\"20\" click_radius=\"25\" items=\"lost_key\">"
    "<anims><move play_time=\"1\"/><stand/><eat/><hit play_time=\"0.3\" loop=\"false\"/></anims></snail>"
    "<caterpillar life=\"2\" exp=\"5\" obst_radius=\"20\" reincorn=\"butterfly\">"
    "<anims><hit play_time=\"0.2\" loop=\"false\"/><reincorn play_time=\"0.5\" loop=\"false\"/></anims></caterpillar>"
    "<butterfly life=\"3\" exp=\"7\" obst_radius=\"20\" folder=\"snail\" items=\"lost_key\">"
    "<anims><hit play_time=\"0.2\" loop=\"false\"/></anims></butterfly>"
    "</bugs>";

// The farm's language properties with the bug types and, inside location_1, the element given.
inline std::string language_with_bugs(const std::string& location_part = "") {
    std::string text = farm_test::farm_language_xml;
    text.insert(text.rfind("</root>"), bugs_xml);
    const std::string location = "<location_1>";
    text.insert(text.find(location) + location.size(), location_part);
    return text;
}

// A picture whose column x has the colour 0xFF000000 | x, frame grid 1 x 1.
inline std::shared_ptr<Lumo::MemoryImage> striped(int width, int height) {
    return field_test::picture(width, height, [](int x, int) { return 0xFF000000u | static_cast<std::uint32_t>(x); });
}

// The data's bug pictures: one per id, made on the first request; ids listed as missing load
// nothing.
class PictureShelf {
public:
    std::shared_ptr<Lumo::Image> load(const std::string& id) {
        requests.push_back(id);
        if (missing.count(id) != 0)
            return nullptr;
        std::shared_ptr<Lumo::MemoryImage>& picture = pictures[id];
        if (!picture)
            picture = striped(41, 21);
        return picture;
    }

    std::map<std::string, std::shared_ptr<Lumo::MemoryImage>> pictures;
    std::vector<std::string> requests;
    std::set<std::string> missing;
};

class BugWorld {
public:
    explicit BugWorld(const std::string& location_part = "", std::uint32_t seed = 12345)
        : world_(farm_test::location_1_xml, seed, language_with_bugs(location_part)) {
        world_.game().bug_animations().set_picture_source([this](const std::string& id) { return shelf_.load(id); });
    }

    tovek::harvora::Game& game() { return world_.game(); }
    tovek::harvora::Zeda& farm() { return world_.farm(); }
    PictureShelf& shelf() { return shelf_; }
    farm_test::FarmGame& world() { return world_; }

    // The farm's newest bug.
    std::shared_ptr<tovek::harvora::Bug> last_bug() { return farm().bugs().empty() ? nullptr : farm().bugs().back(); }
    std::shared_ptr<tovek::harvora::Bug> spawn(const std::string& type, const tovek::math::Point2I& at) {
        return farm().spawn_bug(type, at) ? last_bug() : nullptr;
    }

private:
    PictureShelf shelf_;
    farm_test::FarmGame world_;
};

}  // namespace bug_test
