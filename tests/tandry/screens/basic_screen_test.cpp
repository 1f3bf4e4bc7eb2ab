// Basic screens on their screen system: what a push and a pop put into and take out of the
// widget tree and in which order the hooks run, the dimming overlay, transitions, the root
// control's backgrounds and its routing of presses, Enter and Escape, and screens that outlive
// their system or its widget manager.
#include "tandry/screens/basic_screen.h"
#include "tandry/controls/control_impl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/Rect.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/files.h"
#include "platform/virtual_keys.h"
#include "platform/window_messages.h"
#include "tandry/skin/mesh_animation_loader.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/skin/resource_manager.h"
#include "tandry/screens/root_control.h"
#include "tandry/screens/screen_system.h"
#include "tandry/skin/skin.h"
#include "tandry/controls/static_controls.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/skin_resource_support.h"
#include "tests/tandry/support/tandry_test_support.h"

// The mesh-animation library's types as this test's loader makes them: an animation knows the
// file it came from, a render its animation and how far it was advanced and how often drawn.
namespace tovek::tandry::a3d {
class Animation {
public:
    std::string path;
};
class AnimationRender {
public:
    // has_animation answers from this pointer alone, so a render without a mesh is one that has no
    // animation.
    std::shared_ptr<Animation> mesh;
    float seconds = 0.0f;
    int draws = 0;
};
}  // namespace tovek::tandry::a3d

namespace {

using namespace tovek::tandry;
using BoundSystem = tovek::tandry::ScreenSystem;
using skin_test_support::ImageFileHost;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;
namespace msg = platform::msg;
using Log = std::vector<std::string>;

// The sizes are chosen to make defaults visible. The dialog's position of 7; 9 differs from the
// centred place a modal push gives it, "bare" has neither size nor picture, and "picture" has a
// size of 0; 0 so that its root has to take the picture's. The four roots "named" to "inside" get
// their backgrounds from the common skin.
const char* screens_skin_xml = R"(<root>
  <menu position="0; 0" dimensions="320; 240"/>
  <dialog position="7; 9" dimensions="100; 80">
    <ok position="10; 10" dimensions="40; 20"/>
  </dialog>
  <bare position="0; 0"/>
  <named position="0; 0" dimensions="320; 240"/>
  <typed position="0; 0" dimensions="320; 240"/>
  <pictured position="0; 0" dimensions="320; 240"/>
  <inside position="0; 0" dimensions="320; 240"/>
  <picture position="0; 0" dimensions="0; 0">
    <background-image path="img/picture.png"/>
  </picture>
</root>)";

// The menu's picture is tied to it by the id root/menu/background alone, as its skin entry names
// none. The group of root/picture is empty because that skin entry names its file itself, as
// img/picture.png, which the tests serve from data/img/picture.png.
const char* screens_manifest_xml = R"(<ResourceManifest>
  <Resources id="Common"/>
  <Resources id="root/menu"><Image id="root/menu/background" path="data/img/menu.png" nopal="1"/></Resources>
  <Resources id="root/dialog"/>
  <Resources id="root/bare"/>
  <Resources id="root/picture"/>
  <Resources id="root/named"/>
  <Resources id="root/typed"/>
  <Resources id="root/pictured"/>
  <Resources id="root/inside"/>
</ResourceManifest>)";

// Backgrounds of the common skin: a name without extension, a name with it, a picture, and
// a name the skin finds below the data folder itself.
const char* backgrounds_common_xml = R"(<root>
  <named><backgroundA3D-image path="anim/hill"/></named>
  <typed><backgroundA3D-image path="anim/tree.a3d"/></typed>
  <pictured><backgroundA3D-image path="img/sky.png"/></pictured>
  <inside><backgroundA3D-image path="anim/cave.a3d"/></inside>
</root>)";

