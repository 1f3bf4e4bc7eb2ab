// Child order, reordering, tree walks, update passes and the small helpers of Widget.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "tests/framework/widgets/widget_test_support.h"

using namespace widgettest;
using Lumo::Color;
using Lumo::FlagsMod;
using Lumo::Widget;
using Lumo::WidgetContainer;

namespace {

// Tests how the widget tree keeps its children in order, walks them and passes updates and drawing
// down, then the small helpers of Widget. Most tests build a tree of probe widgets, run one
// operation and compare the log the probes wrote or the child order that Order spells out. Order
// casts each child to ProbeWidget, so a container given to it may hold no other kind. Update tests
// run through the manager of ManagerTest, and some change the tree from inside a probe's update
// callback to try the walk while it is under way.
std::string Order(const WidgetContainer& container)
{
    std::string out;
    for (const Widget* w : container.GetChildren())
        out += static_cast<const ProbeWidget*>(w)->name;
    return out;
}

enum class Op { Add, Raise, Lower, Behind, InFront };

// One row of the table for ChildOrder. The test looks up the reference for every operation, so
// even a row that doesn't use it needs -1 or a valid index, and a row with index 0 needs at least
// one child.
struct OrderCase {
    const char* what;
    std::vector<int> zOrders;  // children named a, b, c, ... in this order
    Op op;
    int subject;    // index of the child to move; for Add the new widget "n"
    int reference;  // index of the reference child; -1 a widget that is not a child
    int newZ;       // zOrder of the added widget
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OrderCase. Without it a failing case would be printed as raw bytes instead of its description.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.what; }

class ChildOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ChildOrder, KeepsZOrderAndLandsNearTheRequestedPlace)
{
    const OrderCase& c = GetParam();
    Log log;
    WidgetContainer root;
    // Held by pointer because root keeps the address of each child, which must not change when the
    // vector grows.
    std::vector<std::unique_ptr<ProbeWidget>> kids;
    for (std::size_t i = 0; i < c.zOrders.size(); ++i) {
        kids.push_back(std::make_unique<ProbeWidget>(std::string(1, static_cast<char>('a' + i)), &log));
        // Set before AddChild, which picks the place in the list from zOrder.
        kids.back()->zOrder = c.zOrders[i];
        root.AddChild(kids.back().get());
    }
    ProbeWidget added("n", &log);
    added.zOrder = c.newZ;
    ProbeWidget stranger("s", &log);
    Widget* reference = c.reference < 0 ? static_cast<Widget*>(&stranger) : kids[static_cast<std::size_t>(c.reference)].get();
    Widget* subject = c.op == Op::Add ? &added : kids[static_cast<std::size_t>(c.subject)].get();

    switch (c.op) {
    case Op::Add: root.AddChild(subject); break;
    case Op::Raise: root.RaiseToTop(subject); break;
    case Op::Lower: root.LowerToBottom(subject); break;
    case Op::Behind: root.MoveBehind(subject, reference); break;
    case Op::InFront: root.MoveInFrontOf(subject, reference); break;
    }
    EXPECT_EQ(Order(root), c.expected) << c.what;
    if (c.op != Op::Add) {
        // One notice is due even when the widget ends where it began, as in "abc" for the lowered
        // highest order. The log isn't cleared after the set-up, so adding the children must not
        // log an order event either.
        EXPECT_EQ(Only(log, static_cast<ProbeWidget*>(subject)->name + ":order").size(), 1u) << c.what;
    }
}

