// Mouse routing of the widget manager: hover, capture by the pressed widget, releases,
// disabled widgets, the popup widget, the wheel and the mapping of window points.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "tests/framework/widgets/widget_test_support.h"

using namespace widgettest;
using Lumo::Rect;

namespace {

// On screen a covers 10 to 29 both ways, b covers x 50 to 79 and y 10 to 39, and inner lies within
// b. The log starts empty, so attaching and drawing leave no entries.
class MouseRouting : public ManagerTest {
protected:
    void SetUp() override
    {
        manager->AddChild(&a);
        manager->AddChild(&b);
        b.AddChild(&inner);
        manager->DrawWidgetTree();
        log.clear();
    }

    ProbeWidget a{"a", &log, 10, 10, 20, 20};
    ProbeWidget b{"b", &log, 50, 10, 30, 30};
    ProbeWidget inner{"i", &log, 5, 5, 10, 10};  // at 55..64 on screen
};

TEST_F(MouseRouting, HoverFollowsTheMouseWithEnterMoveAndLeave)
{
    // Coordinates arrive local to the widget: 15 - 10 = 5 for a, and 57 - 55 = 2, 16 - 15 = 1 for
    // inner. Hover is a single widget, so entering inner means leaving b.
    manager->OnMouseMove(15, 15);
    manager->OnMouseMove(16, 15);
    manager->OnMouseMove(16, 15);
    manager->OnMouseMove(52, 12);
    manager->OnMouseMove(57, 16);
    manager->OnMouseMove(95, 95);
    EXPECT_EQ(log, (Log{"a:enter", "a:move 5,5", "a:move 6,5", "a:leave", "b:enter", "b:move 2,2", "b:leave",
                        "i:enter", "i:move 2,1", "i:leave"}));
    EXPECT_EQ(manager->hoverWidget, nullptr);
    EXPECT_TRUE(manager->mouseInWindow);
    manager->OnMouseMove(15, 15);
    ASSERT_TRUE(a.hovered);
    log.clear();
    manager->OnMouseExit();
    EXPECT_EQ(log, (Log{"a:leave"}));
    EXPECT_FALSE(a.hovered);
    EXPECT_FALSE(manager->mouseInWindow);
}

TEST_F(MouseRouting, APressedWidgetKeepsTheMouseUntilReleasedElsewhere)
{
    manager->OnMouseMove(15, 15);
    manager->OnMouseDown(15, 15, 1);
    EXPECT_TRUE(a.pressed);
    // While a holds the mouse it gets drags in place of moves, still relative to itself: 60 - 10 =
    // 50, 30 - 10 = 20. b hears nothing until the release.
    manager->OnMouseMove(60, 30);  // over b
    manager->OnMouseMove(61, 30);
    EXPECT_FALSE(a.hovered);
    manager->OnMouseMove(20, 20);  // back over a
    EXPECT_TRUE(a.hovered);
    manager->OnMouseMove(70, 30);
    manager->OnMouseUp(70, 30, 1);
    EXPECT_EQ(log, (Log{"a:enter", "a:move 5,5", "a:down 5,5 b0 c1", "a:drag 50,20", "a:leave", "a:drag 51,20",
                        "a:drag 10,10", "a:enter", "a:drag 60,20", "a:leave",
                        // the release goes to a, at the point minus its position in its parent
                        "a:up 60,20 b0 c1", "b:enter", "b:move 20,20"}));
    EXPECT_FALSE(a.pressed);
    EXPECT_EQ(manager->pressedWidget, nullptr);
    EXPECT_EQ(manager->hoverWidget, &b);
}

struct ReleaseCase {
    const char* what;
    int downX, downY, upX, upY;
    const char* expectedDown;
    const char* expectedUp;
};

// GoogleTest finds this by its argument type and prints the parameter with it; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.what; }

class ReleasePoint : public MouseRouting, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleasePoint, IsThePointMinusThePositionWithinTheParent)
{
    const ReleaseCase& c = GetParam();
    manager->OnMouseMove(c.downX, c.downY);
    manager->OnMouseDown(c.downX, c.downY, 1);
    manager->OnMouseMove(c.upX, c.upY);
    manager->OnMouseUp(c.upX, c.upY, 1);
    EXPECT_EQ(Containing(log, ":down"), (Log{c.expectedDown})) << c.what;
    EXPECT_EQ(Containing(log, ":up"), (Log{c.expectedUp})) << c.what;
}