// Loads the ".a3d" files that exist on disk.
class DiskMeshLoader : public MeshAnimationLoader, public BackgroundAnimationDriver {
public:
    // Answers null for a file that is missing or has another extension, which lets a caller try
    // the next spelling of a name. Relative paths count from the current directory, which the
    // fixture sets to its temporary folder.
    std::shared_ptr<a3d::Animation> load(const std::string& path, int texture_mode) override {
        // Noted before the checks, so the list holds the failed attempts as well.
        loads.push_back(path + " " + std::to_string(texture_mode));
        // The length test has to come before substr: for a path shorter than four characters,
        // size() - 4 would wrap around to a huge offset and substr would throw.
        if (!platform::exists(path) || path.size() < 4 || path.substr(path.size() - 4) != ".a3d")
            return nullptr;
        auto mesh = std::make_shared<a3d::Animation>();
        mesh->path = path;
        return mesh;
    }
    std::shared_ptr<a3d::AnimationRender> make_render(std::shared_ptr<a3d::Animation> animation) override {
        auto render = std::make_shared<a3d::AnimationRender>();
        set_animation(*render, std::move(animation));
        return render;
    }
    bool has_animation(const a3d::AnimationRender& render) const override { return render.mesh != nullptr; }
    void set_animation(a3d::AnimationRender& render, std::shared_ptr<a3d::Animation> animation) override {
        render.mesh = std::move(animation);
    }
    // Adds up the time rather than replacing it, so a test can tell one step of 0.25 from several.
    void advance(a3d::AnimationRender& render, float seconds) override { render.seconds += seconds; }
    void render(a3d::AnimationRender& render, Lumo::Graphics&) override { ++render.draws; }
    std::vector<std::string> loads;
};

// Records its hooks into a shared log, each with the screen's name.
class LoggedScreen : public BasicScreen {
public:
    // The log may be null for tests that do not look at the hooks. Otherwise it must outlive the
    // screen, because the destructor still writes to it.
    LoggedScreen(BoundSystem* system, const std::string& skin_path, std::string name, Log* log)
        : BasicScreen(system, skin_path), name_(std::move(name)), log_(log) {}
    ~LoggedScreen() override { note("destroyed"); }

    // The note comes before the base class runs, here and in the other hooks that call it, so
    // anything the base call sets off is logged after its cause.
    void on_activate() override { note("activate"), BasicScreen::on_activate(); }
    void on_deactivate() override {
        note("deactivate");
        BasicScreen::on_deactivate();
        if (on_deactivated) on_deactivated();  // may destroy the screen: nothing may follow
    }
    void on_become_top() override { note("become_top"), BasicScreen::on_become_top(); }
    void on_lose_top() override { note("lose_top"); }
    void on_calculate() override {
        BasicScreen::on_calculate();
        if (on_step) on_step();
    }
    void attach_overlay() override { note("attach_overlay"), BasicScreen::attach_overlay(); }
    void start_push_effect() override { note("start_push_effect"), BasicScreen::start_push_effect(); }
    void detach_overlay() override { note("detach_overlay"), BasicScreen::detach_overlay(); }
    void on_popped() override { note("popped"); }
    void on_escape() override { note("escape"); }
    void on_enter() override { note("enter"); }
    void on_select_press() override { note("select_press"); }
    // The effects are lent by the test and not owned here. Null, the default, means the screen
    // comes and goes without a transition.
    ScreenEffect* push_effect() override { return push; }
    ScreenEffect* pop_effect() override { return pop; }
    void on_push_effect_finished() override { note("push_effect_finished"); }
    void on_pop_effect_finished() override { note("pop_effect_finished"); }

    ScreenEffect* push = nullptr;
    ScreenEffect* pop = nullptr;
    std::function<void()> on_step;
    // Called as the last act of on_deactivate, which lets a test destroy the screen from within
    // its own pop.
    std::function<void()> on_deactivated;

private:
    // Writes entries such as "dialog activate": the screen's name, a space and the hook. The tests
    // compare whole logs, so both the wording and the order count.
    void note(const std::string& what) {
        if (log_) log_->push_back(name_ + " " + what);
    }
    std::string name_;
    Log* log_;
};