// zOrder wins over the requested place, which only decides among equal orders. With a and b at 0
// and c at 1, putting a in front of c would ask for "bca", but a may not pass the higher c and
// lands right before it: "bac". With equal orders a goes directly behind c, which also gives
// "bac". A stranger as reference counts as the end of the list.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChildOrder,
    ::testing::Values(
        OrderCase{"equal order is appended", {0, 0, 1, 1}, Op::Add, 0, 0, 1, "abcdn"},
        OrderCase{"lower order goes before higher ones", {0, 0, 1, 1}, Op::Add, 0, 0, 0, "abncd"},
        OrderCase{"lowest order goes first", {0, 0, 1}, Op::Add, 0, 0, -1, "nabc"},
        OrderCase{"highest order goes last", {0, 0, 1}, Op::Add, 0, 0, 5, "abcn"},
        OrderCase{"raise stays below a higher order", {0, 0, 1}, Op::Raise, 0, 0, 0, "bac"},
        OrderCase{"lower stays above a lower order", {-1, 0, 0}, Op::Lower, 2, 0, 0, "acb"},
        OrderCase{"lower of the highest order stays last", {0, 0, 1}, Op::Lower, 2, 0, 0, "abc"},
        OrderCase{"behind a lower order stays last", {0, 0, 1}, Op::Behind, 2, 0, 0, "abc"},
        OrderCase{"in front of a higher order stays before it", {0, 0, 1}, Op::InFront, 0, 2, 0, "bac"},
        OrderCase{"behind with equal orders", {0, 0, 0}, Op::Behind, 0, 2, 0, "bac"},
        OrderCase{"in front with equal orders", {0, 0, 0}, Op::InFront, 2, 0, 0, "acb"},
        OrderCase{"reference that is not a child is the end", {0, 0, 0}, Op::Behind, 0, -1, 0, "bca"},
        OrderCase{"in front of a stranger is the end", {0, 0, 0}, Op::InFront, 0, -1, 0, "bca"}));

TEST(WidgetTree, AddingTwiceKeepsOneEntryAndMovingFromAnotherContainerLeavesIt)
{
    Log log;
    WidgetContainer first;
    WidgetContainer second;
    ProbeWidget a("a", &log);
    first.AddChild(&a);
    first.AddChild(&a);
    EXPECT_EQ(first.GetChildren().size(), 1u);

    // A widget has one parent at a time: adding it here must also take it out of the first
    // container.
    second.AddChild(&a);
    EXPECT_FALSE(first.HasChild(&a));
    EXPECT_TRUE(second.HasChild(&a));
    EXPECT_EQ(a.parent, &second);
}

TEST(WidgetTree, AContainerIsNeverAddedIntoItsOwnSubtree)
{
    Log log;
    ProbeWidget outer("o", &log);
    ProbeWidget inner("i", &log);
    outer.AddChild(&inner);
    // Would close a cycle, and a walk down the tree would then never end. The child count of 1 and
    // the null parent below show that the refused calls left the tree as it was.
    inner.AddChild(&outer);
    outer.AddChild(&outer);
    EXPECT_TRUE(inner.GetChildren().empty());
    EXPECT_EQ(outer.GetChildren().size(), 1u);
    EXPECT_EQ(outer.parent, nullptr);
}

TEST(WidgetTree, OperationsOnWidgetsThatAreNotChildrenDoNothing)
{
    Log log;
    WidgetContainer root;
    ProbeWidget a("a", &log);
    ProbeWidget stranger("s", &log);
    root.AddChild(&a);
    root.RemoveChild(&stranger);
    root.RaiseToTop(&stranger);
    root.LowerToBottom(&stranger);
    root.MoveBehind(&stranger, &a);
    root.MoveInFrontOf(&stranger, &a);
    EXPECT_EQ(Order(root), "a");
    // The stranger must not even hear of a change of order.
    EXPECT_TRUE(Only(log, "s:").empty());
}

