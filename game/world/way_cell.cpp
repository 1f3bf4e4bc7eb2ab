/*
 * Saves a way-map cell and reads it back.
 */
#include "game/world/way_cell.h"

#include "foundation/object_stream.h"
#include "game/world/record_checks.h"

namespace tovek::harvora {

void write_way_cell(io::OStream& out, const WayCell& cell) {
    out << std::int32_t(0) << cell.column << cell.row;
}

void read_way_cell(io::IStream& in, WayCell& cell) {
    std::int32_t version = 0;
    if (!read_record_version(in, "Way-map cell", 0, version)) return;
    // Read aside, so a record that ends after the column does not leave a half-changed cell.
    WayCell read;
    in >> read.column >> read.row;
    if (!in.failed()) cell = read;
}

}  // namespace tovek::harvora
