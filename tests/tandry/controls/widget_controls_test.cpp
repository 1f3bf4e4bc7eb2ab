/*
 * Checks the edit box, slidebar and list box: what they take from the skin and the resources by
 * path, and how input reaches their callbacks. The fixture registers images and fonts, then builds
 * a ControlWorld over them, and the tests create widgets as children of one root control. Input is
 * fed by calling the widgets and their listeners directly, with the widget's id telling the
 * listener which one is meant. A font of 6-pixel characters and 10-pixel rows turns text fitting
 * and scrolling into plain arithmetic.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "tandry/controls/control.h"
#include "tandry/controls/control_impl.h"
#include "tandry/widgets/edit_box.h"
#include "tandry/widgets/list_box.h"
#include "tandry/widgets/scroll_bar.h"
#include "tandry/widgets/slidebar.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/tandry/support/controls_test_support.h"
#include "tests/tandry/support/sound_test_support.h"

namespace {

using namespace tovek::tandry;
using tandry_test::ControlWorld;

// Element names double as resource paths, so a widget's pictures depend on what the fixture
// registers under its name: framed has a background image, trackless has a thumb but no track, and
// thumbless has neither.
const char* widget_skin_xml = R"(<root>
  <edit position="3; 4" dimensions="120; 20">
    <background color="10; 20; 30"/><border color="1; 2; 3"/><text color="200; 0; 0"/><hilite_text color="5; 5; 5"/>
  </edit>
  <framed position="0; 0" dimensions="50; 20"><background color="10; 20; 30"/><text color="0; 0; 200"/></framed>
  <volume position="5; 5" dimensions="100; 10"/>
  <trackless position="0; 0" dimensions="100; 10"/>
  <thumbless position="0; 0" dimensions="100; 10"/>
  <list position="0; 0" dimensions="100; 50">
    <background color="1; 1; 1"/><select color="0; 99; 0"/>
    <scrollbar dimensions="10; 50"><thumb dimensions="10; 8"/></scrollbar>
  </list>
</root>)";

class WidgetControlsTest : public tandry_test::SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        images_.push_back(tandry_test::solid_image(4, 4, 0xFF00FF00u));
        // One picture serves four ids, because the tests look at whether a widget has an image and
        // not at what it shows.
        for (const char* id : {"root/framed", "root/volume/thumb", "root/volume/track", "root/trackless/thumb"})
            resources_.add_image(id, images_.back().get());
        resources_.add_font("root/edit/font", new widgettest::FixedFont(6, 10, 8));
        resources_.add_font("root/list/font", new widgettest::FixedFont(6, 10, 8));
        // Made after the images and fonts are registered, since it is handed the resources.
        world_ = std::make_unique<ControlWorld>(widget_skin_xml, "", &resources_);
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: the world goes before the images that its
        // resources point to.
        world_.reset();
        images_.clear();
        SoundFixture::TearDown();
    }

    tandry_test::TestResources resources_;
    std::vector<std::unique_ptr<Lumo::MemoryImage>> images_;
    std::unique_ptr<ControlWorld> world_;
    Control root_;
};

TEST_F(WidgetControlsTest, EditBoxReadsItsSkinAndReportsChangesOncePerUpdate) {
    auto box = std::make_unique<EditBox>(root_.widget(), "root/edit");
    EditBox second(root_.widget(), "root/framed");
    // Ids follow the order of creation, which the listener calls below depend on to reach the
    // right box.
    EXPECT_EQ(second.id, box->id + 1);
    EXPECT_TRUE(root_.widget()->HasChild(box.get()));
    EXPECT_EQ(box->x, 3);
    EXPECT_EQ(box->width, 120);
    ASSERT_NE(box->font, nullptr);
    EXPECT_EQ(box->font->MeasureString(L"ab"), 12);
    EXPECT_EQ(box->GetColor(Lumo::EditWidget::kColorBackground), Lumo::Color(10, 20, 30));
    EXPECT_EQ(box->GetColor(Lumo::EditWidget::kColorOutline), Lumo::Color(1, 2, 3));
    EXPECT_EQ(box->GetColor(Lumo::EditWidget::kColorText), Lumo::Color(200, 0, 0));
    EXPECT_EQ(box->GetColor(Lumo::EditWidget::kColorSelectedText), Lumo::Color(5, 5, 5));
    // A background image keeps the fill and outline transparent whatever the skin says.
    EXPECT_EQ(second.GetColor(Lumo::EditWidget::kColorBackground), Lumo::Color(0, 0, 0, 0));
    EXPECT_EQ(second.GetColor(Lumo::EditWidget::kColorOutline), Lumo::Color(0, 0, 0, 0));
    EXPECT_EQ(second.GetColor(Lumo::EditWidget::kColorText), Lumo::Color(0, 0, 200));
    // No font is registered for this path, and the box is still built.
    EXPECT_EQ(second.font, nullptr);

    int changes = 0;
    std::wstring entered;
    box->set_on_change([&] { ++changes; });
    box->set_on_enter([&](const std::wstring& text) { entered = text; });
    box->Update();
    EXPECT_EQ(changes, 0);
    // The set text and the typed character fall before the same Update and count as one change.
    // The second Update finds nothing new, so the total is 1.
    box->set_text(L"Ann");
    box->OnChar(L'a');
    box->Update();
    box->Update();
    EXPECT_EQ(changes, 1);
    box->listener->OnEditTextEntered(box->id, L"Anna");
    EXPECT_EQ(entered, L"Anna");
    EXPECT_TRUE(box->listener->AcceptChar(box->id, L'x'));

    // Once gone, its id finds nothing and the box has left its parent.
    Lumo::EditListener* shared = box->listener;
    // The listener, id and address are copied while the box still exists; after the reset they are
    // used for lookups without reading the box.
    const int id = box->id;
    Lumo::EditWidget* raw = box.get();
    box.reset();
    EXPECT_FALSE(root_.widget()->HasChild(raw));
    EXPECT_FALSE(shared->AcceptKey(id, 13));
}

TEST_F(WidgetControlsTest, SlidebarReportsPercentAndNeedsAThumb) {
    Slidebar first(root_.widget(), "root/volume");
    Slidebar second(root_.widget(), "root/trackless");
    EXPECT_EQ(second.id, first.id + 1);
    EXPECT_NE(first.trackImage, nullptr);
    EXPECT_EQ(second.trackImage, nullptr);
    EXPECT_EQ(first.x, 5);
    EXPECT_EQ(first.width, 100);

    std::vector<int> told;
    first.set_on_change([&](int percent) { told.push_back(percent); });
    first.set_value_percent(50);
    EXPECT_DOUBLE_EQ(first.value, 0.5);
    // Setting a value from code is silent. That holds for set_value below too, as the list ends
    // with a single entry, the one from the listener.
    EXPECT_TRUE(told.empty());
    first.set_value(0.999f);
    // The percentage is cut, not rounded: 99.9 gives 99, so 100 is not reported before the end of
    // the bar.
    EXPECT_EQ(first.value_percent(), 99);
    first.listener->OnSliderValueChanged(first.id, 0.999);
    EXPECT_EQ(told, std::vector<int>{99});

    // A missing thumb makes the constructor throw. The next slidebar still gets the id right after
    // the second, so the failed one uses up no id.
    EXPECT_THROW(Slidebar(root_.widget(), "root/thumbless"), std::exception);
    Slidebar third(root_.widget(), "root/trackless");
    EXPECT_EQ(third.id, second.id + 1);
}

TEST_F(WidgetControlsTest, ListBoxShortensLinesAndKeepsTheFullTexts) {
    ListBox list(root_.widget(), "root/list");
    EXPECT_EQ(list.GetColor(Lumo::ListWidget::kColorBackground), Lumo::Color(1, 1, 1));
    EXPECT_EQ(list.GetColor(Lumo::ListWidget::kColorSelectedFill), Lumo::Color(0, 99, 0));
    // 100 - 30 = 70 pixels: eleven 6-pixel characters fit.
    EXPECT_EQ(list.add_line(L"abcdefghijk"), 0);
    EXPECT_EQ(list.add_line(L"abcdefghijkl"), 1);
    EXPECT_EQ(list.lines[0], L"abcdefghijk");
    // Twelve characters need 72 pixels, over the 70 available. The dots count towards the width,
    // so 8 letters and 3 dots make 11 characters, or 66 pixels.
    EXPECT_EQ(list.lines[1], L"abcdefgh...");
    EXPECT_EQ(list.line_text(1), L"abcdefghijkl");
    // An index outside the lines yields an empty text rather than an error.
    EXPECT_EQ(list.line_text(2), L"");
    EXPECT_EQ(list.line_text(-1), L"");

    list.add_line(L"b-zzzzzzzzzzzzzzz");
    list.add_line(L"a-yyyyyyyyyyyyyyy");
    // By full text "abcdefghijk" would come before "abcdefghijkl"; by shown text the shortened
    // line comes first. The sort must carry the full texts along, or line_text would answer for
    // another line.
    list.SortLines(true);
    // Sorted by the shown texts ("." before "i"); the full texts follow their lines.
    EXPECT_EQ(list.lines, (std::vector<std::wstring>{L"a-yyyyyy...", L"abcdefgh...", L"abcdefghijk", L"b-zzzzzz..."}));
    EXPECT_EQ(list.line_text(0), L"a-yyyyyyyyyyyyyyy");
    EXPECT_EQ(list.line_text(1), L"abcdefghijkl");
    EXPECT_EQ(list.line_text(2), L"abcdefghijk");
    EXPECT_EQ(list.line_text(3), L"b-zzzzzzzzzzzzzzz");
}

// A name of 100,000 characters (only a damaged or hand-made profile file has one) is cut to
// what a line can show, and fitting it costs a few measurements of each character at most.
TEST_F(WidgetControlsTest, ListBoxFitsAVeryLongLineInLinearTime) {
    ListBox list(root_.widget(), "root/list");
    // The cast reaches the test font's counter of measured characters.
    auto* font = dynamic_cast<widgettest::FixedFont*>(list.font);
    ASSERT_NE(font, nullptr);
    // The last case is one character past the 256 that the no-width case keeps, and it must still
    // be fitted to the pixel width.
    const struct {
        const char* what;
        std::wstring text;
        std::wstring shown;
    } cases[] = {
        {"letters", std::wstring(100000, L'x'), L"xxxxxxxx..."},
        // Characters of no width would all fit: the line shows its first 256 of them.
        {"characters of no width", std::wstring(100000, L'\x01'), std::wstring(256, L'\x01') + L"..."},
        {"257 letters", std::wstring(257, L'y'), L"yyyyyyyy..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Zeroed so that each case is counted alone.
        font->measured = 0;
        const int index = list.add_line(c.text);
        EXPECT_EQ(list.lines[static_cast<std::size_t>(index)], c.shown);
        EXPECT_EQ(list.line_text(index), c.text);
        // The bound is 400,000 for the long texts and 1,028 for 257 letters. Measuring each prefix
        // of 100,000 characters afresh would take about five billion.
        EXPECT_LE(font->measured, 4 * static_cast<long long>(c.text.size())) << "measuring grows with the length";
    }
}

TEST_F(WidgetControlsTest, ListBoxRemovalKeepsTheSelectionOnALine) {
    ListBox list(root_.widget(), "root/list");
    for (const wchar_t* name : {L"a", L"b", L"c"})
        list.add_line(name);
    list.set_selected_index(2);
    // Indexes past the end or below zero are ignored, leaving the lines as they were.
    list.remove_line(7);
    list.remove_line(-1);
    EXPECT_EQ(list.line_count(), 3);
    // The selected line was the last one, so the selection falls back to the new last line.
    list.remove_line(2);
    EXPECT_EQ(list.selected_index(), 1);
    EXPECT_EQ(list.line_text(1), L"b");
    // Removing a line above the selection shifts the index from 1 to 0, so it still names "b".
    list.remove_line(0);
    EXPECT_EQ(list.selected_index(), 0);
    EXPECT_EQ(list.line_text(0), L"b");
    // With no line left the selection becomes -1.
    list.remove_line(0);
    EXPECT_EQ(list.selected_index(), -1);
    EXPECT_EQ(list.line_count(), 0);
}

TEST_F(WidgetControlsTest, ListBoxClicksCallBackOnlyForLines) {
    ListBox list(root_.widget(), "root/list");
    list.add_line(L"a");
    list.add_line(L"b");
    std::vector<std::string> log;
    list.set_on_select([&](int index) { log.push_back("select " + std::to_string(index)); });
    list.set_on_double_click([&](int index) { log.push_back("double " + std::to_string(index)); });
    // The last argument is the click count: one selects, two is a double click, and three calls
    // nothing, so these calls leave two log entries.
    list.listener->OnListItemClicked(list.id, 1, 1);
    list.listener->OnListItemClicked(list.id, 1, 2);
    list.listener->OnListItemClicked(list.id, 1, 3);
    EXPECT_EQ(list.selected_index(), 1);
    list.listener->OnListItemClicked(list.id, 5, 1);
    list.listener->OnListItemClicked(list.id, -1, 2);
    // Index 2 is one past the last of the two lines, the nearest invalid value; it neither logs
    // nor moves the selection.
    list.on_line_clicked(2);
    EXPECT_EQ(log, (std::vector<std::string>{"select 1", "double 1"}));
    EXPECT_EQ(list.selected_index(), 1);
}

TEST_F(WidgetControlsTest, ListBoxScrollBarComesWhenLinesOverflowAndGoesWhenCleared) {
    ListBox list(root_.widget(), "root/list");
    int made_at = -1;
    ScrollBar* first = nullptr;
    // Goes on past the fifth line to show that the bar is kept, not made anew, as lines are added.
    // Four lines need 4 * 10 + 8 = 48 pixels and still fit.
    for (int i = 0; i < 8; ++i) {
        list.add_line(L"line");
        if (list.scroll_bar() && !first) {
            first = list.scroll_bar();
            made_at = list.line_count();
        }
    }
    // 10-pixel rows and 8 pixels of frame: five lines need 58 of the 50 pixels.
    EXPECT_EQ(made_at, 5);
    EXPECT_EQ(list.scroll_bar(), first);
    EXPECT_EQ(list.scrollbar, first);
    EXPECT_TRUE(list.HasChild(first));
    EXPECT_EQ(first->thumb_length(), 8);
    // The two eights are unrelated: the thumb's length is its height in the skin, while this is
    // the number of lines.
    EXPECT_EQ(first->maxValue, 8);
    // The bar is gone after this, so first is not used again. Both pointers to it must become null
    // together, or the framework's list would keep a stale one.
    list.clear();
    EXPECT_EQ(list.scroll_bar(), nullptr);
    EXPECT_EQ(list.scrollbar, nullptr);
    EXPECT_EQ(list.line_text(0), L"");
}

}  // namespace
