// Paths over the way map, the nearest free cell and a random free spot; paths from one shared
// flood against a plain search written here from the rules.
#include "game/zeda/path_search.h"

#include <gtest/gtest.h>

#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/game_random.h"
#include "tests/game/zeda/field_test_support.h"

namespace {

using tovek::harvora::find_free_spot;
using tovek::harvora::find_path;
using tovek::harvora::NearestFreeCell;
using tovek::harvora::WayMap;
using tovek::harvora::WayPath;
using Cell = WayMap::NodeIndex;

WayMap open_field() { return field_test::farm_grid(); }

// A rectangle of size zero at the cell's own point blocks that one cell and leaves its neighbours
// free, which the expected paths below depend on.
void block_cell(WayMap& map, int column, int row) { map.add_rect(map.cell_to_point(column, row), {0, 0}); }

// Gives text such as "(5,5)(4,6)", and empty text for an empty path, which is how the case table
// writes "no path".
std::string text_of(const WayPath& path) {
    std::string text;
    // Appended piece by piece: GCC 12 at -O3 takes `"(" + std::string&&` for an oversized copy
    // (a false alarm of -Wstringop-overflow in its string code).
    for (const Cell& cell : path)
        text.append("(").append(std::to_string(cell.column)).append(",").append(std::to_string(cell.row)).append(")");
    return text;
}

// The search as the rules give it, kept simple: a fresh wave grid, a queue, and the walk back.
class PlainSearch {
public:
    // Floods the whole map breadth first from the start. The start gets 1 and each further step
    // adds 1, so 0 is left to mean blocked or not reached. One object therefore answers for every
    // goal, and a blocked start leaves the grid all zero.
    PlainSearch(const WayMap& map, const Cell& start)
        : map_(map), start_(start), wave_(map.columns(), std::vector<int>(map.rows(), 0)) {
        if (!map.is_passable(start)) return;
        std::deque<Cell> queue{start};
        wave_[start.column][start.row] = 1;
        while (!queue.empty()) {
            const Cell cell = queue.front();
            queue.pop_front();
            for (const auto& step : steps_) {
                const Cell next(cell.column + step[0], cell.row + step[1]);
                // The neighbour may lie outside the grid, so passability has to be asked first: it
                // must be false there, or the wave would be indexed out of range.
                if (map.is_passable(next) && wave_[next.column][next.row] == 0) {
                    wave_[next.column][next.row] = wave_[cell.column][cell.row] + 1;
                    queue.push_back(next);
                }
            }
        }
    }

