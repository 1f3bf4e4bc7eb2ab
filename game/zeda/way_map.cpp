/*
 * Keeps a grid of counters over the field in which zero means passable. Rectangles and occupants
 * both raise counters and lower them again, so overlapping obstacles add up and a cell opens only
 * when the last one has gone. An occupant is remembered by id with the cells it raised; a
 * rectangle is not, and must be removed with the values it was added with. The grid has to be
 * sized by init or filled by read_way_map first, since on an empty one the changes do nothing. The
 * two stream functions save the map and load it through a temporary one.
 */
#include "game/zeda/way_map.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "foundation/exception.h"
#include "foundation/object_stream.h"
#include "game/world/record_checks.h"

namespace tovek::harvora {

namespace {

constexpr const char* way_map_record = "Way map";
// Grid counts are checked against the bytes left, then compared with the expected size.
constexpr std::int32_t grid_count_cap = 1 << 20;

// Rounds toward minus infinity, so a rectangle ending left of or above the field covers
// nothing rather than the first column or row.
std::int64_t floor_divide(std::int64_t value, std::int64_t divisor) {
    // Integer division cuts toward zero, so a negative value with a remainder needs one less: -5 /
    // 20 gives 0, and as 0 * 20 is above -5 the result is -1.
    const std::int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

// The first lattice index at or after the coordinate (single precision, as the grid was
// always measured), from 0 on; limit when it lies beyond the grid.
std::int32_t first_index(std::int32_t coordinate, std::int32_t cell, std::int32_t limit) {
    // Both limits are tested before the cast, so the float always fits the integer. With cells of
    // 20, coordinate 30 gives 1.5 and so index 2, and -30 gives 0.
    const float first = std::ceil(static_cast<float>(coordinate) / static_cast<float>(cell));
    if (!(first > 0.0f)) return 0;
    if (first >= static_cast<float>(limit)) return limit;
    return static_cast<std::int32_t>(first);
}

// The last index at or before the far edge, which itself counts: 30 + 50 in cells of 20 gives 4.
// The sum is made in 64 bits so that it cannot overflow. A result of -1 leaves the caller's loop
// empty.
std::int32_t last_index(std::int32_t coordinate, std::int32_t size, std::int32_t cell, std::int32_t limit) {
    const std::int64_t last = floor_divide(static_cast<std::int64_t>(coordinate) + size, cell);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(last, -1, limit - 1));
}

}  // namespace

void WayMap::init(std::int32_t field_width, std::int32_t field_height, std::int32_t cell_width,
                  std::int32_t cell_height) {
    // The sizes are tested before the divisions, which keeps a zero cell from being divided by.
    // Nothing is assigned until all tests pass, so a refused size leaves the map as it was.
    const bool usable = field_width >= 1 && field_height >= 1 && cell_width >= 1 && cell_height >= 1 &&
                        field_width / cell_width < max_side && field_height / cell_height < max_side;
    if (!usable) {
        const std::string text = "WayMap::init: a field of " + std::to_string(field_width) + " x " +
                                 std::to_string(field_height) + " in cells of " + std::to_string(cell_width) + " x " +
                                 std::to_string(cell_height) + " has no usable grid";
        throw Exception(text.c_str());
    }
    cell_width_ = cell_width;
    cell_height_ = cell_height;
    // One more than the number of whole cells, because the indices are lattice points with both
    // ends included: 800 in cells of 20 gives 41 columns, 0 to 40.
    columns_ = field_width / cell_width + 1;
    rows_ = field_height / cell_height + 1;
    counters_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), 0);
    next_occupant_id_ = 0;
    // state_ rises whenever the counters are set or changed, so comparing it with an earlier value
    // shows whether the grid may differ.
    ++state_;
}

// Points outside the grid are impassable, although counter gives 0 for them.
bool WayMap::is_passable(std::int32_t column, std::int32_t row) const {
    return column >= 0 && column < columns_ && row >= 0 && row < rows_ && counters_[index_of(column, row)] == 0;
}

std::int32_t WayMap::counter(std::int32_t column, std::int32_t row) const {
    return contains(NodeIndex(column, row)) ? counters_[index_of(column, row)] : 0;
}

// An index maps to its lattice point, not to the middle of a cell, which fits the rounding in
// node_at.
math::Point2I WayMap::cell_to_point(std::int32_t column, std::int32_t row) const {
    return math::Point2I(column * cell_width_, row * cell_height_);
}

// Finds the nearest lattice point: with cells of 20, x = 29 gives 1 and x = 30 gives 2. The result
// is not limited to the grid, so a caller has to check it before using it as an index.
WayMap::NodeIndex WayMap::node_at(std::int32_t x, std::int32_t y) const {
    if (cell_width_ < 1 || cell_height_ < 1) return NodeIndex(0, 0);
    const float column = static_cast<float>(x) / static_cast<float>(cell_width_) + 0.5f;
    const float row = static_cast<float>(y) / static_cast<float>(cell_height_) + 0.5f;
    return NodeIndex(static_cast<std::int32_t>(column), static_cast<std::int32_t>(row));
}

