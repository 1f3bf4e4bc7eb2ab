// The popup growth of the shop's popups: time moves with the updates whatever is drawn, the
// picture grows from its start point, the control takes no input until the growth ends, and a
// growth is never saved.
#include "game/shop/come_up_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "foundation/factory.h"
#include "foundation/object_stream.h"
#include "framework/display/Graphics.h"
#include "tandry/controls/control_impl.h"
#include "tests/game/zeda/field_test_support.h"

namespace {

using tovek::harvora::ComeUpControlFromPointController;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

// Each popup gets the address of control_, and its callback counts in finished_ through `this`, so
// a popup must not outlive the fixture. The tests keep theirs in local variables, which go first.
class PopupGrowthTest : public ::testing::Test {
protected:
    // Opaque red, so that a drawn pixel stands out from the zeroed targets.
    std::shared_ptr<Lumo::Image> picture_ = field_test::picture(10, 10, [](int, int) { return 0xFFFF0000u; });
    tovek::tandry::Control control_;
    int finished_ = 0;

    // The picture travels from (0, 0) to (20, 20) while it grows to 10 x 10; `reverse` runs the
    // same way back. The default duration suits tests that only need the end, and the drawing test
    // passes a shorter one.
    std::shared_ptr<ComeUpControlFromPointController> grow(bool reverse, float duration = 0.15f) {
        return std::make_shared<ComeUpControlFromPointController>(picture_, Point2I(0, 0), Point2I(20, 20),
                                                                  Dimensions2I(10, 10), duration,
                                                                  [this] { ++finished_; }, &control_, reverse);
    }
};

// Updates until the controller finishes, drawing after every `draw_every`-th update.
int updates_to_finish(ComeUpControlFromPointController& popup, int draw_every) {
    auto target = field_test::picture(40, 40, [](int, int) { return 0u; });
    Lumo::Graphics graphics(target.get());
    int updates = 0;
    // The cap ends the loop for a growth that never finishes; the 1000 returned then fails the
    // caller's comparison.
    while (!popup.is_finished() && updates < 1000) {
        popup.update(0.01f);
        ++updates;
        // A `draw_every` above the cap, such as 1 << 30, means that nothing is ever drawn.
        if (updates % draw_every == 0) popup.draw(graphics);
    }
    return updates;
}

// Drawing reads the growth only: the popup opens after the same updates, drawn after each,
// after every second one or never.
TEST_F(PopupGrowthTest, TimeMovesWithTheUpdatesWhateverIsDrawn) {
    // Repeats the additions in float instead of expecting 0.15 / 0.01 = 15, because rounding in
    // the running sum may call for one update more.
    float elapsed = 0.0f;
    int every_update = 0;
    while (elapsed < 0.15f) {
        elapsed += 0.01f;
        ++every_update;
    }
    for (const int draw_every : {1, 2, 1 << 30}) {
        SCOPED_TRACE(draw_every);
        auto popup = grow(false);
        EXPECT_EQ(updates_to_finish(*popup, draw_every), every_update);
    }
    // Three popups, one callback each.
    EXPECT_EQ(finished_, 3);
}

TEST_F(PopupGrowthTest, ThePictureGrowsFromTheStartPoint) {
    // One update of 0.01 is half of the 0.02 duration. The picture is then 5 x 5 at (10, 10) and
    // covers 10 to 14, so (12, 12) is red while (16, 16) and (9, 9) are clear. At full size it
    // covers 20 to 29, which leaves (19, 19) clear.
    const struct {
        const char* name;
        bool reverse;
        int updates;
        Point2I inside;
        Point2I outside;
        bool drawn;
    } cases[] = {
        {"before the first update: nothing, at the start", false, 0, {0, 0}, {0, 0}, false},
        {"half way: 5 x 5 at (10, 10)", false, 1, {12, 12}, {16, 16}, true},
        {"shrinking, half way", true, 1, {12, 12}, {9, 9}, true},
        {"shrinking, before the first update: full size at the end", true, 0, {25, 25}, {19, 19}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto popup = grow(c.reverse, 0.02f);
        auto target = field_test::picture(40, 40, [](int, int) { return 0u; });
        Lumo::Graphics graphics(target.get());
        // A draw before the updates must not change what the later one shows.
        popup->draw(graphics);
        for (int i = 0; i < c.updates; ++i) popup->update(0.01f);
        // A new target holds the last draw alone, without traces of the first.
        auto fresh = field_test::picture(40, 40, [](int, int) { return 0u; });
        Lumo::Graphics again(fresh.get());
        popup->draw(again);
        const auto at = [&](Point2I p) { return fresh->GetBits()[p.y * 40 + p.x]; };
        if (c.drawn) {
            EXPECT_TRUE(tandry_test::near_colour(at(c.inside), 0xFFFF0000u)) << std::hex << at(c.inside);
        } else {
            // Nothing may be drawn at all, so the whole target is searched and not just one point.
            for (int i = 0; i < 40 * 40; ++i) ASSERT_EQ(fresh->GetBits()[i], 0u);
        }
        if (c.drawn) {
            EXPECT_EQ(at(c.outside), 0u);
        }
    }
}

TEST_F(PopupGrowthTest, TheControlTakesNoInputUntilTheGrowthEnds) {
    // The size is set before the growth starts, as the blocker is expected to cover the whole
    // control.
    control_.set_dimensions({300, 200});
    auto popup = grow(false);
    ASSERT_TRUE(popup->blocking());
    EXPECT_EQ(popup->blocker()->parent(), &control_);
    EXPECT_EQ(popup->blocker()->dimensions(), Dimensions2I(300, 200));
    auto* blocker = const_cast<ComeUpControlFromPointController::AllEventsHandler*>(popup->blocker());
    tandry_test::EventFeed feed;
    const auto press = feed.make<tovek::tandry::SelectPressEvent>(5, 5);
    // The blocker both asks for the press and consumes it, so the press stops there.
    EXPECT_TRUE(blocker->wants_event(press).value);
    EXPECT_TRUE(blocker->on_event(press).value);
    // The blocker is the only child, and its removal is what the checks after the growth look for.
    EXPECT_EQ(control_.widget()->GetChildren().size(), 1u);

    updates_to_finish(*popup, 1);
    EXPECT_FALSE(popup->blocking());
    EXPECT_TRUE(control_.widget()->GetChildren().empty()) << "clicks reach the control again";
    // Updates after the end must not call back again.
    for (int i = 0; i < 5; ++i) popup->update(0.01f);
    EXPECT_EQ(finished_, 1) << "the callback runs once";

    // Destroyed early, the growth lets the control go too.
    auto early = grow(true);
    EXPECT_EQ(control_.widget()->GetChildren().size(), 1u);
    // Dropping the only owner in mid-growth removes the blocker but does not count as finishing,
    // so finished_ stays at 1.
    early.reset();
    EXPECT_TRUE(control_.widget()->GetChildren().empty());
    EXPECT_EQ(finished_, 1);
}

TEST_F(PopupGrowthTest, AGrowthIsNeverSaved) {
    auto popup = grow(false);
    std::stringbuf buffer;
    tovek::io::OStream out(&buffer);
    // Writing fails with an exception, and no factory is registered under the class name either,
    // so a stream could not create one by that name.
    EXPECT_THROW(popup->write(out), tovek::io::Failure);
    EXPECT_EQ(tovek::find_factory("class tovek::harvora::ComeUpControlFromPointController"), nullptr);
}

}  // namespace
