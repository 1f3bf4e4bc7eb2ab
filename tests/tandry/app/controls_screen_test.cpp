// A screen of one of each control in a widget manager, driven by mouse messages through the
// screen system's dispatcher, with the notifications, the sounds on a recording sound manager
// and the frames compared with golden pictures. HARVORA_UPDATE_GOLDEN=1 rewrites the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/ImageLib.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window_messages.h"
#include "tandry/controls/control.h"
#include "tandry/controls/control_impl.h"
#include "tandry/widgets/edit_box.h"
#include "tandry/buttons/image_button.h"
#include "tandry/widgets/list_box.h"
#include "tandry/screens/screen_system.h"
#include "tandry/widgets/slidebar.h"
#include "tandry/controls/static_text.h"
#include "tandry/buttons/string_button.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/spots/text_spot.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/controls/text_tooltip.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/tandry/support/controls_test_support.h"
#include "tests/tandry/support/sound_test_support.h"

namespace {

using namespace tovek::tandry;
using tandry_test::ControlWorld;

// The mouse points and sound names in the test are taken from this skin, so moving a control here
// means moving its clicks too. The play button covers x 10 to 50 and y 10 to 30, hence the point
// (20, 15). Only play, ok and the style of quit name a sound; the music button, the list and the
// plain button stay silent in the sound log.
const char* screen_skin_xml = R"(<root><screen>
  <play position="10; 10" dimensions="40; 20"><sound path="snd/play_%state%"/></play>
  <music position="60; 10" dimensions="20; 20"/>
  <ok position="100; 10"><sound path="snd/ok_%state%"/></ok>
  <style><normal color="255; 255; 255"/><active color="255; 220; 0"/><disabled color="90; 90; 90"/></style>
  <quit position="100; 40" button_style="styles/screen"/>
  <title position="10; 40" dimensions="80; 24" color="200; 230; 255"><font id="FONT_SCREEN"/></title>
  <names position="10; 70" dimensions="90; 50"><background color="20; 40; 20"/><text color="220; 220; 220"/><select color="60; 120; 60"/><scrollbar dimensions="8; 50"/></names>
  <name position="110; 70" dimensions="80; 14"><background color="250; 250; 250"/><text color="0; 0; 0"/></name>
  <volume position="110; 100" dimensions="80; 8"/>
  <plain position="160; 10" dimensions="30; 20"/>
</screen></root>)";
// The element names match those of the skin, so one path such as "root/screen/ok" serves a control
// for both documents.
const char* screen_texts_xml =
    R"(<root><screen><ok label="OK"/><quit label="Quit"/><title>Harvora farm, day 1</title><score>Score 120</score>)"
    R"(<tip><text>Start the day</text></tip></screen></root>)";

using Log = std::vector<std::string>;

// Shared by the root control, the mouse rectangles, the rendered frame and the size check of the
// golden pictures; a change calls for new pictures.
constexpr int screen_width = 200;
constexpr int screen_height = 130;

// The root of the test screen; it paints a background so the frames show every control, and
// the spot of its property-bound label.
class ScreenRoot : public Control {
public:
    // The background fills the whole frame first, so the label has to be drawn after it or it
    // would be painted over.
    void on_draw(Lumo::Graphics& graphics) override {
        graphics.SetColor(Lumo::Color(30, 30, 60));
        graphics.FillRect(0, 0, screen_width, screen_height);
        if (label)
            label->draw(graphics);
    }
    // Borrowed from the TextSpotProp in the test, not owned. Null until the test sets it, and then
    // on_draw paints the background alone.
    TextSpot* label = nullptr;
};

