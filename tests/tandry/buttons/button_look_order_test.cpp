/*
 * Replays cursor histories on four kinds of button and compares what each one paints after every
 * step with the look the table expects. The fixture gives each look its own colour, draws the
 * button onto a small canvas and turns pixels back into a look name, so a wrong drawing shows up
 * even if the button's state is right. step() turns one letter into an event or a call, and
 * check_every_order() runs the whole table for one kind of button. The last test puts the same
 * kinds into a widget tree and checks when they are redrawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/widgets/WidgetFlags.h"
#include "framework/widgets/WidgetManager.h"
#include "tandry/buttons/image_button.h"
#include "tandry/buttons/string_button.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/controls/control_impl.h"
#include "tandry/controls/static_controls.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/tandry/support/controls_test_support.h"
#include "tests/tandry/support/sound_test_support.h"

// The look every push button draws after each step of a cursor history. The look depends on
// the order things happened, not only on "pressed" and "hovered" at the end: dragged out and
// back in while held shows the pressed look, and so does a press that came without a hover.
namespace {

using namespace tovek::tandry;
using tandry_test::ControlWorld;
using tandry_test::EventFeed;

// The push button is larger than its 2 x 2 images and the check button has their size, while the
// text buttons are given no dimensions. styles/menu is named here but not defined; SetUp() stores
// its properties.
const char* look_order_skin_xml = R"(<root>
  <push position="0; 0" dimensions="4; 4"/>
  <check position="0; 0" dimensions="2; 2"/>
  <style on_select_scale="0.5"><normal color="255; 0; 0"/><active color="0; 255; 0"/><disabled color="0; 0; 255"/></style>
  <ok position="0; 0"/>
  <menu><play position="0; 0" button_style="styles/menu"/></menu>
</root>)";
const char* look_order_texts_xml = R"(<root><ok label="OK"/><menu><play label="Play"/></menu></root>)";

// Packed as 0xAARRGGBB, like the canvas pixels they are compared with.
constexpr std::uint32_t text_red = 0xFFFF0000u;
constexpr std::uint32_t text_green = 0xFF00FF00u;
constexpr std::uint32_t text_blue = 0xFF0000FFu;

// Steps, one letter each: h hover (cursor moves in), o cursor moves out, p press and r release
// with the cursor inside, x release outside, s set_selected(true), u set_selected(false),
// d disable, e enable.
struct LookOrder {
    const char* name;
    const char* steps;
    // The look after each step: normal, active, selected or disabled. A check button shows
    // its checked variant while checked.
    const char* looks;
};

// In "phox" the press alone gives the pressed look, the hover keeps it, leaving drops it although
// the button is still held, and the release outside changes nothing. In "dheo" the move arrives
// while the button is disabled and still counts: enabling shows the active look straight away.
// Each row needs as many words in its looks as letters in its steps.
const LookOrder look_orders[] = {
    {"hover, press, drag out, back in, release", "hpohr", "active selected normal selected active"},
    {"hover and leave", "ho", "active normal"},
    {"press without a hover, release", "pr", "selected normal"},
    {"press without a hover, then the cursor comes and goes", "phox", "selected selected normal normal"},
    {"dragged out and released outside", "hpox", "active selected normal normal"},
    {"set_selected without a hover", "shou", "selected selected normal normal"},
    {"set_selected while hovered, then unset", "hsu", "active selected active"},
    {"a second press deselects; the release that follows changes nothing", "hppr", "active selected active active"},
    {"set_selected, then a press without a hover", "sp", "selected normal"},
    {"two clicks", "hprpr", "active selected active selected active"},
    {"disabled shows its own look and gives the last one back", "hpded", "active selected disabled selected disabled"},
    {"disabled while away", "dheo", "disabled disabled active normal"},
};

class ButtonLookOrderTest : public tandry_test::SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        const char* looks[] = {"normal",         "active",         "selected",         "disabled",
                               "checked-normal", "checked-active", "checked-selected", "checked-disabled"};
        std::uint32_t step = 1;
        for (const char* look : looks) {
            // Red rises by 28 and blue falls by 25 per look, with green at zero: the first colour
            // is 0xFF1C00E6, the eighth 0xFFE00037. Neighbours must stay further apart than
            // near_colour() tolerates, or image_look() could return the wrong name.
            images_.push_back(tandry_test::solid_image(2, 2, 0xFF000000u | step * 0x1C0000u | (255 - step * 25)));
            // Read back from the image, so that image_look() compares two values fetched in the
            // same way.
            colour_of_[look] = tandry_test::pixel(*images_.back(), 0, 0);
            for (const char* path : {"root/push/", "root/check/"})
                resources_.add_image(std::string(path) + look, images_.back().get());
            ++step;
        }
        // Characters are 6 wide and 10 high, so "OK" takes 12 x 10 pixels and "Play" 24 x 10; both
        // fit the 32 x 16 canvas of drawn().
        resources_.add_font("root/style/font", new widgettest::FixedFont(6, 10, 8));
        resources_.add_font("FONT_B", new widgettest::FixedFont(6, 10, 8));
        world_ = std::make_unique<ControlWorld>(look_order_skin_xml, look_order_texts_xml, &resources_);
        // The style is kept as properties, which are stored once the world exists and before a
        // test builds its button.
        ControlWorld::set("styles/menu", "normal_font", "FONT_B");
        ControlWorld::set("styles/menu", "normal_color", "255; 0; 0; 255");
        ControlWorld::set("styles/menu", "active_color", "0; 255; 0; 255");
        ControlWorld::set("styles/menu", "disabled_color", "0; 0; 255; 255");
        ControlWorld::set("styles/menu", "on_select_scale", "0.5");
    }
    void TearDown() override {
        // The world was given a pointer to resources_, so it goes first, while the fonts and
        // images registered there still exist.
        world_.reset();
        images_.clear();  // images leave the application's list before it goes
        SoundFixture::TearDown();
    }

    static Lumo::MemoryImage drawn(Control& button) {
        Lumo::MemoryImage canvas;
        // The canvas has to start out transparent: the look readers depend on that to tell an
        // unpainted pixel from a painted one.
        canvas.CreateEmpty(32, 16);
        Lumo::Graphics graphics(&canvas);
        button.on_draw(graphics);
        return canvas;
    }
    // The image look whose colour is at (1, 1).
    std::string image_look(Control& button) {
        Lumo::MemoryImage canvas = drawn(button);
        // (1, 1) is inside both the 4 x 4 push button and the 2 x 2 check button, and with solid
        // images one painted pixel is enough.
        const std::uint32_t at = tandry_test::pixel(canvas, 1, 1);
        for (auto& [name, colour] : colour_of_)
            if (tandry_test::near_colour(at, colour))
                return name;
        return "none";
    }
    // A text look: red, green or blue from the corner; the pressed look is the green one at
    // half size (its edges blended), so its corner is empty.
    static std::string text_look(Control& button) {
        Lumo::MemoryImage canvas = drawn(button);
        // At full size the top left pixel belongs to the first letter. At half size about the
        // centre, "Play" begins at column 6 instead of 0, which leaves the corner empty.
        const std::uint32_t corner = tandry_test::pixel(canvas, 0, 0);
        if (tandry_test::near_colour(corner, text_red))
            return "normal";
        if (tandry_test::near_colour(corner, text_green))
            return "active";
        if (tandry_test::near_colour(corner, text_blue))
            return "disabled";
        // A painted corner in some other colour is reported apart from "none", so a failure shows
        // whether the colour is wrong or nothing was drawn.
        if (corner >> 24 != 0)
            return "?";
        for (int y = 0; y < canvas.GetHeight(); ++y)
            for (int x = 0; x < canvas.GetWidth(); ++x)
                if (greenish(tandry_test::pixel(canvas, x, y)))
                    return "selected";
        return "none";
    }

    // The bounds are loose because scaling blends the edge pixels. 0xFF00FF00 passes, the red and
    // blue looks fail on their green of 0, and an empty pixel fails on its alpha.
    static bool greenish(std::uint32_t argb) {
        const std::uint32_t alpha = argb >> 24, red = (argb >> 16) & 0xFF, green = (argb >> 8) & 0xFF,
                            blue = argb & 0xFF;
        return alpha > 0 && green > 0x80 && red < 0x40 && blue < 0x40;
    }

    // (1, 1) lies inside each button built here and (40, 40) outside, the widest being the 24 x 10
    // "Play". The letters s, u, d and e call the button directly and involve no cursor.
    void step(BasicButton& button, char letter) {
        switch (letter) {
        case 'h':
            button.on_event(feed_.move(1, 1));
            break;
        case 'o':
            button.on_event(feed_.move(40, 40));
            break;
        case 'p':
            button.on_event(feed_.make<SelectPressEvent>(1, 1));
            break;
        case 'r':
            button.on_event(feed_.make<SelectReleaseEvent>(1, 1));
            break;
        case 'x':
            button.on_event(feed_.make<SelectReleaseEvent>(40, 40));
            break;
        case 's':
            button.set_selected(true);
            break;
        case 'u':
            button.set_selected(false);
            break;
        case 'd':
            button.disable();
            break;
        case 'e':
            button.set_enabled(true);
            break;
        default:
            // FAIL() returns from the function it stands in, which compiles only because step()
            // returns void.
            FAIL() << "unknown step " << letter;
        }
    }

    // Runs every history on a fresh button and compares the drawn looks.
    void check_every_order(const std::function<std::unique_ptr<BasicButton>()>& make,
                           const std::function<std::string(BasicButton&)>& look_drawn,
                           const std::function<bool(BasicButton&)>& checked = nullptr) {
        for (const LookOrder& order : look_orders) {
            SCOPED_TRACE(order.name);
            // Each row gets a new button, since hover, selection and the checked mark would
            // otherwise carry over into the next history.
            std::unique_ptr<BasicButton> button = make();
            // Words are read in step with the letters. A row with too few words yields an empty
            // look, which no look reader returns, so the comparison fails.
            std::istringstream wanted(order.looks);
            std::vector<std::string> expected;
            std::vector<std::string> seen;
            for (const char* letter = order.steps; *letter; ++letter) {
                std::string look;
                wanted >> look;
                step(*button, *letter);
                // The button is asked after the step whether it is checked, so one table serves
                // both kinds. For a check button "hprpr" becomes active, selected, checked-active,
                // checked-selected, active. Disabled gets no prefix, because a disabled button
                // shows the plain disabled image even when checked.
                if (look != "disabled" && checked && checked(*button))
                    look = "checked-" + look;
                expected.push_back(look);
                seen.push_back(look_drawn(*button));
            }
            // Comparing the full lists at the end prints the whole history when a single step
            // differs.
            EXPECT_EQ(seen, expected) << "steps " << order.steps;
        }
    }

    // Declared before world_, which keeps a pointer to it, so that it is also destroyed after
    // world_.
    tandry_test::TestResources resources_;
    std::vector<std::unique_ptr<Lumo::MemoryImage>> images_;
    std::map<std::string, std::uint32_t> colour_of_;
    std::unique_ptr<ControlWorld> world_;
    EventFeed feed_;
};

TEST_F(ButtonLookOrderTest, ImagePushButton) {
    check_every_order([] { return std::make_unique<ImagePushButton>(nullptr, "root/push"); },
                      [this](BasicButton& button) { return image_look(button); });
}

TEST_F(ButtonLookOrderTest, ImageCheckButtonTogglesOnAReleaseOverIt) {
    // The cast in the last lambda holds because the first one builds nothing but ImageCheckButton
    // objects.
    check_every_order([] { return std::make_unique<ImageCheckButton>(nullptr, "root/check"); },
                      [this](BasicButton& button) { return image_look(button); },
                      [](BasicButton& button) { return static_cast<ImageCheckButton&>(button).is_checked(); });
}

TEST_F(ButtonLookOrderTest, StringPushButton) {
    // This kind is handed its style path as an argument, whereas StringButton in the next test
    // finds its style through the button_style property.
    check_every_order([] { return std::make_unique<StringPushButton>(nullptr, "root/ok", "root/style"); },
                      [](BasicButton& button) { return text_look(button); });
}

TEST_F(ButtonLookOrderTest, StringButton) {
    check_every_order([] { return std::make_unique<StringButton>(nullptr, "root/menu/play", ""); },
                      [](BasicButton& button) { return text_look(button); });
}

// In a tree that redraws in parts and marks its widgets at every update, a button at rest is not
// redrawn; a change of its look is, and the part redrawn leaves the screen as a whole redraw
// paints it.
TEST_F(ButtonLookOrderTest, AButtonIsRedrawnWhenItsLookChangesAndNotAtRest) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<BasicButton>()> make;
    } kinds[] = {
        {"image push button", [] { return std::make_unique<ImagePushButton>(nullptr, "root/push"); }},
        {"image check button", [] { return std::make_unique<ImageCheckButton>(nullptr, "root/check"); }},
        {"string push button", [] { return std::make_unique<StringPushButton>(nullptr, "root/ok", "root/style"); }},
        {"string button", [] { return std::make_unique<StringButton>(nullptr, "root/menu/play", ""); }},
    };
    constexpr int width = 64, height = 40;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Lumo::WidgetManager manager(nullptr);
        Lumo::MemoryImage screen;
        screen.CreateEmpty(width, height);
        manager.screenImage = &screen;
        manager.partialRedraws = true;
        // An opaque ground covers the whole screen. The half-size label covers fewer pixels than
        // the full one, so a partial redraw has to repaint the ground there, or parts of the old
        // letters would remain.
        StaticFillRect ground{std::string()};
        ground.set_rect(Lumo::Rect(0, 0, width, height));
        ground.set_color(Lumo::Color(40, 40, 40));
        std::unique_ptr<BasicButton> button = kind.make();
        // The ground is added first so that it is painted below the button.
        manager.AddChild(ground.widget());
        manager.AddChild(button->widget());
        // Because the flag marks both widgets again at each update, the mark alone cannot decide
        // whether to draw: a button at rest has to be recognised by its unchanged look.
        for (Control* control : {static_cast<Control*>(&ground), static_cast<Control*>(button.get())})
            control->widget()->flagsMod.addFlags = Lumo::FlagMarkDirty;
        const auto update_and_draw = [&] {
            // The tree is also painted in full onto a separate image, and the two must agree in
            // all 64 x 40 pixels, even after a call that drew nothing. The result tells whether
            // the screen was drawn to.
            manager.UpdateAllWidgets();
            const bool drew = manager.DrawWidgetTree();
            Lumo::MemoryImage whole;
            whole.CreateEmpty(width, height);
            Lumo::Graphics graphics(&whole);
            manager.DrawTreeInto(&graphics);
            EXPECT_TRUE(std::equal(whole.GetBits(), whole.GetBits() + width * height, screen.GetBits()))
                << "the screen is not what a whole redraw paints";
            return drew;
        };
        EXPECT_TRUE(update_and_draw()) << "the first draw";
        EXPECT_FALSE(update_and_draw()) << "at rest";
        EXPECT_FALSE(update_and_draw()) << "still at rest";
        // Hover, press, drag out (the normal look), back in (pressed), release (active), disable,
        // enable; then the cursor goes.
        Lumo::MemoryImage before;
        // A check button shows other looks for the same letters: the release checks it, so
        // enabling shows checked-active and the last move checked-normal. Each still differs from
        // the look before it, as the loop demands.
        for (const char letter : std::string("hpohrdeo")) {
            SCOPED_TRACE(letter);
            // The pixels are copied because the next draw changes the screen in place. The
            // comparison then proves that the picture itself changed, which a true result from the
            // draw does not.
            before.CreateEmpty(width, height);
            std::copy(screen.GetBits(), screen.GetBits() + width * height, before.GetBits());
            step(*button, letter);
            const bool drew = update_and_draw();
            const bool changed = !std::equal(before.GetBits(), before.GetBits() + width * height, screen.GetBits());
            EXPECT_TRUE(drew);
            EXPECT_TRUE(changed) << "every step here changes the look";
            // This has to be read before the next update_and_draw(), which runs another draw.
            EXPECT_TRUE(manager.lastDrawPartial) << "only the button is redrawn";
            EXPECT_FALSE(update_and_draw()) << "at rest after the step";
        }
        // The locals are destroyed before the manager, which was declared ahead of them, so it
        // must let go of both widgets and the screen while they still exist.
        manager.RemoveChild(button->widget());
        manager.RemoveChild(ground.widget());
        manager.screenImage = nullptr;
    }
}

}  // namespace
