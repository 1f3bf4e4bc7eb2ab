// Fuzz target for the town's record and the skill events' record in the saved game: the first
// byte picks the reader (even: a town, which reloads its quest document and texts; odd: the
// skill events), the rest is the record.
//
// Whatever the bytes: the read ends (cleanly failed or not) without a crash and without an
// allocation beyond what the bytes can hold; a read that works gives a record that reads back
// and writes again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/object_stream.h"
#include "fuzz/game_world_fuzz.h"
#include "game/app/game_parts.h"
#include "game/towns/town.h"
#include "game/world/game.h"
#include "game/world/skill_events.h"

namespace {

using tovek::io::IStream;
using tovek::io::OStream;

const char* const quests_xml =
    "<quests><q1 enabled_sub_quests=\"intro\"><sub_quests><intro holder=\"farmer\"><dialog><question>"
    "<answer><actions><next_sub_quest name=\"deliver\"/></actions></answer><answer><active_if>"
    "<have_items name=\"money\" count=\"9\"/></active_if></answer></question></dialog></intro>"
    "<deliver holder=\"farmer\"><dialog><phrase/></dialog><actions><set_quest_status status=\"done\"/></actions>"
    "</deliver></sub_quests></q1></quests>";
const char* const texts_xml =
    "<root><quests><location_1><quests><q1 header=\"Q\"><sub_quests><intro header=\"I\"/></sub_quests></q1>"
    "</quests></location_1></quests></root>";

// The skill events as a record target.
struct EventsRecord {
    tovek::harvora::SkillEvents events;
    void read(IStream& in) { read_skill_events(in, events); }
    void write(OStream& out) const { write_skill_events(out, events); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    game_world_fuzz::fresh_data();
    game_world_fuzz::write("xml/language_id.xml", "<language lang=\"en\"/>");
    game_world_fuzz::write("xml/en/en.xml", texts_xml);
    game_world_fuzz::write("xml/locations/location_1_quests.xml", quests_xml);
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        tovek::harvora::Game game(tovek::harvora::default_game_parts());
        game_world_fuzz::round_trip<tovek::harvora::SimpleTown>(
            input, [&] { return std::make_unique<tovek::harvora::SimpleTown>(game); });
    } else {
        game_world_fuzz::round_trip<EventsRecord>(input, [] { return std::make_unique<EventsRecord>(); });
    }
    return 0;
}