// Runs for as many screen steps as it is told.
class CountedEffect : public PushScreenEffect {
public:
    // Nothing in this class lowers the count. The effect runs until a test sets left to 0, so the
    // test decides which calculate finds it ended. The starts and finishes are only counted,
    // without calling the base class.
    CountedEffect(BasicScreen* screen, int steps) : PushScreenEffect(screen), left(steps) {}
    bool is_running() const override { return left > 0; }
    void start() override { ++starts; }
    void finish() override { ++finishes; }
    int left;
    int starts = 0;
    int finishes = 0;
};

// A control that takes one key.
class KeyTaker : public Control {
public:
    KeyTaker(Control* parent, int key) : Control(parent, std::string()), key_(key) {}
    // Asks for every event and leaves the choice to on_event, which answers taken for a press of
    // its own key. For an event of another type the cast gives null and the answer is not taken.
    EventFilterResult wants_event(const events::Event&) override { return true; }
    EventResult on_event(const events::Event& event) override {
        const auto* press = dynamic_cast<const KeyPressEvent*>(&event);
        return press && press->key_code() == key_;
    }

private:
    int key_;
};

// Sets up a 320 x 240 screen with skins, pictures and properties of its own for each test. Screens
// are locals of the tests, so they are destroyed before the system, the manager and the log they
// point to.
class BasicScreens : public ::testing::Test {
protected:
    void SetUp() override {
        old_directory_ = platform::current_directory();
        // The skin, common skin and manifest are named by relative paths below, so the directory
        // has to change before they are read.
        platform::set_current_directory(temp_.file(""));
        temp_.write("skin.xml", screens_skin_xml);
        temp_.write("common.xml", "<root/>");
        temp_.write("resources.xml", screens_manifest_xml);
        host_.add_file("data/img/menu.png", 200, 150);
        host_.add_file("data/img/picture.png", 60, 50);
        // Both property managers are registered before any skin is created.
        registry_.add(common_property_manager_id, temp_.file("common_properties.xml"));
        registry_.add(lang_property_manager_id, temp_.file("lang_properties.xml"));
        set_property_manager_registry(&registry_);
        set_skin_file("skin.xml");
        set_common_skin_file("common.xml");
        set_resource_list("resources.xml");
        set_screen_dimensions(320, 240);
        // Reads the files named just above; a file rewritten later has no effect until its skin is
        // created again.
        create_skin(&resources_);
        create_common_skin(&resources_);
        manager_.width = 320;
        manager_.height = 240;
        manager_.SetMouseRects(Lumo::Rect(0, 0, 320, 240), Lumo::Rect(0, 0, 320, 240));
    }
    void TearDown() override {
        registry_.suppress_saving();
        // Runs before the fixture's members are destroyed, so the process has left the temporary
        // folder by the time temp_ goes.
        platform::set_current_directory(old_directory_);
    }
    // The children from the bottom to the top, so back() is the widget that lies above the others.
    // Returned as a copy that can be compared with a whole list.
    std::vector<Lumo::Widget*> tree() const {
        return std::vector<Lumo::Widget*>(manager_.GetChildren().begin(), manager_.GetChildren().end());
    }
    // Sends the key through the system's message entry, so it takes the same route through the
    // widget tree as real input. The last argument of 0 marks a first press, not a repeat.
    void key(int code) { system_.process_message(msg::KeyDown, code, 0); }

    test_support::TempFolder temp_{"tandry-screens"};
    std::string old_directory_;
    ImageFileHost host_;
    ResourceManager resources_{&host_};
    // After the pictures' host and manager: the skins in it go before them.
    tandry_test::FreshLibraryState fresh_state_;
    PropertyManagerRegistry registry_;
    Lumo::WidgetManager manager_{nullptr};
    // Declared after manager_ and resources_, so it is destroyed before both of the objects it
    // points to.
    BoundSystem system_{&manager_, &resources_};
    Log log_;
};

