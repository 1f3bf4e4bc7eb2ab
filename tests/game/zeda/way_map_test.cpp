// The farm's occupancy grid: which cells rectangles and occupants count, the nearest cell of a
// pixel, free areas, and its record in the saved game.
#include "game/zeda/way_map.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/zeda/field_test_support.h"

namespace {

using field_test::Bytes;
using field_test::farm_grid;
using tovek::harvora::WayMap;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;
using Cell = WayMap::NodeIndex;

// The cells whose counter is not 0, column by column.
std::vector<Cell> counted_cells(const WayMap& map) {
    // Cells are gathered column by column because the tests compare this vector with block(), and
    // vector equality depends on order. A negative counter is listed too, since the condition is
    // only that the counter is not 0.
    std::vector<Cell> cells;
    for (int column = 0; column < map.columns(); ++column)
        for (int row = 0; row < map.rows(); ++row)
            if (map.counter(column, row) != 0) cells.emplace_back(column, row);
    return cells;
}

// Builds the expected cells of a rectangle, both ends of each range included, in the same
// column-first order as counted_cells(). block(1, 2, 1, 2) gives (1,1), (1,2), (2,1), (2,2).
std::vector<Cell> block(int first_column, int last_column, int first_row, int last_row) {
    std::vector<Cell> cells;
    for (int column = first_column; column <= last_column; ++column)
        for (int row = first_row; row <= last_row; ++row) cells.emplace_back(column, row);
    return cells;
}

// The grid has a lattice point on both borders of the field, so there is one more column than
// there are cell widths: 800 / 25 = 32 steps give 33 columns, and 600 / 15 = 40 steps give 41
// rows. The last cell therefore maps to the pixel (800, 600) itself.
TEST(WayMapTest, TheFarmFieldHas33ColumnsAnd41Rows) {
    const WayMap map = farm_grid();
    EXPECT_EQ(map.columns(), 33);
    EXPECT_EQ(map.rows(), 41);
    EXPECT_EQ(WayMap::field_columns, 33);
    EXPECT_EQ(WayMap::field_rows, 41);
    EXPECT_TRUE(counted_cells(map).empty());
    EXPECT_EQ(map.cell_to_point(32, 40), Point2I(800, 600));
    EXPECT_EQ(map.cell_to_point(Cell(3, 2)), Point2I(75, 30));
}

// A cell is counted when its lattice point, a multiple of 25 by a multiple of 15, lies in the
// closed rectangle. For {10, 10} with size {10, 3}, x runs from 10 to 20 and holds no multiple of
// 25, so nothing is counted. For {-30, 0} with width 25 the right edge is -5; division that
// truncates toward zero would turn that into column 0 and wrongly count it. Near INT_MAX, position
// plus size does not fit an int, so the edge needs wider arithmetic or an earlier cut.
TEST(WayMapTest, RectanglesCountTheLatticePointsWithinThemEdgesIncluded) {
    const struct {
        const char* name;
        Point2I position;
        Dimensions2I dimensions;
        std::vector<Cell> cells;
    } cases[] = {
        {"50 x 30 at the origin", {0, 0}, {50, 30}, block(0, 2, 0, 2)},
        {"10 x 3 between lattice points", {10, 10}, {10, 3}, {}},
        {"edges on lattice points", {25, 15}, {25, 15}, block(1, 2, 1, 2)},
        {"a point-sized rectangle on a lattice point", {50, 30}, {0, 0}, {Cell(2, 2)}},
        {"starting left of and above the field", {-30, -20}, {80, 50}, block(0, 2, 0, 2)},
        {"wholly left of and above the field", {-100, -50}, {60, 30}, {}},
        {"ending left of the field by less than a cell", {-30, 0}, {25, 15}, {}},
        {"cut at the right and bottom edges", {780, 590}, {100, 100}, block(32, 32, 40, 40)},
        {"far beyond the field", {INT_MAX - 10, INT_MAX - 10}, {100, 100}, {}},
        {"a negative size", {100, 100}, {-50, -30}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WayMap map = farm_grid();
        map.add_rect(c.position, c.dimensions);
        EXPECT_EQ(counted_cells(map), c.cells);
        for (const Cell& cell : c.cells) EXPECT_FALSE(map.is_passable(cell));
        // Removal has to cut the rectangle to the grid exactly as adding did, or counters would be
        // left above or below 0.
        map.remove_rect(c.position, c.dimensions);
        EXPECT_TRUE(counted_cells(map).empty());
    }
}

// Counters add up instead of acting as flags. The two rectangles share only their corner cell (2,
// 2), which goes from 2 to 1 when the first is removed and so stays blocked, while (1, 1) returns
// to 0 and opens.
TEST(WayMapTest, ACellCountedByTwoRectanglesStaysBlockedWhenOneGoes) {
    WayMap map = farm_grid();
    map.add_rect({0, 0}, {50, 30});
    map.add_rect({50, 30}, {50, 30});
    EXPECT_EQ(map.counter(2, 2), 2);
    map.remove_rect({0, 0}, {50, 30});
    EXPECT_FALSE(map.is_passable(2, 2));
    EXPECT_TRUE(map.is_passable(1, 1));
    // A counter below 0 blocks too.
    map.remove_rect({0, 0}, {25, 15});
    // The rectangle just removed was not there any more, so cell (0, 0) goes from 0 to -1.
    // Counters are not held at 0, and a cell is passable only when its counter is exactly 0.
    EXPECT_EQ(map.counter(0, 0), -1);
    EXPECT_FALSE(map.is_passable(0, 0));
}

// The switch to the next cell comes halfway between lattice points: 12 / 25 is 0.48 and stays at
// column 0, 13 / 25 is 0.52 and goes to column 1; for rows the switch is between 7 and 8. The
// result is not clamped to the grid, so (-40, -30) gives (-1, -1), and a caller must check the
// cell before using it as an index.
TEST(WayMapTest, TheNearestCellOfAPixel) {
    const struct {
        Point2I pixel;
        Cell cell;
    } cases[] = {
        {{12, 7}, {0, 0}},    {{13, 8}, {1, 1}},     {{0, 0}, {0, 0}},   {{800, 600}, {32, 40}},
        {{37, 22}, {1, 1}},   {{38, 23}, {2, 2}},    {{-12, -7}, {0, 0}}, {{-40, -30}, {-1, -1}},
    };
    const WayMap map = farm_grid();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixel.x) + ", " + std::to_string(c.pixel.y));
        EXPECT_EQ(map.node_at(c.pixel), c.cell);
    }
}

