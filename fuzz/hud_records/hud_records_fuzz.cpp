// Fuzz target for the HUD's records in the saved game: the first byte picks the reader (even:
// the tutorial balloons' queues and positions; odd: the farm's well made for loading), the
// rest is the record.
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
#include "game/world/tutorial_balloons.h"
#include "game/zeda/well.h"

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
    game_world_fuzz::round_trip<tovek::harvora::Well>(input, [] { return std::make_unique<tovek::harvora::Well>(); });
    return 0;
}