// Follows one modal push and pop over a plain screen and compares the full hook order and the full
// widget tree after each. The menu is not deactivated by the push, so the pop gives it become_top
// but no second activate.
TEST_F(BasicScreens, AModalPushAddsOverlayAndRootAboveTheMenuAndAPopTakesThemOutInOrder) {
    LoggedScreen menu(&system_, "root/menu", "menu", &log_);
    LoggedScreen dialog(&system_, "root/dialog", "dialog", &log_);
    system_.push_screen(&menu);
    // A push is only a request until calculate carries it out, so each change in these tests needs
    // the call before its result can be checked.
    system_.calculate();
    EXPECT_EQ(tree(), (std::vector<Lumo::Widget*>{menu.overlay()->widget(), menu.control()->widget()}));
    EXPECT_FALSE(menu.overlay()->is_visible()) << "shown only for modal screens";
    log_.clear();

    system_.push_modal_screen(&dialog);
    system_.calculate();
    EXPECT_EQ(log_, (Log{"menu lose_top", "dialog attach_overlay", "dialog start_push_effect", "dialog become_top",
                         "dialog activate"}));
    EXPECT_EQ(tree(), (std::vector<Lumo::Widget*>{menu.overlay()->widget(), menu.control()->widget(),
                                                  dialog.overlay()->widget(), dialog.control()->widget()}));
    EXPECT_EQ(system_.modal_count(), 1);
    EXPECT_TRUE(dialog.overlay()->is_visible());
    EXPECT_TRUE(menu.is_active()) << "a modal push leaves the screen below active";
    // The centre comes from the screen and the root: (320 - 100) / 2 = 110 and (240 - 80) / 2 =
    // 80. The skin's 7; 9 is overridden.
    EXPECT_EQ(dialog.control()->position(), Point2I(110, 80)) << "a modal root is centred";
    EXPECT_EQ(dialog.control()->widget()->flagsMod.addFlags, 63);
    log_.clear();

    system_.pop_screen();
    system_.calculate();
    EXPECT_EQ(log_, (Log{"dialog deactivate", "dialog lose_top", "dialog detach_overlay", "dialog popped",
                         "menu become_top"}));
    EXPECT_EQ(tree(), (std::vector<Lumo::Widget*>{menu.overlay()->widget(), menu.control()->widget()}));
    EXPECT_EQ(system_.modal_count(), 0);
    EXPECT_EQ(dialog.control()->widget()->flagsMod.removeFlags, 63) << "a covered or popped root takes no pass";
}

// A second push of a stacked screen moves it instead of adding it twice: the tree still holds four
// widgets, with the menu's pair now last.
TEST_F(BasicScreens, AStackedScreenPushedAgainComesToTheTopOfTheTreeAndSeesInputFirst) {
    LoggedScreen menu(&system_, "root/menu", "menu", &log_);
    LoggedScreen other(&system_, "root/bare", "other", &log_);
    // Sits on the screen that ends up covered and would take Escape if it were asked before the
    // top screen's root. The menu's log entry proves that it was not.
    KeyTaker escape_taker(other.control(), 27);
    system_.push_screen(&menu);
    system_.push_screen(&other);
    system_.calculate();
    system_.push_screen(&menu);  // back to the menu; the other screen stays below it
    system_.calculate();
    EXPECT_EQ(tree(), (std::vector<Lumo::Widget*>{other.overlay()->widget(), other.control()->widget(),
                                                  menu.overlay()->widget(), menu.control()->widget()}));
    log_.clear();
    key(27);
    EXPECT_EQ(log_, (Log{"menu escape"})) << "the covered screen's controls come after the top screen's root";
}