// Inner sits at 5,5 in b and at 55,15 on screen. A press at 57,17 is given as 57 - 55 = 2, 17 - 15
// = 2, but its release as 57 - 5 = 52, 17 - 5 = 12. For a top-level widget both ways agree.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReleasePoint,
    ::testing::Values(
        ReleaseCase{"top level, released in place", 15, 15, 15, 15, "a:down 5,5 b0 c1", "a:up 5,5 b0 c1"},
        ReleaseCase{"top level, released outside", 15, 15, 2, 90, "a:down 5,5 b0 c1", "a:up -8,80 b0 c1"},
        // A nested widget gets the point minus its own x and y only, not its screen position.
        ReleaseCase{"nested, released in place", 57, 17, 57, 17, "i:down 2,2 b0 c1", "i:up 52,12 b0 c1"},
        ReleaseCase{"nested, released outside", 57, 17, 0, 0, "i:down 2,2 b0 c1", "i:up -5,-5 b0 c1"}));

TEST_F(MouseRouting, ASecondButtonGoesToTheWidgetHoldingTheMouse)
{
    manager->OnMouseDown(15, 15, 1);
    manager->OnMouseDown(60, 30, -1);  // over b, but a holds the mouse
    EXPECT_EQ(manager->pressedButtons, Lumo::kLeftButtonBit | Lumo::kRightButtonBit);
    // The right button is still down, so a keeps the mouse; the release of the last button frees
    // it and lets b be hovered.
    manager->OnMouseUp(60, 30, 1);
    EXPECT_EQ(manager->pressedWidget, &a);
    manager->OnMouseMove(61, 30);
    manager->OnMouseUp(61, 30, -1);
    EXPECT_EQ(manager->pressedWidget, nullptr);
    EXPECT_EQ(Containing(log, "a:"), (Log{"a:enter", "a:move 5,5", "a:down 5,5 b0 c1", "a:leave", "a:down 50,20 b1 c1",
                                          "a:up 50,20 b0 c1", "a:drag 51,20", "a:up 51,20 b1 c1"}));
    EXPECT_TRUE(Containing(log, "b:down").empty());
    EXPECT_EQ(manager->hoverWidget, &b);
}

TEST_F(MouseRouting, DoubleClicksArriveAsPressesWithTheirCount)
{
    const struct {
        // The sign picks left or right and the size gives the click count, but 3 stands for a
        // third button pressed once, not for three clicks. A double click is released with the
        // plain button value.
        int press;
        int release;
        const char* down;
    } clicks[] = {{1, 1, "a:down 5,5 b0 c1"}, {2, 1, "a:down 5,5 b0 c2"}, {-1, -1, "a:down 5,5 b1 c1"},
                  {-2, -1, "a:down 5,5 b1 c2"}, {3, 3, "a:down 5,5 b2 c1"}};
    for (const auto& click : clicks) {
        log.clear();
        manager->OnMouseDown(15, 15, click.press);
        manager->OnMouseUp(15, 15, click.release);
        EXPECT_EQ(Containing(log, ":down"), (Log{click.down}));
        EXPECT_EQ(manager->pressedButtons, 0);
        EXPECT_EQ(manager->heldButtons, 0);
    }
}

