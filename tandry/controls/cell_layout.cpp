/*
 * Turns an XML table into a grid of cells and moves controls and spots to their places in it. The
 * constructor reads formats and names, checks that the rows are equally wide, and joins neighbours
 * of one name under a master cell. Items are then attached by name, and arrange() computes
 * boundary lines from their sizes, stretches the lines for merged cells and positions the items.
 * These steps share the lines, so their order matters. The items stay the caller's; the layout
 * holds plain pointers to them.
 */
#include "tandry/controls/cell_layout.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

#include "foundation/helpers.h"
#include "foundation/log.h"
#include "framework/display/Graphics.h"
#include "tandry/base/library_state.h"
#include "tandry/controls/control.h"
#include "tandry/spots/spot.h"
#include "tandry/xml/xml_node.h"
#include "tandry/xml/xml_text.h"

namespace tovek::tandry {

namespace {

// Lines, sizes and paddings are held within this range so no sum of them overflows.
constexpr std::int64_t coordinate_limit = std::int64_t{1} << 30;

// Takes 64 bits so that callers can add first and clamp afterwards; within the limit the cast to
// int loses nothing. A sum of 3000000000 comes back as 1073741824.
int held(std::int64_t value) { return static_cast<int>(std::clamp(value, -coordinate_limit, coordinate_limit)); }

struct ParsedFiles {
    std::map<std::string, std::unique_ptr<xml::XmlNodeReader>> files;
};

// Each file is parsed once per run, on its first layout; later layouts of the same path use
// that document, whatever became of the file since.
const xml::XmlNodeReader& cached_document(const std::string& file_path) {
    // A reference to the map's own slot: a new path gets an empty pointer here, and the assignment
    // below fills the cache. Should parsing throw, the slot stays empty and the next call tries
    // again.
    std::unique_ptr<xml::XmlNodeReader>& document = LibraryState::in_use().part<ParsedFiles>().files[file_path];
    if (!document)
        document = std::make_unique<xml::XmlNodeReader>(file_path);
    return *document;
}

// A template because Format is private to CellLayout: it can be deduced here but not named. Absent
// attributes leave their fields alone, so a cell keeps what it copied from its row.
template <class FormatT>
void apply_format(FormatT& format, const xml::Node& node) {
    // Each word sets one axis, except center, which sets both; an unknown word changes nothing. A
    // row with vcenter and a cell with right give vertical 1 and horizontal 2.
    if (const xml::Attribute* align = node.find_attribute("align")) {
        const std::string word = narrow_text(align->value());
        if (word == "left") {
            format.horizontal = 0;
        } else if (word == "top") {
            format.vertical = 0;
        } else if (word == "right") {
            format.horizontal = 2;
        } else if (word == "bottom") {
            format.vertical = 2;
        } else if (word == "hcenter") {
            format.horizontal = 1;
        } else if (word == "vcenter") {
            format.vertical = 1;
        } else if (word == "center") {
            format.horizontal = format.vertical = 1;
        }
    }
    auto read_padding = [&node](const char* name, int& padding) {
        if (const xml::Attribute* attribute = node.find_attribute(name))
            padding = held(attribute->as_int());
    };
    read_padding("padding_left", format.padding_left);
    read_padding("padding_right", format.padding_right);
    read_padding("padding_top", format.padding_top);
    read_padding("padding_bottom", format.padding_bottom);
    // Read last, so it overrides the single sides of the same node: padding_left 8 with padding 2
    // gives 2 on all sides.
    if (const xml::Attribute* all = node.find_attribute("padding")) {
        const int padding = held(all->as_int());
        format.padding_left = format.padding_right = format.padding_top = format.padding_bottom = padding;
    }
}

// Where an item of the size goes between the two edges: 0 at the first, 2 against the second,
// 1 centred.
std::int64_t aligned(int alignment, std::int64_t first, std::int64_t second, std::int64_t size) {
    if (alignment == 2)
        return second - size;
    // Each half is an integer division of its own: between 10 and 50, an item of 15 goes to 20 +
    // 10 - 7 = 23. An item larger than the gap starts before the first edge.
    if (alignment == 1)
        return (second - first) / 2 + first - size / 2;
    return first;
}

}  // namespace

CellLayout::CellLayout(const std::string& file_path, const std::string& node_path) {
    read(cached_document(file_path), node_path, file_path);
}

CellLayout::CellLayout(const xml::XmlNodeReader& document, const std::string& node_path,
                       const std::string& source_name) {
    read(document, node_path, source_name);
}

// A layout filled and left to go out of scope still places its items here, so they must outlive it
// unless arrange() has run since the last one was set.
CellLayout::~CellLayout() {
    if (!arranged_)
        arrange();
}

void CellLayout::read(const xml::XmlNodeReader& document, const std::string& node_path,
                      const std::string& source_name) {
    const xml::NodePtr node = document.find_node(node_path);
    if (!node)
        return;
    // Taken only when the list has exactly two numbers; otherwise the grid starts at 0, 0.
    if (const xml::Attribute* position = node->find_attribute("position")) {
        std::vector<std::int32_t> numbers;
        parse_int_list(numbers, narrow_text(position->value()));
        if (numbers.size() == 2)
            position_ = math::Point2I(held(numbers[0]), held(numbers[1]));
    }

    for (const xml::NodePtr& row_node : node->children) {
        Format row_format;
        apply_format(row_format, *row_node);
        std::vector<std::unique_ptr<Cell>>& row = rows_.emplace_back();
        for (const xml::NodePtr& cell_node : row_node->children) {
            // Each cell has its own allocation, so the raw pointers in masters_ and in the master
            // links stay valid however the vectors grow.
            auto cell = std::make_unique<Cell>();
            cell->format = row_format;
            apply_format(cell->format, *cell_node);
            if (const xml::Attribute* name = cell_node->find_attribute("cn"))
                cell->name = narrow_text(name->value());
            cell->row = static_cast<int>(rows_.size()) - 1;
            cell->column = static_cast<int>(row.size());
            cell->master = cell.get();
            row.push_back(std::move(cell));
        }
    }
    if (rows_.empty())
        return;

    // A grid needs every row as wide as the first, and the first at least one cell wide.
    const std::size_t columns = rows_.front().size();
    // The first row is tested too, so an empty one rejects the table at row 0. Returning before
    // merge_spans() leaves masters_ empty, and lookups by name then find nothing.
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (columns != 0 && rows_[r].size() == columns)
            continue;
        warning_log.default_stream() << "Cell layout '" << node_path << "' of '" << source_name << "': row " << r
                                     << " has " << rows_[r].size() << " cells where the first row has " << columns
                                     << "; the layout is left empty" << std::endl;
        rows_.clear();
        return;
    }
    // One line more than there are columns or rows. All start at the position, so before
    // arranging, cell_rect() gives a known name a zero-sized rectangle there.
    column_lines_.assign(columns + 1, position_.x);
    row_lines_.assign(rows_.size() + 1, position_.y);
    merge_spans();
}

