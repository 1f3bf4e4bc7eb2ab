/*
 * Checks which image each kind of image button picks as it is hovered, pressed, checked and
 * disabled, and when it reports a click. Each look has a solid image in its own colour, so a look
 * can be recognised in two ways: by the image the button has chosen, or by the colour it paints.
 * The push and check buttons are driven with cursor events through on_event(), the plain Button
 * through the mouse hooks of its widget. The images are registered before a test builds its
 * button.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/controls/control_impl.h"
#include "tandry/buttons/image_button.h"
#include "tests/tandry/support/controls_test_support.h"
#include "tests/tandry/support/sound_test_support.h"

namespace {

using namespace tovek::tandry;
using tandry_test::ControlWorld;
using tandry_test::EventFeed;
using tandry_test::solid_image;

// "plain" sits away from the origin, so relative and absolute positions differ, and "bare" gets no
// images in SetUp().
const char* image_button_skin_xml = R"(<root>
  <push position="0; 0" dimensions="4; 4"/>
  <check position="0; 0" dimensions="2; 2"/>
  <plain position="10; 20" dimensions="30; 10"/>
  <bare position="0; 0" dimensions="5; 5"/>
</root>)";

// One solid 2 x 2 image per look, its colour naming the look.
class ImageButtonTest : public tandry_test::SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        const char* looks[] = {"normal", "active", "selected", "disabled", "downed",
                               "checked-normal", "checked-active", "checked-selected", "checked-disabled"};
        std::uint32_t step = 1;
        for (const char* look : looks) {
            // Nine looks are the limit for this formula: at step 9 red is 0xFC, and at step 10 it
            // would no longer fit its byte. The first colour is 0xFF1C00E6, the last 0xFFFC001E.
            images_.push_back(solid_image(2, 2, 0xFF000000u | step * 0x1C0000u | (255 - step * 25)));
            // The key is the address, so look() identifies the image object itself, whatever its
            // pixels hold.
            colour_of_[images_.back().get()] = look;
            for (const char* path : {"root/push/", "root/check/", "root/plain/"})
                resources_.add_image(std::string(path) + look, images_.back().get());
            ++step;
        }
        world_ = std::make_unique<ControlWorld>(image_button_skin_xml, "", &resources_);
    }
    void TearDown() override {
        world_.reset();
        images_.clear();  // images leave the application's list before it goes
        SoundFixture::TearDown();
    }
    std::string look(Lumo::Image* image) {
        // A null image is not in the map and therefore reads as "none".
        auto found = colour_of_.find(image);
        return found == colour_of_.end() ? "none" : found->second;
    }
    // Works on painted pixels where look() works on the chosen image, so it also catches an image
    // that is chosen but not drawn, or not stretched. An unpainted pixel gives "none", a painted
    // one in an unknown colour "?".
    std::string look_drawn(Control& control, int x, int y) {
        Lumo::MemoryImage canvas;
        canvas.CreateEmpty(8, 8);
        Lumo::Graphics graphics(&canvas);
        control.render_at(graphics, 0, 0);
        const std::uint32_t drawn = tandry_test::pixel(canvas, x, y);
        if (drawn >> 24 == 0)
            return "none";
        // The keys are plain Image pointers, but they all come from images_, which holds
        // MemoryImage objects, so the cast holds.
        for (auto& [image, name] : colour_of_)
            if (tandry_test::near_colour(drawn, tandry_test::pixel(*static_cast<Lumo::MemoryImage*>(image), 0, 0)))
                return name;
        return "?";
    }

    tandry_test::TestResources resources_;
    std::vector<std::unique_ptr<Lumo::MemoryImage>> images_;
    std::map<Lumo::Image*, std::string> colour_of_;
    std::unique_ptr<ControlWorld> world_;
    EventFeed feed_;
};

TEST_F(ImageButtonTest, PushButtonLooksFollowHoverAndPress) {
    ImagePushButton button(nullptr, "root/push");
    int clicks = 0;
    button.set_on_click([&] { ++clicks; });
    EXPECT_EQ(look(button.current_image()), "normal");
    EXPECT_TRUE(button.is_layout_editable());

    button.on_event(feed_.move(1, 1));
    EXPECT_EQ(look(button.current_image()), "active");
    button.on_event(feed_.make<SelectPressEvent>(1, 1));
    EXPECT_EQ(look(button.current_image()), "selected");
    button.on_event(feed_.move(9, 9));  // dragged out while held
    EXPECT_EQ(look(button.current_image()), "normal");
    button.on_event(feed_.move(2, 2));  // back in, still held
    EXPECT_EQ(look(button.current_image()), "selected");
    button.on_event(feed_.make<SelectReleaseEvent>(2, 2));
    EXPECT_EQ(look(button.current_image()), "active");
    EXPECT_EQ(clicks, 1);

    button.on_event(feed_.make<SelectPressEvent>(1, 1));
    button.on_event(feed_.move(9, 9));
    // The release outside ends the press without a click, so the count stays at 1.
    button.on_event(feed_.make<SelectReleaseEvent>(9, 9));
    EXPECT_EQ(look(button.current_image()), "normal");
    EXPECT_EQ(clicks, 1);

    // Drawn stretched over the whole 4 x 4 control; disabled shows the disabled look.
    EXPECT_EQ(look_drawn(button, 2, 2), "normal");
    // (4, 4) is the first pixel past the far corner, while (2, 2) is painted only if the 2 x 2
    // image is stretched.
    EXPECT_EQ(look_drawn(button, 4, 4), "none");
    button.disable();
    EXPECT_EQ(look_drawn(button, 2, 2), "disabled");
}

TEST_F(ImageButtonTest, CheckButtonTogglesOnClickAndAsksForARedraw) {
    ImageCheckButton button(nullptr, "root/check");
    std::vector<std::string> log;
    button.set_on_check_changed([&](bool on) { log.push_back(on ? "checked" : "unchecked"); });
    button.set_on_click([&] { log.push_back("click"); });

    auto click = [&] {
        button.on_event(feed_.move(1, 1));
        button.on_event(feed_.make<SelectPressEvent>(1, 1));
        // The hover and the press change the look too, so the mark is cleared here: if the widget
        // is dirty afterwards, the release did it.
        button.widget()->dirty = false;
        button.on_event(feed_.make<SelectReleaseEvent>(1, 1));
    };
    click();
    EXPECT_TRUE(button.is_checked());
    EXPECT_EQ(look(button.current_image()), "checked-active");
    EXPECT_TRUE(button.widget()->dirty);
    // The change of the check is reported before the click, so a click handler runs when the new
    // state has already been announced.
    EXPECT_EQ(log, (std::vector<std::string>{"checked", "click"}));
    // No move is needed before this press, since the cursor is still over the button from the
    // click above.
    button.on_event(feed_.make<SelectPressEvent>(1, 1));
    EXPECT_EQ(look(button.current_image()), "checked-selected");
    button.on_event(feed_.make<SelectReleaseEvent>(1, 1));
    EXPECT_FALSE(button.is_checked());
    EXPECT_EQ(look(button.current_image()), "active");

    // Pressed, dragged out and released outside: no toggle.
    log.clear();
    button.on_event(feed_.make<SelectPressEvent>(1, 1));
    button.on_event(feed_.move(9, 9));
    button.on_event(feed_.make<SelectReleaseEvent>(9, 9));
    EXPECT_FALSE(button.is_checked());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(look(button.current_image()), "normal");

    // Checking from code involves no cursor; the drag above left the button unhovered, so the
    // checked-normal image shows.
    button.set_checked(true);
    EXPECT_EQ(look(button.current_image()), "checked-normal");
    EXPECT_EQ(look_drawn(button, 1, 1), "checked-normal");
    // A checked-disabled image is registered, but a disabled button shows the plain disabled one
    // even while checked.
    button.disable();
    EXPECT_EQ(look_drawn(button, 1, 1), "disabled");
}

TEST_F(ImageButtonTest, PlainButtonUsesTheMouseHooksAndCountsBothFarEdgesInside) {
    Button button(nullptr, "root/plain");  // at (10, 20), 30 x 10
    int clicks = 0;
    button.set_on_click([&] { ++clicks; });
    EXPECT_EQ(look(button.current_image()), "normal");
    Control_Impl_* widget = button.widget();
    widget->OnMouseEnter();
    EXPECT_EQ(look(button.current_image()), "active");
    widget->OnMouseButtonDown(3, 3, Lumo::kMouseButtonLeft, 1);
    EXPECT_EQ(look(button.current_image()), "downed");
    // Leaving while the button is held shows the normal look but keeps the press, so coming back
    // shows "downed" again.
    widget->OnMouseLeave();
    EXPECT_EQ(look(button.current_image()), "normal");
    widget->OnMouseEnter();
    EXPECT_EQ(look(button.current_image()), "downed");
    // The release point is taken relative to the control's place: (30, 10) + (10, 20) is
    // the far corner, which still counts.
    widget->OnMouseButtonUp(30, 10, Lumo::kMouseButtonLeft, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(look(button.current_image()), "active");

    widget->OnMouseButtonDown(3, 3, Lumo::kMouseButtonLeft, 1);
    // One pixel further, (31, 10) + (10, 20) = (41, 30) is past the edge at x = 40: no click, and
    // the look falls back to normal without an OnMouseLeave(). BasicButton is stricter, as its far
    // edge is already outside.
    widget->OnMouseButtonUp(31, 10, Lumo::kMouseButtonLeft, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(look(button.current_image()), "normal");
    // A release without a press on the button does not click.
    widget->OnMouseButtonUp(5, 5, Lumo::kMouseButtonLeft, 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ImageButtonTest, PlainButtonWithoutItsImagesDrawsNothingButWorks) {
    Button button(nullptr, "root/bare");
    EXPECT_EQ(button.current_image(), nullptr);
    int clicks = 0;
    button.set_on_click([&] { ++clicks; });
    // The click counts without an image and without an OnMouseEnter() before it.
    button.widget()->OnMouseButtonDown(1, 1, Lumo::kMouseButtonLeft, 1);
    button.widget()->OnMouseButtonUp(1, 1, Lumo::kMouseButtonLeft, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(look_drawn(button, 1, 1), "none");
}

}  // namespace
