// Fuzz target for the HUD's records in the saved game: the first byte picks the reader (even:
// the tutorial balloons' queues and positions; odd: the well of a farm made for loading in an
// empty game), the rest is the record.
//
// Whatever the bytes: the read ends (cleanly failed or not) without a crash and without an
// allocation beyond what the bytes can hold; a read that works gives a record that reads back
// and writes again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/object_stream.h"
#include "fuzz/game_world_fuzz.h"
#include "game/app/common_param.h"
#include "game/app/game.h"
#include "game/controls/tutorial_balloons.h"
#include "game/controls/well_control.h"
#include "game/zeda/zeda.h"
#include "tandry/properties/property_manager_registry.h"

namespace {

using tovek::io::IStream;
using tovek::io::OStream;

std::string written_hud_record(const std::function<void(OStream&)>& write) {
    std::stringbuf buffer;
    OStream out(&buffer);
    try {
        write(out);
    } catch (const std::exception&) {
        media_fuzz::Check(false, "a record that was read writes");
    }
    media_fuzz::Check(out.good(), "a record that was read writes");
    return buffer.str();
}

// Whether the read worked.
bool read_hud_record(const std::string& bytes, const std::function<void(IStream&)>& read_record) {
    std::stringbuf buffer(bytes);
    IStream in(&buffer);
    try {
        read_record(in);
    } catch (const std::exception&) {
        return false;
    }
    return !in.failed();
}

template <class Target, class Make>
void hud_round_trip(const std::string& input, const Make& make) {
    auto target = make();
    if (!read_hud_record(input, [&](IStream& in) { target->read(in); }))
        return;
    const std::string first = written_hud_record([&](OStream& out) { target->write(out); });
    auto again = make();
    media_fuzz::Check(read_hud_record(first, [&](IStream& in) { again->read(in); }), "a written record reads back");
    media_fuzz::Check(written_hud_record([&](OStream& out) { again->write(out); }) == first,
                      "and writes the same bytes");
}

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
        hud_round_trip<BalloonsRecord>(input, [] { return std::make_unique<BalloonsRecord>(); });
        return 0;
    }
    game_world_fuzz::write("properties_en.xml", "<root/>");
    game_world_fuzz::write("properties.xml", "<root/>");
    tovek::tandry::PropertyManagerRegistry registry;
    tovek::tandry::set_property_manager_registry(&registry);
    registry.suppress_saving();
    registry.add(tovek::tandry::lang_property_manager_id, media_fuzz::scratch().folder() + "/properties_en.xml");
    registry.add(tovek::tandry::common_property_manager_id, media_fuzz::scratch().folder() + "/properties.xml");
    {
        tovek::harvora::CommonParam common;
        tovek::harvora::GameParts parts = tovek::harvora::default_game_parts();
        parts.common = &common;
        tovek::harvora::Game game(parts);
        tovek::harvora::Zeda farm(game);
        hud_round_trip<tovek::harvora::WellControl>(
            input, [&] { return std::make_unique<tovek::harvora::WellControl>(farm); });
    }
    tovek::tandry::set_property_manager_registry(nullptr);
    return 0;
}