// The alpha is fixed in the constructor from the number of modal screens on the stack at that
// moment: 128 with none and 64 with one.
TEST_F(BasicScreens, TheOverlayDimsLessForEachModalScreenBelowWhenTheScreenIsMade) {
    LoggedScreen menu(&system_, "root/menu", "menu", nullptr);
    EXPECT_EQ(menu.overlay()->color().alpha, 128);
    // Made before any modal screen is on the stack, so its own later push plays no part in its
    // alpha.
    LoggedScreen first(&system_, "root/dialog", "first", nullptr);
    system_.push_screen(&menu);
    system_.push_modal_screen(&first);
    system_.calculate();
    // Made only after calculate has put the first modal screen on the stack, so it counts one.
    LoggedScreen second(&system_, "root/dialog", "second", nullptr);
    EXPECT_EQ(second.overlay()->color().alpha, 64);
    system_.push_modal_screen(&second);
    system_.calculate();
    EXPECT_EQ(second.overlay()->color().alpha, 64) << "the count at construction holds";
    EXPECT_EQ(second.overlay()->dimensions(), Dimensions2I(320, 240));

    second.set_overlay_alpha(0.5f);
    // 0.5 of 255 is 127.5, which is stored as 128. The getter therefore gives back 128 / 255,
    // about 0.502, and not the 0.5 that was set.
    EXPECT_EQ(second.overlay()->color().alpha, 128);
    EXPECT_FLOAT_EQ(second.overlay_alpha(), 128.0f / 255.0f);
}

// The modal count has to follow screens that vanish without a regular pop, both from the middle of
// the stack and during their own pop.
TEST_F(BasicScreens, AModalScreenDestroyedOnTheStackOrInsideItsOwnPopLeavesTheCountRight) {
    LoggedScreen menu(&system_, "root/menu", "menu", &log_);
    auto first = std::make_unique<LoggedScreen>(&system_, "root/dialog", "first", &log_);
    // A bare pointer because the screen deletes itself; an owner here would delete it a second
    // time. The pointer must not be used after the pop has been carried out.
    auto* second = new LoggedScreen(&system_, "root/dialog", "second", &log_);
    system_.push_screen(&menu);
    system_.push_modal_screen(first.get());
    system_.push_modal_screen(second);
    system_.calculate();
    ASSERT_EQ(system_.modal_count(), 2);

    first.reset();  // in the middle of the stack
    // The count falls at once in the destructor, with no calculate in between.
    EXPECT_EQ(system_.modal_count(), 1);

    // The top destroys itself in its own deactivation, the first hook of its pop.
    second->on_deactivated = [second] { delete second; };
    // Only asks for the pop. The screen is still alive here, and its deletion happens inside the
    // calculate below, after the log has been cleared.
    system_.pop_screen();
    log_.clear();
    system_.calculate();
    // A regular pop would go on with lose_top, detach_overlay and popped. None of them may follow
    // here, since the screen is gone after its first hook, yet the menu still has to become the
    // top.
    EXPECT_EQ(log_, (Log{"second deactivate", "second destroyed", "menu become_top"}));
    EXPECT_EQ(system_.modal_count(), 0);
    EXPECT_TRUE(menu.is_top());
    EXPECT_EQ(tree(), (std::vector<Lumo::Widget*>{menu.overlay()->widget(), menu.control()->widget()}));
}

