#pragma once
// The occupancy grid of a farm field. The grid is a lattice of points: cell (column, row)
// stands for the pixel (column x cell width, row x cell height), so a field of 800 x 600
// pixels in cells of 25 x 15 has 33 columns and 41 rows, the last ones on the field's right
// and bottom edges. Everything that blocks walking counts itself on the cells it covers:
// obstacles and installed ridges by their rectangles, products and dropped items as occupants
// around a point. A cell is passable when its counter is 0; a counter that is not 0 blocks
// the cell whatever its sign.
//
//     WayMap map;
//     map.init(800, 600, 25, 15);
//     map.add_rect(obstacle.position(), obstacle.dimensions());
//     const int id = map.add_occupant(landing_point, product_radius);
//     map.remove_occupant(id);
//
// Record: int32 version 0; the grid (int32 column count, then per column an int32 row count
// and its counters; either count may be the marker -2 followed by the real count); the next
// occupant id; cell width and height; columns and rows; the occupants (int32 count, then per
// occupant in id order its id, its cell count and each cell's column and row).
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/math_types.h"
#include "game/world/way_cell.h"
#include "game/zeda/path_flood.h"

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::harvora {

class WayMap {
public:
    using NodeIndex = WayCell;

    // The farm's field and its cells.
    static constexpr std::int32_t field_width = 800;
    static constexpr std::int32_t field_height = 600;
    static constexpr std::int32_t field_cell_width = 25;
    static constexpr std::int32_t field_cell_height = 15;
    static constexpr std::int32_t field_columns = field_width / field_cell_width + 1;
    static constexpr std::int32_t field_rows = field_height / field_cell_height + 1;
    // Most columns or rows a grid may have.
    static constexpr std::int32_t max_side = 4096;
    // Most occupants a record may hold.
    static constexpr std::int32_t max_occupants = 65536;

    // An empty grid: no cells, every number 0, no occupants.
    WayMap() = default;

    // Columns = field width / cell width + 1 and rows likewise; every counter 0 and the next
    // occupant id 0. The occupants are left alone (the farm sets its map up while it has
    // none). A cell size or field size below 1, or more than max_side columns or rows, raises
    // an Exception.
    void init(std::int32_t field_width, std::int32_t field_height, std::int32_t cell_width, std::int32_t cell_height);

    std::int32_t columns() const { return columns_; }
    std::int32_t rows() const { return rows_; }
    std::int32_t cell_width() const { return cell_width_; }
    std::int32_t cell_height() const { return cell_height_; }
    bool empty() const { return counters_.empty(); }

    // Inside the grid and counted by nothing.
    bool is_passable(std::int32_t column, std::int32_t row) const;
    bool is_passable(const NodeIndex& cell) const { return is_passable(cell.column, cell.row); }
    // The counter of a cell inside the grid (0 outside).
    std::int32_t counter(std::int32_t column, std::int32_t row) const;
    bool contains(const NodeIndex& cell) const {
        return cell.column >= 0 && cell.column < columns_ && cell.row >= 0 && cell.row < rows_;
    }

    // (column x cell width, row x cell height).
    math::Point2I cell_to_point(std::int32_t column, std::int32_t row) const;
    math::Point2I cell_to_point(const NodeIndex& cell) const { return cell_to_point(cell.column, cell.row); }
    // The cell nearest to a pixel: x / cell width + 0.5 and y / cell height + 0.5, truncated
    // toward zero.
    NodeIndex node_at(std::int32_t x, std::int32_t y) const;
    NodeIndex node_at(const math::Point2I& point) const { return node_at(point.x, point.y); }

    // One more, or one less, on every lattice point that lies within the rectangle, its edges
    // included. Nothing on an empty grid.
    void add_rect(const math::Point2I& position, const math::Dimensions2I& dimensions);
    void remove_rect(const math::Point2I& position, const math::Dimensions2I& dimensions);

    // Counts the square of cells around the cell nearest to the point (the radius in cells is
    // the radius in pixels divided by the larger cell side; a negative radius counts as 0),
    // cut to the grid, as a new occupant; its id, or -1 on an empty grid. Ids are never reused.
    std::int32_t add_occupant(const math::Point2I& point, std::int32_t radius);
    // Takes the occupant's cells off and forgets the id; nothing for an unknown id.
    void remove_occupant(std::int32_t id);
    // The square of cells around the cell (radius in pixels as above) lies wholly inside the
    // grid and every counter in it is 0. False on an empty grid.
    bool is_area_free(std::int32_t column, std::int32_t row, std::int32_t radius) const;

    std::int32_t next_occupant_id() const { return next_occupant_id_; }
    const std::map<std::int32_t, std::vector<NodeIndex>>& occupants() const { return occupants_; }

    // Every counter, column after column (columns x rows of them).
    const std::vector<std::int32_t>& counters() const { return counters_; }

    // Moves on with every change of a counter; the path search keys its floods on it.
    std::uint64_t state() const { return state_; }
    // The wave of this map's path searches (path_search.h).
    PathFlood& flood() const { return flood_; }

    friend bool operator==(const WayMap& a, const WayMap& b) {
        return a.counters_ == b.counters_ && a.next_occupant_id_ == b.next_occupant_id_ &&
               a.columns_ == b.columns_ && a.rows_ == b.rows_ && a.cell_width_ == b.cell_width_ &&
               a.cell_height_ == b.cell_height_ && a.occupants_ == b.occupants_;
    }

private:
    friend void write_way_map(io::OStream& out, const WayMap& map);
    friend void read_way_map(io::IStream& in, WayMap& map, std::int32_t expected_columns,
                             std::int32_t expected_rows);

    std::size_t index_of(std::int32_t column, std::int32_t row) const {
        return static_cast<std::size_t>(column) * static_cast<std::size_t>(rows_) + static_cast<std::size_t>(row);
    }
    void change_rect(const math::Point2I& position, const math::Dimensions2I& dimensions, std::int32_t step);
    std::int32_t radius_in_cells(std::int32_t radius) const;

    // One counter per cell, column after column.
    std::vector<std::int32_t> counters_;
    std::int32_t next_occupant_id_ = 0;
    std::int32_t columns_ = 0;
    std::int32_t rows_ = 0;
    std::int32_t cell_width_ = 0;
    std::int32_t cell_height_ = 0;
    std::map<std::int32_t, std::vector<NodeIndex>> occupants_;
    std::uint64_t state_ = 0;
    mutable PathFlood flood_;
};

void write_way_map(io::OStream& out, const WayMap& map);
// Reads a record into the map, replacing it whole, or fails the stream with a clear error and
// leaves the map as it was: a version newer than 0, a grid other than the expected columns x
// rows (the farm's 33 x 41 by default) or not matching the stored columns and rows, a cell
// size below 1, a negative or repeated occupant id or one not below the next id, more than
// max_occupants occupants, an occupant with more cells than the grid or a cell outside it.
void read_way_map(io::IStream& in, WayMap& map, std::int32_t expected_columns = WayMap::field_columns,
                  std::int32_t expected_rows = WayMap::field_rows);

}  // namespace tovek::harvora