// The square reaches radius / 25 whole cells from the nearest cell, and the cell width sets the
// reach for rows as well: radius 49 gives 1 in both directions, although 49 / 15 would be 3 rows.
// Radius 50 gives 2, hence columns and rows 2 to 6 around (4, 4). A negative radius counts as a
// reach of 0.
TEST(WayMapTest, OccupantsCountASquareOfCellsCutToTheGrid) {
    const struct {
        const char* name;
        Point2I point;
        int radius;
        std::vector<Cell> cells;
    } cases[] = {
        {"radius below a cell: the cell alone", {100, 60}, 20, {Cell(4, 4)}},
        {"radius of one cell: nine cells", {100, 60}, 25, block(3, 5, 3, 5)},
        {"radius 49 is still one cell", {100, 60}, 49, block(3, 5, 3, 5)},
        {"radius of two cells", {100, 60}, 50, block(2, 6, 2, 6)},
        {"at the corner: four cells", {0, 0}, 25, block(0, 1, 0, 1)},
        {"at the far corner", {800, 600}, 25, block(31, 32, 39, 40)},
        {"a negative radius is the cell alone", {100, 60}, -30, {Cell(4, 4)}},
        {"outside the field: no cell", {-200, -200}, 25, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WayMap map = farm_grid();
        const int id = map.add_occupant(c.point, c.radius);
        // The map is new for each case, so the first id is 0. An occupant wholly outside the field
        // still uses up an id and is recorded, with an empty list of cells.
        EXPECT_EQ(id, 0);
        EXPECT_EQ(map.next_occupant_id(), 1);
        ASSERT_EQ(map.occupants().count(id), 1u);
        EXPECT_EQ(map.occupants().at(id), c.cells) << "recorded column by column";
        EXPECT_EQ(counted_cells(map), c.cells);
        map.remove_occupant(id);
        EXPECT_TRUE(counted_cells(map).empty());
        EXPECT_TRUE(map.occupants().empty());
    }
}

// Both occupants cover (4, 4), so its counter is 2. The first removal brings it to 1; the repeated
// one and the unknown id 77 must change nothing, or the second occupant's cell would open while it
// still stands there. The next id is 2 although id 0 is free again.
TEST(WayMapTest, OccupantIdsAreNeverReusedAndARemovalCountsOnce) {
    WayMap map = farm_grid();
    const int first = map.add_occupant({100, 60}, 25);
    const int second = map.add_occupant({100, 60}, 20);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(map.counter(4, 4), 2);
    map.remove_occupant(first);
    map.remove_occupant(first);
    map.remove_occupant(77);
    EXPECT_EQ(map.counter(4, 4), 1);
    EXPECT_EQ(map.counter(3, 3), 0);
    EXPECT_EQ(map.add_occupant({0, 0}, 0), 2);
}

// Unlike add_occupant, which cuts its square to the grid, is_area_free refuses a square that
// leaves the grid. With radius 25 the reach is 1 cell: around (11, 11) the square covers 10 to 12
// and meets the blocked (10, 10), around (12, 12) it covers 11 to 13 and is free.
TEST(WayMapTest, AFreeAreaLiesWhollyInTheGrid) {
    WayMap map = farm_grid();
    map.add_rect({250, 150}, {0, 0});  // blocks cell (10, 10)
    const struct {
        const char* name;
        int column, row, radius;
        bool free;
    } cases[] = {
        {"the cell alone", 5, 5, 20, true},
        {"a square around a free cell", 5, 5, 25, true},
        {"a square leaving the grid at column 0", 0, 5, 25, false},
        {"a square leaving the grid at the last row", 5, 40, 25, false},
        {"the last cell alone", 32, 40, 0, true},
        {"a cell outside the grid", 33, 0, 0, false},
        {"a blocked cell", 10, 10, 0, false},
        {"a square holding a blocked cell", 11, 11, 25, false},
        {"a square beside a blocked cell", 12, 12, 25, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(map.is_area_free(c.column, c.row, c.radius), c.free);
    }
}

// A map without init has no cells: rectangles are ignored, add_occupant returns -1 and records
// nothing, and no cell is passable. With a width of 2147483647 and cells 1 wide, the extra border
// column would make the column count too large for an int, so init throws.
TEST(WayMapTest, AnEmptyGridCountsNothing) {
    WayMap map;
    map.add_rect({0, 0}, {50, 30});
    EXPECT_EQ(map.add_occupant({0, 0}, 25), -1);
    EXPECT_FALSE(map.is_area_free(0, 0, 0));
    EXPECT_FALSE(map.is_passable(0, 0));
    EXPECT_TRUE(map.occupants().empty());
    EXPECT_THROW(map.init(800, 600, 0, 15), tovek::Exception);
    EXPECT_THROW(map.init(-1, 600, 25, 15), tovek::Exception);
    EXPECT_THROW(map.init(2147483647, 600, 1, 15), tovek::Exception);
    EXPECT_TRUE(map.empty()) << "a refused size leaves the map as it was";
}

// ---- the record ----

// A record by hand: every counter given by counter(column, row).
struct GridRecord {
    int version = 0;
    // The number of columns and rows actually written in the grid part. They are kept apart from
    // columns and rows below, which are stored after the grid, so that a test can make the two
    // disagree.
    int grid_columns = 33;
    int grid_rows = 41;
    // Writes -2 before the column count and before each column's row count. The count of occupants
    // and their cell counts never get one here.
    bool markers = false;
    int next_id = 2;
    int cell_width = 25;
    int cell_height = 15;
    int columns = 33;
    int rows = 41;
    // Ids must rise strictly and stay below next_id. The default ids 0 and 1 with next_id 2 are
    // the tightest valid case, so a small change to either breaks the rule.
    std::vector<std::pair<int, std::vector<Cell>>> occupants = {{0, {Cell(4, 4)}}, {1, {Cell(5, 4), Cell(5, 5)}}};

    std::string bytes() const {
        Bytes out;
        out.i32(version);
        if (markers) out.i32(-2);
        out.i32(grid_columns);
        for (int column = 0; column < grid_columns; ++column) {
            if (markers) out.i32(-2);
            out.i32(grid_rows);
            // Cell (4, 4) and the whole of column 5 count 1, the rest 0. The occupants explain
            // only (5, 4) and (5, 5) in column 5; the other counts there belong to no occupant, as
            // those of a rectangle would.
            for (int row = 0; row < grid_rows; ++row) out.i32(column == 4 && row == 4 ? 1 : column == 5 ? 1 : 0);
        }
        out.i32(next_id).i32(cell_width).i32(cell_height).i32(columns).i32(rows);
        out.i32(static_cast<int>(occupants.size()));
        for (const auto& [id, cells] : occupants) {
            out.i32(id).i32(static_cast<int>(cells.size()));
            for (const Cell& cell : cells) out.i32(cell.column).i32(cell.row);
        }
        return out;
    }
};

// Removing the middle occupant leaves ids 0 and 2 with next id 3, so the record must keep a gap in
// the ids and the next id itself. The last occupant lies near the far corner, where its square of
// reach 2 is cut to columns 30 to 32 and rows 38 to 40.
TEST(WayMapRecordTest, WriteReadWriteGivesTheSameBytes) {
    WayMap map = farm_grid();
    map.add_rect({100, 100}, {120, 45});
    map.add_occupant({300, 300}, 25);
    const int gone = map.add_occupant({400, 200}, 20);
    map.add_occupant({790, 595}, 60);
    map.remove_occupant(gone);
    const std::string bytes = field_test::written([&](auto& out) { tovek::harvora::write_way_map(out, map); });

    WayMap read;
    EXPECT_EQ(field_test::read_failure(bytes, [&](auto& in) { tovek::harvora::read_way_map(in, read); }), "");
    EXPECT_TRUE(read == map);
    EXPECT_EQ(read.next_occupant_id(), 3);
    EXPECT_EQ(field_test::written([&](auto& out) { tovek::harvora::write_way_map(out, read); }), bytes);
}

TEST(WayMapRecordTest, AHandWrittenRecordWithCountMarkersReads) {
    GridRecord record;
    record.markers = true;
    WayMap read;
    ASSERT_EQ(field_test::read_failure(record.bytes(), [&](auto& in) { tovek::harvora::read_way_map(in, read); }), "");
    EXPECT_EQ(read.columns(), 33);
    EXPECT_EQ(read.rows(), 41);
    EXPECT_EQ(read.counter(4, 4), 1);
    // The last row of the full column: a marker taken for a counter or a row count would shift the
    // values and show up here.
    EXPECT_EQ(read.counter(5, 40), 1);
    EXPECT_EQ(read.counter(6, 4), 0);
    EXPECT_EQ(read.next_occupant_id(), 2);
    ASSERT_EQ(read.occupants().size(), 2u);
    EXPECT_EQ(read.occupants().at(1), (std::vector<Cell>{Cell(5, 4), Cell(5, 5)}));
    // Removing an occupant read from the record takes its cells off.
    read.remove_occupant(1);
    EXPECT_EQ(read.counter(5, 4), 0);
}

TEST(WayMapRecordTest, DamagedRecordsAreRefusedAndChangeNothing) {
    // Each change is made to a fresh valid record, so a case differs from a readable one only by
    // its own damage.
    const auto with = [](auto change) {
        GridRecord record;
        change(record);
        return record.bytes();
    };
    // The limit on an occupant's cells is the size of the grid: 33 x 41 = 1353, so 1354 is
    // refused. The last case cuts off the 44 bytes of the occupant part, which are 4 for the
    // count, 16 for the occupant with one cell and 24 for the one with two, and puts a count of
    // 70000 in their place.
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"32 columns", with([](GridRecord& r) { r.grid_columns = 32; }), "a grid of 32 columns, not 33 x 41"},
        {"a column of 40 rows", with([](GridRecord& r) { r.grid_rows = 40; }), "a column of 40 rows, not 33 x 41"},
        {"a column of 42 rows", with([](GridRecord& r) { r.grid_rows = 42; }), "a column of 42 rows"},
        {"cells of width 0", with([](GridRecord& r) { r.cell_width = 0; }), "cells of 0 x 15"},
        {"cells of negative height", with([](GridRecord& r) { r.cell_height = -15; }), "cells of 25 x -15"},
        {"a stored size that differs", with([](GridRecord& r) { r.columns = 34; }), "a size of 34 x 41, not 33 x 41"},
        {"a negative next id", with([](GridRecord& r) {
             // The occupants are cleared as well, because ids 0 and 1 would not be below a next id
             // of -1 and could be reported instead.
             r.next_id = -1;
             r.occupants.clear();
         }),
         "a negative next occupant id"},
        {"an occupant cell outside the grid", with([](GridRecord& r) { r.occupants[1].second[1] = Cell(33, 0); }),
         "counts the cell (33, 0) outside the grid"},
        {"an occupant cell above the grid", with([](GridRecord& r) { r.occupants[0].second[0] = Cell(0, -1); }),
         "outside the grid"},
        {"an occupant id at the next id", with([](GridRecord& r) { r.occupants[1].first = 2; }),
         "occupant id 2 out of order or not below the next id 2"},
        {"a repeated occupant id", with([](GridRecord& r) { r.occupants[1].first = 0; }), "occupant id 0 out of order"},
        {"a negative occupant id", with([](GridRecord& r) { r.occupants[0].first = -1; }), "occupant id -1"},
        {"more cells than the grid", with([](GridRecord& r) { r.occupants[0].second.assign(1354, Cell(1, 1)); }),
         "invalid count 1354"},
        {"too many occupants", GridRecord().bytes().substr(0, GridRecord().bytes().size() - 44) + Bytes().i32(70000).text(),
         "invalid count 70000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WayMap map = farm_grid();
        // The rectangle gives the map counters that differ from those of the record, so a read
        // that fails late but has already stored part of the grid is caught by the comparison with
        // before.
        map.add_rect({0, 0}, {50, 30});
        const WayMap before = map;
        const std::string failure =
            field_test::read_failure(c.bytes, [&](auto& in) { tovek::harvora::read_way_map(in, map); });
        EXPECT_TRUE(field_test::contains(failure, c.message)) << failure;
        EXPECT_TRUE(map == before);
    }
}

TEST(WayMapRecordTest, ARecordCutAnywhereFailsCleanly) {
    const std::string bytes = GridRecord().bytes();
    // The record consists of 4-byte integers, so each step ends it between two of them, from no
    // bytes at all up to one integer short. The map must stay as it was even when only the last
    // cell's row is lacking.
    for (std::size_t size = 0; size < bytes.size(); size += 4) {
        SCOPED_TRACE(size);
        WayMap map = farm_grid();
        const WayMap before = map;
        EXPECT_NE(field_test::read_failure(bytes.substr(0, size),
                                           [&](auto& in) { tovek::harvora::read_way_map(in, map); }),
                  "");
        EXPECT_TRUE(map == before);
    }
}

}  // namespace