// Builds the skin, texts, images and fonts of the screen for each test, and offers mouse helpers
// that feed the widget manager and the screen system in step. The sound log and the picture
// comparison read back what the controls did.
class ControlsScreenTest : public tandry_test::SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        // Each state has a colour of its own, so a control showing the wrong state changes the
        // frame. The row order matters: images_ is filled in it, and the test picks
        // "root/screen/plain/active" as images_[12], counting from zero. Add new rows at the end.
        const std::pair<const char*, std::uint32_t> looks[] = {
            {"root/screen/play/normal", 0xFF3060A0u},       {"root/screen/play/active", 0xFF4080E0u},
            {"root/screen/play/selected", 0xFF20406Fu},     {"root/screen/music/normal", 0xFF806020u},
            {"root/screen/music/active", 0xFFA08030u},      {"root/screen/music/selected", 0xFF604010u},
            {"root/screen/music/checked-normal", 0xFF208020u}, {"root/screen/music/checked-active", 0xFF30B030u},
            {"root/screen/music/checked-selected", 0xFF106010u}, {"root/screen/volume/thumb", 0xFFE0E0E0u},
            {"root/screen/volume/track", 0xFF505050u},      {"root/screen/plain/normal", 0xFF909090u},
            {"root/screen/plain/active", 0xFFC0C0C0u},      {"root/screen/plain/downed", 0xFF606060u},
            {"root/screen/plain/disabled", 0xFF303030u}};
        for (const auto& [id, colour] : looks) {
            // images_ owns the picture while the resources get its bare address. The vector may
            // grow freely, as that moves the pointers and not the images.
            images_.push_back(tandry_test::solid_image(4, 4, colour));
            resources_.add_image(id, images_.back().get());
        }
        // The title names FONT_SCREEN in the skin; the other ids are the path of an element
        // followed by "/font".
        for (const char* id : {"FONT_SCREEN", "root/screen/style/font", "root/screen/names/font",
                               "root/screen/name/font", "root/screen/tip/font"})
            resources_.add_font(id, new widgettest::FixedFont(6, 10, 8));
        world_ = std::make_unique<ControlWorld>(screen_skin_xml, screen_texts_xml, &resources_);
        // The quit button reaches these values through button_style="styles/screen" in the skin;
        // the test passes it an empty style name.
        ControlWorld::set("styles/screen", "normal_font", "FONT_SCREEN");
        ControlWorld::set("styles/screen", "normal_color", "250; 250; 200; 255");
        ControlWorld::set("styles/screen", "active_color", "250; 120; 60; 255");
        ControlWorld::set("styles/screen", "sound_path", "snd/quit_%state%");
        // Font and colour are set without a manager id, position and dimensions under the common
        // one, the same id the test hands to TextSpotProp.
        ControlWorld::set("screen/score", "font", "FONT_SCREEN");
        ControlWorld::set("screen/score", "color", "255; 200; 120");
        ControlWorld::set("screen/score", "position", "110; 116", common_property_manager_id);
        ControlWorld::set("screen/score", "dimensions", "80; 12", common_property_manager_id);
    }
    // The world was given the address of resources_, which in turn refers to the images, so the
    // world goes first and the images after it.
    void TearDown() override {
        world_.reset();
        images_.clear();
        SoundFixture::TearDown();
    }

    // As the application's window procedure does: the widget manager routes the raw mouse and
    // the dispatcher turns the message into events.
    void send(std::uint32_t message, int x, int y) {
        // The second argument stays 0, and the position travels packed in the third. Used by
        // itself, this bypasses the widget manager, as the test does for the hover notice.
        system_.process_message(message, 0, static_cast<std::int32_t>(platform::make_lparam(x, y)));
    }
    void move(int x, int y) {
        manager_.OnMouseMove(x, y);
        send(platform::msg::MouseMove, x, y);
    }
    void press(int x, int y) {
        manager_.OnMouseDown(x, y, 1);
        send(platform::msg::LButtonDown, x, y);
    }
    void release(int x, int y) {
        manager_.OnMouseUp(x, y, 1);
        send(platform::msg::LButtonUp, x, y);
    }
    // Does not move the cursor first; the test moves to the point beforehand so that the control
    // is already hovered.
    void click(int x, int y) {
        press(x, y);
        release(x, y);
    }
    Log sounds() const {
        Log names;
        // Keeps what follows the last backslash. A name without one stays whole, because npos + 1
        // wraps round to 0.
        for (const std::string& name : sound_->loadedNames)
            names.push_back(name.substr(name.rfind('\\') + 1));
        return names;
    }
    // Renders the tree into a picture in memory and compares it pixel by pixel with the golden
    // one. A failed ASSERT leaves only this helper, so the test goes on with its next step.
    void expect_frame(Control& root, const std::string& name) {
        Lumo::MemoryImage frame;
        frame.CreateEmpty(screen_width, screen_height);
        Lumo::Graphics graphics(&frame);
        root.render_at(graphics, 0, 0);
        const std::string path = std::string(HARVORA_TEST_FIXTURES) + "/tandry/" + name + ".png";
        const char* update = std::getenv("HARVORA_UPDATE_GOLDEN");
        // Only the exact value "1" rewrites the picture, and then nothing is compared.
        if (update != nullptr && std::string(update) == "1") {
            ASSERT_TRUE(Lumo::WritePngImage(path, screen_width, screen_height, frame.GetBits()));
            return;
        }
        Lumo::ImagePtr golden = Lumo::LoadPngImage(path);
        ASSERT_TRUE(golden) << path << " (HARVORA_UPDATE_GOLDEN=1 writes it)";
        ASSERT_EQ(golden->GetWidth(), screen_width);
        ASSERT_EQ(golden->GetHeight(), screen_height);
        int differing = 0;
        // The size checks above keep this loop inside both pictures. It counts the unequal pixels
        // among 200 x 130 = 26000, so a mismatch is reported once and not per pixel.
        for (int i = 0; i < screen_width * screen_height; ++i)
            differing += frame.GetBits()[i] != golden->GetBits()[i];
        EXPECT_EQ(differing, 0) << name;
    }

    tandry_test::TestResources resources_;
    std::vector<std::unique_ptr<Lumo::MemoryImage>> images_;
    std::unique_ptr<ControlWorld> world_;
    Lumo::WidgetManager manager_{nullptr};
    // Takes the address of manager_, so it must stay declared after it: it is then built later and
    // destroyed earlier.
    tovek::tandry::ScreenSystem system_{&manager_, nullptr};
};

