/*
 * Checks a tooltip that wraps a text in a frame: where its text, font and colour come from, how
 * its size follows from text, borders and margins, and when it takes a press. The fixture provides
 * two skins, one with texts and colours and a common one with the border widths. Characters are 6
 * by 10 pixels, so the expected sizes can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tandry/controls/static_text.h"
#include "tandry/spots/text_spot.h"
#include "tandry/controls/text_tooltip.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/tandry/support/controls_test_support.h"

namespace {

using namespace tovek::tandry;
using tandry_test::ControlWorld;
using tandry_test::EventFeed;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

const char* tip_common_xml = R"(<root><tip><border left="3" top="2" right="3" bottom="2"/></tip></root>)";
const char* tip_skin_xml = R"(<root><tip><text color="10; 20; 30"/></tip><plain/></root>)";
const char* tip_texts_xml = R"(<root><tip><text>Skin tip</text></tip><named>Named text</named><plain><text>x</text></plain></root>)";

class TextTooltipTest : public ::testing::Test {
protected:
    void SetUp() override {
        font_ = new widgettest::FixedFont(6, 10, 8);
        // The tooltip looks for its font under its own path plus "/font"; "root/plain" has no such
        // entry.
        resources_.add_font("root/tip/font", font_);
        world_ = std::make_unique<ControlWorld>(tip_skin_xml, tip_texts_xml, &resources_);
        // Needs the world first, because the file goes into the world's temp folder.
        set_common_skin_file(world_->temp().write("common_skin.xml", tip_common_xml));
        create_common_skin(nullptr);
    }
    void TearDown() override { world_.reset(); }
    tandry_test::TestResources resources_;
    widgettest::FixedFont* font_ = nullptr;
    std::unique_ptr<ControlWorld> world_;
};

TEST_F(TextTooltipTest, TextComesFromTheSkinAPathOrAsGiven) {
    // An empty text means the one stored under the tooltip's path plus "/text".
    TextTooltip from_skin("root/tip", L"");
    EXPECT_EQ(from_skin.text(), L"Skin tip");
    EXPECT_EQ(from_skin.text_control().spot().font(), font_);
    EXPECT_EQ(from_skin.text_control().spot().color(), Lumo::Color(10, 20, 30));
    // A string that is the path of a skin text gives that text; the next one is no path and is
    // shown as it is.
    TextTooltip named("root/tip", L"root/named");
    EXPECT_EQ(named.text(), L"Named text");
    TextTooltip given("root/tip", L"Water the ridges");
    EXPECT_EQ(given.text(), L"Water the ridges");
}

TEST_F(TextTooltipTest, FrameFitsTheWrappedTextWithBordersAndMargins) {
    TextTooltip tip("root/tip", L"short");
    // 30 x 10 of text inside borders of 3, 2, 3, 2.
    EXPECT_EQ(tip.text_control().position(), Point2I(3, 2));
    EXPECT_EQ(tip.dimensions(), Dimensions2I(36, 14));
    // Margins add to the borders: the text moves to 3 + 4 and 2 + 2, and the frame grows by 8 and
    // 4.
    tip.set_margins(4, 2, 4, 2);
    EXPECT_EQ(tip.text_control().position(), Point2I(7, 4));
    EXPECT_EQ(tip.dimensions(), Dimensions2I(44, 18));

    tip.set_margins(0, 0, 0, 0);
    tip.set_max_width(60);
    // The widest line, "aaaa bbbb", is 9 * 6 = 54 wide, and the borders bring the frame to 60.
    tip.set_text(L"aaaa bbbb cccc");
    EXPECT_EQ(tip.text_control().dimensions(), Dimensions2I(54, 20));
    EXPECT_EQ(tip.dimensions(), Dimensions2I(60, 24));

    // Without a maximum the text wraps at a third of the 800-pixel window: 44 characters.
    tip.set_max_width(0);
    // A single long word is cut into lines of 44, 44 and 12 characters, so the text is 30 high.
    // The borders come on top: 264 + 6 = 270.
    tip.set_text(std::wstring(100, L'a'));
    EXPECT_EQ(tip.text_control().dimensions(), Dimensions2I(264, 30));
    EXPECT_EQ(tip.dimensions().width, 270);
}

TEST_F(TextTooltipTest, PressIsTakenOnlyWithAClickCallback) {
    TextTooltip tip("root/tip", L"short");
    EventFeed feed;
    Input input;
    // The tooltip asks for presses even without a callback; it is on_event that declines them.
    EXPECT_TRUE(tip.wants_event(SelectPressEvent(&input)).value);
    EXPECT_FALSE(tip.wants_event(SelectReleaseEvent(&input)).value);
    EXPECT_FALSE(tip.on_event(feed.make<SelectPressEvent>(5, 5)).value);
    int clicks = 0;
    tip.set_on_click([&] { ++clicks; });
    EXPECT_TRUE(tip.on_event(feed.make<SelectPressEvent>(5, 5)).value);
    // x 50 lies outside the frame, which is 36 wide.
    EXPECT_FALSE(tip.on_event(feed.make<SelectPressEvent>(50, 5)).value);
    auto taken = feed.make<SelectPressEvent>(5, 5);
    Control above;
    // A press that another control has already processed is declined, although it lies inside.
    taken.set_processed_by(&above);
    EXPECT_FALSE(tip.on_event(taken).value);
    // Neither the declined presses nor the one before the callback was set count.
    EXPECT_EQ(clicks, 1);
}

TEST_F(TextTooltipTest, MissingFontFallsBackToTheSystemFont) {
    std::shared_ptr<Tooltip> tip = create_text_tooltip("root/plain", L"");
    // An unchecked cast, which relies on the factory making this type.
    auto& text_tip = static_cast<TextTooltip&>(*tip);
    EXPECT_EQ(text_tip.text(), L"x");
    // Null would also differ from the fixture's font, so it has to be ruled out first.
    ASSERT_NE(text_tip.text_control().spot().font(), nullptr);
    EXPECT_NE(text_tip.text_control().spot().font(), font_);
}

}  // namespace