TEST(WidgetTree, IsDrawnBelowWalksDepthFirstInDrawingOrder)
{
    Log log;
    WidgetContainer root;
    ProbeWidget a("a", &log), a1("a1", &log), a2("a2", &log), b("b", &log), x("x", &log), y("y", &log);
    root.AddChild(&a);
    a.AddChild(&a1);
    a.AddChild(&a2);
    root.AddChild(&b);

    // The walk visits a, a1, a2, b, and the answer is whichever of the two it meets first. A
    // widget is therefore below itself, a widget in the tree is below one outside it, and a widget
    // outside is below nothing.
    struct Case {
        const Widget* first;
        const Widget* second;
        bool below;
    } cases[] = {
        {&a1, &b, true}, {&b, &a2, false}, {&a, &a1, true},  {&a2, &a1, false},
        {&a2, &a2, true}, {&x, &y, false},  {&x, &a, false}, {&a, &x, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(root.IsDrawnBelow(c.first, c.second), c.below)
            << static_cast<const ProbeWidget*>(c.first)->name << " vs " << static_cast<const ProbeWidget*>(c.second)->name;
}

TEST(WidgetTree, ScreenPositionAddsTheParentsPositions)
{
    Log log;
    WidgetContainer root;
    root.x = 1;
    root.y = 2;
    ProbeWidget outer("o", &log, 10, 20, 50, 50);
    ProbeWidget inner("i", &log, 3, 4, 5, 5);
    root.AddChild(&outer);
    outer.AddChild(&inner);
    // The root's own position counts too: 1 + 10 + 3 = 14 and 2 + 20 + 4 = 26.
    const Lumo::Point p = inner.GetScreenPosition();
    EXPECT_EQ(p.x, 14);
    EXPECT_EQ(p.y, 26);
}

TEST(WidgetTree, SystemColorChangesReachEveryWidgetParentFirst)
{
    Log log;
    WidgetContainer root;
    ProbeWidget a("a", &log), a1("a1", &log), b("b", &log);
    root.AddChild(&a);
    a.AddChild(&a1);
    root.AddChild(&b);
    root.SystemColorsChangedTree();
    // Depth first: the child a1 comes before its parent's sibling b.
    EXPECT_EQ(log, (Log{"a:colors", "a1:colors", "b:colors"}));
}

TEST(WidgetTree, MarkTreeDirtyMarksEveryNode)
{
    Log log;
    FakeHost host;
    auto manager = MakeManager(&host);
    ProbeWidget a("a", &log, 0, 0, 10, 10), a1("a1", &log, 0, 0, 5, 5), b("b", &log, 50, 50, 10, 10);
    manager->AddChild(&a);
    a.AddChild(&a1);
    manager->AddChild(&b);
    // Drawing clears the dirty marks. Without this step, marks left from before could make the
    // test pass with MarkTreeDirty doing nothing.
    manager->DrawWidgetTree();
    ASSERT_FALSE(a.dirty || a1.dirty || b.dirty);
    manager->MarkTreeDirty();
    EXPECT_TRUE(a.dirty && a1.dirty && b.dirty && manager->dirty);
}

// --- Update passes ------------------------------------------------------------------------

class WidgetUpdate : public ManagerTest {};

TEST_F(WidgetUpdate, EveryUpdatingWidgetRunsOncePerManagerUpdate)
{
    ProbeWidget a("a", &log), b("b", &log), b1("b1", &log), c("c", &log);
    manager->AddChild(&a);
    manager->AddChild(&b);
    b.AddChild(&b1);
    manager->AddChild(&c);
    c.flagsMod = FlagsMod{0, Lumo::FlagUpdate};  // takes update from c's subtree only

    manager->UpdateAllWidgets();
    manager->UpdateAllWidgets();
    EXPECT_EQ(Only(log, "a:update").size(), 2u);
    EXPECT_EQ(Only(log, "b:update").size(), 2u);
    EXPECT_EQ(Only(log, "b1:update").size(), 2u);
    EXPECT_TRUE(Only(log, "c:update").empty());
    // The tick count rises by one for each full pass.
    EXPECT_EQ(a.GetUpdateTicks(), 2);
}

TEST_F(WidgetUpdate, RemovingTheVisitedChildContinuesWithTheNext)
{
    ProbeWidget a("a", &log), b("b", &log), c("c", &log);
    manager->AddChild(&a);
    manager->AddChild(&b);
    manager->AddChild(&c);
    // The walk stands on b when b leaves the list, so it must not depend on b's entry to find c.
    b.onUpdate = [&](ProbeWidget& self) { manager->RemoveChild(&self); };
    manager->UpdateAllWidgets();
    EXPECT_EQ(Only(log, "a:update").size() + Only(log, "b:update").size() + Only(log, "c:update").size(), 3u);
    EXPECT_EQ(Order(*manager), "ac");
}

TEST_F(WidgetUpdate, RemovingALaterSiblingSkipsIt)
{
    ProbeWidget a("a", &log), b("b", &log), c("c", &log);
    manager->AddChild(&a);
    manager->AddChild(&b);
    manager->AddChild(&c);
    // b is still ahead of the walk here. A pass over a copy of the list taken at the start would
    // update it all the same.
    a.onUpdate = [&](ProbeWidget&) { manager->RemoveChild(&b); };
    manager->UpdateAllWidgets();
    EXPECT_TRUE(Only(log, "b:update").empty());
    EXPECT_EQ(Only(log, "c:update").size(), 1u);
}

TEST_F(WidgetUpdate, AWidgetRaisedDuringThePassIsNotUpdatedTwice)
{
    ProbeWidget a("a", &log), b("b", &log), c("c", &log);
    manager->AddChild(&a);
    manager->AddChild(&b);
    manager->AddChild(&c);
    // Raising moves b past c, so the walk comes upon it a second time at the end of the list. It
    // must know that b has had its turn, and the move must not make it miss c.
    b.onUpdate = [&](ProbeWidget& self) { manager->RaiseToTop(&self); };
    manager->UpdateAllWidgets();
    EXPECT_EQ(Order(*manager), "acb");
    EXPECT_EQ(Only(log, "b:update").size(), 1u);
    EXPECT_EQ(Only(log, "c:update").size(), 1u);
}

TEST_F(WidgetUpdate, MarkDirtyFlagMarksTheWidgetOnEveryPass)
{
    ProbeWidget a("a", &log, 0, 0, 10, 10), b("b", &log, 20, 0, 10, 10);
    manager->AddChild(&a);
    manager->AddChild(&b);
    // The first member of FlagsMod adds flags and the second takes them away.
    a.flagsMod = FlagsMod{Lumo::FlagMarkDirty, 0};
    manager->DrawWidgetTree();
    // A partial pass reports nothing to redraw in spite of the flag; the full pass that follows
    // marks a and returns true.
    EXPECT_FALSE(manager->UpdateAllWidgetsPartial(0.5f));
    EXPECT_TRUE(manager->UpdateAllWidgets());
    EXPECT_TRUE(a.dirty);
    EXPECT_FALSE(b.dirty);
}

TEST_F(WidgetUpdate, PartialUpdatesReachOnlyUpdatingWidgets)
{
    ProbeWidget a("a", &log), b("b", &log);
    manager->AddChild(&a);
    manager->AddChild(&b);
    b.flagsMod = FlagsMod{0, Lumo::FlagUpdate};
    manager->UpdateAllWidgetsPartial(0.25f);
    // The probe cuts the fraction to four characters, so 0.250000 is logged as 0.25.
    EXPECT_EQ(Containing(log, "partial"), (Log{"a:partial 0.25"}));
}

TEST_F(WidgetUpdate, SiblingsBeforeTheModalBaseUseTheBelowFlags)
{
    ProbeWidget a("a", &log, 0, 0, 10, 10), m("m", &log, 20, 0, 10, 10), c("c", &log, 40, 0, 10, 10);
    ProbeWidget a1("a1", &log, 0, 0, 5, 5);
    manager->AddChild(&a);
    a.AddChild(&a1);
    manager->AddChild(&m);
    manager->AddChild(&c);
    // These flags are taken from what comes before m, which is a together with its child a1; m
    // itself and the later c keep theirs.
    manager->PushModalBase(&m, FlagsMod{0, Lumo::FlagUpdate | Lumo::FlagDraw});

    manager->UpdateAllWidgets();
    // Makes every widget due for drawing, so that a missing draw of a or a1 can only come from the
    // flags.
    manager->MarkTreeDirty();
    manager->DrawWidgetTree();
    EXPECT_EQ(Containing(log, "update"), (Log{"m:update", "c:update"}));
    EXPECT_EQ(Containing(log, "draw"), (Log{"m:draw", "c:draw"}));

    // A screen capture never switches to the above flags.
    log.clear();
    Lumo::Graphics capture(nullptr);
    manager->DrawTreeInto(&capture);
    // Even m and c stay undrawn, because the reduced flags hold for the whole capture.
    EXPECT_TRUE(Containing(log, "draw").empty());

    manager->PopModalBase(&m);
    log.clear();
    manager->UpdateAllWidgets();
    // With the base gone all four run again: a, a1, m and c.
    EXPECT_EQ(Containing(log, "update").size(), 4u);
}

// --- Helpers of Widget -------------------------------------------------------------------

TEST(WidgetColors, TableGrowsWithOpaqueBlackAndFallsBackPastTheEnd)
{
    Log log;
    ProbeWidget w("w", &log);
    const int rgb[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    w.SetColorTableRGB(rgb, 3);
    EXPECT_EQ(w.colors.size(), 3u);
    EXPECT_EQ(w.GetColor(1), Color(4, 5, 6, 255));
    // Past the end and below zero both give opaque black, while GetColorOrDefault hands back the
    // caller's colour instead.
    EXPECT_EQ(w.GetColor(5), Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColor(-1), Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColorOrDefault(5, Color(9, 9, 9, 9)), Color(9, 9, 9, 9));
    EXPECT_EQ(w.GetColorOrDefault(2, Color(9, 9, 9, 9)), Color(7, 8, 9, 255));

    // Index 5 in a table of 3 grows it to 6 and fills the gap at 3 and 4 with opaque black.
    w.SetColor(5, Color(10, 20, 30, 40));
    ASSERT_EQ(w.colors.size(), 6u);
    EXPECT_EQ(w.colors[3], Color(0, 0, 0, 255));
    EXPECT_EQ(w.colors[4], Color(0, 0, 0, 255));
    EXPECT_EQ(w.colors[5], Color(10, 20, 30, 40));

    const int rgba[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // Replaces the whole table, so it shrinks from 6 entries to 2, and alpha now comes from the
    // rows.
    w.SetColorTableRGBA(rgba, 2);
    EXPECT_EQ(w.colors, (std::vector<Color>{Color(1, 2, 3, 4), Color(5, 6, 7, 8)}));
}

TEST(WidgetHelpers, CountDigits)
{
    Log log;
    ProbeWidget w("w", &log);
    const struct {
        int value;
        int digits;
    } cases[] = {{0, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {120, 3}, {999999999, 9}, {1000000000, 10}, {INT_MAX, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(w.CountDigits(c.value), c.digits) << c.value;
}

TEST(WidgetHelpers, SignedClickCountsSplitIntoButtonAndCount)
{
    const struct {
        int signedCount, button, count;
    } cases[] = {{1, 0, 1}, {2, 0, 2}, {-1, 1, 1}, {-2, 1, 2}, {3, 2, 1}};
    for (const auto& c : cases) {
        // Values no case expects, so an output left unwritten shows up.
        int button = -9;
        int count = -9;
        Lumo::SplitClickCount(c.signedCount, button, count);
        EXPECT_EQ(button, c.button) << c.signedCount;
        EXPECT_EQ(count, c.count) << c.signedCount;

        Log log;
        ProbeWidget w("w", &log);
        // The signed form must split the count in the same way and pass it on to
        // OnMouseButtonDown, which the probe logs.
        w.OnMouseDown(4, 5, c.signedCount);
        w.OnMouseUp(6, 7, c.signedCount);
        const std::string suffix = " b" + std::to_string(c.button) + " c" + std::to_string(c.count);
        EXPECT_EQ(log, (Log{"w:down 4,5" + suffix, "w:up 6,7" + suffix}));
    }
}

TEST(WidgetHelpers, ContainsAndInnerRectUseTheParentsCoordinates)
{
    Log log;
    ProbeWidget w("w", &log, 10, 20, 30, 40);
    w.insets = Lumo::EdgeInsets{1, 2, 3, 4};
    // Insets go left, top, right, bottom: x 10 + 1, y 20 + 2, width 30 - 1 - 3 = 26, height 40 - 2
    // - 4 = 34.
    EXPECT_EQ(w.GetInnerRect(), Lumo::Rect(11, 22, 26, 34));
    const struct {
        int px, py;
        bool inside;
    } cases[] = {{10, 20, true}, {39, 59, true}, {40, 20, false}, {10, 60, false}, {9, 30, false}, {20, 19, false}};
    for (const auto& c : cases)
        EXPECT_EQ(w.Contains(c.px, c.py), c.inside) << c.px << "," << c.py;
}

}  // namespace
