// The scroll bar: clamping and its notifications, thumb geometry, the repeat timing of
// held tracks and arrows, thumb drags, hiding, and the disabled bar.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "tests/framework/widgets/widget_test_support.h"

using namespace widgettest;

namespace {

// Keeps the reported positions in order, repeats included, so a test can check how often the bar
// told of a change as well as the value.
class RecordingScrollListener : public Lumo::ScrollListener {
public:
    void OnScrollPositionChanged(int, double position) override { positions.push_back(position); }
    std::vector<double> positions;
};

// The bar under a manager, so that presses and updates reach it the way they do in a window. The
// listener is declared before the bar because the bar is built with its address and must not
// outlive it.
class ScrollbarTest : public ManagerTest {
protected:
    void SetUp() override
    {
        // Vertical, 10 wide and 100 high: buttons of 10, a track of 80.
        bar.ResizeScrollbar(0, 0, 10, 100);
        manager->AddChild(&bar);
    }
    // The bar is a member of the fixture, not of the heap, and dies before the base class does;
    // the manager must let go of it first.
    void TearDown() override { manager->RemoveChild(&bar); }

    RecordingScrollListener listener;
    Lumo::ScrollbarWidget bar{3, &listener};
};

TEST_F(ScrollbarTest, ValueIsClampedAndAnOutOfRangeValueIsReportedTwice)
{
    bar.SetMaxValue(100);
    bar.SetPageSize(20);
    EXPECT_FALSE(bar.disabled);
    // Drops whatever setting up the range reported, so that the list holds the reports of the next
    // SetValue alone.
    listener.positions.clear();
    bar.SetValue(30);
    EXPECT_EQ(listener.positions, (std::vector<double>{30}));
    listener.positions.clear();
    // The highest value is range less page, 100 - 20 = 80. The listener hears the clamped 80 both
    // times, not the 500 asked for.
    bar.SetValue(500);
    EXPECT_EQ(listener.positions, (std::vector<double>{80, 80}));
    listener.positions.clear();
    bar.SetValue(-5);
    EXPECT_EQ(listener.positions, (std::vector<double>{0, 0}));
    EXPECT_TRUE(bar.IsAtBottom() == false);
    bar.ScrollToBottom();
    EXPECT_EQ(bar.value, 80);
    EXPECT_TRUE(bar.IsAtBottom());
}

TEST_F(ScrollbarTest, ThumbGeometry)
{
    const struct {
        double max;
        double page;
        double value;
        int size;
        int position;
        bool enabled;
    } cases[] = {
        {100, 20, 0, 16, 10, true},    // 80 * 20 / 100
        {100, 20, 80, 16, 74, true},   // at the bottom: 64 + 10
        {100, 20, 40, 16, 42, true},   // (64 * 40 / 80 + 0.5) + 10
        {100000, 1, 0, 8, 10, true},   // never below 8 pixels
        {10, 20, 0, 0, 10, false},     // range below the page: no thumb
        {20, 20, 0, 80, 10, false},    // equal range and page: the thumb fills the track
        {0, 0, 0, 80, 10, false},
    };
    // One bar serves all the rows, so each sets range and page before the value: the value is
    // clamped against them, and 80 would not survive the range of an earlier row.
    for (const auto& c : cases) {
        bar.SetMaxValue(c.max);
        bar.SetPageSize(c.page);
        bar.SetValue(c.value);
        EXPECT_EQ(bar.GetThumbSize(), c.size) << c.max << "/" << c.page;
        EXPECT_EQ(bar.GetThumbPosition(), c.position) << c.max << "/" << c.page;
        EXPECT_EQ(!bar.disabled, c.enabled) << c.max << "/" << c.page;
    }
}

TEST_F(ScrollbarTest, AThumbThatFillsItsTrackCannotBeDragged)
{
    bar.SetMaxValue(20);
    bar.SetPageSize(20);
    // The thumb takes all 80 pixels of the track. With no room to move there is no ratio of pixels
    // to value, and the value has to stay at 0.
    bar.SetThumbPosition(50);
    EXPECT_EQ(bar.value, 0);
    EXPECT_TRUE(std::isfinite(static_cast<double>(bar.GetThumbPosition())));

    // A track shorter than the smallest thumb.
    bar.ResizeScrollbar(0, 0, 10, 24);
    bar.SetMaxValue(1000);
    bar.SetPageSize(10);
    // Two buttons of 10 leave 4 of the 24 pixels, less than the usual minimum of 8, so the thumb
    // is cut to the track.
    EXPECT_EQ(bar.GetThumbSize(), bar.GetTrackSize());
    bar.SetThumbPosition(12);
    EXPECT_EQ(bar.value, 0);
}

TEST_F(ScrollbarTest, HeldArrowStepsOnPressThenOnThe25thUpdateThenEveryUpdate)
{
    // The range leaves room up to 990, so no step is lost to clamping; the loop below counts a
    // step by the change in value.
    bar.SetMaxValue(1000);
    bar.SetPageSize(10);
    manager->OnMouseMove(5, 95);
    manager->OnMouseDown(5, 95, 1);  // the down arrow
    EXPECT_EQ(bar.value, 1);
    std::vector<int> stepsAt;
    for (int update = 1; update <= 30; ++update) {
        const double before = bar.value;
        manager->UpdateAllWidgets();
        if (bar.value != before)
            stepsAt.push_back(update);
    }
    EXPECT_EQ(stepsAt, (std::vector<int>{25, 26, 27, 28, 29, 30}));
    manager->OnMouseUp(5, 95, 1);
}

TEST_F(ScrollbarTest, HeldTrackPagesOnPressThenOnThe25thUpdateThenEveryFifthUntilTheThumbArrives)
{
    bar.SetMaxValue(1000);
    bar.SetPageSize(10);
    // The thumb is 8 pixels at 10. Even after the four pages of the loop, at value 50, it has
    // moved just to 14 and is far from the mouse at 85, so the paging does not end early.
    manager->OnMouseMove(5, 85);
    manager->OnMouseDown(5, 85, 1);  // on the track after the thumb
    EXPECT_EQ(bar.value, 10);
    EXPECT_EQ(bar.updateMode, Lumo::ScrollbarWidget::kUpdatePageForward);
    std::vector<int> pagesAt;
    for (int update = 1; update <= 40; ++update) {
        const double before = bar.value;
        manager->UpdateAllWidgets();
        if (bar.value != before)
            pagesAt.push_back(update);
    }
    EXPECT_EQ(pagesAt, (std::vector<int>{25, 30, 35, 40}));

    // Once the thumb reaches the mouse the paging stops.
    bar.SetValue(1000);
    // The value was clamped to 990, which puts the thumb at 72 + 10 = 82, 8 pixels long and so
    // under the mouse at 85. The next update ends the paging without waiting for the fifth.
    manager->UpdateAllWidgets();
    EXPECT_EQ(bar.updateMode, Lumo::ScrollbarWidget::kUpdateNone);
    manager->OnMouseUp(5, 85, 1);
}

TEST_F(ScrollbarTest, DraggingTheThumbMovesTheValue)
{
    bar.SetMaxValue(100);
    bar.SetPageSize(20);
    // Thumb: 16 pixels at 10.
    manager->OnMouseMove(5, 15);
    // The thumb is gripped 5 pixels below its top. The drag counts from there: 47 - 15 = 32
    // pixels, and 32 / 64 of the highest value 80 is 40.
    manager->OnMouseDown(5, 15, 1);
    EXPECT_TRUE(bar.dragging);
    manager->OnMouseMove(5, 47);  // 32 of 64 pixels of room
    EXPECT_EQ(bar.value, 40);
    // Far below the bar the drag goes on, and the value stops at its highest.
    manager->OnMouseMove(5, 200);
    EXPECT_EQ(bar.value, 80);
    manager->OnMouseUp(5, 200, 1);
    EXPECT_FALSE(bar.dragging);
}

TEST_F(ScrollbarTest, HideWhenNoScrollHidesAtOnceAndRangeChangesShowAgain)
{
    bar.SetMaxValue(100);
    bar.SetPageSize(20);
    // The range of 100 over a page of 20 could scroll, yet the bar hides at once, its arrows with
    // it. The next change of value works out afresh whether it shows.
    bar.HideWhenNoScroll(true);
    EXPECT_FALSE(bar.visible);
    EXPECT_FALSE(bar.upButton->visible);
    bar.SetValue(5);
    EXPECT_TRUE(bar.visible);
    EXPECT_TRUE(bar.downButton->visible);
    bar.SetPageSize(200);
    EXPECT_FALSE(bar.visible);
}

TEST_F(ScrollbarTest, APressOnADisabledBarOnlyRemembersTheMouse)
{
    // This bar has no range and no manager; the press is handed to it directly, in the middle of
    // its track.
    Lumo::ScrollbarWidget lone(4, &listener);
    lone.ResizeScrollbar(0, 0, 10, 100);
    lone.OnMouseButtonDown(5, 50, 0, 1);
    EXPECT_EQ(lone.value, 0);
    EXPECT_FALSE(lone.dragging);
    EXPECT_EQ(lone.updateMode, 0);
    EXPECT_EQ(lone.lastMouseY, 50);
}

TEST(ScrollbarWithoutListener, RangeAndValueChangesNeedNoListener)
{
    Lumo::ScrollbarWidget bar(1, nullptr);
    bar.ResizeScrollbar(0, 0, 10, 100);
    bar.SetMaxValue(50);
    bar.SetPageSize(10);
    // Out of range on purpose: the clamping, which reports twice when there is a listener, must
    // also work with none.
    bar.SetValue(100);
    EXPECT_EQ(bar.value, 40);
    // Button 0 is the up arrow: one step back, from 40 to 39.
    bar.OnButtonPressed(0);
    EXPECT_EQ(bar.value, 39);
}

TEST(ScrollbarDrawing, TrackThumbAndArrow)
{
    Lumo::ScrollbarWidget bar(1, nullptr);
    bar.ResizeScrollbar(0, 0, 10, 100);
    bar.SetMaxValue(100);
    bar.SetPageSize(20);
    Lumo::MemoryImage target;
    target.CreateEmpty(10, 100);
    Lumo::Graphics g(&target);
    bar.Draw(&g);
    EXPECT_EQ(target.GetPixel(5, 50), Lumo::Color(232, 232, 232)) << "idle track";
    EXPECT_EQ(target.GetPixel(5, 17), Lumo::Color(212, 212, 212)) << "thumb face";
    EXPECT_EQ(target.GetPixel(9, 17), Lumo::Color(0, 0, 0)) << "thumb's dark edge";
    // Set by hand in place of a held press. The thumb covers rows 10 to 25, so row 50 lies on the
    // side that pages forward and is drawn dark.
    bar.updateMode = Lumo::ScrollbarWidget::kUpdatePageForward;
    bar.Draw(&g);
    EXPECT_EQ(target.GetPixel(5, 50), Lumo::Color(48, 48, 48)) << "held track";

    // The up arrow's tip row: one pixel at x = w/2 - 1, y = (h - 4) / 2.
    Lumo::MemoryImage arrow;
    arrow.CreateEmpty(10, 10);
    Lumo::Graphics ag(&arrow);
    bar.upButton->disabled = false;
    bar.upButton->Draw(&ag);
    EXPECT_EQ(arrow.GetPixel(4, 3), Lumo::Color(0, 0, 0));
    EXPECT_EQ(arrow.GetPixel(3, 3), Lumo::Color(212, 212, 212));
    // The arrow grows by a pixel on each side per row: three rows below the tip at x 4 it reaches
    // from 1 to 7.
    EXPECT_EQ(arrow.GetPixel(1, 6), Lumo::Color(0, 0, 0)) << "widest row";
}

}  // namespace
