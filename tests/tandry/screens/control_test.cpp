/*
 * Checks the base control through a subclass that writes each hook call to a log. A control takes
 * its place from the skin entry named by its path, follows the language properties of the same
 * path, and registers a layout holder through which an editor moves it. The tests change a control
 * by code, property, holder or widget callback, then compare its state and the exact hooks that
 * ran. Several destroy a parent or the control itself first, to show that links, holders and
 * managers let go of it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/property.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "tandry/controls/control.h"
#include "tandry/controls/control_impl.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/screens/screen_stack.h"
#include "tandry/skin/skin.h"
#include "tandry/properties/visual_holders_manager.h"
#include "tests/tandry/support/tandry_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace tovek::tandry;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

// "shared" is marked as used by several controls, and "odd" spells its alignment with a capital
// letter so that it is not recognised.
const char* skin_xml = R"(<root>
  <menu position="100; 50" dimensions="300; 200">
    <play position="10; 20" dimensions="80; 30"/>
    <shared position="1; 2" dimensions="3; 4" multi_instances="TRUE"/>
    <centered position="400; 5" dimensions="101; 10" align="center"/>
    <righted position="400; 5" dimensions="100; 10" align="right"/>
    <odd position="400; 5" dimensions="100; 10" align="Center"/>
  </menu>
</root>)";

// Overrides made here are not reached while the base constructor runs, so the log of a new control
// starts empty even when the skin has just placed it.
class Recorder : public Control {
public:
    using Control::Control;
    std::vector<std::string> log;
    int cut_height = -1;      // when set, every requested height is cut to it
    bool refuse_move = false;  // when set, every position request is turned back
    bool editable = false;
    // Null for a control that belongs to no screen, which then also counts as not being on the top
    // one.
    const screens::Screen* screen = nullptr;

    bool is_layout_editable() const override { return editable; }
    const screens::Screen* root_of_screen() const override { return screen; }
    bool root_screen_is_top() const override { return screen && screen->is_top(); }
    void on_calculate(float seconds) override { log.push_back("calculate " + std::to_string(seconds)); }
    void on_draw(Lumo::Graphics&) override { log.push_back("draw"); }
    void on_child_added() override { log.push_back("child_added"); }
    // The new position comes by reference before it is stored. Setting it back to the current one
    // cancels the move, and no position_changed follows.
    void on_position_changing(Point2I& p) override {
        log.push_back("position_changing");
        if (refuse_move)
            p = position();
    }
    void on_position_changed() override {
        Control::on_position_changed();
        log.push_back("position_changed");
    }
    // Works like the position hook, but may also settle for something in between: with a cut of
    // 80, a request for 200 x 100 becomes 200 x 80.
    void on_dimensions_changing(Dimensions2I& d) override {
        log.push_back("dimensions_changing");
        if (cut_height >= 0)
            d.height = std::min(d.height, cut_height);
    }
    void on_dimensions_changed() override {
        Control::on_dimensions_changed();
        log.push_back("dimensions_changed");
    }
    void on_visibility_changed() override { log.push_back("visibility"); }
    void on_enabled_changed() override { log.push_back("enabled"); }
    void on_select_press(int x, int y) override { log.push_back("select_press " + at(x, y)); }
    void on_select_release(int x, int y) override { log.push_back("select_release " + at(x, y)); }
    void on_select_double_click(int x, int y) override { log.push_back("select_double " + at(x, y)); }
    void on_context_press(int x, int y) override { log.push_back("context_press " + at(x, y)); }
    void on_context_release(int x, int y) override { log.push_back("context_release " + at(x, y)); }
    void on_context_double_click(int x, int y) override { log.push_back("context_double " + at(x, y)); }

private:
    static std::string at(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

using Log = std::vector<std::string>;

class ListedHolders : public TandryVisualHoldersManager {};

class ControlTest : public ::testing::Test {
protected:
    // The property managers and the language are in place before the skin is created, and the skin
    // before any test makes a control.
    void SetUp() override {
        registry_.add(common_property_manager_id, temp_.file("common.xml"));
        registry_.add(lang_property_manager_id, temp_.file("lang.xml"));
        set_property_manager_registry(&registry_);
        set_skin_file(temp_.write("skin_en.xml", skin_xml));
        set_language("en");
        create_skin(nullptr);
        TandryVisualHoldersManager::set_instance(&holders_);
    }
    void TearDown() override {
        registry_.suppress_saving();
    }
    // The group is the control's skin path and the key an attribute of its entry, such as
    // root/menu/play and position. The result is null when either is missing.
    tovek::properties::Property* property(const std::string& group, const std::string& key) {
        auto* found = lang_property_manager()->find_properties(group);
        return found ? found->find_property(key) : nullptr;
    }

    // Declared first and so destroyed last, after the registry and the holders whose addresses
    // SetUp gives to the library.
    tandry_test::FreshLibraryState fresh_state_;
    test_support::TempFolder temp_{"harvora-control"};
    PropertyManagerRegistry registry_;
    ListedHolders holders_;
};

TEST_F(ControlTest, PositionHooksRunOnlyForRealChanges) {
    Recorder control;
    // A new control already stands at 0; 0, so this request changes nothing and calls no hook.
    control.set_position(Point2I(0, 0));
    EXPECT_TRUE(control.log.empty());
    control.set_position(Point2I(5, 6));
    EXPECT_EQ(control.log, (Log{"position_changing", "position_changed"}));
    EXPECT_EQ(control.position(), Point2I(5, 6));
    control.log.clear();
    control.refuse_move = true;
    control.set_position(Point2I(9, 9));
    EXPECT_EQ(control.log, (Log{"position_changing"}));
    EXPECT_EQ(control.position(), Point2I(5, 6));
}

TEST_F(ControlTest, DimensionsAreClampedAndHooksRunOnlyForRealChanges) {
    Recorder control;
    control.set_dimensions(Dimensions2I(-5, 10));
    // The negative width becomes 0 while the height is kept. Asking for 0 x 10 afterwards is then
    // no change and must stay silent.
    EXPECT_EQ(control.dimensions(), Dimensions2I(0, 10));
    control.log.clear();
    control.set_dimensions(Dimensions2I(0, 10));
    EXPECT_TRUE(control.log.empty());
    control.set_visible(true);
    control.set_enabled(true);
    EXPECT_TRUE(control.log.empty());
    control.hide();
    control.disable();
    EXPECT_EQ(control.log, (Log{"visibility", "enabled"}));
    EXPECT_FALSE(control.is_visible());
    EXPECT_FALSE(control.is_enabled());
}

TEST_F(ControlTest, SkinPlacesTheControlAndItsPropertiesMoveIt) {
    Recorder control("root/menu/play");
    EXPECT_EQ(control.position(), Point2I(10, 20));
    EXPECT_EQ(control.dimensions(), Dimensions2I(80, 30));
    EXPECT_FALSE(control.is_multi_instance());
    ASSERT_EQ(holders_.holders().size(), 1u);
    // A change of the property moves the control at once, without a new calculate or a reload of
    // the skin.
    property("root/menu/play", "position")->set_value("30; 40");
    EXPECT_EQ(control.position(), Point2I(30, 40));
    property("root/menu/play", "dimensions")->set_value("7; 8");
    EXPECT_EQ(control.dimensions(), Dimensions2I(7, 8));
    // Moving in code does not write the property.
    control.set_position(Point2I(1, 1));
    EXPECT_EQ(property("root/menu/play", "position")->value(), "30; 40");
}

// An entry shared by several controls cannot be laid out through one of them, so the control is
// placed but gets no holder. A control without a path has no entry to edit and gets none either.
TEST_F(ControlTest, MultiInstanceEntryGetsNoLayoutHolder) {
    Recorder control("root/menu/shared");
    EXPECT_TRUE(control.is_multi_instance());
    EXPECT_EQ(control.position(), Point2I(1, 2));
    EXPECT_TRUE(holders_.holders().empty());
    Recorder plain;
    EXPECT_TRUE(holders_.holders().empty());
}

TEST_F(ControlTest, SkinAlignment) {
    struct Case {
        const char* path;
        int expected_x;
    };
    // The position is the anchor: centred gives 400 - 101 / 2 = 350 in whole numbers, right gives
    // 400 - 100 = 300. The unknown spelling and the entry without an alignment keep their x.
    for (const Case& c : {Case{"root/menu/centered", 350}, Case{"root/menu/righted", 300}, Case{"root/menu/odd", 400},
                          Case{"root/menu/play", 10}}) {
        Recorder control(c.path);
        apply_skin_align(&control);
        EXPECT_EQ(control.position().x, c.expected_x) << c.path;
    }
}

TEST_F(ControlTest, ParentLinksChildAndChildSurvivesItsParent) {
    auto menu = std::make_unique<Recorder>("root/menu");
    Recorder play(menu.get(), "root/menu/play");
    EXPECT_EQ(play.parent(), menu.get());
    // Written while play was being built: its constructor adds it to the parent, which is complete
    // by then and so reaches the override.
    EXPECT_EQ(menu->log, (Log{"child_added"}));
    EXPECT_EQ(play.widget()->parent, menu->widget());
    // The parent's 100; 50 plus the child's 10; 20.
    EXPECT_EQ(play.absolute_position(), Point2I(110, 70));
    EXPECT_EQ(control_of_widget(play.widget()), &play);
    menu.reset();
    EXPECT_EQ(play.parent(), nullptr);
    EXPECT_EQ(play.widget()->parent, nullptr);
}  // play's destructor must not reach the destroyed parent (ASan)

TEST_F(ControlTest, CenterInParent) {
    Recorder menu("root/menu");
    Recorder child(&menu, "");
    child.set_dimensions(Dimensions2I(101, 51));
    center_in_parent(&child);
    // The halves are cut off: (300 - 101) / 2 gives 99 and (200 - 51) / 2 gives 74.
    EXPECT_EQ(child.position(), Point2I(99, 74));
}

TEST_F(ControlTest, MaskedHitTest) {
    Recorder control;
    control.set_position(Point2I(10, 10));
    control.set_dimensions(Dimensions2I(4, 2));
    EXPECT_TRUE(control.contains(Point2I(13, 11)));
    // The far edge does not belong to the control: starting at 10 with a width of 4, its last
    // column is 13.
    EXPECT_FALSE(control.contains(Point2I(14, 11)));
    Lumo::MemoryImage mask;
    // Row by row, only the top byte, the alpha, decides. The white pixel with alpha 0 is not hit,
    // and the black one with alpha 1 is.
    const std::uint32_t pixels[] = {0xFF000000u, 0x00FFFFFFu, 0x01000000u, 0x00000000u};
    mask.SetBits(pixels, 2, 2);
    control.set_input_mask(&mask);
    mask.SetBits(pixels + 1, 1, 1);  // later changes of the given image do not count
    EXPECT_TRUE(control.contains(Point2I(10, 10)));
    EXPECT_FALSE(control.contains(Point2I(11, 10)));
    EXPECT_TRUE(control.contains(Point2I(10, 11)));
    EXPECT_FALSE(control.contains(Point2I(12, 10)));  // inside the control, outside the mask
    // Without a mask the whole rectangle counts again, including the point the mask had left out.
    control.set_input_mask(nullptr);
    EXPECT_TRUE(control.contains(Point2I(11, 10)));
}

TEST_F(ControlTest, MouseCallbacksReachTheHooks) {
    Recorder control;
    // The sign of the count picks the button, positive for select and negative for context, and
    // its size tells a single from a double click. A count of 3 reaches no hook, whether down or
    // up.
    struct Case {
        int signed_count;
        bool down;
        const char* expected;
    };
    const Case cases[] = {
        {1, true, "select_press 3,4"},     {2, true, "select_double 3,4"},    {1, false, "select_release 3,4"},
        {-1, true, "context_press 3,4"},   {-2, true, "context_double 3,4"},  {-1, false, "context_release 3,4"},
        {3, true, nullptr},                {3, false, nullptr},
    };
    for (const Case& c : cases) {
        control.log.clear();
        if (c.down)
            control.widget()->OnMouseDown(3, 4, c.signed_count);
        else
            control.widget()->OnMouseUp(3, 4, c.signed_count);
        EXPECT_EQ(control.log, c.expected ? Log{c.expected} : Log{}) << c.signed_count << c.down;
    }
}

TEST_F(ControlTest, DisabledControlIsNotCalculatedButStillDrawn) {
    Recorder control;
    control.set_dimensions(Dimensions2I(4, 4));
    control.log.clear();
    control.widget()->Update();
    // One update stands for a hundredth of a second, and to_string writes it with six decimals.
    EXPECT_EQ(control.log, (Log{"calculate 0.010000"}));
    control.disable();
    control.log.clear();
    control.widget()->Update();
    EXPECT_TRUE(control.log.empty());
    Lumo::MemoryImage target;
    target.CreateEmpty(8, 8);
    Lumo::Graphics graphics(&target);
    control.render_at(graphics, 2, 3);
    EXPECT_EQ(control.log, (Log{"draw"}));
    // The drawing offset of 2; 3 must be taken back afterwards, or later drawing on the same
    // graphics would be shifted.
    EXPECT_EQ(graphics.transX, 0.0f);
    control.hide();
    control.log.clear();
    control.render_at(graphics, 2, 3);
    EXPECT_TRUE(control.log.empty());
}

TEST_F(ControlTest, LayoutHolderWritesPropertiesAndAsksTheControl) {
    tovek::tandry::screens::ScreenSystem system;
    tovek::tandry::screens::Screen below(&system), top(&system);
    system.push_screen(&below);
    system.push_screen(&top);
    // Carries out both pushes, so that the second screen really is the top one below.
    system.calculate();

    Recorder control("root/menu/play");
    control.cut_height = 80;
    ASSERT_EQ(holders_.holders().size(), 1u);
    RectanglePropertyHolderBase* holder = holders_.holders().front();
    holder->set_dimensions(Dimensions2I(200, 100));
    EXPECT_EQ(property("root/menu/play", "dimensions")->value(), "200; 100");
    // The property keeps the 100 that was asked for, but the holder answers with what the control
    // accepted, cut to 80.
    EXPECT_EQ(holder->dimensions(), Dimensions2I(200, 80));
    holder->set_position(Point2I(5, 6));
    EXPECT_EQ(control.position(), Point2I(5, 6));
    EXPECT_EQ(holder->position(), Point2I(5, 6));
    control.log.clear();
    holder->set_position(Point2I(5, 6));
    EXPECT_TRUE(control.log.empty());

    // Visible to the editor only when editable, visible and on the top screen.
    EXPECT_FALSE(holder->is_visible());
    control.editable = true;
    EXPECT_FALSE(holder->is_visible());
    // The control has no screen of its own; it is found through the parent it is added to, so
    // changing the root's screen changes the answer for the child.
    Recorder root;
    root.add_child(&control);
    root.screen = &top;
    EXPECT_TRUE(holder->is_visible());
    EXPECT_TRUE(is_on_top_screen(&control));
    root.screen = &below;
    EXPECT_FALSE(holder->is_visible());
    root.screen = &top;
    control.hide();
    EXPECT_FALSE(holder->is_visible());
    // The root was made after the control and would be destroyed first, so the two are parted
    // before either goes.
    control.detach();
}

// GCC follows the control's freed address into the reference's answer, which the liveness
// record keeps null: nothing reads the freed control.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
// A destroyed control has to vanish from three places: references to it turn null, its holder
// leaves the list, and its properties no longer call it.
TEST_F(ControlTest, DestroyedControlStopsFollowingItsPropertiesAndLeavesTheEditor) {
    auto control = std::make_unique<Recorder>("root/menu/play");
    tovek::tandry::LivenessRef<Control> ref(control.get());
    control.reset();
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_TRUE(holders_.holders().empty());
    property("root/menu/play", "position")->set_value("1; 1");  // reaches no destroyed control
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The destructor takes the widget out of the manager by itself; the test never removes it. The
// manager is declared first, so it is still there when that happens.
TEST_F(ControlTest, RootControlInAManagerLeavesItWhenDestroyed) {
    Lumo::WidgetManager manager(nullptr);
    auto control = std::make_unique<Recorder>("root/menu");
    manager.AddChild(control->widget());
    control.reset();
    EXPECT_TRUE(manager.GetChildren().empty());
}

}  // namespace
