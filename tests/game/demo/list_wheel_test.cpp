// The wheel scrolls the demonstration's list: a wheel event of the window system, through the
// window procedure, the input queue and the widget manager, moves the list five lines a notch
// once a click has given the list the keyboard focus.
#include <gtest/gtest.h>

#include <memory>

#include "framework/app/LumoAppBase.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/demo/WidgetDemo.h"
#include "tests/support/demo_run.h"
#include "tests/support/temp_folder.h"

namespace {

// The list's scroll position after each update.
std::vector<double> gListPositions;

class WheelApp : public Lumo::LumoAppBase {
public:
    WheelApp()
    {
        productName = "ListWheel";
        productVersion = "1.027";
        width = 800;
        height = 600;
        want3D = false;
    }
    ~WheelApp() override { widgets_.reset(); }
    void OnInitFinished() override
    {
        widgets_ = std::make_unique<tovek::harvora::WidgetDemo>(widgetManager.get(), this, [] {});
    }
    void UpdateOnce() override
    {
        LumoAppBase::UpdateOnce();
        gListPositions.push_back(widgets_->List().scrollbar->value);
    }

private:
    std::unique_ptr<tovek::harvora::WidgetDemo> widgets_;
};

TEST(ListWheel, TheWheelScrollsTheListItsClickFocused)
{
    test_support::TempFolder temp("list-wheel");
    test_support::DemoScript script;
    script.input = [](Lumo::LumoAppBase& app, int update) {
        switch (update) {
            case 5: test_support::TurnWheel(app, -1, 600, 120); break;  // before any click: the edit field's
            case 10: test_support::Click(app, 600, 100); break;          // a line of the list
            case 15: test_support::TurnWheel(app, -1, 600, 120); break;  // toward the user: down
            case 20: test_support::TurnWheel(app, -1, 600, 120); break;  // down to the end
            case 25: test_support::TurnWheel(app, 1, 600, 120); break;   // away: up again
            default: break;
        }
    };
    script.endUpdate = 30;
    gListPositions.clear();
    test_support::RecordDemoRun(test_support::DemoRunFactory<WheelApp>(), script, test_support::DemoRunSettings(),
                                temp.file("wheel.dmo"));
    ASSERT_GE(gListPositions.size(), 30u);
    // Twelve lines, a page of them shown: the scroll bar stops at the last page.
    const double last = gListPositions[22];
    EXPECT_EQ(gListPositions[8], 0.0) << "without the focus the list does not scroll";
    EXPECT_EQ(gListPositions[13], 0.0);
    EXPECT_EQ(gListPositions[17], std::min(5.0, last));
    EXPECT_GT(last, 0.0);
    EXPECT_EQ(gListPositions[27], std::max(0.0, last - 5.0));
}

}  // namespace