// Walks in reading order, so the master is the top left cell of its block. For rows a a b and a a
// c, the first a reaches last_column 1 and last_row 1, and all four a cells get spans of 2 by 2; b
// and c stay single.
void CellLayout::merge_spans() {
    const std::size_t row_count = rows_.size();
    const std::size_t column_count = rows_.front().size();
    for (std::size_t r = 0; r < row_count; ++r) {
        for (std::size_t c = 0; c < column_count; ++c) {
            Cell& master = *rows_[r][c];
            // Skips cells already merged, and also a cell that repeats a name away from its block:
            // that one never becomes a master and cannot be given an item.
            if (masters_.count(master.name))
                continue;
            std::size_t last_column = c;
            while (last_column + 1 < column_count && rows_[r][last_column + 1]->name == master.name)
                ++last_column;
            std::size_t last_row = r;
            while (last_row + 1 < row_count && rows_[last_row + 1][c]->name == master.name)
                ++last_row;
            for (std::size_t sr = r; sr <= last_row; ++sr) {
                for (std::size_t sc = c; sc <= last_column; ++sc) {
                    Cell& cell = *rows_[sr][sc];
                    cell.column_span = static_cast<int>(last_column - c + 1);
                    cell.row_span = static_cast<int>(last_row - r + 1);
                    cell.master = &master;
                }
            }
            masters_[master.name] = &master;
        }
    }
}

CellLayout::Cell* CellLayout::master_of(const std::string& name) const {
    const auto found = masters_.find(name);
    return found != masters_.end() ? found->second : nullptr;
}

void CellLayout::set_cell_control(Control* control, const std::string& name) {
    if (Cell* cell = master_of(name)) {
        // A cell holds one item at most, so setting one kind drops the other; a null control
        // empties the cell.
        cell->control = control;
        cell->spot = nullptr;
        arranged_ = false;
    }
}

void CellLayout::set_cell_spot(BasicSpot* spot, const std::string& name) {
    if (Cell* cell = master_of(name)) {
        cell->spot = spot;
        cell->control = nullptr;
        arranged_ = false;
    }
}

// Asks the item anew on each call, so a later change of its size shows in the grid only after
// another arrange().
math::Dimensions2I CellLayout::content_size(const Cell& cell) const {
    if (cell.control)
        return cell.control->dimensions();
    if (cell.spot)
        return cell.spot->dimensions();
    return math::Dimensions2I(0, 0);
}

// Can be repeated: size_lines() rebuilds the lines from position_, so nothing adds up between
// runs. The steps below need at least one row.
void CellLayout::arrange() {
    if (rows_.empty())
        return;
    arranged_ = true;
    dimensions_ = math::Dimensions2I(0, 0);
    size_lines();
    widen_spans();
    place_items();
}

