/*
 * Checks how a CellLayout reads an XML table, sizes its rows and columns and places the controls
 * or spots put into its named cells. A typical test writes a small table to a temporary file,
 * builds a layout on root/table, assigns items by cell name, calls arrange and compares positions,
 * rectangles and the overall size with worked numbers. The layout gets plain pointers to controls
 * owned by the fixture, so it has to be gone before a control it holds is made again. Parsed
 * documents are shared too: they are kept by path for the whole run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/controls/cell_layout.h"
#include "tandry/controls/control.h"
#include "tandry/spots/spot.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace {

using namespace tovek::tandry;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;
using tovek::math::Rect2;

Rect2 layout_rect(int x, int y, int w, int h) { return Rect2(Point2I(x, y), Dimensions2I(w, h)); }

// gtest builds a new fixture for each test, so the counter and the controls start afresh, and the
// controls outlive the layouts declared in a test body. That order matters because a layout can
// still place its controls while it is being destroyed.
class CellLayoutTest : public ::testing::Test {
protected:
    // A layout file holding the table under root/table.
    std::string layout_file(const std::string& table) {
        // The counter gives each table in a test its own path. With a repeated name, a later
        // layout would get the document first parsed under that path and not the new text.
        return temp_.write("layout" + std::to_string(++files_) + ".xml", "<root>" + table + "</root>");
    }
    // Makes a control of the given size and keeps it under the name. A second call with the same
    // name destroys the earlier control, so references and layout pointers to that one become
    // invalid.
    Control& item(const std::string& name, int width, int height) {
        auto& control = items_[name];
        control = std::make_unique<Control>();
        control->set_dimensions(Dimensions2I(width, height));
        return *control;
    }

    test_support::TempFolder temp_{"harvora-cells"};
    int files_ = 0;
    std::map<std::string, std::unique_ptr<Control>> items_;
};

TEST_F(CellLayoutTest, SingleCellWithPadding) {
    CellLayout layout(layout_file(R"(<table><row><cell cn="only" padding="5"/></row></table>)"), "root/table");
    Control& only = item("only", 50, 20);
    layout.set_cell_control(&only, "only");
    layout.arrange();
    EXPECT_EQ(only.position(), Point2I(5, 5));
    // The size runs to the inner edge of the cell plus one, while the cell rectangle includes the
    // padding on both sides: 60 - 5 + 1 = 56 and 30 - 5 + 1 = 26.
    EXPECT_EQ(layout.dimensions(), Dimensions2I(56, 26));
    EXPECT_EQ(layout.cell_rect("only"), layout_rect(0, 0, 60, 30));
    // An unknown name gives an empty rectangle at the origin instead of an error.
    EXPECT_EQ(layout.cell_rect("unknown"), layout_rect(0, 0, 0, 0));
}

// Alignment and paddings from the row, overridden per cell; every cell aligned in a column as
// wide as its widest content and a row as high as its highest.
TEST_F(CellLayoutTest, AlignmentAndPaddingsFromRowAndCell) {
    const std::string file = layout_file(R"(
      <table>
        <row align="right" padding_left="2" padding_right="3">
          <cell cn="a" align="vcenter"/><cell cn="b" align="left" padding_top="4"/>
        </row>
        <row align="center" padding="1">
          <cell cn="c" align="bottom"/><cell cn="d" padding_left="9" align="hcenter"/>
        </row>
      </table>)");
    CellLayout layout(file, "root/table");
    EXPECT_EQ(layout.row_count(), 2);
    EXPECT_EQ(layout.column_count(), 2);
    Control& a = item("a", 10, 10);
    Control& b = item("b", 20, 30);
    Control& c = item("c", 40, 6);
    Control& d = item("d", 7, 5);
    layout.set_cell_control(&a, "a");
    layout.set_cell_control(&b, "b");
    layout.set_cell_control(&c, "c");
    layout.set_cell_control(&d, "d");
    layout.set_cell_control(&d, "nothing");  // ignored
    layout.arrange();
    // Column 0: max(10 + 2 + 3, 40 + 1 + 1) = 42; column 1: max(20 + 5, 7 + 1 + 1) = 25.
    // Row 0: max(10, 30 + 4) = 34; row 1: max(6 + 2, 5 + 2) = 8.
    EXPECT_EQ(layout.cell_rect("a"), layout_rect(0, 0, 42, 34));
    EXPECT_EQ(layout.cell_rect("d"), layout_rect(42, 34, 25, 8));
    // The cell's vcenter replaces only the vertical half of the alignment. The right edge is 42 -
    // 3 = 39, so x = 29, and y = 17 - 5 = 12.
    EXPECT_EQ(a.position(), Point2I(39 - 10, (34 - 0) / 2 + 0 - 5)) << "right from the row, vcenter from the cell";
    // x is the width of column 0 plus the row's left padding, 42 + 2. Neither row nor cell gives a
    // vertical alignment, so b sits at the top, below its own padding of 4.
    EXPECT_EQ(b.position(), Point2I(44, 4)) << "left and top";
    // The row's padding of 1 leaves 1 to 41 across, so x = 20 + 1 - 20 = 1. The bottom edge is 34
    // + 8 - 1 = 41, so y = 35.
    EXPECT_EQ(c.position(), Point2I((41 - 1) / 2 + 1 - 20, 41 - 6)) << "hcenter from the row, bottom from the cell";
    // d: the "padding" of its row is applied, then its own left padding.
    EXPECT_EQ(d.position(), Point2I((66 - 51) / 2 + 51 - 3, (41 - 35) / 2 + 35 - 2));
    // The inner edges of d, 67 - 1 = 66 and 42 - 1 = 41, each plus one.
    EXPECT_EQ(layout.dimensions(), Dimensions2I(67, 42));
}

TEST_F(CellLayoutTest, SpansByNameAndTheirWidening) {
    // Neighbouring cells of the same name form one cell. Only the first price carries an
    // alignment, and it holds for the whole span.
    const std::string file = layout_file(R"(
      <table>
        <row><cell cn="a"/><cell cn="b"/><cell cn="c"/></row>
        <row><cell cn="price" align="hcenter"/><cell cn="price"/><cell/></row>
      </table>)");
    {
        // This layout needs its own scope: the item calls after it replace a, b and price, and it
        // must not be left pointing at the destroyed ones.
        CellLayout layout(file, "root/table");
        Control& a = item("a", 5, 5);
        Control& b = item("b", 5, 5);
        // At 4 wide, price fits into the two columns of 5, so nothing is widened.
        Control& price = item("price", 4, 5);
        layout.set_cell_control(&a, "a");
        layout.set_cell_control(&b, "b");
        layout.set_cell_control(&price, "price");
        layout.arrange();
        EXPECT_EQ(layout.cell_rect("price"), layout_rect(0, 5, 10, 5)) << "one cell over two columns";
        EXPECT_EQ(price.position(), Point2I((10 - 0) / 2 + 0 - 2, 5)) << "centred within both columns";
    }
    CellLayout layout(file, "root/table");
    Control& a = item("a", 5, 5);
    Control& b = item("b", 5, 5);
    Control& price = item("price", 30, 5);
    layout.set_cell_control(&a, "a");
    layout.set_cell_control(&b, "b");
    layout.set_cell_control(&price, "price");
    layout.arrange();
    // Excess 20 over a span of two: the boundary inside moves by 10, the one after it by 20.
    EXPECT_EQ(layout.cell_rect("a"), layout_rect(0, 0, 15, 5));
    // b now starts at 5 + 10 = 15 and ends at 10 + 20 = 30, so both columns have grown by 10.
    EXPECT_EQ(layout.cell_rect("b"), layout_rect(15, 0, 15, 5));
    EXPECT_EQ(layout.cell_rect("price"), layout_rect(0, 5, 30, 5));
    EXPECT_EQ(price.position(), Point2I(0, 5));
    EXPECT_EQ(b.position(), Point2I(15, 0));
    // The third column has no content and adds no width: 30 + 1 across, and two rows of 5 plus 1
    // down.
    EXPECT_EQ(layout.dimensions(), Dimensions2I(31, 11));

    // Spans down a column, with the cell "position" of the layout.
    const std::string tall = layout_file(R"(
      <table position="10; 20">
        <row><cell cn="side" align="bottom"/><cell cn="x"/></row>
        <row><cell cn="side"/><cell cn="y"/></row>
      </table>)");
    CellLayout column(tall, "root/table");
    // The position is known before arrange is called, so it comes from construction.
    EXPECT_EQ(column.position(), Point2I(10, 20));
    Control& side = item("side", 3, 50);
    Control& x = item("x", 8, 10);
    Control& y = item("y", 8, 10);
    column.set_cell_control(&side, "side");
    column.set_cell_control(&x, "x");
    column.set_cell_control(&y, "y");
    column.arrange();
    // Rows 10 and 10 high; the excess of 30 is shared 15 and 30 down the span.
    EXPECT_EQ(column.cell_rect("side"), Rect2(Point2I(10, 20), Dimensions2I(3, 50)));
    // Cell rectangles include the table's position: 10 + 3 = 13 across. The row of x has grown
    // from 10 to 25.
    EXPECT_EQ(column.cell_rect("x"), Rect2(Point2I(13, 20), Dimensions2I(8, 25)));
    EXPECT_EQ(y.position(), Point2I(13, 45));
    EXPECT_EQ(side.position(), Point2I(10, 20));
    // Counted from the origin, so the table's position is part of it: 10 + 3 + 8 + 1 = 22 and 20 +
    // 50 + 1 = 71.
    EXPECT_EQ(column.dimensions(), Dimensions2I(22, 71));
}

TEST_F(CellLayoutTest, SpotsArePlacedLikeControlsAndReplaceThem) {
    CellLayout layout(layout_file(R"(<table><row align="center"><cell cn="icon"/><cell cn="label"/></row>
                                        <row><cell cn="icon"/><cell padding="8"/></row></table>)"),
                      "root/table");
    BasicSpot icon, label;
    icon.set_dimensions(Dimensions2I(10, 10));
    label.set_dimensions(Dimensions2I(30, 4));
    Control& replaced = item("label", 50, 50);
    // A position the layout would not give here, so finding it unchanged shows that the control
    // was left alone.
    replaced.set_position(Point2I(-1, -1));
    layout.set_cell_spot(&icon, "icon");
    layout.set_cell_control(&replaced, "label");
    // The order matters: assigned to the same cell after the control, the spot takes over, and the
    // 50 by 50 control no longer counts for the row and column sizes either.
    layout.set_cell_spot(&label, "label");
    layout.arrange();
    // The icon spans two rows, so it counts for its column (10) but not for its rows: row 0 is
    // 4 high (the label), row 1 16 (the padded empty cell).
    EXPECT_EQ(layout.cell_rect("icon"), layout_rect(0, 0, 10, 20));
    // Centred over both rows: (4 + 16) / 2 - 5 = 5. Across, the icon fills its column of 10.
    EXPECT_EQ(icon.position(), Point2I(0, 5));
    EXPECT_EQ(label.position(), Point2I(10, 0));
    EXPECT_EQ(replaced.position(), Point2I(-1, -1)) << "the spot took the control's place";
}

TEST_F(CellLayoutTest, PositionNeedsExactlyTwoNumbers) {
    struct Case {
        const char* position;
        Point2I expected;
    };
    // A wrong count of numbers discards the whole attribute: "1; 2; 3" gives (0, 0) and not (1,
    // 2).
    const Case cases[] = {{"10; 20", {10, 20}}, {"10", {0, 0}}, {"1; 2; 3", {0, 0}}, {"", {0, 0}}};
    for (const Case& test : cases) {
        CellLayout layout(layout_file(std::string("<table position=\"") + test.position +
                                      "\"><row><cell cn=\"only\"/></row></table>"),
                          "root/table");
        // The layout of the previous pass is already destroyed, so replacing the control of the
        // same name leaves no layout pointing at the old one.
        Control& only = item("only", 4, 4);
        layout.set_cell_control(&only, "only");
        layout.arrange();
        EXPECT_EQ(only.position(), test.expected) << test.position;
        // The control's 4 plus one on each axis, added to the position: "10; 20" gives 15 by 25.
        EXPECT_EQ(layout.dimensions(), Dimensions2I(test.expected.x + 5, test.expected.y + 5)) << test.position;
    }
}

TEST_F(CellLayoutTest, RowsThatCannotFormAGridLeaveItEmpty) {
    struct Case {
        const char* table;
        bool logged;
    };
    // Rows with unequal cell counts, in either order, and rows without cells are reported. A table
    // without rows and a missing table give the same empty layout, but without the message.
    const Case cases[] = {
        {R"(<table><row><cell cn="a"/><cell cn="b"/></row><row><cell cn="c"/></row></table>)", true},
        {R"(<table><row><cell cn="a"/></row><row><cell cn="b"/><cell cn="c"/></row></table>)", true},
        {R"(<table><row/><row/></table>)", true},
        {R"(<table/>)", false},
        {R"(<other/>)", false},
    };
    for (const Case& test : cases) {
        // Declared before the layout, so that it covers messages from construction as well as from
        // arrange.
        tandry_test::LogCapture log;
        CellLayout layout(layout_file(test.table), "root/table");
        Control& a = item("a", 4, 4);
        // An empty layout has no cell to hold this control, so neither the assignment nor arrange
        // may move it from here.
        a.set_position(Point2I(7, 7));
        layout.set_cell_control(&a, "a");
        layout.arrange();
        EXPECT_EQ(a.position(), Point2I(7, 7)) << test.table;
        EXPECT_EQ(layout.dimensions(), Dimensions2I(0, 0)) << test.table;
        // A rejected table counts no rows at all, though the file has two in each of the logged
        // cases.
        EXPECT_EQ(layout.row_count(), 0) << test.table;
        EXPECT_EQ(log.text().find("the layout is left empty") != std::string::npos, test.logged) << test.table;
        if (test.logged) {
            EXPECT_NE(log.text().find("root/table"), std::string::npos) << "names the node";
        }
    }
}

TEST_F(CellLayoutTest, TheDestructorArrangesAndTheOutlineIsDrawn) {
    const std::string file = layout_file(R"(<table><row><cell cn="a" padding="1"/></row></table>)");
    Control& a = item("a", 2, 2);
    {
        // There is no arrange call in this scope: leaving it has to place the control.
        CellLayout layout(file, "root/table");
        layout.set_cell_control(&a, "a");
    }
    EXPECT_EQ(a.position(), Point2I(1, 1)) << "arranged on destruction";
    CellLayout again(file, "root/table");

    Lumo::MemoryImage canvas;
    // The cell is 2 + 1 + 1 = 4 pixels square, so a canvas of 8 by 8 leaves room for the far edge
    // of the outline at 4.
    canvas.CreateEmpty(8, 8);
    canvas.ClearPixels();
    Lumo::Graphics graphics(&canvas);
    graphics.SetColor(Lumo::Color(255, 0, 0));
    again.set_cell_control(&a, "a");
    again.arrange();
    again.draw_cells(graphics);
    EXPECT_EQ(canvas.GetBits()[0], 0xFFFF0000u);
    // Pixels are indexed as y * 8 + x, so this is (4, 4), one past the last pixel of the 4 by 4
    // cell.
    EXPECT_EQ(canvas.GetBits()[4 * 8 + 4], 0xFFFF0000u) << "outline to (width, height) inclusive";
    // (2, 2) lies inside the outline and stays clear: the cell is not filled.
    EXPECT_EQ(canvas.GetBits()[2 * 8 + 2], 0u);
}

// Each file is parsed once per run: a later layout of the same path reads the document of the
// first, though the file has changed (its size, its time or both) or is gone since.
TEST_F(CellLayoutTest, EachFileIsParsedOncePerRun) {
    using Clock = std::filesystem::file_time_type;
    // Known cells sit at the table's position, unknown ones at (0, 0).
    const std::string one_row = R"(<root><table position="3; 4"><row><cell cn="a"/></row></table></root>)";
    const std::string two_rows =
        R"(<root><table position="3; 4"><row><cell cn="a"/></row><row><cell cn="b"/></row></table></root>)";
    const std::string one_cell_more =
        R"(<root><table position="3; 4"><row><cell cn="a"/><cell cn="b"/></row></table></root>)";
    // Differs from one_row only in the cell name, one letter for another, so the length is equal
    // and only a lookup by name can tell the two documents apart.
    const std::string same_size = R"(<root><table position="3; 4"><row><cell cn="z"/></row></table></root>)";
    struct Case {
        const char* what;
        std::optional<std::string> text;  // none: the file is removed
        int time_shift_seconds;           // the new file's modification time against the first one's
    };
    const Case cases[] = {
        {"a new size", two_rows, 0},
        {"a new size and time", one_cell_more, 5},
        {"the same size, a later time", same_size, 7},
        {"the same size and time", same_size, 0},
        {"the file removed", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a path not read before, or it would start with the document of an
        // earlier case.
        const std::string name = "changing" + std::to_string(++files_) + ".xml";
        const std::string file = temp_.write(name, one_row);
        const Clock first_time = std::filesystem::last_write_time(file);
        // This temporary layout causes the first parse. The later checks mean nothing without it,
        // hence the assertion that stops the test.
        ASSERT_EQ(CellLayout(file, "root/table").row_count(), 1);
        if (c.text) {
            temp_.write(name, *c.text);
            // Writing the file again changes its time, so the time is set explicitly. A shift of 0
            // restores the first one, which makes the case of equal size and time possible.
            std::filesystem::last_write_time(file, first_time + std::chrono::seconds(c.time_shift_seconds));
        } else {
            std::filesystem::remove(file);
        }
        const CellLayout layout(file, "root/table");
        // The first document has one row and one column; two_rows would give 2 here and
        // one_cell_more 2 columns below.
        EXPECT_EQ(layout.row_count(), 1);
        EXPECT_EQ(layout.column_count(), 1);
        EXPECT_EQ(layout.cell_rect("a").top_left, Point2I(3, 4));
        // b and z exist only in the replacement texts. Were one of those read, its cell would sit
        // at (3, 4).
        EXPECT_EQ(layout.cell_rect("b").top_left, Point2I(0, 0));
        EXPECT_EQ(layout.cell_rect("z").top_left, Point2I(0, 0));
    }
}

}  // namespace
