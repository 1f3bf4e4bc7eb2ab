#pragma once
// Places controls and spots in a table described in XML: rows of cells, each with its alignment and
// paddings; neighbouring cells of one name ("cn") merge into one cell spanning several columns
// or rows. Column widths and row heights follow the largest content; every item is aligned
// inside its cell, and the layout reports the overall size for its owner.
//
//     <item_table position="10; 20">
//       <row align="vcenter" padding="2">
//         <cell cn="item_image"/><cell cn="item_name" align="left"/><cell cn="item_price" align="right"/>
//       </row>
//     </item_table>
//
//     CellLayout layout("xml/en/skin_en.xml", "root/shop_screens/buy_shop_screen/item_table");
//     layout.set_cell_control(&price, "item_price");
//     layout.arrange();
//     owner.set_dimensions(layout.dimensions());
//
// Format attributes of rows and cells (a cell starts from its row's): "align" one of "left",
// "top", "right", "bottom", "hcenter", "vcenter", "center"; "padding_left", "padding_right",
// "padding_top", "padding_bottom", then "padding" for all four. Element names are not looked
// at. Every row must have as many cells as the first, else the layout is empty (and logged).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math_types.h"

namespace Lumo {
class Graphics;
}

namespace tovek::tandry {

class BasicSpot;
class Control;
namespace xml {
class XmlNodeReader;
}

class CellLayout {
public:
    // Reads the layout at the node path of the file; each file is parsed once per run and its
    // document kept, so a file changed or removed later is not read again. A missing node, or
    // one without rows, gives an empty layout.
    CellLayout(const std::string& file_path, const std::string& node_path);
    // The same from a document already read; the source name is what log lines call it.
    CellLayout(const xml::XmlNodeReader& document, const std::string& node_path, const std::string& source_name);
    // Arranges first when not arranged; the items stay where they were placed.
    ~CellLayout();
    CellLayout(const CellLayout&) = delete;
    CellLayout& operator=(const CellLayout&) = delete;

    // The cell of that name holds the item (instead of any other); unknown names are ignored.
    void set_cell_control(Control* control, const std::string& name);
    void set_cell_spot(BasicSpot* spot, const std::string& name);

    // Sizes the columns and rows, widens spans for their content and places every item.
    void arrange();

    // The overall size found by the last arrangement, measured from the parent's origin.
    math::Dimensions2I dimensions() const { return dimensions_; }
    math::Point2I position() const { return position_; }
    // The rectangle of the named cell (over its whole span); all zero for an unknown name.
    math::Rect2 cell_rect(const std::string& name) const;
    // Outlines every named cell (and the first unnamed one) in the Graphics' colour.
    void draw_cells(Lumo::Graphics& graphics) const;

    int row_count() const { return static_cast<int>(rows_.size()); }
    int column_count() const { return rows_.empty() ? 0 : static_cast<int>(rows_.front().size()); }

private:
    struct Format {
        int horizontal = 0, vertical = 0;  // 0 left/top, 1 centre, 2 right/bottom
        int padding_left = 0, padding_right = 0, padding_top = 0, padding_bottom = 0;
    };
    struct Cell {
        std::string name;
        Format format;
        int row = 0, column = 0;
        Control* control = nullptr;
        BasicSpot* spot = nullptr;
        Cell* master = nullptr;
        int column_span = 1, row_span = 1;
    };

    void read(const xml::XmlNodeReader& document, const std::string& node_path, const std::string& source_name);
    void merge_spans();
    Cell* master_of(const std::string& name) const;
    math::Dimensions2I content_size(const Cell& cell) const;
    void size_lines();
    void widen_spans();
    void place_items();

    std::vector<std::vector<std::unique_ptr<Cell>>> rows_;
    std::map<std::string, Cell*> masters_;
    // The boundaries between columns (column_lines_[c] left of column c) and between rows.
    std::vector<int> column_lines_;
    std::vector<int> row_lines_;
    math::Dimensions2I dimensions_{0, 0};
    math::Point2I position_{0, 0};
    bool arranged_ = false;
};


}  // namespace tovek::tandry