void CellLayout::size_lines() {
    const std::size_t column_count = column_lines_.size() - 1;
    std::vector<std::int64_t> widths(column_count, 0);
    std::vector<std::int64_t> heights(rows_.size(), 0);
    for (const auto& row : rows_) {
        for (const auto& cell : row) {
            const math::Dimensions2I content = content_size(*cell);
            const bool leads = cell->master == cell.get();
            // The leading cell of a merged block is left to widen_spans(), as it would put the
            // whole width into its first column. Covered cells hold no item and add only their
            // paddings. The axes are judged apart: a cell two columns wide and one row high still
            // sets its row's height.
            if (!(leads && cell->column_span > 1)) {
                const std::int64_t width = std::int64_t{content.width} + cell->format.padding_left +
                                           cell->format.padding_right;
                widths[cell->column] = std::max(widths[cell->column], width);
            }
            if (!(leads && cell->row_span > 1)) {
                const std::int64_t height = std::int64_t{content.height} + cell->format.padding_top +
                                            cell->format.padding_bottom;
                heights[cell->row] = std::max(heights[cell->row], height);
            }
        }
    }
    column_lines_[0] = position_.x;
    for (std::size_t c = 0; c < column_count; ++c)
        column_lines_[c + 1] = held(column_lines_[c] + widths[c]);
    row_lines_[0] = position_.y;
    for (std::size_t r = 0; r < rows_.size(); ++r)
        row_lines_[r + 1] = held(row_lines_[r] + heights[r]);
}

void CellLayout::widen_spans() {
    auto ceil_div = [](std::int64_t a, std::int64_t b) { return (a + b - 1) / b; };
    for (const auto& row : rows_) {
        for (const auto& cell : row) {
            const Cell& master = *cell->master;
            const math::Dimensions2I content = content_size(master);
            const int last_column = master.column + master.column_span - 1;
            const std::int64_t width_excess = std::int64_t{content.width} -
                                              (column_lines_[last_column + 1] - column_lines_[master.column]);
            if (width_excess > 0) {
                // Rounded up so that the shares cover the excess: 10 over 3 columns gives 4, and
                // the lines move by 4, 8 and 12. Lines further right stay; the next cell of the
                // row measures against the moved line and pushes its own right edge if its content
                // no longer fits.
                const std::int64_t share = ceil_div(width_excess, master.column_span);
                for (int c = cell->column, t = 1; c <= last_column; ++c, ++t)
                    column_lines_[c + 1] = held(column_lines_[c + 1] + share * t);
            }
            const int last_row = master.row + master.row_span - 1;
            const std::int64_t height_excess = std::int64_t{content.height} -
                                               (row_lines_[last_row + 1] - row_lines_[master.row]);
            if (height_excess > 0) {
                const std::int64_t share = ceil_div(height_excess, master.row_span);
                for (int r = cell->row, t = 1; r <= last_row; ++r, ++t)
                    row_lines_[r + 1] = held(row_lines_[r + 1] + share * t);
            }
        }
    }
}

void CellLayout::place_items() {
    std::int64_t right_most = 0, bottom_most = 0;
    for (const auto& row : rows_) {
        for (const auto& cell : row) {
            if (!cell->control && !cell->spot)
                continue;
            const Format& f = cell->format;
            const std::int64_t x0 = std::int64_t{column_lines_[cell->column]} + f.padding_left;
            const std::int64_t x1 = std::int64_t{column_lines_[cell->column + cell->column_span]} - f.padding_right;
            const std::int64_t y0 = std::int64_t{row_lines_[cell->row]} + f.padding_top;
            const std::int64_t y1 = std::int64_t{row_lines_[cell->row + cell->row_span]} - f.padding_bottom;
            // The overall size reaches one past the inner edge, with the far padding already taken
            // off: a last line of 90 and a padding of 2 give 88 + 1 = 89. Cells without an item do
            // not count.
            right_most = std::max(right_most, x1 + 1);
            bottom_most = std::max(bottom_most, y1 + 1);
            const math::Dimensions2I size = content_size(*cell);
            const math::Point2I where(held(aligned(f.horizontal, x0, x1, size.width)),
                                      held(aligned(f.vertical, y0, y1, size.height)));
            if (cell->control)
                cell->control->set_position(where);
            else
                cell->spot->set_position(where);
        }
    }
    dimensions_ = math::Dimensions2I(held(right_most), held(bottom_most));
}

math::Rect2 CellLayout::cell_rect(const std::string& name) const {
    const Cell* cell = master_of(name);
    if (!cell)
        return math::Rect2(math::Point2I(0, 0), math::Dimensions2I(0, 0));
    // Taken from line to line, so the rectangle includes the cell's paddings.
    const int left = column_lines_[cell->column];
    const int top = row_lines_[cell->row];
    const int right = column_lines_[cell->column + cell->column_span];
    const int bottom = row_lines_[cell->row + cell->row_span];
    return math::Rect2(math::Point2I(left, top), math::Dimensions2I(right - left, bottom - top));
}

void CellLayout::draw_cells(Lumo::Graphics& graphics) const {
    for (const auto& [name, cell] : masters_) {
        const math::Rect2 rect = cell_rect(name);
        graphics.DrawRect(Lumo::Rect(rect.left(), rect.top(), rect.width(), rect.height()));
    }
}

}  // namespace tovek::tandry