// While a push effect runs, its own control stands in the tree and the screen and its overlay stay
// hidden. The effect can end by itself, which calls the finished hook, or be cut short by
// deactivation, which does not.
TEST_F(BasicScreens, APushEffectHidesTheScreenUntilItEndsAndDeactivationEndsItEarly) {
    LoggedScreen menu(&system_, "root/menu", "menu", &log_);
    LoggedScreen dialog(&system_, "root/dialog", "dialog", &log_);
    CountedEffect effect(&dialog, 2);
    dialog.push = &effect;
    system_.push_screen(&menu);
    system_.push_modal_screen(&dialog);
    system_.calculate();  // started, then polled once in the same calculate
    EXPECT_EQ(effect.starts, 1);
    EXPECT_TRUE(effect.is_active());
    EXPECT_FALSE(dialog.control()->is_visible());
    EXPECT_FALSE(dialog.overlay()->is_visible()) << "activation does not show it while the effect runs";
    EXPECT_EQ(tree().back(), effect.control()->widget()) << "the effect control lies above everything";
    // From here the effect reports that it has ended. Nothing changes until the next calculate
    // polls it, finishes it and shows the screen.
    effect.left = 0;
    log_.clear();
    system_.calculate();
    EXPECT_EQ(effect.finishes, 1);
    EXPECT_FALSE(effect.is_active());
    EXPECT_TRUE(dialog.control()->is_visible());
    EXPECT_TRUE(dialog.overlay()->is_visible());
    EXPECT_EQ(tree().back(), dialog.control()->widget());
    EXPECT_EQ(log_, (Log{"dialog push_effect_finished"}));

    // A plain push over a screen whose push effect still runs ends it without the hook.
    system_.pop_screen();
    // Takes the dialog off the stack, so that the next push is a new one and starts its effect
    // again.
    system_.calculate();
    // With 5 left and nothing to lower it, this effect is sure to be running still when the other
    // screen covers the dialog.
    CountedEffect again(&dialog, 5);
    dialog.push = &again;
    system_.push_screen(&dialog);
    system_.calculate();
    LoggedScreen other(&system_, "root/bare", "other", &log_);
    log_.clear();
    system_.push_screen(&other);
    system_.calculate();
    // Finished exactly once, by the deactivation. The dialog is made visible again as well, so an
    // interrupted effect does not leave it hidden.
    EXPECT_EQ(again.finishes, 1);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "dialog push_effect_finished"), 0);
    EXPECT_TRUE(dialog.control()->is_visible());
}

// A pop with an effect takes two calculates: the first ends the effect and puts the pop request in
// the queue, the second carries it out.
TEST_F(BasicScreens, APopEffectRunsBeforeThePopIsRequested) {
    LoggedScreen menu(&system_, "root/menu", "menu", &log_);
    LoggedScreen dialog(&system_, "root/dialog", "dialog", &log_);
    PushScreenEffect fade(&dialog);
    dialog.pop = &fade;
    system_.push_screen(&menu);
    system_.push_screen(&dialog);
    system_.calculate();
    log_.clear();
    // Hides the screen at once but leaves it on the stack, where it is until the effect has ended.
    dialog.start_pop_effect();
    EXPECT_FALSE(dialog.control()->is_visible());
    system_.calculate();
    // No deactivate yet: the hook for the end of the effect comes before any part of the pop
    // itself.
    EXPECT_EQ(log_, (Log{"dialog pop_effect_finished"}));
    EXPECT_FALSE(system_.requests_empty());
    system_.calculate();
    EXPECT_TRUE(menu.is_top());
}

// The root is the last to be asked: its child controls see a key first, and what they leave goes
// to the hooks of the screen, provided that screen is the top.
TEST_F(BasicScreens, TheTopRootHandsUntakenPressesEnterAndEscapeToItsScreen) {
    LoggedScreen menu(&system_, "root/menu", "menu", &log_);
    LoggedScreen dialog(&system_, "root/dialog", "dialog", &log_);
    KeyTaker ok(dialog.control(), 13);
    system_.push_screen(&menu);
    system_.push_modal_screen(&dialog);
    system_.calculate();
    log_.clear();

    key(13);  // taken by the dialog's button
    key(27);
    // The point 0; 0 lies outside the dialog's root, which is centred at 110; 80, and the press
    // still reaches the dialog's hook.
    system_.process_message(msg::LButtonDown, 0, 0);
    system_.process_message(msg::KeyDown, 27, 1 << 30);  // a repeat calls the hook again
    // Key 13 leaves no "dialog enter" because the child control took it.
    EXPECT_EQ(log_, (Log{"dialog escape", "dialog select_press", "dialog escape"}));

    // A non-modal cover: the menu's root answers not taken and calls nothing.
    LoggedScreen other(&system_, "root/bare", "other", &log_);
    // Both requests wait in the queue and are carried out in order by one calculate, which leaves
    // the menu covered by a plain screen.
    system_.pop_screen();
    system_.push_screen(&other);
    system_.calculate();
    log_.clear();
    // Given straight to the roots below, past the system, so that each root's own answer can be
    // seen.
    KeyPressEvent escape(system_.input(), 27, false);
    EXPECT_FALSE(menu.control()->on_event(escape).value);
    // A modal screen that is not the top answers taken, without its hook.
    EXPECT_TRUE(other.control()->on_event(escape).value);
    // Up to here the other screen is the top, though not modal, which is why its root took Escape.
    // Covered by the modal dialog, the same root answers not taken, and the log shows the dialog's
    // hook alone.
    system_.push_modal_screen(&dialog);
    system_.calculate();
    log_.clear();
    EXPECT_FALSE(other.control()->on_event(escape).value);
    EXPECT_TRUE(dialog.control()->on_event(escape).value);
    EXPECT_EQ(log_, (Log{"dialog escape"}));
}

