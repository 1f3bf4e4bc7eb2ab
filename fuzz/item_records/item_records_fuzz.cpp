// Fuzz target for the saved records of items: the first byte picks the reader (0: an inventory,
// whose items may be of every item class; 1: the skill table; 2: a bouquet order with its
// flowers), the rest is the record in an
// object stream without header. A record that reads is written, read and written again to the
// same bytes; one that does not leaves the inventory, table or order as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/object_stream.h"
#include "fuzz/game_world_fuzz.h"
#include "game/world/inventory.h"
#include "game/world/skill_table.h"
#include "game/zeda/bouquet.h"

using game_world_fuzz::read_record;
using game_world_fuzz::written_record;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    game_world_fuzz::fresh_data();
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 3 == 0) {
        tovek::harvora::InventoryManager inventory;
        if (!read_record(bytes, [&](tovek::io::IStream& in) { inventory.read(in); })) {
            media_fuzz::Check(inventory.sections().empty(), "a damaged inventory leaves nothing half-read");
            return 0;
        }
        const std::string first = written_record([&](tovek::io::OStream& out) { inventory.write(out); });
        tovek::harvora::InventoryManager again;
        media_fuzz::Check(read_record(first, [&](tovek::io::IStream& in) { again.read(in); }), "written reads back");
        media_fuzz::Check(written_record([&](tovek::io::OStream& out) { again.write(out); }) == first,
                          "write, read, write gives the same bytes");
    } else if (data[0] % 3 == 2) {
        // An order is laid out anew when read, with the price factor of a new game.
        constexpr float price_k = 1.3f;
        tovek::harvora::Bouquet order;
        if (!read_record(bytes, [&](tovek::io::IStream& in) { tovek::harvora::read_bouquet(in, order, price_k); })) {
            media_fuzz::Check(order.item_count() == 0 && !order.is_laid_out(), "a damaged order changes nothing");
            return 0;
        }
        const std::string first = written_record([&](tovek::io::OStream& out) { write_bouquet(out, order); });
        tovek::harvora::Bouquet again;
        media_fuzz::Check(read_record(first, [&](tovek::io::IStream& in) { tovek::harvora::read_bouquet(in, again, price_k); }),
                          "written reads back");
        media_fuzz::Check(written_record([&](tovek::io::OStream& out) { write_bouquet(out, again); }) == first,
                          "write, read, write gives the same bytes");
    } else {
        tovek::harvora::SkillTable table;
        if (!read_record(bytes, [&](tovek::io::IStream& in) { tovek::harvora::read_skill_table(in, table); })) {
            media_fuzz::Check(table.values().empty(), "a damaged table leaves nothing half-read");
            return 0;
        }
        const std::string first = written_record([&](tovek::io::OStream& out) { write_skill_table(out, table); });
        tovek::harvora::SkillTable again;
        media_fuzz::Check(read_record(first, [&](tovek::io::IStream& in) { tovek::harvora::read_skill_table(in, again); }),
                          "written reads back");
        media_fuzz::Check(written_record([&](tovek::io::OStream& out) { write_skill_table(out, again); }) == first,
                          "write, read, write gives the same bytes");
    }
    return 0;
}
