/*
 * Checks how a text button gets its label, style and size from stored properties, renders them to
 * images and keeps these up to date. Building a button fills in the properties it misses; a later
 * change to its style shows at the next use, which the tests bring about by drawing. Pixels of the
 * rendered image tell the colour and place of the letters, since each character is a cell of 6 x
 * 10 pixels. The last test edits a label in place through a listener and follows the marker in the
 * stored text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/buttons/string_button.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/spots/text_spot.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/tandry/support/controls_test_support.h"
#include "tests/tandry/support/sound_test_support.h"

namespace {

using namespace tovek::tandry;
using tandry_test::ControlWorld;
using tandry_test::EventFeed;
using tandry_test::near_colour;
using tovek::math::Dimensions2I;

// "play" has its label on its own path, while the tests let "quit" read its text from
// root/labels/quit, a path that in-place editing can write to.
const char* string_button_skin_xml = R"(<root>
  <menu><play position="0; 0" button_style="styles/menu"/><quit position="0; 20" button_style="styles/menu"/></menu>
</root>)";
const char* string_button_texts_xml = R"(<root><menu><play label="Play"/></menu><labels><quit>Quit</quit></labels></root>)";

class StringButtonTest : public tandry_test::SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        resources_.add_font("FONT_B", new widgettest::FixedFont(6, 10, 8));
        world_ = std::make_unique<ControlWorld>(string_button_skin_xml, string_button_texts_xml, &resources_);
        // Only the font and two colours are stored; the first test relies on the remaining style
        // properties being absent, so that the button has to create them.
        ControlWorld::set("styles/menu", "normal_font", "FONT_B");
        ControlWorld::set("styles/menu", "normal_color", "255; 0; 0; 255");
        ControlWorld::set("styles/menu", "active_color", "0; 255; 0; 255");
    }
    void TearDown() override {
        world_.reset();
        SoundFixture::TearDown();
    }
    // A missing image reads as 0, just like a transparent pixel, so tests that must tell them
    // apart look at current_image() itself.
    static std::uint32_t shown(StringButton& button, int x, int y) {
        Lumo::MemoryImage* image = button.current_image();
        return image ? tandry_test::pixel(*image, x, y) : 0u;
    }
    // The canvas is thrown away. The call matters because drawing is a use of the button, and a
    // changed style is rendered again at its next use.
    void draw(StringButton& button) {
        Lumo::MemoryImage canvas;
        canvas.CreateEmpty(100, 50);
        Lumo::Graphics graphics(&canvas);
        button.on_draw(graphics);
    }

    tandry_test::TestResources resources_;
    std::unique_ptr<ControlWorld> world_;
    EventFeed feed_;
};

TEST_F(StringButtonTest, MissingPropertiesAreCreatedWithTheirDefaults) {
    // The constructor writes the defaults, so the checks below read them back from the property
    // store.
    StringButton play(nullptr, "root/menu/play", "");
    EXPECT_EQ(ControlWorld::value("root/menu/play", "align"), "left");
    EXPECT_EQ(ControlWorld::value("root/menu/play", "back_offset"), "0; 0");
    EXPECT_EQ(ControlWorld::value("root/menu/play", "back_image"), "");
    EXPECT_EQ(ControlWorld::value("root/menu/play", "button_style"), "styles/menu");
    EXPECT_EQ(ControlWorld::value("styles/menu", "sound_path"), "data/sounds/buttons/simple_button_%state%");
    EXPECT_EQ(ControlWorld::value("styles/menu", "disabled_color"), "255; 255; 255; 255");
    EXPECT_EQ(play.sound_path(), "data/sounds/buttons/simple_button_%state%");
    EXPECT_EQ(play.label(), L"Play");
    // "Play" in 6-pixel characters, 10 high, written to the button's own "dimensions".
    EXPECT_EQ(play.dimensions(), Dimensions2I(24, 10));
    EXPECT_EQ(ControlWorld::value("root/menu/play", "dimensions"), "24; 10");
    EXPECT_TRUE(near_colour(shown(play, 0, 0), 0xFFFF0000u));

    // Hovering plays the default sound.
    play.on_event(feed_.move(1, 1));
    ASSERT_EQ(sound_->loadedNames.size(), 1u);
    // The template is written with forward slashes, but the sound manager receives the name with
    // backslashes.
    EXPECT_EQ(sound_->loadedNames[0], "data\\sounds\\buttons\\simple_button_activated");
    EXPECT_TRUE(near_colour(shown(play, 0, 0), 0xFF00FF00u));
}

TEST_F(StringButtonTest, AStyleIsSharedAndItsChangesReRenderAtTheNextUse) {
    StringButton play(nullptr, "root/menu/play", "");
    StringButton quit(nullptr, "root/menu/quit", "root/labels/quit");
    EXPECT_EQ(quit.label(), L"Quit");
    // The address of the image shows whether the label was rendered again. Setting "angle" on the
    // button must leave the same image in place.
    Lumo::MemoryImage* before = play.current_image();
    ControlWorld::set("root/menu/play", "angle", "0.5");
    draw(play);
    EXPECT_EQ(play.current_image(), before);

    // One write to the shared style has to reach both buttons, and each is drawn once to pick it
    // up.
    ControlWorld::set("styles/menu", "normal_color", "0; 0; 255; 255");
    draw(play);
    draw(quit);
    EXPECT_NE(play.current_image(), before);
    EXPECT_TRUE(near_colour(shown(play, 0, 0), 0xFF0000FFu));
    EXPECT_TRUE(near_colour(shown(quit, 0, 0), 0xFF0000FFu));
}

TEST_F(StringButtonTest, CentredLabelsSelectScaleAndBackImage) {
    // These are stored before the button is built, so the constructor already works with them. The
    // given width of 40 stands, whereas the button in the first test, which has no dimensions,
    // takes the 24 of its text.
    ControlWorld::set("root/menu/play", "align", "center");
    ControlWorld::set("root/menu/play", "dimensions", "40; 10");
    ControlWorld::set("styles/menu", "on_select_scale", "0.5");
    StringButton play(nullptr, "root/menu/play", "");
    EXPECT_EQ(play.dimensions(), Dimensions2I(40, 10));
    // "Play" (24 wide) centred in 40: the first cell starts at 8.
    EXPECT_EQ(shown(play, 7, 0) >> 24, 0u);
    EXPECT_TRUE(near_colour(shown(play, 8, 0), 0xFFFF0000u));

    // The pressed look uses the active colour even though no hover came first. The first cell
    // moves from column 8 to 20 + (8 - 20) * 0.5 = 14.
    play.on_event(feed_.make<SelectPressEvent>(1, 1));
    // Half size about (20, 5): the first cell now starts at 14, its rows at 5.
    EXPECT_EQ(shown(play, 8, 0) >> 24, 0u);
    EXPECT_TRUE(near_colour(shown(play, 14, 5), 0xFF00FF00u));

    auto back = tandry_test::solid_image(60, 30, 0xFF101010u);
    play.set_back_image(back.get());
    // After refresh() the button has the size of its back image, 60 x 30, in place of the stored
    // 40 x 10.
    play.refresh();
    EXPECT_EQ(play.dimensions(), Dimensions2I(60, 30));
}

TEST_F(StringButtonTest, StyleArgumentLosesToAStoredButtonStyle) {
    // The skin names styles/menu for "quit" as well, yet the argument is the one used and stored.
    // For "play", the value put in with set() beforehand wins over the argument.
    StringButton given(nullptr, "root/menu/quit", "styles/other", nullptr);
    EXPECT_EQ(ControlWorld::value("root/menu/quit", "button_style"), "styles/other");
    EXPECT_EQ(given.current_image(), nullptr);  // the other style names no font
    ControlWorld::set("root/menu/play", "button_style", "styles/menu");
    StringButton stored(nullptr, "root/menu/play", "styles/other", nullptr);
    EXPECT_TRUE(near_colour(shown(stored, 0, 0), 0xFFFF0000u));
}

TEST_F(StringButtonTest, NoFontNoLooksButTheButtonStillWorks) {
    ControlWorld::set("styles/menu", "normal_font", "MISSING");
    StringButton play(nullptr, "root/menu/play", "");
    EXPECT_EQ(play.current_image(), nullptr);
    int clicks = 0;
    play.set_on_click([&] { ++clicks; });
    // There is no label image to give the button a size, so it gets an area by hand and the press
    // at (1, 1) can hit it.
    play.set_dimensions({10, 10});
    play.on_event(feed_.make<SelectPressEvent>(1, 1));
    play.on_event(feed_.make<SelectReleaseEvent>(1, 1));
    EXPECT_EQ(clicks, 1);
}

TEST_F(StringButtonTest, InPlaceEditingMovesTheMarkerAndNeverInsertsControlCharacters) {
    auto quit = std::make_unique<StringButton>(nullptr, "root/menu/quit", "root/labels/quit");
    StringButtonPropEventListener editor(quit.get());
    // Selecting the holder puts a "_" at the end of the stored text as the editing marker, and the
    // label shows it too. Typed characters go in just before the marker.
    editor.on_holder_selected(nullptr);
    EXPECT_TRUE(quit->is_editing());
    EXPECT_EQ(skin()->text("root/labels/quit"), L"Quit_");
    EXPECT_EQ(quit->label(), L"Quit_");
    editor.on_char(nullptr, L'a');
    editor.on_char(nullptr, L'b');
    editor.on_char(nullptr, 26);  // the editor's undo key as a character
    editor.on_char(nullptr, L'\t');
    EXPECT_EQ(skin()->text("root/labels/quit"), L"Quitab_");
    // Key 37 moves the marker one character to the left and key 39 one to the right, while key 8
    // removes the character before it.
    editor.on_key_down(nullptr, 37);
    EXPECT_EQ(skin()->text("root/labels/quit"), L"Quita_b");
    editor.on_key_down(nullptr, 8);
    EXPECT_EQ(skin()->text("root/labels/quit"), L"Quit_b");
    // With shift held, key 8 changes nothing: the "t" before the marker and the "b" after it are
    // both still there in the next check.
    editor.set_shift_pressed(true);
    editor.on_key_down(nullptr, 8);
    editor.set_shift_pressed(false);
    editor.on_key_down(nullptr, 39);
    EXPECT_EQ(skin()->text("root/labels/quit"), L"Quitb_");
    // Deselecting has to take the marker out again, or the "_" would stay in the stored text as
    // part of the label.
    editor.on_holder_deselected(nullptr);
    EXPECT_EQ(skin()->text("root/labels/quit"), L"Quitb");
    EXPECT_FALSE(quit->is_editing());
    EXPECT_EQ(quit->label(), L"Quitb");

    // A button that goes while editing takes its marker out of the text.
    editor.on_holder_selected(nullptr);
    EXPECT_EQ(skin()->text("root/labels/quit"), L"Quitb_");
    quit.reset();
    EXPECT_EQ(skin()->text("root/labels/quit"), L"Quitb");

    // Without a label path there is nothing to edit.
    StringButton play(nullptr, "root/menu/play", "");
    StringButtonPropEventListener other(&play);
    // Editing does not start here, so the character that follows is dropped and the label stays as
    // it was.
    other.on_holder_selected(nullptr);
    other.on_char(nullptr, L'x');
    EXPECT_FALSE(play.is_editing());
    EXPECT_EQ(play.label(), L"Play");
}

}  // namespace
