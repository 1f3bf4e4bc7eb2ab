// Which top-level widgets are marked for redrawing when one of them changes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/framework/widgets/widget_test_support.h"

using namespace widgettest;

namespace {

// One widget of a layout. Specs are added in list order, which is bottom to top for widgets of
// equal z order. A nested widget's position is relative to its parent: "inner" at 2, 2 in a holder
// at 20, 20 lies at 22, 22.
struct Spec {
    std::string name;
    int x, y, w, h;
    bool translucent = false;
    // The parent has to come earlier in the same layout, because it is looked up with at(), which
    // throws for a name not yet added.
    std::string parentName = "";  // empty: top level
};

using Widgets = std::map<std::string, std::unique_ptr<ProbeWidget>>;

// A layout, a change made to it after a draw has cleaned the flags, and the top-level widgets that
// change has to mark. Since the flags start clean, a widget missing from the expected names is
// checked as well: it must not have been marked.
struct DirtyCase {
    const char* what;
    std::vector<Spec> layout;
    // Runs before the draw that cleans every flag.
    std::function<void(Widgets&)> prepare;
    // Gets the manager too, for the cases that add or remove top-level widgets.
    std::function<void(Widgets&, Lumo::WidgetManager&)> act;
    std::string expected;  // names of the dirty top-level widgets, in child order
};

// Joins the names with single spaces, giving an empty string when nothing is dirty. Nested widgets
// are not listed, so a change inside one shows only through its top-level ancestor. The cast
// requires every top-level child of the manager to be a ProbeWidget.
std::string DirtyTopLevel(const Lumo::WidgetManager& manager)
{
    std::string out;
    for (const Lumo::Widget* w : manager.GetChildren()) {
        if (w->dirty)
            out += (out.empty() ? "" : " ") + static_cast<const ProbeWidget*>(w)->name;
    }
    return out;
}

void Hide(Widgets& w, const char* name) { w.at(name)->SetVisible(false); }

// Reading the layouts: "low" lies at the bottom and covers "mid"; "top" overlaps "mid"
// from above; "deep" lies under "low"; "away" overlaps nothing.
const std::vector<Spec> kStack = {
    {"deep", 10, 10, 40, 40}, {"low", 0, 0, 50, 50}, {"mid", 20, 20, 20, 20},
    {"top", 30, 30, 30, 30},  {"away", 80, 80, 10, 10},
};

// Works on its own copy of the layout, so kStack stays the same for the other cases. A name that
// is not found changes nothing.
std::vector<Spec> With(std::vector<Spec> layout, const std::string& name, bool translucent)
{
    for (auto& s : layout) {
        if (s.name == name)
            s.translucent = translucent;
    }
    return layout;
}

void PrintTo(const DirtyCase& c, std::ostream* os) { *os << c.what; }

class DirtyMarking : public ManagerTest, public ::testing::WithParamInterface<DirtyCase> {};

// The order matters: build the tree, prepare it, draw to clean the flags, then act and compare.
// Marks made by building and preparing are cleared by the draw, except on hidden widgets, which
// stay dirty until they are drawn.
TEST_P(DirtyMarking, MarksExactlyTheWidgetsThatMustBeRedrawn)
{
    const DirtyCase& c = GetParam();
    Widgets widgets;
    for (const Spec& s : c.layout) {
        auto w = std::make_unique<ProbeWidget>(s.name, &log, s.x, s.y, s.w, s.h);
        w->translucent = s.translucent;
        if (s.parentName.empty())
            manager->AddChild(w.get());
        else
            widgets.at(s.parentName)->AddChild(w.get());
        // The map owns the widget and the tree holds a plain pointer to it. Moving the unique_ptr
        // leaves the widget at the same address, so that pointer stays good.
        widgets[s.name] = std::move(w);
    }
    if (c.prepare)
        c.prepare(widgets);
    manager->DrawWidgetTree();
    c.act(widgets, *manager);
    EXPECT_EQ(DirtyTopLevel(*manager), c.expected) << c.what;
}

// In the first case "mid" fills 20..39 both ways. "low" covers that area whole, so the walk down
// ends there and "deep" stays clean; "top" starts at 30 and overlaps it from above. In the second,
// "edge" reaches 109 while "low" ends at 99, so "low" counts as a full cover only because the part
// outside widget space is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirtyMarking,
    ::testing::Values(
        DirtyCase{"hiding redraws down to the opaque widget that covers the area, and what lies above",
                  kStack, nullptr, [](Widgets& w, Lumo::WidgetManager&) { Hide(w, "mid"); }, "low mid top"},
        DirtyCase{"only the part of the area inside widget space has to be covered",
                  {{"deep", 0, 0, 100, 100}, {"low", 0, 0, 100, 100}, {"edge", 90, 90, 20, 20}}, nullptr,
                  [](Widgets& w, Lumo::WidgetManager&) { Hide(w, "edge"); }, "low edge"},
        DirtyCase{"a translucent cover does not end the walk down",
                  With(kStack, "low", true), nullptr, [](Widgets& w, Lumo::WidgetManager&) { Hide(w, "mid"); },
                  "deep low mid top"},
        DirtyCase{"showing an opaque widget marks it and what lies above it",
                  kStack, [](Widgets& w) { Hide(w, "mid"); },
                  [](Widgets& w, Lumo::WidgetManager&) { w.at("mid")->SetVisible(true); }, "mid top"},
        DirtyCase{"showing a translucent widget also marks what lies below it",
                  With(kStack, "mid", true), [](Widgets& w) { Hide(w, "mid"); },
                  [](Widgets& w, Lumo::WidgetManager&) { w.at("mid")->SetVisible(true); }, "low mid top"},
        DirtyCase{"a plain change of an opaque widget marks what lies above it",
                  kStack, nullptr, [](Widgets& w, Lumo::WidgetManager&) { w.at("mid")->MarkDirty(); }, "mid top"},
        DirtyCase{"a change of the topmost widget marks only it",
                  kStack, nullptr, [](Widgets& w, Lumo::WidgetManager&) { w.at("top")->SetColor(0, Lumo::Color(1, 2, 3)); },
                  "top"},
        DirtyCase{"rectangles that only touch do not mark each other",
                  {{"a", 0, 0, 10, 10}, {"b", 10, 0, 10, 10}, {"c", 0, 10, 10, 10}}, nullptr,
                  [](Widgets& w, Lumo::WidgetManager&) {
                      w.at("a")->MarkDirty();
                      // Two changes in one case: "a" ends at column and row 9, while "b" starts at
                      // column 10 and "c" at row 10. Each change marks only its own widget, so
                      // "c", which touches both, stays clean.
                      w.at("b")->SetVisible(false);
                  },
                  "a b"},
        DirtyCase{"a nested change is marked on its top-level ancestor",
                  {{"low", 0, 0, 50, 50}, {"holder", 20, 20, 20, 20}, {"top", 30, 30, 30, 30},
                   {"inner", 2, 2, 5, 5, false, "holder"}},
                  nullptr, [](Widgets& w, Lumo::WidgetManager&) { w.at("inner")->MarkDirty(); }, "holder top"},
        DirtyCase{"hiding a nested widget marks around its top-level ancestor",
                  {{"low", 0, 0, 50, 50}, {"holder", 20, 20, 20, 20}, {"top", 30, 30, 30, 30},
                   {"inner", 2, 2, 5, 5, false, "holder"}},
                  nullptr, [](Widgets& w, Lumo::WidgetManager&) { Hide(w, "inner"); }, "low holder top"},
        DirtyCase{"a nested widget hidden and drawn is redrawn when shown again",
                  {{"low", 0, 0, 50, 50}, {"holder", 20, 20, 20, 20}, {"inner", 2, 2, 5, 5, false, "holder"}},
                  [](Widgets& w) { Hide(w, "inner"); },
                  [](Widgets& w, Lumo::WidgetManager&) { w.at("inner")->SetVisible(true); }, "holder"},
        DirtyCase{"moving marks what lay under the old place and what lies over the new one",
                  {{"under", 0, 0, 30, 30}, {"w", 5, 5, 10, 10}, {"cover", 50, 50, 20, 20}, {"away", 80, 0, 5, 5}},
                  nullptr, [](Widgets& w, Lumo::WidgetManager&) { w.at("w")->Move(55, 55); }, "under w cover"},
        DirtyCase{"a widget added over others marks itself and those above it",
                  {{"a", 0, 0, 20, 20}, {"b", 10, 10, 20, 20}},
                  nullptr,
                  [](Widgets& w, Lumo::WidgetManager& m) {
                      // Raised before the add so that "n" is placed below "b" instead of at the
                      // end, which the order "a n b" confirms.
                      w.at("b")->zOrder = 1;
                      auto n = std::make_unique<ProbeWidget>("n", nullptr, 5, 5, 10, 10);
                      m.AddChild(n.get());
                      // Checked here because "n" is gone by the time the common check runs. "a",
                      // lying under the new widget, is marked as well.
                      EXPECT_EQ(DirtyTopLevel(m), "a n b");
                      // "n" is destroyed when this lambda returns, so it has to be out of the tree
                      // by then.
                      m.RemoveChild(n.get());
                  },
                  "a b"},
        DirtyCase{"removing a widget marks what lay under it and over it",
                  {{"a", 0, 0, 20, 20}, {"x", 5, 5, 10, 10}, {"b", 12, 12, 20, 20}, {"c", 60, 60, 5, 5}}, nullptr,
                  [](Widgets& w, Lumo::WidgetManager& m) { m.RemoveChild(w.at("x").get()); }, "a b"}));

