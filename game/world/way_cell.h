#pragma once
// One cell of the farm's way map: a column and a row of its lattice of points. Cells are
// ordered by row first, then by column. Its own record is int32 version 0, then the column and
// the row as int32.
#include <cstdint>
#include <deque>

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::harvora {

struct WayCell {
    std::int32_t column = 0;
    std::int32_t row = 0;

    WayCell() = default;
    constexpr WayCell(std::int32_t column_, std::int32_t row_) : column(column_), row(row_) {}

    friend constexpr bool operator==(const WayCell&, const WayCell&) = default;
    friend constexpr bool operator<(const WayCell& a, const WayCell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    }
};

// A walk over the way map: the start cell first, the goal last, each step to one of the eight
// neighbours of the cell before. Walkers take the cells off its front as they reach them.
using WayPath = std::deque<WayCell>;

void write_way_cell(io::OStream& out, const WayCell& cell);
// A version newer than 0 fails the stream and leaves the cell as it was.
void read_way_cell(io::IStream& in, WayCell& cell);

}  // namespace tovek::harvora
