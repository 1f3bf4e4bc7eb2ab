/*
 * Checks the skinned scroll bar against a list of the framework: attaching and detaching, arrow
 * presses, and the choice of thumb and arrow images. The fixture registers one image per skin id,
 * then builds a ControlWorld from the skin text, and the tests create bars by their skin path.
 * Mouse handlers and Update are called directly, with flags such as hovered, pressed and dragging
 * set by hand. Where a test uses a list, the bar is declared after it and so is destroyed first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/widgets/ListWidget.h"
#include "tandry/widgets/scroll_bar.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/tandry/support/controls_test_support.h"
#include "tests/tandry/support/sound_test_support.h"

namespace {

using namespace tovek::tandry;
using tandry_test::ControlWorld;

// Only bar has a thumb element, which fixes its thumb at 8 pixels; plain and half leave the length
// open. All three are 10 wide and 50 high.
const char* scroll_skin_xml = R"(<root>
  <bar dimensions="10; 50"><thumb dimensions="10; 8"/></bar>
  <plain dimensions="10; 50"/>
  <half dimensions="10; 50"/>
</root>)";

class ScrollBarTest : public tandry_test::SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        // Each id gets an image object of its own with the same look, so the tests compare
        // pointers from image_of_, not pixels. root/half is given thumb_normal alone to cover
        // missing images.
        for (const char* id : {"root/bar/thumb_normal", "root/bar/thumb_active", "root/bar/thumb_selected",
                               "root/bar/background", "root/bar/buttons/up/normal", "root/bar/buttons/up/active",
                               "root/bar/buttons/up/selected", "root/bar/buttons/down/normal",
                               "root/bar/buttons/down/active", "root/bar/buttons/down/selected",
                               "root/plain/thumb_normal", "root/plain/thumb_active", "root/plain/thumb_selected",
                               "root/half/thumb_normal"}) {
            images_.push_back(tandry_test::solid_image(10, 10, 0xFF808080u));
            image_of_[id] = images_.back().get();
            resources_.add_image(id, images_.back().get());
        }
        // Comes after the loop so that the resources passed in already hold the images.
        world_ = std::make_unique<ControlWorld>(scroll_skin_xml, "", &resources_);
    }
    void TearDown() override {
        // resources_ was given raw pointers to what images_ owns, so the world that uses them goes
        // before the images are freed.
        world_.reset();
        images_.clear();
        SoundFixture::TearDown();
    }
    // A 100 x 60 list of `count` lines in a 10-pixel font: 6.5 lines fit a page.
    std::unique_ptr<Lumo::ListWidget> make_list(int count) {
        auto list = std::make_unique<Lumo::ListWidget>(7, &font_, nullptr);
        list->Resize(0, 0, 100, 60);
        for (int i = 0; i < count; ++i)
            list->AddLine(L"line " + std::to_wstring(i), false);
        return list;
    }

    tandry_test::TestResources resources_;
    std::vector<std::unique_ptr<Lumo::MemoryImage>> images_;
    std::map<std::string, Lumo::Image*> image_of_;
    std::unique_ptr<ControlWorld> world_;
    widgettest::FixedFont font_{6, 10, 8};
};

// The skinned bar has no list here, and the framework widgets further down get a null listener, so
// a handler that used either without a check would bring the test down.
TEST_F(ScrollBarTest, UnattachedBarScrollsNothingAndNeverCallsAMissingListener) {
    ScrollBar bar("root/bar");
    bar.SetMaxValue(10);
    bar.SetPageSize(2);
    bar.SetValue(3);
    bar.line_down();
    bar.line_up();
    EXPECT_EQ(bar.value, 3);
    bar.upButton->OnMouseDown(1, 1, 1);
    bar.downButton->OnMouseDown(1, 1, 1);
    EXPECT_EQ(bar.value, 3);
    EXPECT_EQ(bar.attached_list(), nullptr);

    // The framework part is built before it has a listener: nothing it does may need one.
    Lumo::ScrollbarWidget bare(0, nullptr);
    bare.ResizeScrollbar(0, 0, 10, 50);
    bare.SetMaxValue(10);
    bare.SetPageSize(2);
    bare.SetValue(4);
    bare.ScrollToBottom();
    bare.OnButtonPressed(0);
    bare.OnButtonHeld(1);
    // The button stays down through the 30 updates below, so holding the mouse is covered as well
    // as a single press.
    bare.OnMouseButtonDown(5, 30, 0, 1);
    for (int i = 0; i < 30; ++i)
        bare.Update();
    bare.OnMouseButtonUp(5, 30, 0, 1);
    EXPECT_GE(bare.value, 0);
    // The highest position is maxValue minus pageSize: 10 - 2 = 8.
    EXPECT_LE(bare.value, 8);
    Lumo::ScrollbuttonWidget arrow(1, nullptr, 1);
    arrow.OnMouseEnter();
    arrow.OnMouseButtonDown(1, 1, 0, 1);
    // Set by hand so that Update sees an arrow that is held under the mouse.
    arrow.pressed = true;
    arrow.hovered = true;
    arrow.Update();
    arrow.OnMouseButtonUp(1, 1, 0, 1);
    arrow.OnMouseLeave();
}

// The lists live outside the inner block and outlive the bar, so the test can see that destroying
// the bar clears the pointer in second.
TEST_F(ScrollBarTest, AttachTakesTheListsRangeAndASecondListTakesTheBarAway) {
    auto first = make_list(10);
    auto second = make_list(20);
    {
        ScrollBar bar("root/bar");
        EXPECT_EQ(bar.thumb_length(), 8);
        EXPECT_EQ(bar.GetThumbSize(), 8);
        bar.attach(first.get());
        EXPECT_EQ(bar.maxValue, 10);
        // A page can hold part of a line (6.5 here), hence the comparison as doubles with the
        // list's own value.
        EXPECT_DOUBLE_EQ(bar.pageSize, first->pageSize);
        EXPECT_EQ(first->scrollbar, &bar);
        EXPECT_TRUE(first->HasChild(&bar));
        // The bar sits at the right edge of the list: 100 - 10 = 90. Its height stays the 50 of
        // the skin, not the 60 of the list.
        EXPECT_EQ(bar.x, 90);
        EXPECT_EQ(bar.height, 50);
        // Arrows are square at both ends.
        EXPECT_EQ(bar.downButton->y, 40);

        bar.attach(second.get());
        // Both links of the old list must be undone, the scrollbar pointer and the child entry, or
        // first would go on holding a bar that now follows second.
        EXPECT_EQ(first->scrollbar, nullptr);
        EXPECT_FALSE(first->HasChild(&bar));
        EXPECT_EQ(bar.maxValue, 20);
        EXPECT_EQ(second->scrollbar, &bar);
    }
    // Gone: the list has no scroll bar and the wheel no longer scrolls it.
    EXPECT_EQ(second->scrollbar, nullptr);
    second->OnMouseWheel(-120);
    EXPECT_EQ(second->position, 0);
}

TEST_F(ScrollBarTest, ArrowPressMovesOneLineWithoutRepeat) {
    auto list = make_list(10);
    ScrollBar bar("root/bar");
    bar.attach(list.get());
    // The cast gives access to current_image and holds only as long as ScrollBar creates its
    // arrows as ScrollBarButton.
    auto* down = static_cast<ScrollBarButton*>(bar.downButton);
    EXPECT_EQ(down->current_image(), image_of_["root/bar/buttons/down/normal"]);
    down->OnMouseEnter();
    EXPECT_EQ(down->current_image(), image_of_["root/bar/buttons/down/active"]);
    down->hovered = true;
    down->pressed = true;
    down->OnMouseDown(2, 2, 1);
    EXPECT_EQ(down->current_image(), image_of_["root/bar/buttons/down/selected"]);
    EXPECT_EQ(bar.value, 1);
    EXPECT_EQ(list->position, 1);
    // The arrow stays held for 60 updates; one that repeated would carry the value past 1 here.
    for (int i = 0; i < 60; ++i) {
        down->Update();
        bar.Update();
    }
    EXPECT_EQ(bar.value, 1);
    down->OnMouseUpAt(2, 2);
    // hovered is still true, so the release leads to the active image and not to the normal one.
    EXPECT_EQ(down->current_image(), image_of_["root/bar/buttons/down/active"]);
    bar.upButton->OnMouseDown(2, 2, 1);
    EXPECT_EQ(list->position, 0);
}

TEST_F(ScrollBarTest, ThumbImageFollowsTheMouse) {
    auto list = make_list(10);
    ScrollBar bar("root/bar");
    bar.attach(list.get());
    const int top = bar.GetThumbPosition();
    // At value 0 the thumb starts right below the up arrow, which is 10 pixels high.
    EXPECT_EQ(top, 10);
    EXPECT_EQ(bar.current_thumb_image(), image_of_["root/bar/thumb_normal"]);
    // The thumb is 8 long and covers rows 10 to 17, so top + 7 is its last row and top + 8 the
    // first one outside.
    bar.OnMouseMove(5, top + 7);
    EXPECT_EQ(bar.current_thumb_image(), image_of_["root/bar/thumb_active"]);
    bar.OnMouseMove(5, top + 8);
    EXPECT_EQ(bar.current_thumb_image(), image_of_["root/bar/thumb_normal"]);
    // The release point arrives relative to the bar's place in the list: (90, 0) + local.
    bar.OnMouseUpAt(5, top);
    EXPECT_EQ(bar.current_thumb_image(), image_of_["root/bar/thumb_active"]);
    bar.OnMouseLeave();
    EXPECT_EQ(bar.current_thumb_image(), image_of_["root/bar/thumb_normal"]);
    bar.dragging = true;
    // No mouse event announced the drag, so Update has to bring the image in line with the flag.
    bar.Update();
    EXPECT_EQ(bar.current_thumb_image(), image_of_["root/bar/thumb_selected"]);
}

TEST_F(ScrollBarTest, ProportionalThumbAndMissingImages) {
    auto list = make_list(10);
    ScrollBar plain("root/plain");
    plain.attach(list.get());
    // -1 means that the skin fixes no length; GetThumbSize must still give a thumb that can be
    // seen.
    EXPECT_EQ(plain.thumb_length(), -1);
    EXPECT_GT(plain.GetThumbSize(), 0);
    plain.OnMouseMove(5, plain.GetThumbPosition() + 1);
    // plain has active and selected images as well, yet a proportional thumb is expected to keep
    // the normal one, both under the mouse and while dragged.
    EXPECT_EQ(plain.current_thumb_image(), image_of_["root/plain/thumb_normal"]);
    plain.dragging = true;
    plain.Update();
    EXPECT_EQ(plain.current_thumb_image(), image_of_["root/plain/thumb_normal"]);

    // Without "/thumb_active": no thumb image until the mouse moves over the bar.
    ScrollBar half("root/half");
    EXPECT_EQ(half.current_thumb_image(), nullptr);
    half.OnMouseMove(5, 30);
    EXPECT_EQ(half.current_thumb_image(), image_of_["root/half/thumb_normal"]);
}

}  // namespace