// Adds the step to every lattice point inside the rectangle, edges included, clipped to the grid.
// A step of -1 undoes +1 exactly only for the same position and size.
void WayMap::change_rect(const math::Point2I& position, const math::Dimensions2I& dimensions, std::int32_t step) {
    if (counters_.empty()) return;
    const std::int32_t first_column = first_index(position.x, cell_width_, columns_);
    const std::int32_t first_row = first_index(position.y, cell_height_, rows_);
    const std::int32_t last_column = last_index(position.x, dimensions.width, cell_width_, columns_);
    const std::int32_t last_row = last_index(position.y, dimensions.height, cell_height_, rows_);
    for (std::int32_t column = first_column; column <= last_column; ++column)
        for (std::int32_t row = first_row; row <= last_row; ++row) counters_[index_of(column, row)] += step;
    ++state_;
}

void WayMap::add_rect(const math::Point2I& position, const math::Dimensions2I& dimensions) {
    change_rect(position, dimensions, 1);
}

void WayMap::remove_rect(const math::Point2I& position, const math::Dimensions2I& dimensions) {
    change_rect(position, dimensions, -1);
}

// Divides by the longer cell side and drops the remainder: radius 30 in cells of 20 x 10 gives 1,
// and radius 15 gives 0, which means the centre alone. A negative radius counts as 0.
std::int32_t WayMap::radius_in_cells(std::int32_t radius) const {
    return std::max(radius, 0) / std::max(cell_width_, cell_height_);
}

// Raises a square block of cells around the nearest lattice point, cut off at the edges of the
// grid, and returns the id needed to remove it, or -1 without a grid. The reach is held in 64 bits
// so that adding it to the centre cannot overflow.
std::int32_t WayMap::add_occupant(const math::Point2I& point, std::int32_t radius) {
    if (counters_.empty()) return -1;
    const NodeIndex centre = node_at(point);
    const std::int64_t reach = radius_in_cells(radius);
    const auto first_column = static_cast<std::int32_t>(std::max<std::int64_t>(centre.column - reach, 0));
    const auto last_column = static_cast<std::int32_t>(std::min<std::int64_t>(centre.column + reach, columns_ - 1));
    const auto first_row = static_cast<std::int32_t>(std::max<std::int64_t>(centre.row - reach, 0));
    const auto last_row = static_cast<std::int32_t>(std::min<std::int64_t>(centre.row + reach, rows_ - 1));
    std::vector<NodeIndex> cells;
    for (std::int32_t column = first_column; column <= last_column; ++column) {
        for (std::int32_t row = first_row; row <= last_row; ++row) {
            ++counters_[index_of(column, row)];
            cells.emplace_back(column, row);
        }
    }
    // An occupant wholly outside the grid still gets an id, with an empty list of cells.
    const std::int32_t id = next_occupant_id_++;
    occupants_[id] = std::move(cells);
    ++state_;
    return id;
}

// Lowers exactly the cells stored for the id, so the caller need not know the point or radius
// again. An unknown id, such as the -1 of a failed add or one already removed, changes nothing.
void WayMap::remove_occupant(std::int32_t id) {
    const auto found = occupants_.find(id);
    if (found == occupants_.end()) return;
    for (const NodeIndex& cell : found->second)
        if (contains(cell)) --counters_[index_of(cell.column, cell.row)];
    occupants_.erase(found);
    ++state_;
}

bool WayMap::is_area_free(std::int32_t column, std::int32_t row, std::int32_t radius) const {
    if (counters_.empty()) return false;
    const std::int64_t reach = radius_in_cells(radius);
    // Unlike add_occupant, which cuts the block at the edge, a block that reaches past the grid is
    // not free: with reach 1, column 0 always fails.
    if (column - reach < 0 || row - reach < 0 || column + reach >= columns_ || row + reach >= rows_) return false;
    for (std::int64_t c = column - reach; c <= column + reach; ++c)
        for (std::int64_t r = row - reach; r <= row + reach; ++r)
            if (counters_[index_of(static_cast<std::int32_t>(c), static_cast<std::int32_t>(r))] != 0) return false;
    return true;
}