// Walks the cursor over the buttons and the list in one pass, with frames taken when idle,
// hovered, pressed and finished. The expected logs depend on the whole sequence, so an added step
// changes what follows.
TEST_F(ControlsScreenTest, OneOfEachControlAnswersHoverPressAndRelease) {
    ScreenRoot root;
    root.set_dimensions({screen_width, screen_height});
    ImagePushButton play(&root, "root/screen/play");
    ImageCheckButton music(&root, "root/screen/music");
    StringPushButton ok(&root, "root/screen/ok", "root/screen/style");
    StringButton quit(&root, "root/screen/quit", "");
    StaticText title(&root, "root/screen/title");
    ListBox names(root.widget(), "root/screen/names");
    EditBox name(root.widget(), "root/screen/name");
    Slidebar volume(root.widget(), "root/screen/volume");
    Button plain(&root, "root/screen/plain");
    TextSpotProp score(&root, "screen/score", "root/screen/score", common_property_manager_id);
    root.label = score.spot();
    play.set_tooltip(create_text_tooltip("root/screen/tip", L""));
    for (const wchar_t* line : {L"Alice", L"Bob", L"Carmen with a long name", L"Dan", L"Eve"})
        names.add_line(line);
    ASSERT_NE(names.scroll_bar(), nullptr);
    name.set_text(L"Dora");
    volume.set_value_percent(40);
    manager_.width = screen_width;
    manager_.height = screen_height;
    // Equal rectangles keep mouse coordinates the same as screen pixels.
    manager_.SetMouseRects(Lumo::Rect(0, 0, screen_width, screen_height), Lumo::Rect(0, 0, screen_width, screen_height));
    manager_.AddChild(root.widget());

    Log log;
    play.set_on_click([&] { log.push_back("play clicked"); });
    music.set_on_check_changed([&](bool on) { log.push_back(on ? "music on" : "music off"); });
    ok.set_on_click([&] { log.push_back("ok clicked"); });
    quit.set_on_click([&] { log.push_back("quit clicked"); });
    names.set_on_select([&](int index) { log.push_back("name " + std::to_string(index)); });
    plain.set_on_click([&] { log.push_back("plain clicked"); });

    expect_frame(root, "controls_screen_idle");

    move(20, 15);
    EXPECT_TRUE(play.is_active());
    expect_frame(root, "controls_screen_hover");
    // The hovered button's tooltip is what the resting cursor shows.
    send(platform::msg::MouseHover, 20, 15);
    ASSERT_NE(system_.tooltip(), nullptr);
    EXPECT_EQ(static_cast<TextTooltip&>(*system_.tooltip()).text(), L"Start the day");

    click(20, 15);
    move(65, 15);
    click(65, 15);
    // The skin gives ok no dimensions, so the point lies just 2 pixels inside its corner at (100,
    // 10); quit is hit the same way.
    move(102, 12);
    press(102, 12);
    // Taken between press and release, the only time the selected look can be seen.
    expect_frame(root, "controls_screen_pressed");
    release(102, 12);
    move(102, 42);
    press(102, 42);
    move(150, 42);  // dragged off the button and released there: no click
    release(150, 42);
    move(30, 85);   // the second line of the list
    click(30, 85);
    move(161, 11);
    click(161, 11);

    // "quit clicked" is missing because of the drag, and "name 1" is the second line, counted from
    // zero.
    EXPECT_EQ(log, (Log{"play clicked", "music on", "ok clicked", "name 1", "plain clicked"}));
    EXPECT_EQ(plain.current_image(), images_[12].get());  // active again after the click
    // Going straight from ok to quit, the new button is activated before the old one is
    // deactivated. Play is deactivated earlier because the cursor crossed the silent music button
    // in between. Dragging off quit deactivates it while it is still pressed, so its deselected
    // sound comes last.
    EXPECT_EQ(sounds(), (Log{"play_activated", "play_selected", "play_deselected", "play_deactivated",
                             "ok_activated", "ok_selected", "ok_deselected", "quit_activated", "ok_deactivated",
                             "quit_selected", "quit_deactivated", "quit_deselected"}));
    EXPECT_TRUE(music.is_checked());
    expect_frame(root, "controls_screen_after");
}

}  // namespace
