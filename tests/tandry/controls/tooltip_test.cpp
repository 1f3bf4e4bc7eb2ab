/*
 * Checks how a tooltip lays out its content, draws its frame from a skin image, mirrors itself,
 * places its tip, and closes a popup when it is destroyed. The fixture writes a skin and a
 * manifest to a temporary folder and tooltips are built by skin path, so expected sizes follow
 * from the border and padding numbers in the XML. Drawing is compared with a 6 x 6 image whose
 * pixels encode their coordinates, which shows where a drawn pixel came from. The last test
 * mirrors a bare image and needs no skin.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "tandry/controls/control_impl.h"
#include "tandry/skin/skin.h"
#include "tandry/controls/tooltip.h"
#include "tests/tandry/support/skin_resource_support.h"

namespace {

using namespace tovek::tandry;
using skin_test_support::coordinate_pixel;
using skin_test_support::fill_image;
using skin_test_support::pixel_at;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

// Borders cut the frame image into pieces and also stand in for a padding that is not given. The
// small ones leave a 2 x 2 centre of a 6 x 6 image (6 - 1 - 3 by 6 - 2 - 2), while the huge ones
// exceed the image.
const char* tooltip_skin_xml = R"(<root>
  <balloon><border left="10" top="8" right="10" bottom="20"/></balloon>
  <padded><border left="10" top="8" right="30" bottom="20"/><padding left="4"/></padded>
  <small><border left="1" top="2" right="3" bottom="2"/></small>
  <huge><border left="10" top="10" right="10" bottom="10"/></huge>
</root>)";

// The balloon and padded entries get no image, so their tooltips exercise layout without a frame.
const char* tooltip_manifest_xml = R"(<ResourceManifest><Resources id="Common">
  <Image id="root/small" path="data/img/small.png" nopal="1"/>
  <Image id="root/huge" path="data/img/huge.png" nopal="1"/>
</Resources></ResourceManifest>)";

class TooltipTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_common_skin_file(sandbox_.temp.write("common_skin.xml", tooltip_skin_xml));
        sandbox_.host.add_file("data/img/small.png", 6, 6);
        sandbox_.host.add_file("data/img/huge.png", 6, 6);
        // The manifest has to be read before the next call can load its Common group. A fatal
        // failure here makes GoogleTest skip the test body.
        ASSERT_TRUE(sandbox_.resources.ReadManifestFile(sandbox_.temp.write("resources.xml", tooltip_manifest_xml)));
        create_common_skin_and_load(&sandbox_.resources, "Common");
    }
    static std::shared_ptr<Control> content_of(int width, int height) {
        auto content = std::make_shared<Control>();
        content->set_dimensions(Dimensions2I(width, height));
        return content;
    }
    // The tooltip drawn into a clear image of its size.
    static std::vector<std::uint32_t> frame_pixels(Tooltip& tooltip) {
        // Read at the time of the call: if a flip changed the size, the pixel count would differ
        // and the comparison would fail.
        const Dimensions2I size = tooltip.dimensions();
        return skin_test_support::rendered_pixels(tooltip, size.width, size.height);
    }
    // The 6 x 6 coordinate image, mirrored as asked.
    static std::vector<std::uint32_t> frame_image(bool mirror_x, bool mirror_y) {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                pixels.push_back(coordinate_pixel(mirror_x ? 5 - x : x, mirror_y ? 5 - y : y));
        return pixels;
    }

    skin_test_support::ResourceSandbox sandbox_{"harvora-tooltip"};
};

TEST_F(TooltipTest, LayoutFollowsContentAndPaddings) {
    Tooltip empty("root/balloon");
    // Without content just the paddings count: 10 + 10 wide, 8 + 20 high.
    EXPECT_EQ(empty.preferred_dimensions(), Dimensions2I(20, 28)) << "paddings default to the borders";
    EXPECT_EQ(empty.content(), nullptr);

    auto content = content_of(100, 30);
    Tooltip balloon("root/balloon", content);
    EXPECT_EQ(balloon.content(), content.get());
    EXPECT_EQ(content->parent(), &balloon);
    EXPECT_EQ(content->position(), Point2I(10, 8));
    // 10 + 100 + 10 wide and 8 + 30 + 20 high.
    EXPECT_EQ(balloon.dimensions(), Dimensions2I(120, 58));
    EXPECT_TRUE(balloon.widget()->translucent) << "what lies below shows through";

    // The skin gives the left padding alone, so the right one falls back to the border's 30. The
    // test keeps no pointer to the content and relies on the tooltip to hold it.
    Tooltip padded("root/padded", content_of(100, 30));
    EXPECT_EQ(padded.padding_left(), 4);
    EXPECT_EQ(padded.border_left(), 10);
    EXPECT_EQ(padded.content()->position(), Point2I(4, 8));
    // Borders and paddings swap as separate pairs: 10/30 becomes 30/10, and 4/30 becomes 30/4.
    padded.flip_horizontal();
    EXPECT_TRUE(padded.is_flipped_horizontal());
    EXPECT_EQ(padded.border_left(), 30);
    EXPECT_EQ(padded.border_right(), 10);
    EXPECT_EQ(padded.padding_left(), 30);
    EXPECT_EQ(padded.padding_right(), 4);
    EXPECT_EQ(padded.content()->position(), Point2I(30, 8)) << "re-placed at the new padding";
    // The axes are independent: x stays at 30 while y moves from 8 to 20.
    padded.flip_vertical();
    EXPECT_EQ(padded.border_top(), 20);
    EXPECT_EQ(padded.padding_bottom(), 8);
    EXPECT_EQ(padded.content()->position(), Point2I(30, 20));
}

TEST_F(TooltipTest, FramePiecesDrawnAndMirrored) {
    Tooltip exact("root/small");
    // Set by hand, since the borders alone would ask for 4 x 4. At 6 x 6 the edges and centre need
    // no stretching.
    exact.set_dimensions(Dimensions2I(6, 6));
    EXPECT_EQ(frame_pixels(exact), frame_image(false, false)) << "at the frame's own size the frame is unchanged";

    exact.flip_horizontal();
    EXPECT_EQ(frame_pixels(exact), frame_image(true, false));
    exact.flip_vertical();
    EXPECT_EQ(frame_pixels(exact), frame_image(true, true));
    exact.flip_horizontal();
    exact.flip_vertical();
    EXPECT_FALSE(exact.is_flipped_horizontal() || exact.is_flipped_vertical());
    EXPECT_EQ(frame_pixels(exact), frame_image(false, false)) << "a second flip restores the frame";

    // Larger: corners keep their pixels and place, edges and centre stretch to fill the rest.
    Tooltip large("root/small");
    large.set_dimensions(Dimensions2I(14, 10));
    Lumo::MemoryImage target;
    // Cleared to 0 so that a pixel no piece reaches stands out in the count at the end.
    fill_image(target, 14, 10, [](int, int) { return 0u; });
    Lumo::Graphics graphics(&target);
    large.render_at(graphics, 0, 0);
    EXPECT_EQ(pixel_at(target, 0, 0), coordinate_pixel(0, 0));
    EXPECT_EQ(pixel_at(target, 0, 1), coordinate_pixel(0, 1));
    EXPECT_EQ(pixel_at(target, 11, 0), coordinate_pixel(3, 0)) << "top-right corner at (W - 3, 0)";
    EXPECT_EQ(pixel_at(target, 13, 1), coordinate_pixel(5, 1));
    EXPECT_EQ(pixel_at(target, 0, 8), coordinate_pixel(0, 4)) << "bottom-left corner at (0, H - 2)";
    EXPECT_EQ(pixel_at(target, 13, 9), coordinate_pixel(5, 5));
    const std::vector<std::uint32_t> all(target.GetBits(), target.GetBits() + 140);
    EXPECT_EQ(std::count(all.begin(), all.end(), 0u), 0) << "every pixel is covered";
}

TEST_F(TooltipTest, BordersLargerThanTheFrameLeaveEmptyPiecesOut) {
    // A 10-pixel border is wider than the 6-pixel frame, so nothing remains for edges or centre.
    // The size still uses the full borders: 10 + 5 + 10 = 25.
    Tooltip huge("root/huge", content_of(5, 5));
    EXPECT_EQ(huge.dimensions(), Dimensions2I(25, 25));
    Lumo::MemoryImage target;
    fill_image(target, 25, 25, [](int, int) { return 0u; });
    Lumo::Graphics graphics(&target);
    huge.render_at(graphics, 0, 0);  // the sanitizers watch the cutting and drawing
    EXPECT_EQ(pixel_at(target, 0, 0), coordinate_pixel(0, 0)) << "a corner clamped to the whole frame";
    // Columns and rows 10 to 14 lie between the borders, so this point is in the middle area.
    EXPECT_EQ(pixel_at(target, 12, 12), 0u) << "no centre piece";
    huge.flip_horizontal();
    huge.render_at(graphics, 0, 0);
    EXPECT_EQ(pixel_at(target, 0, 0), coordinate_pixel(5, 0));

    // Without a frame image only the content draws; flips still swap and lay out.
    Tooltip bare("root/balloon", content_of(10, 10));
    // 10 + 10 + 10 wide and 8 + 10 + 20 high; the plain Control used as content leaves the pixels
    // clear.
    EXPECT_EQ(frame_pixels(bare), std::vector<std::uint32_t>(30 * 38, 0u));
    bare.flip_vertical();
    EXPECT_TRUE(bare.is_flipped_vertical());
    EXPECT_EQ(bare.content()->position(), Point2I(10, 20));
}

TEST_F(TooltipTest, TipOffsetFollowsTheFlips) {
    Tooltip tip("root/small");
    tip.set_dimensions(Dimensions2I(40, 20));
    struct Case {
        bool horizontal, vertical;
        Point2I offset;
    };
    // With an inset of 5 the unflipped tip is at the bottom, 5 pixels from the right: x = -(40 -
    // 5) = -35, y = -20. A horizontal flip measures from the left, x = -5, and a vertical one puts
    // the tip at the top, y = 0.
    const Case cases[] = {
        {false, false, {-35, -20}}, {true, false, {-5, -20}}, {false, true, {-35, 0}}, {true, true, {-5, 0}}};
    for (const Case& c : cases) {
        // One tooltip runs through the cases and a flip toggles, so it is flipped just where its
        // state differs from the case.
        if (tip.is_flipped_horizontal() != c.horizontal)
            tip.flip_horizontal();
        if (tip.is_flipped_vertical() != c.vertical)
            tip.flip_vertical();
        // Set again so that the expected offsets rest on 40 x 20 whatever the flips did to the
        // size.
        tip.set_dimensions(Dimensions2I(40, 20));
        EXPECT_EQ(tooltip_tip_offset(tip, 5), c.offset) << c.horizontal << c.vertical;
        place_tooltip_at_point(tip, Point2I(100, 50), 5);
        EXPECT_EQ(tip.position(), Point2I(100 + c.offset.x, 50 + c.offset.y));
    }
    tip.set_offset(Point2I(3, 4));
    EXPECT_EQ(tip.offset(), Point2I(3, 4));
}

TEST_F(TooltipTest, DestroyingATooltipInATreeClosesItsManagersPopup) {
    // Declared before the tooltips, so it outlives them: their destructors may act on it.
    Lumo::WidgetManager manager(nullptr);
    auto shown = std::make_unique<Tooltip>("root/small");
    EXPECT_FALSE(shown->is_shown());
    // Being the popup is enough to count as shown; no AddChild call is needed.
    manager.SetPopupCommandTarget(shown->widget());
    EXPECT_TRUE(shown->is_shown());
    shown.reset();
    EXPECT_EQ(manager.popupWidget, nullptr);
    EXPECT_TRUE(manager.GetChildren().empty());

    // A tooltip in no tree leaves the popup alone.
    Tooltip other("root/small");
    {
        Tooltip unrelated("root/small");
        manager.SetPopupCommandTarget(other.widget());
    }
    EXPECT_TRUE(other.is_shown()) << "a tooltip in no tree does not close the popup";

    // One in the tree closes the popup, though the popup is another tooltip.
    {
        Tooltip placed("root/small");
        // An ordinary child, not the popup. Its destructor at the end of the block closes the
        // popup, while the other tooltip lives on unshown.
        manager.AddChild(placed.widget());
        EXPECT_TRUE(other.is_shown());
    }
    EXPECT_FALSE(other.is_shown());
    EXPECT_EQ(manager.popupWidget, nullptr);
    EXPECT_TRUE(manager.GetChildren().empty());
}

TEST(TooltipMirror, RowsAndColumnsReversedInPlace) {
    Lumo::MemoryImage image;
    fill_image(image, 3, 2, coordinate_pixel);
    mirror_image_horizontal(image);
    EXPECT_EQ(pixel_at(image, 0, 0), coordinate_pixel(2, 0));
    EXPECT_EQ(pixel_at(image, 1, 1), coordinate_pixel(1, 1));
    // Works on the image already mirrored, so (0, 0) ends with the pixel that began at (2, 1).
    mirror_image_vertical(image);
    EXPECT_EQ(pixel_at(image, 0, 0), coordinate_pixel(2, 1));
    EXPECT_EQ(pixel_at(image, 2, 1), coordinate_pixel(0, 0));
}

}  // namespace