TEST_F(MouseRouting, ADisabledWidgetAndWhatLiesBelowItAreNeverTargets)
{
    ProbeWidget below("d", &log, 10, 10, 20, 20);
    manager->AddChild(&below);
    manager->RaiseToTop(&a);  // a over d
    a.SetDisabled(true);
    log.clear();
    manager->OnMouseMove(15, 15);
    manager->OnMouseDown(15, 15, 1);
    manager->OnMouseUp(15, 15, 1);
    // The streamed part is evaluated just when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(log.empty()) << log.front();
    int lx = -1, ly = -1;
    EXPECT_EQ(manager->FindWidgetAt(15, 15, lx, ly), nullptr);
    // A miss leaves the output arguments untouched, so callers should not read them unless a
    // widget came back.
    EXPECT_EQ(lx, -1);
    EXPECT_EQ(manager->FindAnyWidgetAt(15, 15, lx, ly), &a);
    EXPECT_EQ(lx, 5);
    EXPECT_EQ(ly, 5);
}

TEST_F(MouseRouting, DisablingDropsHoverPressAndFocusAndEnablingRestoresHover)
{
    a.takesFocus = true;
    manager->OnMouseMove(15, 15);
    manager->OnMouseDown(15, 15, 1);
    ASSERT_EQ(manager->keyboardFocus, &a);
    log.clear();
    // Disabling has to undo the whole interaction: a release is made up at the last mouse point so
    // that the widget does not stay pressed, and the focus goes last.
    a.SetDisabled(true);
    EXPECT_EQ(log, (Log{"a:leave", "a:up 5,5 b0 c1", "a:focus-"}));
    EXPECT_EQ(manager->pressedWidget, nullptr);
    EXPECT_EQ(manager->keyboardFocus, nullptr);
    EXPECT_FALSE(a.pressed);
    // The real release comes later and finds no pressed widget. It still has to clear the held
    // button, since hover is withheld while one is down and enabling could not restore it.
    manager->OnMouseUp(15, 15, 1);
    log.clear();
    a.SetDisabled(false);
    EXPECT_EQ(log, (Log{"a:enter", "a:move 5,5"}));
}

TEST_F(MouseRouting, APressOnNothingTakesTheDragPathUntilReleased)
{
    manager->OnMouseMove(15, 15);
    manager->OnMouseDown(95, 95, 1);
    EXPECT_EQ(manager->pressedWidget, nullptr);
    // The button is recorded although it hit no widget, and while it is held no hover starts.
    // Without the record the move below would enter a.
    EXPECT_EQ(manager->pressedButtons, Lumo::kLeftButtonBit);
    EXPECT_TRUE(manager->IsLeftButtonDown());
    manager->OnMouseMove(15, 15);  // over a, but a button is held
    EXPECT_EQ(manager->hoverWidget, nullptr);
    manager->OnMouseUp(15, 15, 1);
    EXPECT_EQ(manager->pressedButtons, 0);
    EXPECT_FALSE(manager->IsLeftButtonDown());
    EXPECT_EQ(manager->hoverWidget, &a);
    EXPECT_EQ(log, (Log{"a:enter", "a:move 5,5", "a:leave", "a:enter", "a:move 5,5"}));
}

TEST_F(MouseRouting, APressOutsideThePopupClosesItFirst)
{
    ProbeWidget popup("p", &log, 0, 60, 20, 20);
    // Also adds the popup to the manager; the test does not call AddChild for it.
    manager->SetPopupCommandTarget(&popup);
    ASSERT_TRUE(manager->HasChild(&popup));
    log.clear();
    manager->OnMouseDown(5, 65, 1);  // inside
    manager->OnMouseUp(5, 65, 1);
    EXPECT_EQ(manager->popupWidget, &popup);
    log.clear();
    manager->OnMouseDown(15, 15, 1);  // outside, over a
    EXPECT_FALSE(manager->HasChild(&popup));
    EXPECT_EQ(manager->popupWidget, nullptr);
    const auto detached = std::find(log.begin(), log.end(), "p:detached");
    const auto pressed = std::find(log.begin(), log.end(), "a:down 5,5 b0 c1");
    // Both entries must exist before their order is compared: a missing press would be end(), and
    // the detaching would pass as earlier.
    ASSERT_NE(detached, log.end());
    ASSERT_NE(pressed, log.end());
    EXPECT_LT(detached, pressed);
}

