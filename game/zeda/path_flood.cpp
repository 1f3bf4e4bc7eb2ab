#include "game/zeda/path_flood.h"

#include "game/zeda/way_map.h"

namespace tovek::harvora {

namespace {

// The eight neighbours in the order the wave spreads and the walk back prefers them: west,
// north-west, north, north-east, east, south-east, south, south-west, as column and row steps.
constexpr int neighbour_steps[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

}  // namespace

bool PathFlood::flood(const WayMap& map, const WayCell& start) {
    if (!map.is_passable(start)) return false;
    if (valid_ && map_ == &map && map_state_ == map.state() && start_ == start) return true;

    columns_ = map.columns();
    rows_ = map.rows();
    stride_ = columns_ + 2;
    wave_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(rows_ + 2), -1);
    for (std::int32_t row = 0; row < rows_; ++row) {
        std::int32_t* line = wave_.data() + index_of(WayCell(0, row));
        for (std::int32_t column = 0; column < columns_; ++column) line[column] = map.is_passable(column, row) ? 0 : -1;
    }
    std::int32_t offsets[8];
    for (int i = 0; i < 8; ++i) offsets[i] = neighbour_steps[i][1] * stride_ + neighbour_steps[i][0];

    // Breadth first: cells are labelled front by front, so each label is one more than the
    // distance in steps from the start, whatever order a front is walked in.
    queue_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
    std::int32_t* const wave = wave_.data();
    std::int32_t* const queue = queue_.data();
    std::size_t head = 0;
    std::size_t tail = 0;
    const std::int32_t first = index_of(start);
    wave[first] = 1;
    queue[tail++] = first;
    while (head < tail) {
        const std::int32_t cell = queue[head++];
        const std::int32_t label = wave[cell] + 1;
        for (const std::int32_t offset : offsets) {
            const std::int32_t next = cell + offset;
            if (wave[next] == 0) {
                wave[next] = label;
                queue[tail++] = next;
            }
        }
    }

    map_ = &map;
    map_state_ = map.state();
    start_ = start;
    valid_ = true;
    ++floods_run_;
    return true;
}

bool PathFlood::walk_back(WayPath& path, const WayCell& goal) const {
    path.clear();
    std::int32_t label = value(goal);
    if (!valid_ || label < 1) return false;
    std::int32_t offsets[8];
    for (int i = 0; i < 8; ++i) offsets[i] = neighbour_steps[i][1] * stride_ + neighbour_steps[i][0];
    std::int32_t cell = index_of(goal);
    path.push_front(goal);
    while (label > 1) {
        std::int32_t next = -1;
        for (const std::int32_t offset : offsets) {
            if (wave_[static_cast<std::size_t>(cell + offset)] == label - 1) {
                next = cell + offset;
                break;
            }
        }
        // A label always has a neighbour one step closer to the start; without one the wave
        // is not what this flood made.
        if (next < 0) {
            path.clear();
            return false;
        }
        cell = next;
        --label;
        path.push_front(WayCell(cell % stride_ - 1, cell / stride_ - 1));
    }
    return true;
}

std::int32_t PathFlood::value(const WayCell& cell) const {
    if (!valid_) return 0;
    if (cell.column < 0 || cell.column >= columns_ || cell.row < 0 || cell.row >= rows_) return -1;
    return wave_[static_cast<std::size_t>(index_of(cell))];
}

}  // namespace tovek::harvora