    // Walks from the goal back to the start, each time to a neighbour whose number is one lower,
    // and puts every cell at the front so that the path reads from start to goal.
    WayPath path_to(const Cell& goal) const {
        WayPath path;
        if (!map_.is_passable(start_) || !map_.is_passable(goal)) return path;
        Cell cell = goal;
        for (;;) {
            path.push_front(cell);
            if (cell == start_) return path;
            bool found = false;
            for (const auto& step : steps_) {
                const Cell next(cell.column + step[0], cell.row + step[1]);
                // Blocked and unreached cells hold 0 and could match only from a cell numbered 1.
                // That is the start alone, where the walk has already returned, so a bounds check
                // is enough here.
                if (map_.contains(next) && wave_[next.column][next.row] == wave_[cell.column][cell.row] - 1) {
                    // The first match in the order of steps_ wins, and this settles which of
                    // several equally short paths comes out.
                    cell = next;
                    found = true;
                    break;
                }
            }
            // A goal that is free but cut off holds 0 and looks for -1, which no cell has, so the
            // one-cell path begun above is dropped.
            if (!found) return {};
        }
    }

private:
    // The order is west, north-west, north, north-east, east, south-east, south, south-west, with
    // rows growing southward. It is part of the expected result: changing it changes the chosen
    // path wherever there is a tie.
    static constexpr int steps_[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
    // The map is held by reference while the wave is a snapshot, so the map must outlive the
    // object and stay unchanged between the flood and path_to.
    const WayMap& map_;
    Cell start_;
    std::vector<std::vector<int>> wave_;
};

// Floods anew on each call, so it follows the map as it is now; use it after a change of the map.
WayPath plain_search(const WayMap& map, const Cell& start, const Cell& goal) {
    return PlainSearch(map, start).path_to(goal);
}

TEST(PathSearchTest, EdgeCases) {
    struct Case {
        const char* name;
        std::vector<Cell> blocked;
        Cell start, goal;
        std::string path;
    };
    // The eight cells around (10, 10), with the middle left free: the goal itself is passable, so
    // the search fails only because no way leads to it.
    std::vector<Cell> ring;
    for (int column = 9; column <= 11; ++column)
        for (int row = 9; row <= 11; ++row)
            if (column != 10 || row != 10) ring.emplace_back(column, row);
    // In the first row the walk back from (5,8) numbers the goal 4. West (4,8) is also 4,
    // north-west (4,7) is 3 and is taken before north is tried. Around the wall, the ways above
    // and below are equally long, and the one above wins because north is tried before south. A
    // diagonal step between two blocked cells is allowed.
    const Case cases[] = {
        {"the walk back prefers north-west to north", {}, {5, 5}, {5, 8}, "(5,5)(4,6)(4,7)(5,8)"},
        {"a cell to itself", {}, {7, 7}, {7, 7}, "(7,7)"},
        {"a blocked start", {Cell(5, 5)}, {5, 5}, {5, 8}, ""},
        {"a blocked goal", {Cell(5, 8)}, {5, 5}, {5, 8}, ""},
        {"an enclosed goal", ring, {2, 2}, {10, 10}, ""},
        {"out of an enclosure", ring, {10, 10}, {2, 2}, ""},
        {"a start outside the grid", {}, {-1, 0}, {3, 3}, ""},
        {"a goal outside the grid", {}, {3, 3}, {33, 3}, ""},
        {"a diagonal between two blocked cells", {Cell(4, 5), Cell(5, 4)}, {4, 4}, {5, 5}, "(4,4)(5,5)"},
        {"west first from the goal", {}, {0, 0}, {3, 0}, "(0,0)(1,0)(2,0)(3,0)"},
        {"around a wall", {Cell(6, 3), Cell(6, 4), Cell(6, 5)}, {5, 4}, {7, 4}, "(5,4)(5,3)(6,2)(7,3)(7,4)"},
        {"to the far corner", {}, {32, 0}, {32, 40}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WayMap map = open_field();
        for (const Cell& cell : c.blocked) block_cell(map, cell.column, cell.row);
        // The path starts with a stray cell, so a search that fails without clearing its output is
        // caught.
        WayPath path{Cell(99, 99)};
        const bool found = find_path(path, map, c.start, c.goal);
        if (std::string(c.name) == "to the far corner") {
            EXPECT_TRUE(found);
            // From row 0 to row 40 takes 40 steps, which makes 41 cells with the start. The plain
            // search supplies the cells instead of a long text.
            EXPECT_EQ(path.size(), 41u);
            EXPECT_EQ(path, plain_search(map, c.start, c.goal));
            continue;
        }
        EXPECT_EQ(found, !c.path.empty());
        EXPECT_EQ(text_of(path), c.path) << "a failed search leaves the path empty";
    }
}

TEST(PathSearchTest, SearchesFromOneStartShareOneFloodAndGiveThePlainPaths) {
    const struct {
        unsigned seed;
        int width, height;  // the farm's field; 64 columns, the widest spread by row masks; 81
    } cases[] = {{1, 800, 600}, {7, 800, 600}, {1234, 800, 600}, {99999, 800, 600}, {5, 1575, 300}, {6, 2000, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.seed) + " on " + std::to_string(c.width) + " x " + std::to_string(c.height));
        tovek::GameRandom random(c.seed);
        WayMap map;
        // Cells are 25 x 15, and a grid has one column more than the width divides into: 800 / 25
        // + 1 = 33, 1575 / 25 + 1 = 64, 2000 / 25 + 1 = 81.
        map.init(c.width, c.height, 25, 15);
        // One draw per cell, column by column, blocks about 35 cells in 100, so each map can be
        // repeated from its seed.
        for (int column = 0; column < map.columns(); ++column)
            for (int row = 0; row < map.rows(); ++row)
                if (random.next() % 100 < 35) block_cell(map, column, row);
        std::vector<Cell> starts;
        while (starts.size() < 3) {
            const Cell cell(random.next() % map.columns(), random.next() % map.rows());
            if (map.is_passable(cell)) starts.push_back(cell);
        }
        int found = 0;
        Cell reached_goal = starts[0];
        for (const Cell& start : starts) {
            // The counter belongs to the map and keeps growing, so the test compares differences,
            // not totals.
            const auto floods_before = map.flood().floods_run();
            // Built once per start and asked for each goal, which spares the comparison a plain
            // flood per goal.
            const PlainSearch plain_from(map, start);
            // Every cell of the grid serves as a goal, blocked ones and the start included; for a
            // blocked one both searches must give an empty path.
            for (int column = 0; column < map.columns(); ++column) {
                for (int row = 0; row < map.rows(); ++row) {
                    WayPath path;
                    const bool reached = find_path(path, map, start, Cell(column, row));
                    const WayPath plain = plain_from.path_to(Cell(column, row));
                    ASSERT_EQ(path, plain) << "from " << text_of({start}) << " to " << column << "," << row;
                    EXPECT_EQ(reached, !plain.empty());
                    found += reached;
                    // Only goals of the first start are kept, because the check after the loop
                    // searches from that start again. The last one reached stays, which lies in
                    // the rightmost column that can be reached.
                    if (reached && start == starts[0]) reached_goal = Cell(column, row);
                }
            }
            EXPECT_EQ(map.flood().floods_run(), floods_before + 1) << "one flood for every goal from one start";
        }
        EXPECT_GT(found, 150) << "the maps leave room to walk";

        // A change of the map floods again, and the paths follow it.
        const Cell start = starts[0];
        const Cell goal = reached_goal;
        WayPath before;
        ASSERT_TRUE(find_path(before, map, start, goal));
        // The goal must differ from the start, since the second cell of the path is taken below.
        ASSERT_GT(before.size(), 1u);
        // Counted after the search above, which may itself flood because the loop ended on another
        // start. The one extra flood is then due to the added occupant alone.
        const auto floods = map.flood().floods_run();
        const Cell step = *std::next(before.begin());
        const int id = map.add_occupant(map.cell_to_point(step), 0);
        WayPath after;
        // The result is not asserted: the new occupant may cut the goal off or even stand on it,
        // and then both searches give an empty path.
        find_path(after, map, start, goal);
        EXPECT_EQ(map.flood().floods_run(), floods + 1);
        EXPECT_EQ(after, plain_search(map, start, goal));
        EXPECT_NE(after, before) << "the first step is blocked now";
        // Taking the occupant away by its id must restore the map fully, so the very same path has
        // to come back, ties included.
        map.remove_occupant(id);
        find_path(after, map, start, goal);
        EXPECT_EQ(after, before);
    }
}

TEST(PathSearchTest, ACopiedMapFloodsItsOwnWave) {
    WayMap map = open_field();
    WayPath path;
    ASSERT_TRUE(find_path(path, map, Cell(1, 1), Cell(10, 1)));
    // Copied after a search, so the original already holds a finished flood from the same start.
    // If the copy went on using that wave, its path would lead through the cells blocked next.
    WayMap copy = map;
    // Blocking rows 0 to 2 of column 5 closes the straight way along row 1 and forces a detour
    // through row 3 or below.
    block_cell(copy, 5, 0);
    block_cell(copy, 5, 1);
    block_cell(copy, 5, 2);
    ASSERT_TRUE(find_path(path, copy, Cell(1, 1), Cell(10, 1)));
    EXPECT_EQ(path, plain_search(copy, Cell(1, 1), Cell(10, 1)));
    // The original had already counted one flood when it was copied, so 1 here means the copy
    // starts its own count.
    EXPECT_EQ(copy.flood().floods_run(), 1u);
    ASSERT_TRUE(find_path(path, map, Cell(1, 1), Cell(10, 1)));
    EXPECT_EQ(path.size(), 10u);
    // The search just above had the same start on an unchanged map, so it reuses the first flood,
    // untouched by the copy's changes.
    EXPECT_EQ(map.flood().floods_run(), 1u);
}

// Rings are tried outward from the wanted cell up to the given distance, each at its four straight
// and four diagonal cells. The ring at distance 2 has 16 cells, so in the last row (4, 7), for
// one, is free and yet not found. For (-1, 5) south and west lie outside the grid and are passed
// over, and east gives (0, 5).
TEST(PathSearchTest, TheNearestFreeCellProbesEightCellsOfEachRing) {
    const struct {
        const char* name;
        std::vector<Cell> blocked;
        Cell wanted;
        int distance;
        bool found;
        Cell cell;
    } cases[] = {
        {"a free cell is its own answer", {}, {5, 5}, 3, true, {5, 5}},
        {"south before west", {Cell(5, 5)}, {5, 5}, 3, true, {5, 6}},
        {"then west", {Cell(5, 5), Cell(5, 6)}, {5, 5}, 3, true, {4, 5}},
        {"then east", {Cell(5, 5), Cell(5, 6), Cell(4, 5)}, {5, 5}, 3, true, {6, 5}},
        {"then north", {Cell(5, 5), Cell(5, 6), Cell(4, 5), Cell(6, 5)}, {5, 5}, 3, true, {5, 4}},
        {"then south-west", {Cell(5, 5), Cell(5, 6), Cell(4, 5), Cell(6, 5), Cell(5, 4)}, {5, 5}, 3, true, {4, 6}},
        {"a distance of 0 probes the cell alone", {Cell(5, 5)}, {5, 5}, 0, false, {0, 0}},
        {"outside the grid the ring goes on", {}, {-1, 5}, 1, true, {0, 5}},
        {"only eight cells of a ring",
         {Cell(5, 5), Cell(5, 7), Cell(3, 5), Cell(7, 5), Cell(5, 3), Cell(3, 7), Cell(7, 7), Cell(3, 3), Cell(7, 3),
          Cell(5, 6), Cell(4, 5), Cell(6, 5), Cell(5, 4), Cell(4, 6), Cell(6, 6), Cell(4, 4), Cell(6, 4)},
         {5, 5}, 2, false, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WayMap map = open_field();
        for (const Cell& cell : c.blocked) block_cell(map, cell.column, cell.row);
        // Preset to (0, 0), the value expected in the rows that find nothing, so a failed search
        // must leave the output alone.
        Cell found(0, 0);
        EXPECT_EQ(NearestFreeCell(map, c.wanted, c.distance, found), c.found);
        EXPECT_EQ(found, c.cell);
    }
}

TEST(PathSearchTest, AFreeSpotIsDrawnAmongTheFreeAreasInsideTheGrid) {
    WayMap map = open_field();
    tovek::game_random().seed(5);
    for (int i = 0; i < 200; ++i) {
        Cell spot(-1, -1);
        // The reach of 3 cells around (0, 0) limits the spot to column and row 3, and the room
        // needed around it rules out column and row 0.
        ASSERT_TRUE(find_free_spot(spot, map, {0, 0}, 25, 3));
        EXPECT_GE(spot.column, 1) << "a square of one cell around the spot stays in the grid";
        EXPECT_GE(spot.row, 1);
        EXPECT_LE(spot.column, 3);
        EXPECT_LE(spot.row, 3);
    }
    // The draw is the generator's: the same seed gives the same spot; the cells are collected
    // column by column, so the first draw's index picks among (1,1), (1,2) ... (3,3).
    tovek::game_random().seed(11);
    Cell first(-1, -1);
    // With a reach of 0 the only candidate is the point's own cell, 400 / 25 = 16 and 300 / 15 =
    // 20, whatever the seed.
    ASSERT_TRUE(find_free_spot(first, map, {400, 300}, 20, 0));
    EXPECT_EQ(first, Cell(16, 20));
    tovek::GameRandom expected(11);
    const int index = expected.next() % 9;
    // Seeded again because the search before may have drawn from the shared generator; both
    // generators must stand at the same state for the comparison.
    tovek::game_random().seed(11);
    Cell drawn(-1, -1);
    ASSERT_TRUE(find_free_spot(drawn, map, {100, 60}, 20, 1));
    // The point (100, 60) lies in cell (4, 4), so a reach of 1 gives the nine cells from (3, 3) to
    // (5, 5). Index 5, for example, means column 3 + 1 = 4 and row 3 + 2 = 5.
    EXPECT_EQ(drawn, Cell(3 + index / 3, 3 + index % 3));

    // Nothing free near the point: no spot.
    map.add_rect({0, 0}, {800, 600});
    Cell none(-1, -1);
    // The rectangle covers the whole field, so there is no candidate, and the spot must keep the
    // value it had.
    EXPECT_FALSE(find_free_spot(none, map, {400, 300}, 20, 3));
    EXPECT_EQ(none, Cell(-1, -1));
}

// The column is drawn before the row, whichever compiler built the game: the helper's placing,
// its walks and the bugs' wandering, and so every seeded day, take their cells from here.
TEST(PathSearchTest, ARandomCellDrawsItsColumnThenItsRow) {
    const WayMap map = open_field();
    const struct {
        std::uint32_t seed;
        std::int32_t first_column;
    } cases[] = {{1, 0}, {11, 0}, {12345, 0}, {7, 8}, {99, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.seed) + " from column " + std::to_string(c.first_column));
        tovek::GameRandom expected(c.seed);
        // The two draws stand in separate statements, which fixes their order; as arguments of one
        // call they could run either way round. With a first column of 8, the remainder by 33 - 8
        // = 25 gives columns 8 to 32.
        const std::int32_t column = expected.next() % (map.columns() - c.first_column) + c.first_column;
        const std::int32_t row = expected.next() % map.rows();
        tovek::game_random().seed(c.seed);
        EXPECT_EQ(tovek::harvora::random_cell(map, c.first_column), Cell(column, row));
        // Equal states show that the function drew exactly as often as the two lines above, so
        // whatever draws next in a seeded run is not shifted.
        EXPECT_EQ(tovek::game_random().state(), expected.state()) << "two draws";
    }
    // Drawn the other way round, the cell would differ.
    tovek::GameRandom swapped(11);
    // The same seed with the order reversed. The test relies on seed 11 giving different cells for
    // the two orders; another seed could give the same cell by chance, so check this when changing
    // it.
    const std::int32_t row_first = swapped.next() % map.rows();
    const std::int32_t column_second = swapped.next() % map.columns();
    tovek::game_random().seed(11);
    EXPECT_NE(tovek::harvora::random_cell(map), Cell(column_second, row_first));
}

}  // namespace
