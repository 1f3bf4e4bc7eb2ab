// The image slider: value mapping, the silent jump reported on release, reports while
// dragging, cursors, the vertical layout and the slices of its track.
#include <gtest/gtest.h>

#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/widgets/Slider.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/framework/widgets/widget_test_support.h"

using namespace widgettest;

namespace {

// No track or thumb here uses this colour, so a pixel that still holds it was left unpainted by
// the slider.
const Lumo::Color kBack(7, 7, 7);

class RecordingSliderListener : public Lumo::SliderListener {
public:
    void OnSliderValueChanged(int, double value) override { values.push_back(value); }
    std::vector<double> values;
};

class SliderTest : public ManagerTest {
protected:
    void SetUp() override
    {
        slider.Resize(0, 0, 100, 10);
        manager->AddChild(&slider);
    }
    // The slider is a member of this fixture and dies before the base part does, so it has to
    // leave the manager's tree first.
    void TearDown() override { manager->RemoveChild(&slider); }

    RecordingSliderListener listener;
    Lumo::MemoryImage thumb = Solid(10, 10, Lumo::Color(255, 0, 0));
    // Declared after the thumb and the listener because it is built with their addresses, and so
    // it is also destroyed before them.
    Lumo::Slider slider{nullptr, &thumb, 2, &listener};
};

TEST_F(SliderTest, APressOnTheTrackJumpsSilentlyAndTheReleaseReports)
{
    manager->OnMouseMove(40, 5);
    manager->OnMouseDown(40, 5, 1);
    // A press beside the thumb maps along the full width, 40 / 100, while a drag maps along the 90
    // pixels the thumb can travel.
    EXPECT_DOUBLE_EQ(slider.value, 0.4);
    EXPECT_TRUE(listener.values.empty());
    manager->OnMouseUp(40, 5, 1);
    EXPECT_EQ(listener.values, (std::vector<double>{0.4}));
}

TEST_F(SliderTest, DraggingReportsEachChangeAndTheFinalValueOnRelease)
{
    // The thumb at value 0 covers x 0..9; grab it at 5.
    manager->OnMouseMove(5, 5);
    manager->OnMouseDown(5, 5, 1);
    EXPECT_TRUE(slider.dragging);
    EXPECT_EQ(host.cursors.back(), Lumo::WidgetHost::kCursorDragging);
    manager->OnMouseMove(50, 5);  // (50 - 5) / 90
    manager->OnMouseMove(50, 7);  // same value: no report
    // Far past the end: (500 - 5) / 90 is 5.5, which is limited to 1.
    manager->OnMouseMove(500, 5);
    manager->OnMouseUp(500, 5, 1);
    ASSERT_EQ(listener.values.size(), 3u);
    EXPECT_DOUBLE_EQ(listener.values[0], 0.5);
    EXPECT_DOUBLE_EQ(listener.values[1], 1.0);
    // The release reports the final value even though the last move already reported the same 1.0.
    EXPECT_DOUBLE_EQ(listener.values[2], 1.0);
    EXPECT_EQ(host.cursors.back(), Lumo::WidgetHost::kCursorArrow);
}

TEST_F(SliderTest, RightAndMiddlePressesActLikeLeft)
{
    for (int count : {-1, 3}) {
        manager->OnMouseMove(70, 5);
        manager->OnMouseDown(70, 5, count);
        EXPECT_DOUBLE_EQ(slider.value, 0.7);
        manager->OnMouseUp(70, 5, count);
        // Without this the thumb would stay at 63..72 and cover x 70, so the second round would
        // grab the thumb and find 0.7 without any jump.
        slider.SetValue(0);
    }
}

TEST(SliderValues, SetValueClampsAndNeverReports)
{
    RecordingSliderListener listener;
    Lumo::Slider slider(nullptr, nullptr, 1, &listener);
    slider.SetValue(-0.5);
    EXPECT_EQ(slider.value, 0);
    slider.SetValue(2);
    EXPECT_EQ(slider.value, 1);
    EXPECT_TRUE(listener.values.empty());
}

TEST(SliderValues, ASliderNoLongerThanItsThumbKeepsItsValueWhenDragged)
{
    Lumo::MemoryImage thumb = Solid(20, 10, Lumo::Color(0, 0, 255));
    Lumo::Slider slider(nullptr, &thumb, 1, nullptr);
    slider.Resize(0, 0, 20, 10);
    slider.SetValue(0.5);
    slider.OnMouseDown(3, 3, 1);
    // The thumb fills the slider, so its travel is 20 - 20 = 0 and mapping the 12 pixels dragged
    // would divide by zero; the value has to stay as it was.
    slider.OnMouseDrag(15, 3);
    EXPECT_EQ(slider.value, 0.5);
}

TEST(SliderDrawing, ThumbAtValueOneIsFlushWithTheFarEndAndTheMiddleNeverCoversTheRightSlice)
{
    // Track slices: red, green, blue, each 4 wide.
    Lumo::MemoryImage track;
    track.CreateEmpty(12, 4);
    const Lumo::Color colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int i = 0; i < 3; ++i)
        Paint(track, i * 4, 0, 4, 4, colours[i]);
    Lumo::MemoryImage thumb = Solid(3, 2, Lumo::Color(255, 255, 255));
    Lumo::Slider slider(&track, &thumb, 1, nullptr);
    // The 4-high track is centred on rows 2..5, with its right slice at x 19..22. The middle runs
    // from 4 to 18, which is not a multiple of 4, so its last tile has to be cut. At value 1 the 3
    // x 2 thumb lies at 23 - 3 = 20, on rows 3 and 4, which leaves row 2 to show the bare track.
    slider.Resize(0, 0, 23, 8);
    slider.SetValue(1);
    // Opaque targets: blits onto an image with its own alpha blend with rounding.
    Lumo::MemoryImage target = Solid(23, 8, kBack);
    Lumo::Graphics g(&target);
    slider.Draw(&g);
    EXPECT_EQ(target.GetPixel(0, 2), Lumo::Color(255, 0, 0));
    EXPECT_EQ(target.GetPixel(10, 2), Lumo::Color(0, 255, 0));
    EXPECT_EQ(target.GetPixel(19, 2), Lumo::Color(0, 0, 255)) << "right slice at width - 4";
    EXPECT_EQ(target.GetPixel(18, 2), Lumo::Color(0, 255, 0));
    EXPECT_EQ(target.GetPixel(22, 3), Lumo::Color(255, 255, 255)) << "thumb flush right";
    EXPECT_EQ(target.GetPixel(20, 3), Lumo::Color(255, 255, 255));
    EXPECT_EQ(target.GetPixel(22, 2), Lumo::Color(0, 0, 255)) << "thumb centred across";
}

TEST(SliderDrawing, VerticalSliderMapsAlongItsHeight)
{
    Lumo::MemoryImage thumb = Solid(6, 10, Lumo::Color(1, 2, 3));
    Lumo::Slider slider(nullptr, &thumb, 1, nullptr);
    slider.horizontal = false;
    slider.Resize(0, 0, 10, 110);
    // The press gives 55 / 110 = 0.5. The thumb then starts at 0.5 * (110 - 10) = 50 and is
    // centred across at (10 - 6) / 2 = 2, hence the pixels checked on and just outside its corner.
    slider.OnMouseDown(5, 55, 1);
    EXPECT_DOUBLE_EQ(slider.value, 0.5);
    Lumo::MemoryImage target = Solid(10, 110, kBack);
    Lumo::Graphics g(&target);
    slider.Draw(&g);
    EXPECT_EQ(target.GetPixel(2, 50), Lumo::Color(1, 2, 3));
    EXPECT_EQ(target.GetPixel(2, 49), kBack);
    EXPECT_EQ(target.GetPixel(1, 55), kBack);
}

}  // namespace