class DirtyMarkingDraw : public ManagerTest {};

TEST_F(DirtyMarkingDraw, TheDrawCleansEveryDrawnWidgetButKeepsHiddenOnesDirty)
{
    ProbeWidget shown("s", &log, 0, 0, 10, 10), hidden("h", &log, 20, 0, 10, 10), inner("i", &log, 1, 1, 2, 2);
    manager->AddChild(&shown);
    shown.AddChild(&inner);
    manager->AddChild(&hidden);
    hidden.SetVisible(false);
    EXPECT_TRUE(manager->UpdateAllWidgets());
    EXPECT_TRUE(manager->DrawWidgetTree());
    EXPECT_FALSE(shown.dirty);
    EXPECT_FALSE(inner.dirty);
    // The draw passes over a hidden widget and leaves its flag set. The update further down still
    // returns false, so a dirty widget that is hidden does not count as something to draw.
    EXPECT_TRUE(hidden.dirty);
    EXPECT_TRUE(Only(log, "h:draw").empty());
    // Nothing changed since: the update reports nothing and the draw draws nothing.
    EXPECT_FALSE(manager->UpdateAllWidgets());
    // The first draw left its own entries in the log, which would otherwise be taken for drawing
    // done by the second.
    log.clear();
    EXPECT_FALSE(manager->DrawWidgetTree());
    EXPECT_TRUE(Containing(log, "draw").empty());
}

}  // namespace
