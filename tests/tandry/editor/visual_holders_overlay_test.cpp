// The holders overlay on the fixture screen, driven through the application's window
// procedure: picking, dragging, the wheel, Shift and the arrows, undo and redo, holders that go
// while they move, the outline styles, the cursor, and the overlay's own coming and going.
#include <gtest/gtest.h>

#include <functional>

#include "platform/cursor.h"
#include "tandry/editor/property_wnd_host.h"
#include "tests/tandry/editor/editor_fixture.h"

namespace {

using namespace tovek::tandry;
using editor_test::EditorAppTest;
using tovek::math::Point2I;
using tovek::math::Vector2I;
namespace vk = platform::vk;

// Drives the overlay with the mouse and the keys and reads the outcome from the holders and from
// the overlay's undo and redo lists. The expected numbers rest on the fixture's start positions:
// image (40, 60), icon (320, 60), button (200, 120).
class OverlayTest : public EditorAppTest {
public:
    // The application, the overlay shown.
    void start_shown() {
        // The application must run before the toggle, since the toggle is a key press that goes to
        // its window procedure.
        start();
        toggle_overlay();
        ASSERT_NE(editor().overlay(), nullptr);
        ASSERT_TRUE(overlay().is_shown());
    }
    // The holder is looked up at each call and not kept, because several tests call start_shown()
    // more than once and then need the holder of the present screen.
    RectanglePropertyHolderBase& image() { return *holder_of(editor_test::image_group); }
    RectanglePropertyHolderBase& icon() { return *holder_of(editor_test::icon_group); }
    RectanglePropertyHolderBase& button_holder() { return *holder_of(editor_test::button_group); }
    // A right click on a holder selects its group in the property window.
    void select_at(int x, int y) { click(x, y, platform::MouseButton::Right); }
    // Sends several key downs and a single release, as a held key does when it repeats. The
    // overlay ends a keyboard move at the release, so one call makes at most one move, however
    // many steps it holds.
    void arrows(std::uint8_t arrow, int downs) {
        for (int i = 0; i < downs; ++i) key(arrow, true);
        key(arrow, false);
        run();
    }
};

TEST_F(OverlayTest, ThePressDragAndReleaseOfTheLeftButtonMoveAHolderAndUndoAndRedoFollow) {
    // One row of the table: what to do, where the image must then be, and how many moves the undo
    // and redo lists must hold.
    struct MouseCase {
        const char* name;
        std::function<void(OverlayTest&)> act;
        Point2I image_at;
        std::size_t undo;
        std::size_t redo;
    };
    // The offset runs from the press to the last point: (130 - 100, 90 - 100) = (30, -10), which
    // takes the image from (40, 60) to (70, 50). The point between them adds no move of its own.
    auto drag_image = [](OverlayTest& t) { t.drag({100, 100}, {{115, 95}, {130, 90}}); };
    const MouseCase cases[] = {
        {"a drag from (100, 100) to (130, 90)", drag_image, {70, 50}, 1, 0},
        {"a press and release at one point", [](OverlayTest& t) { t.drag({100, 100}, {}); }, {40, 60}, 0, 0},
        {"Ctrl+Z puts it back",
         [&](OverlayTest& t) {
             drag_image(t);
             t.ctrl_z();
         },
         {40, 60}, 0, 1},
        {"Ctrl+Shift+Z moves it again",
         [&](OverlayTest& t) {
             drag_image(t);
             t.ctrl_z();
             t.ctrl_shift_z();
         },
         {70, 50}, 1, 0},
        {"a new move empties the redo list",
         [&](OverlayTest& t) {
             drag_image(t);
             t.ctrl_z();
             // After the undo the image is back at (40, 60), so this drag by (10, 0) ends at (50,
             // 60). It also drops the undone move from the redo list, leaving one undo and no
             // redo.
             t.drag({60, 70}, {{70, 70}});
         },
         {50, 60}, 1, 0},
        {"Ctrl+Z with nothing to undo", [](OverlayTest& t) { t.ctrl_z(); }, {40, 60}, 0, 0},
        {"a drag from empty space", [](OverlayTest& t) { t.drag({10, 10}, {{30, 30}}); }, {40, 60}, 0, 0},
        {"a drag with the right button",
         [](OverlayTest& t) {
             // The press and the release are sent one by one here because the button has to be the
             // right one.
             t.move_to(100, 100);
             t.button(100, 100, true, platform::MouseButton::Right);
             t.move_to(130, 90);
             t.button(130, 90, false, platform::MouseButton::Right);
             t.run();
         },
         {40, 60}, 0, 0},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the fixture's positions with empty lists, so the rows don't
        // depend on their order.
        start_shown();
        c.act(*this);
        EXPECT_EQ(image().position(), c.image_at);
        EXPECT_EQ(app_->screen->image.position(), c.image_at) << "the control follows its property";
        // The property window's text is the third view of the same position, after the holder and
        // the control. For (70, 50) it reads "70; 50".
        EXPECT_EQ(value(editor_test::image_group, "position"),
                  std::to_string(c.image_at.x) + "; " + std::to_string(c.image_at.y));
        EXPECT_EQ(overlay().undo_moves().size(), c.undo);
        EXPECT_EQ(overlay().redo_moves().size(), c.redo);
        // Whatever the case did, no move may stay open and no holder may stay held once the
        // buttons are up.
        EXPECT_FALSE(overlay().current_move().has_value());
        EXPECT_EQ(overlay().dragged_holder(), nullptr);
    }
    start_shown();
    drag_image(*this);
    ASSERT_EQ(overlay().undo_moves().size(), 1u);
    // A recorded move is one total offset and the set of holders it applies to. The two mouse
    // steps of the drag have been added up into (30, -10).
    EXPECT_EQ(overlay().undo_moves()[0].offset, Vector2I(30, -10));
    EXPECT_EQ(overlay().undo_moves()[0].holders, (std::set<RectanglePropertyHolderBase*>{&image()}));
}

TEST_F(OverlayTest, ShiftAndTheArrowsMoveTheSelectedHoldersOneStepPerKeyDown) {
    // One row of the table: the keys to send, whether the image is selected first, the image's
    // final position, and the offsets of the recorded moves, oldest first.
    struct KeyCase {
        const char* name;
        bool select;
        std::function<void(OverlayTest&)> act;
        Point2I image_at;
        std::vector<Vector2I> undo;
    };
    const KeyCase cases[] = {
        {"ten key downs of the right arrow, then its release", true,
         [](OverlayTest& t) {
             // Ten key downs with a single release form one move of (10, 0), not ten moves of (1,
             // 0).
             t.key(vk::Shift, true);
             t.arrows(vk::Right, 10);
             t.key(vk::Shift, false);
             t.run();
         },
         {50, 60}, {{10, 0}}},
        {"Shift released first ends the move; arrows alone move nothing", true,
         [](OverlayTest& t) {
             // The first key down moves the image from 40 to 41, and releasing Shift closes that
             // move. The two arrow downs after it come without Shift and change nothing.
             t.key(vk::Shift, true);
             t.key(vk::Right, true);
             t.key(vk::Shift, false);
             t.arrows(vk::Right, 2);
         },
         {41, 60}, {{1, 0}}},
        {"each release ends a move", true,
         [](OverlayTest& t) {
             // Three releases give three moves. Their offsets (0, -2), (-1, 0) and (0, 1) add up
             // to (-1, -1), so the image ends at (39, 59).
             t.key(vk::Shift, true);
             t.arrows(vk::Up, 2);
             t.arrows(vk::Left, 1);
             t.arrows(vk::Down, 1);
             t.key(vk::Shift, false);
             t.run();
         },
         {39, 59}, {{0, -2}, {-1, 0}, {0, 1}}},
        {"nothing selected", false,
         [](OverlayTest& t) {
             // With nothing selected the keys have no holder to move, so no empty move may land in
             // the undo list.
             t.key(vk::Shift, true);
             t.arrows(vk::Right, 3);
             t.key(vk::Shift, false);
             t.run();
         },
         {40, 60}, {}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        start_shown();
        if (c.select) select_at(50, 70);
        c.act(*this);
        EXPECT_EQ(image().position(), c.image_at);
        // Comparing the offsets as a list checks the number of moves, their order and their sizes
        // at once.
        std::vector<Vector2I> offsets;
        for (const HolderMove& move : overlay().undo_moves()) offsets.push_back(move.offset);
        EXPECT_EQ(offsets, c.undo);
        EXPECT_FALSE(overlay().current_move().has_value());
    }
    // The ten steps go back as one.
    start_shown();
    select_at(50, 70);
    key(vk::Shift, true);
    arrows(vk::Right, 10);
    key(vk::Shift, false);
    // A single Ctrl+Z must cover all ten steps, from x = 50 back to 40.
    ctrl_z();
    EXPECT_EQ(image().position(), Point2I(40, 60));
}

TEST_F(OverlayTest, ALeftPressDuringAKeyboardMovePicksAndDragsNothing) {
    start_shown();
    select_at(50, 70);
    key(vk::Shift, true);
    // Right stays down, so the keyboard move is still open when the mouse press arrives.
    key(vk::Right, true);
    run();
    // The press lies inside the button, which starts at (200, 120). If the drag were taken, the
    // button would end at (230, 110).
    drag({205, 122}, {{235, 112}});
    EXPECT_EQ(button_holder().position(), Point2I(200, 120));
    key(vk::Right, false);
    key(vk::Shift, false);
    run();
    EXPECT_EQ(image().position(), Point2I(41, 60));
    // The one recorded move is the keyboard's; the mouse has added none.
    ASSERT_EQ(overlay().undo_moves().size(), 1u);
}

TEST_F(OverlayTest, ASelectionChangeDuringAKeyboardMoveMakesANewMoveSoUndoRestoresBoth) {
    start_shown();
    select_at(50, 70);
    key(vk::Shift, true);
    key(vk::Right, true);
    key(vk::Right, true);
    run();
    // The selection changes while Shift and Right are still down, so no release has closed the
    // image's move. The overlay has to close it because the set of holders is now another one.
    select_at(330, 70);  // the icon's group is selected now
    key(vk::Right, true);
    key(vk::Right, true);
    key(vk::Right, true);
    key(vk::Right, false);
    key(vk::Shift, false);
    run();
    EXPECT_EQ(image().position(), Point2I(42, 60));
    EXPECT_EQ(icon().position(), Point2I(323, 60));
    // One move has one offset for all its holders. The image went 2 and the icon 3, so a shared
    // move could not put both back; two moves can.
    ASSERT_EQ(overlay().undo_moves().size(), 2u);
    // The undos run backwards: first the icon's three steps, then the image's two.
    ctrl_z();
    ctrl_z();
    EXPECT_EQ(image().position(), Point2I(40, 60));
    EXPECT_EQ(icon().position(), Point2I(320, 60));
}

TEST_F(OverlayTest, TheWheelCyclesThroughOverlappingHoldersUnderTheMouse) {
    start_shown();
    // Puts the button over the image, so that (55, 72) lies in both rectangles.
    button_holder().set_position(Point2I(50, 70));
    run();
    move_to(55, 72);
    run();
    EXPECT_EQ(overlay().hovered_holder(), &button_holder()) << "the later holder lies on top";
    // A turn by 1 sends the topmost holder under the mouse to the bottom, which uncovers the next
    // one. The holders' list runs from bottom to top, so the button is now at its front.
    wheel(1, 55, 72);
    EXPECT_EQ(overlay().hovered_holder(), &image());
    EXPECT_EQ(holders().holders().front(), &button_holder());
    drag({55, 72}, {{65, 72}});
    EXPECT_EQ(image().position(), Point2I(50, 60)) << "the holder exposed by the wheel is dragged";
    EXPECT_EQ(button_holder().position(), Point2I(50, 70));
    // The image has moved to x = 50, and (60, 72) again lies in both rectangles, so the wheel has
    // two holders to cycle through.
    move_to(60, 72);
    run();
    // A turn by -1 goes the other way: the lowest holder under the mouse comes to the top, which
    // is the back of the list.
    wheel(-1, 60, 72);
    EXPECT_EQ(overlay().hovered_holder(), &button_holder());
    EXPECT_EQ(holders().holders().back(), &button_holder());
}

TEST_F(OverlayTest, RegisteringAHolderAgainBringsItToTheTopWithoutItsListenersAndMoves) {
    start_shown();
    RectanglePropertyHolderBase* label = holder_of(editor_test::label_group);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(holders().listeners_of(label), nullptr) << "the text spot attached its listener";
    // Records a move of the label, so the second registration has something to clear.
    drag({50, 205}, {{60, 205}});
    ASSERT_EQ(overlay().undo_moves().size(), 1u);
    // Adding a holder that is already registered counts as a removal and a fresh start. Its
    // listeners go, a move that held just this holder goes, and the holder lands at the back of
    // the list, on top.
    holders().add_holder(label);
    EXPECT_EQ(holders().holders().back(), label);
    EXPECT_EQ(holders().listeners_of(label), nullptr);
    EXPECT_TRUE(overlay().undo_moves().empty());
}

TEST_F(OverlayTest, EdgesAndInvisibleHolders) {
    start_shown();
    struct PointCase {
        int x;
        int y;
        const char* group;
    };
    // The image covers 100 by 60 pixels from (40, 60). The left and top edges belong to it; x = 40
    // + 100 = 140 and y = 60 + 60 = 120 are already outside, so the last pixel inside is (139,
    // 119).
    const PointCase points[] = {{40, 60, editor_test::image_group},  {139, 119, editor_test::image_group},
                                {140, 60, nullptr},                  {40, 120, nullptr},
                                {39, 60, nullptr},                   {330, 70, editor_test::icon_group}};
    for (const PointCase& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_EQ(overlay().holder_at(p.x, p.y), p.group ? holder_of(p.group) : nullptr);
    }
    // A hidden control's holder is never picked, dragged or reordered...
    app_->screen->icon.hide();
    // A copy of the order, taken before the wheel turns, because the wheel could change the
    // manager's own list.
    const std::vector<RectanglePropertyHolderBase*> order = holders().holders();
    EXPECT_EQ(overlay().holder_at(330, 70), nullptr);
    drag({330, 70}, {{340, 80}});
    move_to(330, 70);
    wheel(1, 330, 70);
    EXPECT_EQ(icon().position(), Point2I(320, 60));
    EXPECT_EQ(holders().holders(), order);
    // ...but Shift and the arrows, undo and redo still move it once it is selected.
    PropertyWndHost::instance().select_groups(icon().properties(), 0, 0);
    // The selection above goes through the property window, since a right click cannot pick a
    // hidden holder.
    key(vk::Shift, true);
    arrows(vk::Down, 2);
    key(vk::Shift, false);
    run();
    EXPECT_EQ(icon().position(), Point2I(320, 62));
    ctrl_z();
    EXPECT_EQ(icon().position(), Point2I(320, 60));
    ctrl_shift_z();
    EXPECT_EQ(icon().position(), Point2I(320, 62));
    // A holder without width cannot be picked.
    image().set_dimensions(tovek::math::Dimensions2I(0, 60));
    run();
    // The point lies on the left edge, which counts as inside for a holder with some width. With
    // width 0 the range from 40 up to but not including 40 holds no pixel.
    EXPECT_EQ(overlay().holder_at(40, 70), nullptr);
}

TEST_F(OverlayTest, TheThreeOutlineStyles) {
    start_shown();
    select_at(50, 70);
    move_to(330, 70);
    run(2);
    // This picture holds two of the styles: the image is selected and the icon lies under the
    // mouse. The third needs a held button and so a second picture.
    const displaytest::Picture selected_and_hovered = frame();
    move_to(205, 122);
    button(205, 122, true);
    move_to(215, 132);
    run(2);
    // Must be taken before the release, because the dragged style lasts only as long as the drag.
    const displaytest::Picture dragged = frame();
    button(215, 132, false);
    run();
    displaytest::Picture both = selected_and_hovered;
    // The second picture goes below the first, so one stored image checks all three styles.
    // Appending the pixels works because both frames are equally wide and are stored row by row.
    both.height += dragged.height;
    both.argb.insert(both.argb.end(), dragged.argb.begin(), dragged.argb.end());
    EXPECT_EQ(displaytest::golden_difference(std::string(HARVORA_TEST_FIXTURES) + "/tandry/editor/overlay_styles.png",
                                             both),
              "");
    // The selected holder's outline covers exactly its rectangle, in blue (an opaque blend may
    // round a channel down by one).
    auto blue_at = [&](int x, int y) {
        const std::uint32_t pixel = selected_and_hovered.argb[static_cast<std::size_t>(y) * both.width + x];
        // Red and green must be exactly 0, blue may be 254 or 255, and alpha is not looked at.
        return (pixel & 0xFFFF00u) == 0 && (pixel & 0xFFu) >= 254;
    };
    // The corners checked are those of the image's rectangle, (40, 60) to (139, 119). The point
    // (140, 120) lies one pixel beyond, and (41, 61) one pixel within, which shows that the
    // outline is one pixel thick there.
    EXPECT_TRUE(blue_at(40, 60));
    EXPECT_TRUE(blue_at(139, 119));
    EXPECT_TRUE(blue_at(40, 119));
    EXPECT_FALSE(blue_at(140, 120));
    EXPECT_FALSE(blue_at(41, 61)) << "inside lies the fill";
}

TEST_F(OverlayTest, AHolderThatGoesMidDragIsNeverCalledAgain) {
    start_shown();
    std::unique_ptr<StaticImage> extra = make_extra();
    RectanglePropertyHolderBase* holder = holder_of(editor_test::extra_group);
    ASSERT_NE(holder, nullptr);
    move_to(260, 210);
    button(260, 210, true);
    move_to(270, 215);
    run();
    ASSERT_EQ(overlay().dragged_holder(), holder);
    // Destroying the control takes its holder away while the button is still down. The overlay
    // must forget the pointer at once, not at the next mouse event, because that event would
    // already call a dead holder.
    extra.reset();
    EXPECT_EQ(overlay().dragged_holder(), nullptr);
    // The drag goes on with nothing to move. These events must neither touch the old holder nor
    // leave the move open.
    move_to(290, 225);
    button(290, 225, false);
    run();
    EXPECT_FALSE(overlay().current_move().has_value()) << "the left release ended the move";
    // The move lost its only holder, so the release has nothing to record.
    EXPECT_TRUE(overlay().undo_moves().empty());
    // The next press starts a move again.
    drag({100, 100}, {{110, 100}});
    EXPECT_EQ(overlay().undo_moves().size(), 1u);
}

TEST_F(OverlayTest, AHolderThatGoesMidKeyboardMoveIsNeverCalledAgain) {
    start_shown();
    std::unique_ptr<StaticImage> extra = make_extra();
    select_at(260, 210);
    key(vk::Shift, true);
    key(vk::Right, true);
    run();
    // One step to the right from the control's start at (250, 200).
    EXPECT_EQ(holder_of(editor_test::extra_group)->position(), Point2I(251, 200));
    extra.reset();
    // The selected holder is gone, yet the keys keep coming. The step must find no holder, and the
    // release must still close the move.
    key(vk::Right, true);
    key(vk::Right, false);
    key(vk::Shift, false);
    run();
    EXPECT_FALSE(overlay().current_move().has_value());
    EXPECT_TRUE(overlay().undo_moves().empty()) << "a move whose holders all went is no move";
    ctrl_z();
    // An undo on an empty list must not put anything into the redo list.
    EXPECT_TRUE(overlay().redo_moves().empty());
}

TEST_F(OverlayTest, AMovedHolderThatGoesIsSkippedByUndoAndItsMoveDisappears) {
    start_shown();
    std::unique_ptr<StaticImage> extra = make_extra();
    // The first move belongs to the extra control alone and the second to the image, so removing
    // the control may take exactly one of them.
    drag({260, 210}, {{270, 210}});
    drag({100, 100}, {{100, 110}});
    ASSERT_EQ(overlay().undo_moves().size(), 2u);
    extra.reset();
    // The extra control's move disappears as soon as its holder goes, without waiting for an undo
    // to reach it.
    ASSERT_EQ(overlay().undo_moves().size(), 1u);
    ctrl_z();
    EXPECT_EQ(image().position(), Point2I(40, 60));
    // The second undo finds an empty list and leaves the single redo entry as it was.
    ctrl_z();
    EXPECT_EQ(overlay().redo_moves().size(), 1u);
}

TEST_F(OverlayTest, ShowingTakesTheArrowAndTheSystemCursorAndHidingGivesThemBack) {
    start();
    // All three settings differ from what the overlay sets, so the checks can tell taking them
    // over from leaving them alone, and giving them back from resetting them.
    app_->SetCursor(3);
    app_->EnableCustomCursors(true);
    platform::show_cursor(false);
    EXPECT_FALSE(visual_holders_shown());
    toggle_overlay();
    EXPECT_TRUE(visual_holders_shown());
    EXPECT_EQ(app_->GetCursor(), 0);
    EXPECT_FALSE(app_->customCursorsEnabled);
    EXPECT_TRUE(platform::cursor_shown());
    EXPECT_EQ(app_->widgetManager->keyboardFocus, editor().overlay());
    // A second show changes nothing.
    overlay().show();
    // A second show must not save the cursor again. It would store the arrow, 0, in place of 3,
    // and hiding would then give back the wrong one.
    EXPECT_EQ(app_->GetCursor(), 0);
    // While it is shown the screens get nothing.
    drag({100, 100}, {{130, 90}});
    // The drag moved a holder, as the undo list shows, but the controls underneath queued no
    // message.
    EXPECT_TRUE(app_->queued_messages().empty());
    ASSERT_EQ(overlay().undo_moves().size(), 1u);
    toggle_overlay();
    EXPECT_FALSE(overlay().is_shown());
    EXPECT_EQ(app_->GetCursor(), 3);
    EXPECT_TRUE(app_->customCursorsEnabled);
    EXPECT_FALSE(platform::cursor_shown());
    EXPECT_TRUE(overlay().undo_moves().empty()) << "hiding empties the lists";
    // A second hide has nothing left to give back and must leave the hidden system cursor hidden.
    overlay().hide();
    EXPECT_FALSE(platform::cursor_shown());
    // The cursor's visibility is a state of the platform, not of this application, so it is put
    // back for the tests that follow.
    platform::show_cursor(true);
}

TEST_F(OverlayTest, WithdrawingTheManagerHidesTheOverlayAndLetsItGo) {
    start_shown();
    drag({100, 100}, {{130, 90}});
    TandryVisualHoldersManager* manager = TandryVisualHoldersManager::instance();
    // Kept so that the widget manager can still be asked about this overlay after the editor has
    // dropped its own pointer.
    TandryVisualHoldersManager::Impl* shown = editor().overlay();
    // Withdrawing the manager while its overlay is shown must hide the overlay, take it out of the
    // widget manager and give the cursor back, all before this call returns.
    TandryVisualHoldersManager::set_instance(nullptr);
    EXPECT_FALSE(visual_holders_shown());
    EXPECT_EQ(editor().overlay(), nullptr);
    EXPECT_FALSE(app_->widgetManager->HasChild(shown));
    EXPECT_TRUE(platform::cursor_shown());
    // The same manager is published again, and the next toggle must bring up a working overlay
    // from it.
    TandryVisualHoldersManager::set_instance(manager);
    toggle_overlay();
    ASSERT_NE(editor().overlay(), nullptr);
    EXPECT_TRUE(overlay().is_shown());
    // The application goes with the overlay shown.
    app_.reset();
    EXPECT_EQ(editor().overlay(), nullptr);
}

TEST_F(OverlayTest, AnOverlayWhoseManagerWentWithoutAWordIsLetGoUntouched) {
    start();
    TandryVisualHoldersManager* own = TandryVisualHoldersManager::instance();
    {
        // This manager lives until the end of the block, so it is destroyed while the editor still
        // points to its overlay.
        TandryVisualHoldersManager plain;
        TandryVisualHoldersManager::set_instance(&plain);
        toggle_overlay();
        ASSERT_TRUE(overlay().is_shown());
        TandryVisualHoldersManager::set_instance(own);  // a plain manager tells nobody
    }
    // The editor's pointer now refers to an overlay that went with its manager. The toggle has to
    // see from the published manager that this overlay is out of date, and show a new one without
    // calling the old.
    toggle_overlay();
    ASSERT_NE(editor().overlay(), nullptr);
    EXPECT_TRUE(overlay().is_shown());
    // Counts the overlays among the application's widgets. Exactly one means the old one was also
    // taken out of the widget list and not merely replaced in the editor.
    int overlays = 0;
    for (const Lumo::Widget* widget : app_->widgetManager->GetChildren())
        overlays += dynamic_cast<const TandryVisualHoldersManager::Impl*>(widget) != nullptr;
    EXPECT_EQ(overlays, 1);
    drag({100, 100}, {{110, 100}});
    EXPECT_EQ(image().position(), Point2I(50, 60)) << "the new overlay serves the published manager";
}

TEST_F(OverlayTest, WithTheEditorOffCtrlHAndF9DoNothing) {
    // With the editor off no manager is published, so the two shortcuts have nothing to show and
    // must create neither the overlay nor the panel.
    start(false);
    EXPECT_EQ(TandryVisualHoldersManager::instance(), nullptr);
    toggle_overlay();
    EXPECT_EQ(editor().overlay(), nullptr);
    tap(vk::F9);
    run();
    EXPECT_EQ(editor().panel(), nullptr);
    EXPECT_FALSE(PropertyWndHost::instance().is_shown());
}

}  // namespace
