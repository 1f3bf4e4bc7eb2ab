/*
 * Labels each cell of a WayMap that can be reached from a start with its least number of steps
 * plus one, moving in eight directions, and then reads shortest paths out of the labels. flood
 * must succeed before walk_back can give a path; one flood serves any number of goals. Grids of up
 * to 64 columns are flooded with one bit mask per row, wider ones with a queue of cells, and both
 * give reached cells the same labels. The labels lie row by row with a border one cell wide around
 * the grid.
 */
#include "game/zeda/path_flood.h"

#include <algorithm>
#include <bit>

#include "game/zeda/way_map.h"

namespace tovek::harvora {

namespace {

// The eight neighbours in the order the walk back prefers them: west, north-west, north,
// north-east, east, south-east, south, south-west, as column and row steps.
constexpr std::int32_t neighbour_steps[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

// One bit per column has to fit into a 64-bit mask.
constexpr std::int32_t widest_masked_grid = 64;

}  // namespace

bool PathFlood::flood(const WayMap& map, const WayCell& start) {
    // An impassable start returns before anything is changed, so the labels of an earlier flood
    // stay in place.
    if (!map.is_passable(start)) return false;
    // The same map object in the same state with the same start reuses the labels; floods_run_
    // counts only the floods really run.
    if (valid_ && map_ == &map && map_state_ == map.state() && start_ == start) return true;

    columns_ = map.columns();
    rows_ = map.rows();
    stride_ = columns_ + 2;
    const std::size_t size = static_cast<std::size_t>(rows_ + 2) * static_cast<std::size_t>(stride_);
    if (columns_ <= widest_masked_grid) {
        // Blocked cells keep the label 0 here: the masks tell them from cells not reached.
        note_passable_cells(map);
        labels_.assign(size, 0);
        spread_by_rows(start);
    } else {
        // The empty passable_ tells value that blocked cells are labelled -1 in this flood.
        passable_.clear();
        masks_map_ = nullptr;
        // Filling with -1 also makes the border count as blocked, so spread_by_cells needs no
        // bounds checks.
        labels_.assign(size, -1);
        const std::vector<std::int32_t>& counters = map.counters();
        for (std::int32_t column = 0; column < columns_; ++column) {
            // The map's counters lie column by column, unlike the labels; a counter of 0 means
            // passable.
            const std::int32_t* line = counters.data() + static_cast<std::size_t>(column) * static_cast<std::size_t>(rows_);
            for (std::int32_t row = 0; row < rows_; ++row) labels_[index_of(column, row)] = line[row] == 0 ? 0 : -1;
        }
        spread_by_cells(start);
    }

    map_ = &map;
    map_state_ = map.state();
    start_ = start;
    valid_ = true;
    ++floods_run_;
    return true;
}

void PathFlood::note_passable_cells(const WayMap& map) {
    // The masks do not depend on the start, so floods from other starts on an unchanged map share
    // them.
    if (masks_map_ == &map && masks_state_ == map.state() && passable_.size() == static_cast<std::size_t>(rows_)) return;
    passable_.assign(static_cast<std::size_t>(rows_), 0);
    const std::vector<std::int32_t>& counters = map.counters();
    for (std::int32_t column = 0; column < columns_; ++column) {
        const std::int32_t* line = counters.data() + static_cast<std::size_t>(column) * static_cast<std::size_t>(rows_);
        const std::uint64_t bit = std::uint64_t{1} << column;
        for (std::int32_t row = 0; row < rows_; ++row)
            if (line[row] == 0) passable_[static_cast<std::size_t>(row)] |= bit;
    }
    masks_map_ = &map;
    masks_state_ = map.state();
}

// Each step widens the front by one cell in every direction (a row's mask or'ed with its
// neighbours', then shifted a column each way), keeps the passable cells not reached before,
// and labels them. Only the rows the front can reach are visited.
void PathFlood::spread_by_rows(const WayCell& start) {
    const auto rows = static_cast<std::size_t>(rows_);
    reached_.assign(rows, 0);
    front_.assign(rows, 0);
    next_front_.assign(rows, 0);
    // Both fronts are 0 outside their own rows: the old one is cleared as the new one is made.
    std::uint64_t* front = front_.data();
    std::uint64_t* next = next_front_.data();
    const std::uint64_t* const passable = passable_.data();
    std::uint64_t* const reached = reached_.data();

    const auto first = static_cast<std::size_t>(start.row);
    front[first] = reached[first] = std::uint64_t{1} << start.column;
    labels_[index_of(start.column, start.row)] = 1;
    std::size_t low = first;
    std::size_t high = first;
    for (std::int32_t label = 2;; ++label) {
        const std::size_t from = low > 0 ? low - 1 : 0;
        const std::size_t to = std::min(high + 1, rows - 1);
        // Stays at rows when no row gains a cell, which ends the flood below.
        std::size_t new_low = rows;
        std::size_t new_high = 0;
        for (std::size_t row = from; row <= to; ++row) {
            std::uint64_t spread = front[row];
            if (row > 0) spread |= front[row - 1];
            if (row + 1 < rows) spread |= front[row + 1];
            // A front bit in column 3 spreads to columns 2, 3 and 4. A bit shifted past the last
            // column is dropped by the passable mask, which has no bits there.
            spread |= spread << 1 | spread >> 1;
            const std::uint64_t fresh = spread & passable[row] & ~reached[row];
            // The new front needs its own array, since the following row still reads this row of
            // the old one.
            next[row] = fresh;
            if (!fresh) continue;
            reached[row] |= fresh;
            new_low = std::min(new_low, row);
            new_high = row;
            std::int32_t* const line = labels_.data() + index_of(0, static_cast<std::int32_t>(row));
            // Takes the lowest set bit and clears it each time: 10100 in binary labels column 2,
            // then column 4.
            for (std::uint64_t bits = fresh; bits; bits &= bits - 1) line[std::countr_zero(bits)] = label;
        }
        for (std::size_t row = low; row <= high; ++row) front[row] = 0;
        if (new_low == rows) break;
        std::swap(front, next);
        low = new_low;
        high = new_high;
    }
}

void PathFlood::spread_by_cells(const WayCell& start) {
    std::int32_t offsets[8];
    // Steps become distances in the label array: with 70 columns the stride is 72, so south-west
    // is 72 - 1 = 71.
    for (int i = 0; i < 8; ++i) offsets[i] = neighbour_steps[i][1] * stride_ + neighbour_steps[i][0];
    queue_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
    std::int32_t* const labels = labels_.data();
    std::size_t head = 0;
    std::size_t tail = 0;
    const auto first = static_cast<std::int32_t>(index_of(start.column, start.row));
    labels[first] = 1;
    queue_[tail++] = first;
    while (head < tail) {
        const std::int32_t cell = queue_[head++];
        const std::int32_t label = labels[cell] + 1;
        for (const std::int32_t offset : offsets) {
            std::int32_t& next = labels[cell + offset];
            // Only passable cells not yet reached hold 0. A cell is labelled before it is queued,
            // so it enters the queue once and columns times rows entries are enough.
            if (next == 0) {
                next = label;
                queue_[tail++] = cell + offset;
            }
        }
    }
}

// Builds the path from the goal back to the start, both included, so a goal labelled 3 gives three
// cells and the start itself gives one. Returns false with an empty path for a goal that is
// outside, blocked or not reached.
bool PathFlood::walk_back(WayPath& path, const WayCell& goal) const {
    path.clear();
    if (!valid_ || !inside(goal.column, goal.row)) return false;
    auto cell = static_cast<std::int32_t>(index_of(goal.column, goal.row));
    std::int32_t label = labels_[static_cast<std::size_t>(cell)];
    if (label < 1) return false;
    std::int32_t offsets[8];
    for (int i = 0; i < 8; ++i) offsets[i] = neighbour_steps[i][1] * stride_ + neighbour_steps[i][0];
    WayCell at = goal;
    path.push_front(at);
    while (label > 1) {
        // The first matching neighbour in the order of neighbour_steps wins, so equal labels
        // always give the same path among equally short ones.
        int step = 0;
        // A label always has a neighbour one step closer to the start; the border never does.
        while (step < 8 && labels_[static_cast<std::size_t>(cell + offsets[step])] != label - 1) ++step;
        if (step == 8) {
            path.clear();
            return false;
        }
        // The label index and the map cell must move together by the same step.
        cell += offsets[step];
        at = WayCell(at.column + neighbour_steps[step][0], at.row + neighbour_steps[step][1]);
        --label;
        path.push_front(at);
    }
    return true;
}

std::int32_t PathFlood::value(const WayCell& cell) const {
    if (!valid_) return 0;
    if (!inside(cell.column, cell.row)) return -1;
    const std::int32_t label = label_at(cell.column, cell.row);
    // After a masked flood 0 may mean blocked or not reached, and the row's mask decides; after a
    // queue flood the label already tells them apart.
    if (label != 0 || passable_.empty()) return label;
    return passable_[static_cast<std::size_t>(cell.row)] >> cell.column & 1 ? 0 : -1;
}

}  // namespace tovek::harvora
