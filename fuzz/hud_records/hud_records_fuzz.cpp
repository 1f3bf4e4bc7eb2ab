// Fuzz target for the HUD's records in the saved game: the first byte picks the reader (even:
// the tutorial balloons' queues and positions; odd: the well of a farm made for loading in an
// empty game), the rest is the record.
//
// Whatever the bytes: the read ends (cleanly failed or not) without a crash and without an
// allocation beyond what the bytes can hold; a read that works gives a record that reads back
// and writes again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/object_stream.h"
#include "fuzz/game_world_fuzz.h"
#include "game/app/common_param.h"
#include "game/app/game.h"
#include "game/controls/tutorial_balloons.h"
#include "game/controls/well_control.h"
#include "game/zeda/zeda.h"

namespace {

using tovek::io::IStream;
using tovek::io::OStream;

// The tutorial balloons as a record target.
struct BalloonsRecord {
    tovek::harvora::TutorialBalloons balloons;
    void read(IStream& in) { read_tutorial_balloons(in, balloons); }
    void write(OStream& out) const { write_tutorial_balloons(out, balloons); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    game_world_fuzz::fresh_data();
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        game_world_fuzz::round_trip<BalloonsRecord>(input, [] { return std::make_unique<BalloonsRecord>(); });
        return 0;
    }
    game_world_fuzz::write("properties_en.xml", "<root/>");
    game_world_fuzz::write("properties.xml", "<root/>");
    game_world_fuzz::ScratchProperties properties;
    {
        tovek::harvora::CommonParam common;
        tovek::harvora::GameParts parts = tovek::harvora::default_game_parts();
        parts.common = &common;
        tovek::harvora::Game game(parts);
        tovek::harvora::Zeda farm(game);
        game_world_fuzz::round_trip<tovek::harvora::WellControl>(
            input, [&] { return std::make_unique<tovek::harvora::WellControl>(farm); });
    }
    return 0;
}