TEST_F(MouseRouting, ThePopupIsForgottenWhenItLeavesTheTreeAnotherWay)
{
    ProbeWidget popup("p", &log, 0, 60, 20, 20);
    manager->SetPopupCommandTarget(&popup);
    manager->RemoveChild(&popup);
    EXPECT_EQ(manager->popupWidget, nullptr);
}

TEST_F(MouseRouting, TheWheelFollowsTheFocusNotTheMouse)
{
    manager->OnMouseMove(15, 15);
    manager->OnMouseWheel(2);
    EXPECT_TRUE(Containing(log, "wheel").empty());
    manager->SetFocus(&b);
    manager->OnMouseWheel(-3);
    EXPECT_EQ(Containing(log, "wheel"), (Log{"b:wheel -3"}));
}

TEST_F(MouseRouting, TheHandCursorShowsWhileHovering)
{
    a.handCursor = true;
    manager->OnMouseMove(15, 15);
    manager->OnMouseMove(95, 95);
    EXPECT_EQ(host.cursors, (std::vector<int>{Lumo::WidgetHost::kCursorHand, Lumo::WidgetHost::kCursorArrow}));
}

TEST_F(MouseRouting, HoverIsRecomputedWhenTheTreeChanges)
{
    manager->OnMouseMove(90, 90);
    ProbeWidget late("n", &log, 85, 85, 10, 10);
    // No mouse event follows the first move: the manager tests the remembered point 90,90 again
    // when a widget is added, hidden, shown or moved.
    manager->AddChild(&late);
    EXPECT_EQ(manager->hoverWidget, &late);
    late.SetVisible(false);
    EXPECT_EQ(manager->hoverWidget, nullptr);
    late.SetVisible(true);
    late.Move(0, 80);
    EXPECT_EQ(manager->hoverWidget, nullptr);
    late.Move(88, 88);
    EXPECT_EQ(manager->hoverWidget, &late);
    // Entered on adding, on showing and on the last move; left on hiding and on the first move.
    EXPECT_EQ(Containing(log, "n:enter").size(), 3u);
    EXPECT_EQ(Containing(log, "n:leave").size(), 2u);
}

enum class LeaveAction { Remove, Hide, Cover };

struct LeaveCase {
    const char* what;
    LeaveAction action;
    bool coverHovered;  // the widget shown over the target ends up hovered
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.what; }

class TreeChangedWhileLeaving : public MouseRouting, public ::testing::WithParamInterface<LeaveCase> {};

// The old hover widget's leave handler changes the widget about to be entered: that widget
// must not become the hover widget (a removed one may be deleted right after).
TEST_P(TreeChangedWhileLeaving, TheHoverWidgetIsWhatLiesUnderTheMouseAfterwards)
{
    const LeaveCase& c = GetParam();
    auto target = std::make_unique<ProbeWidget>("n", &log, 85, 85, 10, 10);
    ProbeWidget cover("c", &log, 80, 80, 20, 20);
    manager->AddChild(target.get());
    // The handler captures locals by reference while a belongs to the fixture and outlives them,
    // so it has to be cleared before the test body ends.
    a.onLeave = [&](ProbeWidget&) {
        switch (c.action) {
        case LeaveAction::Remove: manager->RemoveChild(target.get()); break;
        case LeaveAction::Hide: target->SetVisible(false); break;
        case LeaveAction::Cover: manager->AddChild(&cover); break;
        }
    };
    manager->OnMouseMove(15, 15);
    // Leaves a with the target under the mouse. After the handler returns, the manager has to look
    // up the widget at 90,90 afresh and not enter the one found before.
    manager->OnMouseMove(90, 90);

    EXPECT_FALSE(target->hovered) << c.what;
    EXPECT_TRUE(Containing(log, "n:enter").empty()) << c.what;
    EXPECT_EQ(cover.hovered, c.coverHovered) << c.what;
    EXPECT_EQ(manager->hoverWidget, c.coverHovered ? static_cast<Lumo::Widget*>(&cover) : nullptr) << c.what;
    EXPECT_EQ(Containing(log, "c:enter").size(), c.coverHovered ? 1u : 0u) << c.what;

    // Whatever happened to it, the widget may go now: later moves touch nothing freed.
    a.onLeave = nullptr;
    // In two of the cases the cover was never added, so removing a widget that is not a child has
    // to be harmless.
    manager->RemoveChild(&cover);
    target.reset();
    manager->OnMouseMove(91, 91);
    manager->OnMouseMove(15, 15);
    EXPECT_EQ(manager->hoverWidget, &a);
}