// A root with dimensions keeps them and stretches its picture. A root of 0; 0 takes the picture's
// 60 x 50, and one without a picture has no background at all.
TEST_F(BasicScreens, BackgroundsAreStretchedToTheRootOrGiveItTheirSize) {
    LoggedScreen menu(&system_, "root/menu", "menu", nullptr);
    LoggedScreen picture(&system_, "root/picture", "picture", nullptr);
    LoggedScreen bare(&system_, "root/bare", "bare", nullptr);
    ASSERT_NE(menu.control()->background_image(), nullptr);
    EXPECT_EQ(menu.dimensions(), Dimensions2I(320, 240));
    EXPECT_EQ(picture.dimensions(), Dimensions2I(60, 50)) << "a root without dimensions takes the picture's";
    EXPECT_EQ(bare.control()->background_image(), nullptr);
    EXPECT_EQ(host_.loads["data/img/picture.png"], 1);

    // The 200 x 150 picture stretched over the 320 x 240 root: its corners land in the root's
    // (the stretch may blend a step, so the far corner is allowed one).
    Lumo::MemoryImage target;
    target.CreateEmpty(320, 240);
    Lumo::Graphics graphics(&target);
    menu.control()->render_at(graphics, 0, 0);
    // The mask drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(skin_test_support::pixel_at(target, 0, 0) & 0xFFFFFFu, 0u);
    // The test picture's colours tell the source pixel: red 199 and green 149 belong to its last
    // column and last row, since it is 200 wide and 150 high.
    const std::uint32_t corner = skin_test_support::pixel_at(target, 319, 239);
    EXPECT_NEAR(static_cast<int>((corner >> 16) & 0xFF), 199, 1);
    EXPECT_NEAR(static_cast<int>((corner >> 8) & 0xFF), 149, 1);
}

