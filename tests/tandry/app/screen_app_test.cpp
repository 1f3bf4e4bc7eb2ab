// A whole in-house application on the headless window system: a menu with a modal dialog over
// it. Input injected as raw events goes through the real window procedures and the queue to
// the controls and the screens' hooks, Escape pops the dialog, and the frame with the dialog up
// matches the golden picture (HARVORA_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/display/Color.h"
#include "framework/display/Rect.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/headless/headless_control.h"
#include "platform/presentation.h"
#include "platform/virtual_keys.h"
#include "tandry/app/app.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/skin/resource_manager.h"
#include "tandry/screens/root_control.h"
#include "tandry/screens/screen_system.h"
#include "tandry/skin/skin.h"
#include "tandry/controls/static_controls.h"
#include "tests/support/picture_files.h"
#include "tests/tandry/support/app_test_support.h"

namespace {

using namespace tovek::tandry;
using WholeAppScreens = tovek::tandry::ScreenSystem;

// The element names form the skin paths the screens ask for, such as root/menu/play. Positions
// count from the parent: the ok button at 50; 60 lies at 130; 130 in the window once the dialog
// stands at 80; 70.
const char* app_skin_xml = R"(<root>
  <menu position="0; 0" dimensions="320; 240">
    <backdrop position="0; 0" dimensions="320; 240"/>
    <play position="40; 160" dimensions="100; 40"/>
  </menu>
  <dialog position="0; 0" dimensions="160; 100">
    <panel position="0; 0" dimensions="160; 100"/>
    <ok position="50; 60" dimensions="60; 24"/>
  </dialog>
</root>)";

// The ids of the two screens' groups equal the paths MenuScreen and DialogScreen pass to
// BasicScreen, so a renamed screen has to be changed in both places.
const char* app_manifest_xml = R"(<ResourceManifest>
  <Resources id="Common"/>
  <Resources id="root/menu"/>
  <Resources id="root/dialog"/>
</ResourceManifest>)";

// A filled rectangle that counts the left presses on it that no control above took.
class PressPad : public StaticFillRect {
public:
    // The fill starts at 0, 0 in the control's own coordinates and takes the dimensions read at
    // construction, so the skins are made before the screens.
    PressPad(Control* parent, const std::string& skin_path, const Lumo::Color& color) : StaticFillRect(parent, skin_path) {
        set_rect(Lumo::Rect(0, 0, dimensions().width, dimensions().height));
        set_color(color);
    }
    // Letting through this one event type is what makes the reference cast in on_event work; it
    // would throw std::bad_cast for another type.
    EventFilterResult wants_event(const events::Event& event) override {
        return dynamic_cast<const SelectPressEvent*>(&event) != nullptr;
    }
    EventResult on_event(const events::Event& event) override {
        const auto& press = dynamic_cast<const SelectPressEvent&>(event);
        // A press already taken elsewhere, or outside the pad, is passed on uncounted. Returning
        // true below reports the press as handled.
        if (press.processed_by() || !contains(press.cursor_position())) return false;
        ++presses;
        return true;
    }
    int presses = 0;
};

// The backdrop is a PressPad over the whole screen, so a press on play also lies on it. Each pad
// has its own count, which shows which of the two took the press.
class MenuScreen : public BasicScreen {
public:
    explicit MenuScreen(WholeAppScreens* system)
        : BasicScreen(system, "root/menu"),
          backdrop(control(), "root/menu/backdrop", Lumo::Color(40, 90, 160)),
          play(control(), "root/menu/play", Lumo::Color(230, 200, 40)) {}
    void on_select_press() override { ++screen_presses; }
    PressPad backdrop;
    PressPad play;
    int screen_presses = 0;
};

class DialogScreen : public BasicScreen {
public:
    explicit DialogScreen(WholeAppScreens* system)
        : BasicScreen(system, "root/dialog"),
          panel(control(), "root/dialog/panel", Lumo::Color(220, 220, 220)),
          ok(control(), "root/dialog/ok", Lumo::Color(30, 160, 60)) {}
    // The dialog pops itself from inside its own hook. That leaves the object alive, since the
    // test owns it and reads both counters afterwards.
    void on_escape() override {
        ++escapes;
        screen_system()->pop_screen();
    }
    void on_popped() override { ++pops; }
    PressPad panel;
    PressPad ok;
    int escapes = 0;
    int pops = 0;
};

