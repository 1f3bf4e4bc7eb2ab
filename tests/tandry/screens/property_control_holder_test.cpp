/*
 * Checks how a PropertyControlHolder ties a control's position and dimensions to properties stored
 * under a path. On construction stored values go to the control, and sizes that are not stored are
 * written back from the control or from defaults; after that, property changes reach the control
 * until the holder is destroyed. ControlWorld supplies the property storage and must exist before
 * any holder. The last test adds an editor list and a screen stack to see when a holder is listed
 * and when it counts as visible.
 */
#include <gtest/gtest.h>

#include "tandry/controls/control.h"
#include "tandry/controls/property_control_holder.h"
#include "tandry/screens/screen_stack.h"
#include "tandry/properties/visual_holders_manager.h"
#include "tests/tandry/support/controls_test_support.h"

namespace {

using namespace tovek::tandry;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;
using tandry_test::ControlWorld;

// Stands in for the root control of a screen. The answer is worked out from the pointer on each
// call, so a test can move the control tree to another screen by assigning the field; null means
// not on top.
class ScreenRootControl : public Control {
public:
    const screens::Screen* screen = nullptr;
    const screens::Screen* root_of_screen() const override { return screen; }
    bool root_screen_is_top() const override { return screen && screen->is_top(); }
};

class HolderList : public TandryVisualHoldersManager {};

TEST(PropertyControlHolder, StoredPositionMovesTheControlAtOnceAndLaterChangesFollow) {
    ControlWorld world("<root/>");
    ControlWorld::set("hud/score", "position", "300; 200");
    Control control;
    control.set_dimensions({40, 20});
    {
        // Only the position is stored beforehand, so the control takes (300, 200) but keeps its
        // own 40 by 20, which the holder writes to the property.
        PropertyControlHolder holder(&control, "hud/score", false);
        EXPECT_EQ(control.position(), Point2I(300, 200));
        EXPECT_EQ(control.dimensions(), Dimensions2I(40, 20));
        EXPECT_EQ(ControlWorld::value("hud/score", "dimensions"), "40; 20");

        ControlWorld::set("hud/score", "position", "7; 8");
        EXPECT_EQ(control.position(), Point2I(7, 8));
        holder.set_dimensions({90, 30});
        EXPECT_EQ(control.dimensions(), Dimensions2I(90, 30));
        EXPECT_EQ(holder.absolute_position(), Point2I(7, 8));
    }
    // Once the holder is gone its updaters are too: the control stays where it was.
    ControlWorld::set("hud/score", "position", "1; 1");
    EXPECT_EQ(control.position(), Point2I(7, 8));
    EXPECT_EQ(ControlWorld::value("hud/score", "position"), "1; 1");
}

TEST(PropertyControlHolder, UnsizedControlBecomesFiftyByFiftyAndExplicitDefaultsApply) {
    ControlWorld world("<root/>");
    Control control;
    PropertyControlHolder holder(&control, "new/group", false);
    EXPECT_EQ(control.dimensions(), Dimensions2I(50, 50));
    EXPECT_EQ(ControlWorld::value("new/group", "dimensions"), "50; 50");

    Control other;
    // The default size is completed per axis: width 0 becomes 50 while height 12 is kept. The last
    // argument picks the property manager, so the default one has no entry afterwards.
    PropertyControlHolder given(&other, "given", Point2I(3, 4), Dimensions2I(0, 12), common_property_manager_id);
    EXPECT_EQ(other.position(), Point2I(3, 4));
    EXPECT_EQ(other.dimensions(), Dimensions2I(50, 12));
    EXPECT_EQ(ControlWorld::value("given", "dimensions", common_property_manager_id), "50; 12");
    EXPECT_EQ(ControlWorld::value("given", "dimensions"), "<none>");
}

TEST(PropertyControlHolder, EditorListsItAndSeesItOnlyVisibleOnTheTopScreen) {
    ControlWorld world("<root/>");
    HolderList editor;
    // The editor must be the current instance before the holder is made, because the holder enters
    // itself in the list on construction.
    TandryVisualHoldersManager::set_instance(&editor);
    screens::ScreenSystem system;
    screens::Screen below(&system), top(&system);
    system.push_screen(&below);
    system.push_screen(&top);
    system.calculate();

    ScreenRootControl root;
    root.screen = &top;
    Control label;
    // The label knows no screen itself; whether its screen is on top has to come from the root it
    // is attached to.
    root.add_child(&label);
    {
        PropertyControlHolder holder(&label, "label", true);
        ASSERT_EQ(editor.holders().size(), 1u);
        EXPECT_EQ(editor.holders().front(), &holder);
        EXPECT_TRUE(holder.is_visible());
        root.screen = &below;
        EXPECT_FALSE(holder.is_visible());
        root.screen = &top;
        // The screen is on top again here, so only the hidden label can make the holder invisible.
        label.hide();
        EXPECT_FALSE(holder.is_visible());
    }
    EXPECT_TRUE(editor.holders().empty());
}

}  // namespace
