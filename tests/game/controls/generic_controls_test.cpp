// The generic game controls: the holder of spots and controls, the image spot whose picture
// is a live property, and the scroll bar whose thumb is measured from the up button.
#include <gtest/gtest.h>

#include <memory>

#include "game/controls/controls_holder.h"
#include "game/controls/image_spot_prop.h"
#include "game/controls/scroll_bar_control.h"
#include "tandry/spots/spot.h"
#include "tests/game/controls/hud_test_support.h"

namespace {

using tovek::harvora::ControlsHolder;
using tovek::harvora::ImageSpotProp;
using tovek::harvora::ScrollBarControl;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

class GenericControlsTest : public hud_test::HudFixture {};

TEST_F(GenericControlsTest, AHolderWithoutPictureDrawsOnlyItsSpotsAndKeepsItsSize) {
    ControlsHolder holder;
    EXPECT_EQ(holder.dimensions(), Dimensions2I(100, 60));
    holder.fit_to_image();
    EXPECT_EQ(holder.dimensions(), Dimensions2I(100, 60)) << "nothing to fit to";

    auto spot_picture = farm_test::plain(4, 4, 0xFF0000FFu);
    auto spot = std::make_shared<tovek::tandry::ImageSpot>();
    spot->set_image(spot_picture.get());
    spot->set_rect(tovek::math::Rect2(Point2I(10, 5), Dimensions2I(4, 4)));
    holder.add_spot(spot);
    auto frame = hud_test::frame(30, 20);
    Lumo::Graphics graphics(frame.get());
    holder.on_draw(graphics);
    EXPECT_TRUE(hud_test::close_colour(hud_test::pixel(*frame, 11, 6), 0xFF0000FFu));
    EXPECT_EQ(hud_test::pixel(*frame, 0, 0), 0u) << "no background";
}

TEST_F(GenericControlsTest, AHolderDrawsItsPictureUnderItsSpotsAndShowsAndHidesItsChildren) {
    auto background = farm_test::plain(24, 18, 0xFF00FF00u);
    auto spot_picture = farm_test::plain(4, 4, 0xFF0000FFu);
    ControlsHolder holder;
    holder.set_image(background.get());
    holder.fit_to_image();
    EXPECT_EQ(holder.dimensions(), Dimensions2I(24, 18));
    auto spot = std::make_shared<tovek::tandry::ImageSpot>();
    spot->set_image(spot_picture.get());
    spot->set_rect(tovek::math::Rect2(Point2I(2, 2), Dimensions2I(4, 4)));
    holder.add_spot(spot);
    auto child = std::make_shared<tovek::tandry::Control>(&holder, "");
    holder.add_control(child);
    EXPECT_EQ(child->parent(), &holder);

    auto frame = hud_test::frame(30, 20);
    Lumo::Graphics graphics(frame.get());
    holder.on_draw(graphics);
    EXPECT_TRUE(hud_test::close_colour(hud_test::pixel(*frame, 3, 3), 0xFF0000FFu)) << "the spot above the picture";
    EXPECT_TRUE(hud_test::close_colour(hud_test::pixel(*frame, 20, 15), 0xFF00FF00u));
    EXPECT_EQ(hud_test::pixel(*frame, 25, 15), 0u) << "outside the picture";

    holder.set_children_visible(false);
    EXPECT_FALSE(child->is_visible());
    EXPECT_FALSE(spot->is_visible());
    holder.set_children_visible(true);
    EXPECT_TRUE(child->is_visible());
    EXPECT_TRUE(spot->is_visible());
    holder.set_image(nullptr);
    EXPECT_EQ(holder.image(), nullptr);
}

TEST_F(GenericControlsTest, AnImageSpotFollowsItsPropertiesAndShowsNoPictureForABadName) {
    write_picture("pics/icon", 3, 2, 0xFF123456u);
    const std::string group = "root/test_panel/icon";
    world().skin().set(group, "position", "5; 6");
    world().skin().set(group, "dimensions", "10; 12");
    tovek::tandry::Control owner;
    ImageSpotProp icon(&owner, group, "common");
    EXPECT_EQ(icon.resource_group(), "common");
    EXPECT_EQ(icon.spot()->position(), Point2I(5, 6));
    EXPECT_EQ(icon.spot()->dimensions(), Dimensions2I(10, 12));
    EXPECT_EQ(icon.spot()->image(), nullptr) << "an empty name";

    world().skin().set(group, "image", "pics/icon");
    ASSERT_NE(icon.spot()->image(), nullptr);
    EXPECT_EQ(icon.spot()->image_dimensions(), Dimensions2I(3, 2));
    world().skin().set(group, "image", "pics/no_such_picture");
    EXPECT_EQ(icon.spot()->image(), nullptr) << "a name the cache cannot load";
    world().skin().set(group, "image", "pics/icon");
    EXPECT_NE(icon.spot()->image(), nullptr) << "a valid name again";
    world().skin().set(group, "position", "7; 8");
    EXPECT_EQ(icon.spot()->position(), Point2I(7, 8));
}

TEST_F(GenericControlsTest, TheThumbIsPlacedFromTheUpButtonsHeight) {
    const std::string path = "root/test_list/scrollbar";
    world().skin().set(path, "thumb_height", "24");
    ScrollBarControl bar(path);
    bar.ResizeScrollbar(0, 0, 16, 216);
    ASSERT_EQ(bar.upButton->height, 16);
    EXPECT_EQ(bar.GetTrackSize(), 216 - 2 * 16);
    EXPECT_EQ(bar.GetThumbSize(), 24);
    struct Case {
        const char* what;
        double maximum;
        double page;
        double value;
        int position;
    };
    const Case cases[] = {
        {"the page beyond the range", 10, 20, 5, 16},
        {"the range equal to the page", 20, 20, 0, 16},
        {"the start", 110, 10, 0, 16},
        {"half way", 110, 10, 50, 16 + 80},
        {"the end", 110, 10, 100, 16 + 160},
        {"a third, rounded", 110, 10, 100.0 / 3.0, 16 + 53},
    };
    for (const Case& c : cases) {
        bar.maxValue = c.maximum;
        bar.pageSize = c.page;
        bar.value = c.value;
        EXPECT_EQ(bar.GetThumbPosition(), c.position) << c.what;
    }
    bar.maxValue = 10;
    bar.pageSize = 20;
    EXPECT_EQ(bar.GetThumbSize(), 24) << "a fixed thumb even when the page exceeds the range";
}

TEST_F(GenericControlsTest, TheBarsSizeAndThumbFollowTheirPropertiesLive) {
    const std::string path = "root/test_list/scrollbar";
    world().skin().set(path, "width", "18");
    world().skin().set(path, "height", "150");
    ScrollBarControl bar(path);
    EXPECT_EQ(bar.width, 18);
    EXPECT_EQ(bar.height, 150);
    EXPECT_EQ(bar.thumb_length(), -1) << "the proportional thumb by default";
    world().skin().set(path, "height", "90");
    world().skin().set(path, "thumb_height", "12");
    EXPECT_EQ(bar.height, 90);
    EXPECT_EQ(bar.thumb_length(), 12);
}

}  // namespace