INSTANTIATE_TEST_SUITE_P(Cases, TreeChangedWhileLeaving,
                         ::testing::Values(LeaveCase{"removed", LeaveAction::Remove, false},
                                           LeaveCase{"hidden", LeaveAction::Hide, false},
                                           LeaveCase{"covered by a widget added", LeaveAction::Cover, true}));

enum class FocusLossAction { Remove, Disable, PushModalOver };

struct FocusLossCase {
    const char* what;
    FocusLossAction action;
};

void PrintTo(const FocusLossCase& c, std::ostream* os) { *os << c.what; }

class TargetDroppedByTheFocusChange : public MouseRouting, public ::testing::WithParamInterface<FocusLossCase> {};

// Pressing a widget that takes the focus first takes it from the old focus widget; when that
// widget's handler removes or disables the pressed one, or puts a modal widget over it, the
// press is not delivered and nothing is left pressed.
TEST_P(TargetDroppedByTheFocusChange, ThePressIsNotDelivered)
{
    const FocusLossCase& c = GetParam();
    // Does not overlap a at all: being modal and above it in the order is enough to block the
    // press.
    ProbeWidget modal("m", &log, 0, 80, 10, 10);
    a.takesFocus = true;
    manager->SetFocus(&b);
    // Runs inside OnMouseDown, after a was picked and before it is told, so the manager has to
    // check again that a may still be pressed.
    b.onFocusLost = [&](ProbeWidget&) {
        switch (c.action) {
        case FocusLossAction::Remove: manager->RemoveChild(&a); break;
        case FocusLossAction::Disable: a.SetDisabled(true); break;
        case FocusLossAction::PushModalOver:
            manager->AddChild(&modal);
            manager->PushModalBaseDefault(&modal);
            break;
        }
    };
    log.clear();
    manager->OnMouseDown(15, 15, 1);

    EXPECT_TRUE(Containing(log, "a:down").empty()) << c.what;
    EXPECT_FALSE(a.pressed) << c.what;
    EXPECT_EQ(manager->pressedWidget, nullptr) << c.what;
    manager->OnMouseUp(15, 15, 1);
    EXPECT_EQ(manager->pressedButtons, 0) << c.what;
    EXPECT_FALSE(a.pressed) << c.what;
    // Cleared because the handler refers to the local modal widget, and b may lose the focus once
    // more during teardown.
    b.onFocusLost = nullptr;
    manager->RemoveChild(&modal);
}

INSTANTIATE_TEST_SUITE_P(Cases, TargetDroppedByTheFocusChange,
                         ::testing::Values(FocusLossCase{"removed", FocusLossAction::Remove},
                                           FocusLossCase{"disabled", FocusLossAction::Disable},
                                           FocusLossCase{"under a modal widget", FocusLossAction::PushModalOver}));

TEST_F(MouseRouting, WhileAWidgetHoldsTheMouseHoverIsOnlyEverThatWidget)
{
    manager->OnMouseDown(15, 15, 1);
    manager->OnMouseMove(90, 90);
    ProbeWidget late("n", &log, 85, 85, 10, 10);
    // The new widget lies under the mouse, but a still holds the mouse and is itself elsewhere, so
    // hover stays null until the release.
    manager->AddChild(&late);
    EXPECT_EQ(manager->hoverWidget, nullptr);
    manager->OnMouseUp(90, 90, 1);
    EXPECT_EQ(manager->hoverWidget, &late);
}