class ScreensApplication : public tandry_test::AppFixture {
protected:
    // The application goes first, then the skins, then the fixture's own cleanup. A test may have
    // dropped the application already; resetting an empty pointer does nothing.
    void TearDown() override {
        app_.reset();
        release_skins();
        AppFixture::TearDown();
    }
    void run(int updates) {
        for (int i = 0; i < updates; ++i) app_->RunOneUpdate();
    }
    // The move comes first, so the cursor is at the point when the button goes down. The events
    // are only injected here; the test calls run() before it looks at their effect.
    void click(int x, int y) {
        const platform::WindowId window = app_->mainWindow;
        platform::headless::inject(window, platform::RawMouseMove{platform::Point{x, y}, {}});
        platform::headless::inject(window, platform::RawMouseButton{platform::MouseButton::Left, true, {x, y}, {}});
        platform::headless::inject(window, platform::RawMouseButton{platform::MouseButton::Left, false, {x, y}, {}});
    }
    void press_key(std::uint8_t key) {
        platform::headless::inject(app_->mainWindow, platform::RawKey{key, true, {}, platform::KeyLocation::Standard});
        platform::headless::inject(app_->mainWindow, platform::RawKey{key, false, {}, platform::KeyLocation::Standard});
    }

    std::unique_ptr<tandry_test::ScreensApp> app_;
};

TEST_F(ScreensApplication, AModalDialogOverTheMenuTakesTheInputDrawsDimmedAboveItAndEscapeClosesIt) {
    app_ = std::make_unique<tandry_test::ScreensApp>();
    start_app(*app_, "TandryScreensApp", R"(dt="0.01")");
    make_skins(*app_, app_skin_xml, "<root/>", app_manifest_xml);

    WholeAppScreens* system = app_->screen_system();
    auto menu = std::make_unique<MenuScreen>(system);
    auto dialog = std::make_unique<DialogScreen>(system);
    // The system gets plain pointers and the test keeps ownership, so the screens must stay alive
    // while they are on the stack.
    system->push_screen(menu.get());
    system->push_modal_screen(dialog.get());
    run(10);
    ASSERT_TRUE(dialog->is_top());
    // The skin places the dialog at 0; 0, yet it is shown centred: (320 - 160) / 2 = 80 and (240 -
    // 100) / 2 = 70.
    EXPECT_EQ(dialog->control()->position(), tovek::math::Point2I(80, 70));

    click(80 + 55, 70 + 65);  // on the dialog's button
    // The point is inside play, which spans 40 to 140 by 160 to 200, but left of the dialog, which
    // begins at x 80. So it is the overlay and not the dialog itself that must hold the press
    // back.
    click(60, 170);           // on the menu's button, under the dialog's overlay
    run(5);
    EXPECT_EQ(dialog->ok.presses, 1);
    EXPECT_EQ(menu->play.presses, 0);
    EXPECT_EQ(menu->screen_presses, 0);

    const auto frame = platform::last_presented_frame(app_->mainWindow);
    ASSERT_TRUE(frame.has_value());
    displaytest::Picture picture{frame->width, frame->height, frame->argb};
    // An empty difference means the frame matches the golden picture; otherwise the text appears
    // in the failure message.
    EXPECT_EQ(displaytest::golden_difference(std::string(HARVORA_TEST_FIXTURES) + "/tandry/modal_dialog_over_menu.png",
                                             picture),
              "");

    press_key(platform::vk::Escape);
    run(5);
    EXPECT_EQ(dialog->escapes, 1);
    EXPECT_EQ(dialog->pops, 1);
    EXPECT_TRUE(menu->is_top());
    // The same click as before now counts, which proves that the point was right and that the open
    // dialog was what stopped it.
    click(60, 170);
    run(5);
    EXPECT_EQ(menu->play.presses, 1);

    // The screens outlive the application.
    app_.reset();
    dialog.reset();
    menu.reset();
}

}  // namespace
