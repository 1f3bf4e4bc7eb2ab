/*
 * Exercises a text spot whose font, colour, alignment and place come from properties, and the
 * listener that edits its text in place. While editing, the skin text itself holds a "_" at the
 * cursor, so the tests read the cursor position straight from the text. Keys and characters go to
 * the listener, which changes the prop, the skin text and the undo history. Deselecting or
 * destroying the prop has to take the marker out again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "platform/clipboard.h"
#include "tandry/controls/control.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/spots/text_spot.h"
#include "tandry/controls/text_spot_prop.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/tandry/support/controls_test_support.h"
#include "tests/tandry/support/sound_test_support.h"

namespace {

using namespace tovek::tandry;
using tandry_test::ControlWorld;

const char* prop_texts_xml = R"(<root><hud><score>Score</score><lines>a\nb</lines></hud></root>)";

class TextSpotPropTest : public tandry_test::SoundFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, around the world built here.
        SoundFixture::SetUp();
        font_a_ = new widgettest::FixedFont(6, 10, 8);
        // The font is registered before the world that receives these resources is built.
        resources_.add_font("FONT_A", font_a_);
        world_ = std::make_unique<ControlWorld>("<root/>", prop_texts_xml, &resources_);
    }
    void TearDown() override {
        world_.reset();
        SoundFixture::TearDown();
    }
    // The property group is the same for every prop made here; only the path of the text varies.
    std::unique_ptr<TextSpotProp> make(const std::string& text_path) {
        return std::make_unique<TextSpotProp>(&parent_, "hud/score", text_path, common_property_manager_id);
    }
    static std::wstring text(const char* path) { return skin()->text(path); }

    tandry_test::TestResources resources_;
    widgettest::FixedFont* font_a_ = nullptr;
    std::unique_ptr<ControlWorld> world_;
    Control parent_;
};

TEST_F(TextSpotPropTest, PropertiesDriveFontColourAlignmentAndPlace) {
    // Stored before the prop exists, so the checks below show that construction reads them.
    ControlWorld::set("hud/score", "font", "FONT_A");
    ControlWorld::set("hud/score", "position", "10; 5", common_property_manager_id);
    ControlWorld::set("hud/score", "dimensions", "100; 20", common_property_manager_id);
    auto prop = make("root/hud/score");
    TextSpot& spot = *prop->spot();
    EXPECT_EQ(spot.text(), L"Score");
    EXPECT_EQ(spot.font(), font_a_);
    EXPECT_EQ(spot.position(), tovek::math::Point2I(10, 5));
    // Neither this value nor the colour was set above: construction stores defaults for missing
    // properties.
    EXPECT_EQ(ControlWorld::value("hud/score", "rect_alignment_hor", common_property_manager_id), "left");
    EXPECT_EQ(ControlWorld::value("hud/score", "color"), "0; 0; 0; 255");

    ControlWorld::set("hud/score", "color", "0; 0; 255");
    EXPECT_EQ(spot.color(), Lumo::Color(0, 0, 255));
    Lumo::MemoryImage canvas;
    canvas.CreateEmpty(120, 40);
    Lumo::Graphics graphics(&canvas);
    // Clears the record first, so the result belongs to this draw alone; -1 means that nothing was
    // drawn.
    auto drawn_x = [&] {
        font_a_->drawn.clear();
        spot.draw(graphics);
        return font_a_->drawn.empty() ? -1 : font_a_->drawn[0].x;
    };
    EXPECT_EQ(drawn_x(), 10);
    ControlWorld::set("hud/score", "rect_alignment_hor", "right", common_property_manager_id);
    // Five characters of 6 pixels make the 30.
    EXPECT_EQ(drawn_x(), 80);  // 10 + 100 - 30
    ControlWorld::set("hud/score", "rect_alignment_hor", "middle", common_property_manager_id);
    // "middle" is no horizontal value, so the text stays right-aligned; centring would give 10 +
    // (100 - 30) / 2 = 45.
    EXPECT_EQ(drawn_x(), 80);
    ControlWorld::set("hud/score", "rect_alignment_ver", "bottom", common_property_manager_id);
    // Still the record of the draw before "bottom" was set: the top of the spot plus 8 for the
    // font.
    EXPECT_EQ(font_a_->drawn[0].y, 5 + 8);
    // The record is not cleared here, hence back(). One line of 10 in a height of 20 moves down by
    // 10.
    spot.draw(graphics);
    EXPECT_EQ(font_a_->drawn.back().y, 5 + 8 + 10);

    ControlWorld::set("hud/score", "font", "no/such/font.txt");
    // An unknown font name keeps the font in use.
    EXPECT_EQ(spot.font(), font_a_);
}

TEST_F(TextSpotPropTest, UnknownTextPathGetsAnEmptyText) {
    auto prop = make("root/hud/fresh");
    // Building the prop adds the missing text to the skin.
    EXPECT_TRUE(skin()->text_exist("root/hud/fresh"));
    EXPECT_EQ(prop->spot()->text(), L"");
    // A new path takes over the text stored there at once.
    prop->set_text_path("root/hud/score");
    EXPECT_EQ(prop->spot()->text(), L"Score");
}

TEST_F(TextSpotPropTest, EditingInPlaceWithTheMarker) {
    auto prop = make("root/hud/score");
    TextSpotPropEventListener editor(prop.get());
    // Selecting starts the edit with the cursor at the end.
    editor.on_holder_selected(nullptr);
    EXPECT_EQ(text("root/hud/score"), L"Score_");
    EXPECT_EQ(prop->spot()->text(), L"Score_");
    editor.on_char(nullptr, L'x');
    EXPECT_EQ(text("root/hud/score"), L"Scorex_");
    editor.on_char(nullptr, 26);  // the editor's undo key never reaches the text
    // With Ctrl held, characters are not typed, so a shortcut leaves no letter behind.
    editor.set_ctrl_pressed(true);
    editor.on_char(nullptr, L'z');
    editor.set_ctrl_pressed(false);
    EXPECT_EQ(text("root/hud/score"), L"Scorex_");
    // Code 8 removes the character before the cursor; code 46 below removes the one after it.
    editor.on_key_down(nullptr, 8);
    EXPECT_EQ(text("root/hud/score"), L"Score_");
    // Code 36 puts the cursor at the start, and 35 further down at the end.
    editor.on_key_down(nullptr, 36);
    EXPECT_EQ(text("root/hud/score"), L"_Score");
    editor.on_key_down(nullptr, 46);
    EXPECT_EQ(text("root/hud/score"), L"_core");
    // Code 39 steps over the "c", then 13 inserts a line feed at the cursor, which ends up after
    // it.
    editor.on_key_down(nullptr, 39);
    editor.on_key_down(nullptr, 13);
    EXPECT_EQ(text("root/hud/score"), L"c\n_ore");
    editor.on_key_down(nullptr, 35);
    EXPECT_EQ(text("root/hud/score"), L"c\nore_");
    editor.on_holder_deselected(nullptr);
    EXPECT_EQ(text("root/hud/score"), L"c\nore");
    EXPECT_FALSE(prop->editing());
    EXPECT_EQ(prop->edit_cursor(), -1);

    // Going away while editing leaves no marker behind.
    editor.on_holder_selected(nullptr);
    // The prop goes first here while the editor still exists; its own destruction has to restore
    // the text.
    prop.reset();
    EXPECT_EQ(text("root/hud/score"), L"c\nore");
}

TEST_F(TextSpotPropTest, LineBreakEscapesMoveAndGoAsOne) {
    auto prop = make("root/hud/lines");  // the skin text a, backslash, n, b
    TextSpotPropEventListener editor(prop.get());
    editor.on_holder_selected(nullptr);
    EXPECT_EQ(text("root/hud/lines"), L"a\\nb_");
    editor.on_key_down(nullptr, 37);
    EXPECT_EQ(text("root/hud/lines"), L"a\\n_b");
    // The second step left crosses both the "n" and the backslash; stopping between them would let
    // an edit split the escape.
    editor.on_key_down(nullptr, 37);
    EXPECT_EQ(text("root/hud/lines"), L"a_\\nb");
    editor.on_key_down(nullptr, 39);
    EXPECT_EQ(text("root/hud/lines"), L"a\\n_b");
    // One key removes both characters of the escape.
    editor.on_key_down(nullptr, 8);
    EXPECT_EQ(text("root/hud/lines"), L"a_b");
    editor.on_key_down(nullptr, 36);
    // An escape typed as two separate characters is treated as one too: the text is "\n_ab", then
    // "_\nab", and the delete takes both.
    editor.on_char(nullptr, L'\\');
    editor.on_char(nullptr, L'n');
    editor.on_key_down(nullptr, 36);
    editor.on_key_down(nullptr, 46);
    EXPECT_EQ(text("root/hud/lines"), L"_ab");
}

// Each typed character is one step, so two undos bring "Scorexy" back to "Score". The undo key
// needs Ctrl, and Shift turns it into redo.
TEST_F(TextSpotPropTest, UndoAndRedo) {
    auto prop = make("root/hud/score");
    TextSpotPropEventListener editor(prop.get());
    editor.on_holder_selected(nullptr);
    editor.on_char(nullptr, L'x');
    editor.on_char(nullptr, L'y');
    editor.set_ctrl_pressed(true);
    editor.on_key_down(nullptr, 90);
    EXPECT_EQ(text("root/hud/score"), L"Scorex_");
    editor.on_key_down(nullptr, 90);
    EXPECT_EQ(text("root/hud/score"), L"Score_");
    EXPECT_FALSE(prop->history().can_undo());
    // With nothing left to undo the key has no effect.
    editor.on_key_down(nullptr, 90);
    EXPECT_EQ(text("root/hud/score"), L"Score_");
    // Redo (Shift held) gives back what each undo replaced, newest first.
    editor.set_shift_pressed(true);
    editor.on_key_down(nullptr, 90);
    EXPECT_EQ(text("root/hud/score"), L"Scorex_");
    editor.on_key_down(nullptr, 90);
    EXPECT_EQ(text("root/hud/score"), L"Scorexy_");
    EXPECT_FALSE(prop->history().can_redo());
    editor.set_shift_pressed(false);
    // An undo after a full redo works as before, and leaves a redo entry for the next edit to
    // drop.
    editor.on_key_down(nullptr, 90);
    EXPECT_EQ(text("root/hud/score"), L"Scorex_");
    // A new edit forgets what could be redone.
    editor.set_ctrl_pressed(false);
    editor.on_char(nullptr, L'!');
    EXPECT_FALSE(prop->history().can_redo());
    // The cursor counts the characters before the marker: "Scorex!" is 7.
    EXPECT_EQ(prop->edit_cursor(), 7);
}

TEST_F(TextSpotPropTest, PasteTakesUnicodeTextWithoutControlCharacters) {
    auto prop = make("root/hud/score");
    TextSpotPropEventListener editor(prop.get());
    editor.on_holder_selected(nullptr);
    // Pasting at the start shows that the text goes in at the cursor and not at the end.
    editor.on_key_down(nullptr, 36);
    // UTF-8 bytes: the tab, the carriage return and the last control character are dropped and the
    // line feed stays, which leaves five characters.
    ASSERT_TRUE(platform::set_clipboard_text("\xD0\x96\xE2\x82\xAC\t1\r\n2\x01"));  // Zhe, euro sign
    editor.set_ctrl_pressed(true);
    editor.on_key_down(nullptr, 86);
    EXPECT_EQ(text("root/hud/score"), std::wstring(L"\u0416\u20AC1\n2_Score"));
    EXPECT_EQ(prop->edit_cursor(), 5);
    // The whole paste is one undo step; the marker returns to the end, not to the start where the
    // paste was made.
    editor.on_key_down(nullptr, 90);
    EXPECT_EQ(text("root/hud/score"), L"Score_");

    ASSERT_TRUE(platform::set_clipboard_text(std::string(5000, 'a')));
    editor.on_key_down(nullptr, 118);
    // The paste is cut at 4096 characters; the 6 are "Score" and the marker.
    EXPECT_EQ(text("root/hud/score").size(), 4096u + 6u);
}

}  // namespace