TEST_F(MouseRouting, ReleasingThePressedWidgetSendsEveryHeldButton)
{
    manager->OnMouseDown(15, 15, 1);
    manager->OnMouseDown(15, 15, 3);
    manager->OnMouseMove(18, 19);
    log.clear();
    // One release is sent for each held button, in button order, at the last mouse point: 18 - 10
    // = 8, 19 - 10 = 9. The second call finds no pressed widget and sends nothing.
    manager->ReleasePressedWidget();
    EXPECT_EQ(log, (Log{"a:up 8,9 b0 c1", "a:up 8,9 b2 c1"}));
    EXPECT_EQ(manager->pressedWidget, nullptr);
    EXPECT_EQ(manager->pressedButtons, 0);
    log.clear();
    manager->ReleasePressedWidget();
    EXPECT_TRUE(log.empty());
}

TEST_F(MouseRouting, HitTestingHonoursInsetsHitPointsAndTheMouseFlag)
{
    int lx = 0, ly = 0;
    a.insets = Lumo::EdgeInsets{2, 2, 2, 2};
    // The insets move the left and top edges of the hit area from 10 to 12, so 11 misses and 12
    // hits.
    EXPECT_EQ(manager->FindWidgetAt(11, 11, lx, ly), nullptr);
    EXPECT_EQ(manager->FindWidgetAt(12, 12, lx, ly), &a);
    a.hitTestable = false;
    EXPECT_EQ(manager->FindWidgetAt(15, 15, lx, ly), nullptr);
    // Not hit-testable itself, but its children still are.
    b.hitTestable = false;
    EXPECT_EQ(manager->FindWidgetAt(57, 17, lx, ly), &inner);
    EXPECT_EQ(manager->FindWidgetAt(52, 12, lx, ly), nullptr);
    // Unlike hitTestable, taking the mouse flag from a container shuts out its children as well.
    b.flagsMod = Lumo::FlagsMod{0, Lumo::FlagMouse};
    EXPECT_EQ(manager->FindWidgetAt(57, 17, lx, ly), nullptr);
}

// --- Mapping window points ------------------------------------------------------------------

TEST(MouseMapping, WidgetSpaceIsCentredAndPointsAreScaled)
{
    Lumo::WidgetManager manager(nullptr);
    // The first rectangle is the widget area, the second the window area. The space has the same
    // margin on both sides: 720 + 2 * 40 = 800 and 540 + 2 * 30 = 600.
    manager.SetMouseRects(Rect(40, 30, 720, 540), Rect(0, 0, 1440, 1080));
    EXPECT_EQ(manager.width, 800);
    EXPECT_EQ(manager.height, 600);
    const struct {
        // Points are scaled by 720 / 1440 = 1/2 and then shifted by 40,30: 1439 gives 719 + 40 =
        // 759. The division cuts towards zero, so -3 gives -1 and then 39, not 38.
        int wx, wy, x, y;
    } cases[] = {{0, 0, 40, 30}, {100, 100, 90, 80}, {1439, 1079, 759, 569}, {-3, -3, 39, 29}, {1, 1, 40, 30}};
    for (const auto& c : cases) {
        int x = c.wx, y = c.wy;
        manager.MapMouseToWidget(x, y);
        EXPECT_EQ(x, c.x) << c.wx;
        EXPECT_EQ(y, c.y) << c.wy;
    }
}

TEST(MouseMapping, AnEmptyWindowAreaDoesNotDivideByZero)
{
    Lumo::WidgetManager manager(nullptr);
    int x = 7, y = 9;
    // No rectangles were set, so the point comes back unchanged instead of being divided by a zero
    // width.
    manager.MapMouseToWidget(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
}

}  // namespace