// Each background is first looked for as a mesh file; a name that leads to none is loaded as a
// picture.
TEST_F(BasicScreens, MeshBackgroundsAreFoundWithOrWithoutTheirExtensionAndOtherFilesArePictures) {
    temp_.write("common.xml", backgrounds_common_xml);
    temp_.write("anim/hill.a3d", "mesh");
    temp_.write("anim/tree.a3d", "mesh");
    temp_.write("data/anim/cave.a3d", "mesh");
    host_.add_file("img/sky.png", 30, 20);
    // SetUp has already made the common skin from an empty root, so it has to be made again to
    // pick up the backgrounds.
    create_common_skin(&resources_);
    DiskMeshLoader meshes;
    // One object serves as both loader and driver, and both have to be set: the first finds the
    // mesh, the second makes, advances and draws its render.
    set_mesh_animation_loader(&meshes);
    set_background_animation_driver(&meshes);

    struct Case {
        const char* skin_path;
        const char* mesh;  // null: a picture
    };
    // The expected paths show the lookup: anim/hill gains its extension, anim/tree.a3d is used as
    // it stands, and anim/cave.a3d exists only below data, so it is found as data/anim/cave.a3d.
    const Case cases[] = {
        {"root/named", "anim/hill.a3d"},
        {"root/typed", "anim/tree.a3d"},
        {"root/pictured", nullptr},
        {"root/inside", "data/anim/cave.a3d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin_path);
        LoggedScreen screen(&system_, c.skin_path, "screen", nullptr);
        ScreenControl& root = *screen.control();
        // Has to stop the test on a mismatch, because the lines below use the picture or the
        // render without checking for null.
        ASSERT_EQ(root.has_a3d_background(), c.mesh != nullptr);
        if (!c.mesh) {
            ASSERT_NE(root.background_image(), nullptr);
            EXPECT_EQ(root.background_image()->GetWidth(), 30);
            continue;
        }
        const a3d::AnimationRender& render = *root.a3d_background();
        EXPECT_EQ(render.mesh->path, c.mesh);
        // Calculating moves the animation on by the given time and drawing draws it, so after one
        // call of each the render shows 0.25 seconds and one draw.
        root.on_calculate(0.25f);
        Lumo::MemoryImage target;
        target.CreateEmpty(8, 8);
        Lumo::Graphics graphics(&target);
        root.on_draw(graphics);
        EXPECT_FLOAT_EQ(render.seconds, 0.25f);
        EXPECT_EQ(render.draws, 1);
    }
}

// A maker may answer null while it has no drawer to give. The root then asks again at each
// calculate and stops once it has one.
TEST_F(BasicScreens, TheInactiveDrawerIsAskedForUntilOneComesAndThenDrawsTheCoveredScreen) {
    int asked = 0;
    std::shared_ptr<Control> drawer;
    set_inactive_screen_drawer_maker([&](BasicScreen*) {
        ++asked;
        // Gives null for the first two calls and a new control on the third, which is also kept in
        // drawer for the comparison below.
        return asked < 3 ? nullptr : drawer = std::make_shared<Control>();
    });
    LoggedScreen menu(&system_, "root/menu", "menu", nullptr);
    for (int i = 0; i < 4; ++i) menu.control()->on_calculate(0.01f);
    // Four calculates but three questions: the fourth finds a drawer already there.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(menu.control()->inactive_drawer(), drawer);
    menu.control()->disable_inactive_drawer();
    EXPECT_FALSE(drawer->is_visible());
    EXPECT_FALSE(drawer->is_enabled());
    menu.control()->enable_inactive_drawer();
    EXPECT_TRUE(drawer->is_visible());
}

// Destroys manager, screens and system in an awkward order. There is nothing to assert: a touch of
// freed memory would show as a crash or in AddressSanitizer.
TEST_F(BasicScreens, ScreensThatOutliveTheirSystemOrItsManagerTouchNeither) {
    // Uses a manager and a system of its own, because those of the fixture live until the end and
    // cannot be destroyed midway.
    auto manager = std::make_unique<Lumo::WidgetManager>(nullptr);
    auto system = std::make_unique<BoundSystem>(manager.get(), &resources_);
    auto menu = std::make_unique<LoggedScreen>(system.get(), "root/menu", "menu", nullptr);
    auto dialog = std::make_unique<LoggedScreen>(system.get(), "root/dialog", "dialog", nullptr);
    system->push_screen(menu.get());
    system->push_modal_screen(dialog.get());
    system->calculate();
    // Has to come before the manager is destroyed: it is the notice by which a system bound to it
    // can let go while the manager still exists.
    BoundSystem::widget_manager_going(manager.get());
    manager.reset();
    // The dialog is still on the stack, so its destructor reaches the living system, whose manager
    // is already gone.
    dialog.reset();
    system.reset();
    // The last one left: neither the system nor the manager exists when this destructor runs.
    menu.reset();
}

}  // namespace
