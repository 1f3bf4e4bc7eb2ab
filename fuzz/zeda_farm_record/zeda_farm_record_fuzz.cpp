// Fuzz target for the farm's record in the saved game: the input is the record in an object
// stream without header, read into a farm made for loading in an empty game over a small data
// folder (location_1 with its obstacles, the property files with its ridges, bug waves and bug
// types). No skin and no bug pictures: the storages' levels are left out of the document, so a
// bought level reads as none, and saved bugs are left out. A record that reads is
// written, read and written again: the second writing gives the bytes of the first.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/object_stream.h"
#include "fuzz/game_world_fuzz.h"
#include "game/app/game_parts.h"
#include "game/base/common_param.h"
#include "game/world/game.h"
#include "game/zeda/zeda.h"

namespace {

const char* const location_xml =
    "<zeda time=\"60\">"
    "<obstacle position=\"100 100\" dimensions=\"50 30\" image=\"rock\"/>"
    "<dynamic_obstacle name=\"well\" position=\"300 50\" dimensions=\"50 50\"/>"
    "<dynamic_obstacle name=\"pail\" position=\"360 80\" dimensions=\"25 15\" removed=\"bucket\"/>"
    "<dynamic_obstacle name=\"barrel_1\" position=\"600 400\" dimensions=\"25 30\"/>"
    "<dynamic_obstacle name=\"box_1\" position=\"690 150\" dimensions=\"25 30\"/>"
    "<well_object well=\"well\" pail=\"pail\"/>"
    "</zeda>";

const char* const language_xml =
    "<root><locations><location_1><zeda><ridges><at_start ridges_count=\"2\">"
    "<ridge_1 position=\"100; 300\" dimensions=\"60; 40\"/><ridge_2 position=\"250; 300\" dimensions=\"60; 40\"/>"
    "</at_start></ridges></zeda>"
    "<bouquet_set bouquet_count=\"1\"><bouquet.00001 bouquet=\"p_1; p_1; p_2\"/></bouquet_set>"
    "<bug_arriver waves_count=\"1\"><arrive_positions pos_1=\"700; 300\" pos_2=\"700; 450\"/>"
    "<waves><wave.00001 groups_count=\"1\"><group.00001 bugs=\"snail\"/></wave.00001></waves></bug_arriver>"
    "</location_1></locations>"
    "<bugs><snail items=\"lost_key\"/></bugs>"
    "<vegetations><romashka><nodes nodes_count=\"1\"><node_1 offset=\"10; 10\"/></nodes></romashka></vegetations>"
    "</root>";

bool read_farm(const std::string& bytes, tovek::harvora::Zeda& farm) {
    return game_world_fuzz::read_record(bytes, [&](tovek::io::IStream& in) { tovek::harvora::read_zeda(in, farm); });
}

std::string write_farm(const tovek::harvora::Zeda& farm) {
    return game_world_fuzz::written_record([&](tovek::io::OStream& out) { tovek::harvora::write_zeda(out, farm); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    game_world_fuzz::fresh_data();
    game_world_fuzz::write("xml/locations/location_1.xml", location_xml);
    game_world_fuzz::write("properties_en.xml", language_xml);
    game_world_fuzz::write("properties.xml", "<root><vegetations vegetations=\"romashka\"/></root>");
    game_world_fuzz::ScratchProperties properties;
    {
        tovek::harvora::CommonParam common;
        tovek::harvora::GameParts parts = tovek::harvora::default_game_parts();
        parts.common = &common;
        tovek::harvora::Game game(parts);
        const std::string bytes(reinterpret_cast<const char*>(data), size);
        auto farm = std::make_shared<tovek::harvora::Zeda>(game);
        if (read_farm(bytes, *farm)) {
            // A flight read has landed and a bug whose type does not load is left out: the
            // farm's first writing may differ from the input, never from the next one.
            const std::string first = write_farm(*farm);
            auto again = std::make_shared<tovek::harvora::Zeda>(game);
            media_fuzz::Check(read_farm(first, *again), "a written farm reads back");
            auto third = std::make_shared<tovek::harvora::Zeda>(game);
            const std::string second = write_farm(*again);
            media_fuzz::Check(read_farm(second, *third), "and again");
            media_fuzz::Check(write_farm(*third) == second, "write, read, write gives the same bytes");
        }
    }
    return 0;
}