// Writes the counters column by column, each column led by its row count, and then the sizes
// again, which the reader checks against the first ones. The order must match read_way_map.
void write_way_map(io::OStream& out, const WayMap& map) {
    out << std::int32_t(0) << map.columns_;
    for (std::int32_t column = 0; column < map.columns_; ++column) {
        out << map.rows_;
        out.write_array(map.counters_.data() + map.index_of(column, 0), static_cast<std::size_t>(map.rows_),
                        sizeof(std::int32_t));
    }
    out << map.next_occupant_id_ << map.cell_width_ << map.cell_height_ << map.columns_ << map.rows_;
    out << static_cast<std::int32_t>(map.occupants_.size());
    for (const auto& [id, cells] : map.occupants_) {
        out << id << static_cast<std::int32_t>(cells.size());
        for (const WayMap::NodeIndex& cell : cells) out << cell.column << cell.row;
    }
}

void read_way_map(io::IStream& in, WayMap& map, std::int32_t expected_columns, std::int32_t expected_rows) {
    const auto refuse = [&in](const std::string& problem) { refuse_record(in, way_map_record, problem.c_str()); };
    const auto grid_text = [&] { return std::to_string(expected_columns) + " x " + std::to_string(expected_rows); };
    std::int32_t version = 0;
    if (!read_record_version(in, way_map_record, 0, version)) return;

    // Everything is read into this separate map, so a refused or cut-off record leaves the
    // caller's map untouched.
    WayMap read;
    std::int32_t columns = 0;
    if (!read_record_count(in, "Way-map grid", grid_count_cap, 4, columns)) return;
    if (columns != expected_columns) return refuse("a grid of " + std::to_string(columns) + " columns, not " + grid_text() + ".");
    // The sizes are set before the counters and occupants are read, because index_of and contains
    // rely on them.
    read.columns_ = expected_columns;
    read.rows_ = expected_rows;
    read.counters_.assign(static_cast<std::size_t>(expected_columns) * static_cast<std::size_t>(expected_rows), 0);
    for (std::int32_t column = 0; column < columns; ++column) {
        std::int32_t rows = 0;
        if (!read_record_count(in, "Way-map column", grid_count_cap, 4, rows)) return;
        if (rows != expected_rows) return refuse("a column of " + std::to_string(rows) + " rows, not " + grid_text() + ".");
        if (in.read_array(read.counters_.data() + read.index_of(column, 0), static_cast<std::size_t>(rows),
                          sizeof(std::int32_t)) != static_cast<std::size_t>(rows))
            return;
    }
    in >> read.next_occupant_id_ >> read.cell_width_ >> read.cell_height_;
    std::int32_t stored_columns = 0;
    std::int32_t stored_rows = 0;
    in >> stored_columns >> stored_rows;
    if (in.failed()) return;
    if (read.next_occupant_id_ < 0) return refuse("a negative next occupant id.");
    if (read.cell_width_ < 1 || read.cell_height_ < 1) {
        return refuse("cells of " + std::to_string(read.cell_width_) + " x " + std::to_string(read.cell_height_) + ".");
    }
    if (stored_columns != expected_columns || stored_rows != expected_rows) {
        return refuse("a size of " + std::to_string(stored_columns) + " x " + std::to_string(stored_rows) + ", not " +
                      grid_text() + ".");
    }
    std::int32_t occupants = 0;
    if (!read_record_count(in, "Way-map occupants", WayMap::max_occupants, 8, occupants, false)) return;
    const std::int32_t cells_in_grid = expected_columns * expected_rows;
    std::int32_t previous_id = -1;
    for (std::int32_t i = 0; i < occupants; ++i) {
        std::int32_t id = 0;
        in >> id;
        if (in.failed()) return;
        // Ids must rise strictly, which rules out duplicates, and stay below the next id, which
        // add_occupant would otherwise hand out a second time. With a next id of 5, the ids 0, 2,
        // 4 pass, while 2, 2 or a 5 is refused.
        if (id <= previous_id || id >= read.next_occupant_id_) {
            return refuse("occupant id " + std::to_string(id) + " out of order or not below the next id " +
                          std::to_string(read.next_occupant_id_) + ".");
        }
        previous_id = id;
        std::int32_t count = 0;
        if (!read_record_count(in, "Way-map occupant", cells_in_grid, 8, count)) return;
        std::vector<WayMap::NodeIndex> cells(static_cast<std::size_t>(count));
        for (WayMap::NodeIndex& cell : cells) {
            in >> cell.column >> cell.row;
            if (in.failed()) return;
            // remove_occupant lowers the counters of these cells later, so a cell outside the grid
            // refuses the whole record.
            if (!read.contains(cell)) {
                return refuse("occupant " + std::to_string(id) + " counts the cell (" + std::to_string(cell.column) +
                              ", " + std::to_string(cell.row) + ") outside the grid.");
            }
        }
        read.occupants_.emplace(id, std::move(cells));
    }
    // Continues from the target's own state instead of the temporary map's, so that whoever
    // compares the value sees that the grid was replaced.
    read.state_ = map.state_ + 1;
    map = std::move(read);
}

}  // namespace tovek::harvora
