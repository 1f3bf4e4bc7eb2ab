// The holders overlay on the fixture screen, driven through the application's window
// procedure: picking, dragging, the wheel, Shift and the arrows, undo and redo, holders that go
// while they move, the outline styles and the cursor.
#include <gtest/gtest.h>

#include "tandry/editor/property_wnd_host.h"
#include "tests/tandry/editor/editor_fixture.h"

namespace {

using namespace tovek::tandry;
using editor_test::EditorAppTest;
using tovek::math::Point2I;
using tovek::math::Vector2I;
namespace vk = platform::vk;

class OverlayTest : public EditorAppTest {};

TEST_F(OverlayTest, CtrlHShowsTheOverlayAndADragMovesTheButton) {
    start();
    chord({vk::Control}, 'H');
    ASSERT_NE(editor().overlay(), nullptr);
    EXPECT_TRUE(overlay().is_shown());
    RectanglePropertyHolderBase* button = holder_of(editor_test::button_group);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->position(), Point2I(200, 120));
    EXPECT_EQ(button->absolute_position(), Point2I(200, 120));
    EXPECT_EQ(button->dimensions(), tovek::math::Dimensions2I(16, 5));
    EXPECT_TRUE(button->is_visible());
    EXPECT_EQ(overlay().holder_at(205, 122), button);
    drag({205, 122}, {{220, 117}, {235, 112}});
    EXPECT_EQ(button->position(), Point2I(230, 110));
    EXPECT_EQ(app_->screen->button.position(), Point2I(230, 110));
    ASSERT_EQ(overlay().undo_moves().size(), 1u);
    EXPECT_EQ(overlay().undo_moves()[0].offset, Vector2I(30, -10));
}

}  // namespace
