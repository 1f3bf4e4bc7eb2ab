// The input dispatcher of the screen system: which controls receive an event and in what
// order, the taker mark, the snapshot around each event, the point a button's message brings
// the cursor to, messages dropped while screen requests wait, and the tooltip of a resting cursor.
#include "tandry/screens/screen_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/display/Rect.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window_messages.h"
#include "tandry/controls/control.h"
#include "tandry/controls/control_impl.h"
#include "tandry/controls/events.h"
#include "tandry/controls/tooltip.h"

namespace {

using namespace tovek::tandry;
using DispatchingSystem = tovek::tandry::ScreenSystem;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;
namespace msg = platform::msg;

// The first cast that succeeds names the event. A type with no line here comes out as "other"; the
// right-button release in the destroyed-receiver test is logged that way.
std::string event_name(const events::Event& event) {
    if (dynamic_cast<const PositionEvent*>(&event)) return "position";
    if (dynamic_cast<const SelectPressEvent*>(&event)) return "select_press";
    if (dynamic_cast<const SelectReleaseEvent*>(&event)) return "select_release";
    if (dynamic_cast<const OpenEvent_*>(&event)) return "open";
    if (dynamic_cast<const ContextPressEvent*>(&event)) return "context_press";
    if (dynamic_cast<const ContextOpenEvent*>(&event)) return "context_open";
    if (dynamic_cast<const MiddleReleaseEvent*>(&event)) return "middle_release";
    if (dynamic_cast<const WheelEvent*>(&event)) return "wheel";
    if (dynamic_cast<const KeyPressEvent*>(&event)) return "key_press";
    if (dynamic_cast<const KeyReleaseEvent*>(&event)) return "key_release";
    if (dynamic_cast<const CharEvent*>(&event)) return "char";
    return "other";
}

// A control that records every event it receives, with the taker mark it saw.
class Listener : public Control {
public:
    // The log is borrowed from the fixture, and several listeners write to the same one, so the
    // order of its lines is the order of delivery. Each listener starts at 100 x 100; tests that
    // need another area set it themselves.
    Listener(std::vector<std::string>* log, std::string name, Control* parent = nullptr)
        : Control(parent, std::string()), log_(log), name_(std::move(name)) {
        set_dimensions(Dimensions2I(100, 100));
    }
    EventFilterResult wants_event(const events::Event&) override { return wants; }
    // The mark is read on entry, so " taken" means that a receiver before this one took the event,
    // not that this one will. The line is logged before on_receive runs, so a callback that
    // destroys other controls cannot change what was recorded.
    EventResult on_event(const events::Event& event) override {
        const Control* taker = event.processed_by();
        log_->push_back(name_ + " " + event_name(event) + (taker ? " taken" : ""));
        if (on_receive) on_receive(event);
        return takes;
    }
    // Null unless a test sets screen, in which case the listener is the root control of that
    // screen. The tooltip search asks for this to know where it must stop.
    const screens::Screen* root_of_screen() const override { return screen; }
    bool root_screen_is_top() const override { return screen && screen->is_top(); }

    // The answer to wants_event: false keeps the listener out of the delivery while it stays
    // visible and enabled.
    bool wants = true;
    // The result of on_event: true claims the event, and later receivers then see the mark.
    bool takes = false;
    const screens::Screen* screen = nullptr;
    // Runs inside the delivery, which lets a test read the input state as it is at that very
    // moment or destroy another control halfway through.
    std::function<void(const events::Event&)> on_receive;

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// Each test gets its own widget manager and dispatcher and drives them only through window
// messages, so the whole way from a raw message to the controls is covered.
class ScreenInput : public ::testing::Test {
protected:
    ScreenInput() {
        manager_.width = 800;
        manager_.height = 600;
        // Both rectangles are equal, so no scaling comes between a message's point and the point a
        // control sees: 30,-4 is sent and 30,-4 is expected back.
        manager_.SetMouseRects(Lumo::Rect(0, 0, 800, 600), Lumo::Rect(0, 0, 800, 600));
    }
    // The child list is asked for again on each pass because RemoveChild changes it; an iterator
    // kept across the call could not be relied on.
    ~ScreenInput() override {
        while (!manager_.GetChildren().empty()) manager_.RemoveChild(manager_.GetChildren().front());
    }
    void send(std::uint32_t message, std::int32_t wparam = 0, std::int32_t lparam = 0) {
        system_.process_message(message, wparam, lparam);
    }
    // Hands over the lines and leaves an empty log, so each expectation covers just the events
    // sent since the previous call.
    std::vector<std::string> take_log() { return std::exchange(log_, {}); }

    // Declared before system_, which is given its address: members are built in this order and
    // destroyed in reverse, so the manager outlives the dispatcher.
    Lumo::WidgetManager manager_{nullptr};
    DispatchingSystem system_{&manager_, nullptr};
    std::vector<std::string> log_;
};

// Of seven controls only b1, b and a remain as receivers. The others drop out for three different
// reasons, and each reason must leave the rest of the order as it was.
TEST_F(ScreenInput, ChildrenComeBeforeTheirParentTopmostFirstAndEveryLivingReceiverGetsTheEvent) {
    Listener a(&log_, "a");
    Listener a1(&log_, "a1", &a);
    Listener a2(&log_, "a2", &a);
    Listener a3(&log_, "a3", &a);
    Listener a3x(&log_, "a3x", &a3);
    Listener b(&log_, "b");
    Listener b1(&log_, "b1", &b);
    // The widget added last lies on top, so the whole subtree of b is served before a.
    manager_.AddChild(a.widget());
    manager_.AddChild(b.widget());
    a1.disable();        // skipped with its subtree
    a3.hide();           // skipped with its child
    a2.wants = false;    // not interested
    b1.takes = true;     // the first taker
    b.takes = true;      // takes too, but the mark stays with b1

    // b1 takes the event first, so b and a both see the mark. That b returns true as well makes no
    // difference to what a sees.
    send(msg::LButtonDown);
    EXPECT_EQ(take_log(), (std::vector<std::string>{"b1 select_press", "b select_press taken", "a select_press taken"}));

    // The mark is cleared for the next event; a taker does not stop the delivery.
    b1.takes = false;
    // Now b is the first to return true. It sees no mark itself, which proves the mark of the
    // previous event is gone, and only a, served after it, is logged as taken.
    send(msg::KeyDown, 'A');
    EXPECT_EQ(take_log(), (std::vector<std::string>{"b1 key_press", "b key_press", "a key_press taken"}));
}

// The list of receivers is in use while a callback destroys one of them, so the dispatcher has to
// notice that a receiver has died before it calls it.
TEST_F(ScreenInput, AReceiverDestroyedByAnEarlierReceiverIsSkipped) {
    Listener root(&log_, "root");
    // Held by pointer so that the callback can destroy it in the middle of the delivery. It is
    // created before killer and so lies below it, which puts its turn after killer's.
    auto doomed = std::make_unique<Listener>(&log_, "doomed", &root);
    Listener killer(&log_, "killer", &root);
    manager_.AddChild(root.widget());
    killer.on_receive = [&](const events::Event&) { doomed.reset(); };
    // The root is still served after the gap, so a dead receiver is passed over and does not end
    // the delivery.
    send(msg::RButtonUp);
    EXPECT_EQ(take_log(), (std::vector<std::string>{"killer other", "root other"}));
}

// The expected lines hold what the controls could read during the event, while the checks at the
// end read the state left afterwards. Together they fix the moment at which each kind of state
// changes.
TEST_F(ScreenInput, TheSnapshotChangesAfterKeyEventsAndBeforePositionEvents) {
    Listener root(&log_, "root");
    manager_.AddChild(root.widget());
    std::vector<std::string> seen;
    root.on_receive = [&](const events::Event& event) {
        // The key state is asked for inside the event and still shows the time before it: the
        // first press reports down=0 and the release reports down=1.
        if (const auto* key = dynamic_cast<const KeyEvent*>(&event))
            seen.push_back(event_name(event) + " down=" + std::to_string(key->is_key_down(key->key_code())) +
                           " repeat=" + std::to_string(key->is_repeat()));
        // The cursor already stands at the new point here, and offset() is the way from the
        // previous one. The first move starts at 0,0, so it gives 30,-4; the second gives 35-30 =
        // 5 and 6-(-4) = 10.
        if (const auto* move = dynamic_cast<const PositionEvent*>(&event))
            seen.push_back("at " + std::to_string(move->cursor_position().x) + "," +
                           std::to_string(move->cursor_position().y) + " by " + std::to_string(move->offset().x) + "," +
                           std::to_string(move->offset().y));
        // Printed as a number so that the cut is visible: 0x0441 has the low byte 0x41, which is
        // 65.
        if (const auto* character = dynamic_cast<const CharEvent*>(&event))
            seen.push_back("char " + std::to_string(character->character()));
        if (const auto* wheel = dynamic_cast<const WheelEvent*>(&event))
            seen.push_back("wheel " + std::to_string(wheel->delta));
    };
    // Bit 30 of a key message's lparam tells that the key was down before the message; the event
    // passes it on as is_repeat().
    const std::int32_t repeat_bit = 1 << 30;
    send(msg::KeyDown, 'Q');
    // The system variant of the message ends up as the same key_press event and uses the same key
    // table, so 'Q' is already down here.
    send(msg::SysKeyDown, 'Q', repeat_bit);
    send(msg::KeyUp, 'Q');
    // The negative y checks that each half of lparam is read as a signed 16-bit number; read as
    // unsigned, -4 would become 65532.
    send(msg::MouseMove, 0, static_cast<std::int32_t>(platform::make_lparam(30, -4)));
    send(msg::MouseMove, 0, static_cast<std::int32_t>(platform::make_lparam(35, 6)));
    send(msg::Char, 0x0441, repeat_bit);  // a wide character keeps its low byte
    // The wheel's turn sits in the high half of wparam and is signed too, so -240 must come
    // through with its sign.
    send(msg::MouseWheel, static_cast<std::int32_t>(platform::make_wparam(0, -240)));
    send(msg::KeyDown, 300);               // beyond the key table: an event, no state
    EXPECT_EQ(seen, (std::vector<std::string>{"key_press down=0 repeat=0", "key_press down=1 repeat=1",
                                              "key_release down=1 repeat=0", "at 30,-4 by 30,-4", "at 35,6 by 5,10",
                                              "char 65", "wheel -240", "key_press down=0 repeat=0"}));
    // The release cleared the key once its event had been delivered, although the event itself
    // still saw the key down.
    EXPECT_FALSE(system_.input()->is_key_down('Q'));
    EXPECT_FALSE(system_.input()->is_key_down(300));
    EXPECT_EQ(system_.input()->cursor_position(), Point2I(35, 6));
}

// The button takes everything, so the root's line carries the mark each time. The button's own
// lines never do: the mark is cleared between the press and the opening, although both come from
// one message.
TEST_F(ScreenInput, DoubleClicksSendThePressThenTheOpeningEachWithItsOwnMark) {
    Listener root(&log_, "root");
    Listener button(&log_, "button", &root);
    manager_.AddChild(root.widget());
    button.takes = true;
    send(msg::LButtonDblClk);
    send(msg::RButtonDblClk);
    send(msg::MButtonUp);
    EXPECT_EQ(take_log(), (std::vector<std::string>{"button select_press", "root select_press taken", "button open",
                                                    "root open taken", "button context_press",
                                                    "root context_press taken", "button context_open",
                                                    "root context_open taken", "button middle_release",
                                                    "root middle_release taken"}));
}

// A pushed screen is only a request until calculate() runs. In between, messages reach no control
// and do not touch the key table or the cursor either.
TEST_F(ScreenInput, MessagesWhileScreenRequestsWaitAreDroppedKeyReleasesIncluded) {
    Listener root(&log_, "root");
    manager_.AddChild(root.widget());
    screens::Screen screen(&system_);
    // Sent before the push, so it is delivered and 'K' goes down; this is the state that the
    // dropped release fails to clear.
    send(msg::KeyDown, 'K');
    system_.push_screen(&screen);
    send(msg::KeyUp, 'K');
    send(msg::MouseMove, 0, static_cast<std::int32_t>(platform::make_lparam(9, 9)));
    send(msg::KeyDown, 'J');
    EXPECT_EQ(take_log(), (std::vector<std::string>{"root key_press"}));
    EXPECT_TRUE(system_.input()->is_key_down('K')) << "the lost release leaves the key down";
    EXPECT_FALSE(system_.input()->is_key_down('J'));
    // The move to 9,9 was dropped whole: the cursor has not moved, so the next accepted move will
    // count its offset from the old point.
    EXPECT_EQ(system_.input()->cursor_position(), Point2I(0, 0));

    // Carries out the waiting request, after which messages are delivered again. The repeated
    // release then finds 'K' still down and clears it.
    system_.calculate();
    send(msg::KeyUp, 'K');
    EXPECT_EQ(take_log(), (std::vector<std::string>{"root key_release"}));
    EXPECT_FALSE(system_.input()->is_key_down('K'));
}

// A button's message carries its own point: the cursor comes there first, as after a move, so
// a press whose move never arrived (a window opened under a resting mouse) acts where it was.
// A button at the cursor's point adds no move; the wheel's point (screen coordinates) moves
// nothing.
TEST_F(ScreenInput, AButtonMessageBringsTheCursorToItsPointBeforeTheButtonsEvent) {
    Listener root(&log_, "root");
    manager_.AddChild(root.widget());
    std::vector<std::string> seen;
    root.on_receive = [&](const events::Event& event) {
        // Events without a cursor point are logged by name alone; the others add the point they
        // carry, which shows whether the move was applied before the button's event was made.
        const auto* cursor = dynamic_cast<const CursorEvent*>(&event);
        std::string line = event_name(event);
        if (cursor)
            line += " at " + std::to_string(cursor->cursor_position().x) + "," +
                    std::to_string(cursor->cursor_position().y);
        if (const auto* move = dynamic_cast<const PositionEvent*>(&event))
            line += " by " + std::to_string(move->offset().x) + "," + std::to_string(move->offset().y);
        seen.push_back(line);
    };
    const auto at = [](int x, int y) { return static_cast<std::int32_t>(platform::make_lparam(x, y)); };
    // The cursor starts at 0,0, so this press is preceded by a move of 40,50. The release below
    // comes at the same point and adds none.
    send(msg::LButtonDown, 0, at(40, 50));
    send(msg::LButtonUp, 0, at(40, 50));
    send(msg::MouseMove, 0, at(60, 70));
    send(msg::RButtonDown, 0, at(60, 70));
    send(msg::MButtonUp, 0, at(65, 75));
    // One message gives three events: a single move of 20-65 = -45 and 10-75 = -65, then the press
    // and the opening, both at the new point.
    send(msg::LButtonDblClk, 0, at(20, 10));
    // The wheel event reports 20,10, where the cursor already was, and not the 300,300 of its
    // message.
    send(msg::MouseWheel, static_cast<std::int32_t>(platform::make_wparam(0, 120)), at(300, 300));
    EXPECT_EQ(seen, (std::vector<std::string>{"position at 40,50 by 40,50", "select_press at 40,50",
                                              "select_release at 40,50", "position at 60,70 by 20,20",
                                              "context_press at 60,70", "position at 65,75 by 5,5",
                                              "middle_release at 65,75", "position at 20,10 by -45,-65",
                                              "select_press at 20,10", "open at 20,10", "wheel at 20,10"}));
    EXPECT_EQ(system_.input()->cursor_position(), Point2I(20, 10));
}

// Adds the hover message to the input fixture. Tests send it themselves, so no waiting for a
// resting mouse is involved.
class TooltipHover : public ScreenInput {
protected:
    void hover(int x, int y) { send(msg::MouseHover, 0, static_cast<std::int32_t>(platform::make_lparam(x, y))); }
};

// Covers the choice of the control, the placing of its tooltip and the moment it closes. The later
// steps build on the tooltips set up at the start.
TEST_F(TooltipHover, TheDeepestControlsTooltipShowsCentredAboveThePointAndInsideTheScreen) {
    Listener panel(&log_, "panel");
    // The panel fills the screen and the icon covers its top right corner, 700 to 800 across and 0
    // to 100 down, so the point decides which of the two is the deepest control.
    panel.set_dimensions(Dimensions2I(800, 600));
    Listener icon(&log_, "icon", &panel);
    icon.set_position(Point2I(700, 0));
    auto panel_tip = std::make_shared<Listener>(&log_, "panel tip");
    auto icon_tip = std::make_shared<Listener>(&log_, "icon tip");
    panel_tip->set_dimensions(Dimensions2I(40, 20));
    icon_tip->set_dimensions(Dimensions2I(60, 30));
    panel.set_tooltip(panel_tip);
    icon.set_tooltip(icon_tip);
    manager_.AddChild(panel.widget());

    struct Case {
        Point2I point;
        const Listener* tip;
        Point2I at;
    };
    // The left edge is the point's x less half the width, the top is its y plus 2 less the height:
    // 400-20 = 380 and 300+2-20 = 282. The second case would give -10,-13 and is moved to 0,0. In
    // the third, 790-30 = 760 would end at 820, so x becomes 800-60 = 740.
    const Case cases[] = {
        {{400, 300}, panel_tip.get(), {380, 282}},  // centred, bottom 2 below the point
        {{10, 5}, panel_tip.get(), {0, 0}},         // kept inside the left and top edges
        {{790, 50}, icon_tip.get(), {740, 22}},     // the icon's own tooltip, kept inside the right edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.x);
        // A shown tooltip is kept while the point lies inside it, so each case starts with none;
        // otherwise an earlier one could answer for this point.
        system_.hide_tooltip();
        hover(c.point.x, c.point.y);
        ASSERT_EQ(system_.tooltip().get(), c.tip);
        // The tooltip is shown as the manager's popup widget, so both sides must agree on which
        // one is up.
        EXPECT_EQ(manager_.popupWidget, c.tip->widget());
        EXPECT_EQ(c.tip->position(), c.at);
    }

    // A framed tooltip is shifted back by its offset.
    auto framed = std::make_shared<Tooltip>("root/no_frame", panel_tip);
    // The offset is subtracted from the place worked out for a tooltip of 40 x 20: x is 380-5 =
    // 375 and y is 282-(-3) = 285.
    framed->set_offset(Point2I(5, -3));
    panel.set_tooltip(framed);
    system_.hide_tooltip();
    hover(400, 300);
    ASSERT_EQ(system_.tooltip(), framed);
    EXPECT_EQ(framed->position(), Point2I(380 - 5, 282 + 3));
    system_.hide_tooltip();
    EXPECT_FALSE(framed->is_shown());
    panel.set_tooltip(panel_tip);

    // A hover inside the shown tooltip keeps it; a move that leaves it closes it.
    hover(750, 30);
    EXPECT_EQ(system_.tooltip().get(), icon_tip.get());
    // The icon's tooltip was placed for 750,30, at 720,2 with a size of 60 x 30, so it reaches to
    // 780,32. The point 745,25 lies within it and 100,200 does not.
    send(msg::MouseMove, 0, static_cast<std::int32_t>(platform::make_lparam(745, 25)));
    EXPECT_EQ(system_.tooltip().get(), icon_tip.get());
    // A move over the window's border area counts as well, so the tooltip also closes when the
    // mouse goes there.
    send(msg::NcMouseMove, 0, static_cast<std::int32_t>(platform::make_lparam(100, 200)));
    EXPECT_EQ(system_.tooltip(), nullptr);
    EXPECT_EQ(manager_.popupWidget, nullptr);
}

// Two roots lie over each other, the smaller on top. The first half checks where the search stops,
// the second that the dispatcher does not go on believing in a popup the manager has already
// closed.
TEST_F(TooltipHover, TheSearchEndsAtTheTopScreensRootAndAClosedPopupIsForgotten) {
    screens::Screen lower_screen(&system_);
    screens::Screen top_screen(&system_);
    Listener lower(&log_, "lower");
    lower.set_dimensions(Dimensions2I(800, 600));
    lower.screen = &lower_screen;
    Listener top(&log_, "top");
    top.screen = &top_screen;  // 100 x 100 at the corner
    auto lower_tip = std::make_shared<Listener>(&log_, "lower tip");
    lower.set_tooltip(lower_tip);
    manager_.AddChild(lower.widget());
    manager_.AddChild(top.widget());

    // The point is outside top but over lower, which has a tooltip. Even so the search must not go
    // on to a control of the screen underneath.
    hover(400, 300);
    EXPECT_EQ(system_.tooltip(), nullptr) << "below the top screen's root nothing is searched";

    // With top gone, lower is the first root met, and the same point now finds its tooltip.
    manager_.RemoveChild(top.widget());
    hover(400, 300);
    ASSERT_EQ(system_.tooltip(), lower_tip);
    manager_.ClearPopupCommandTarget();  // a press outside closed it
    lower.set_tooltip(nullptr);
    // The point lies where the closed tooltip was. If it still counted as shown, the hover would
    // keep it; as lower has no tooltip any more, the right result is none.
    hover(lower_tip->position().x + 1, lower_tip->position().y + 1);
    EXPECT_EQ(system_.tooltip(), nullptr);

    system_.hide_tooltip();  // nothing shown: nothing changes
    EXPECT_EQ(manager_.popupWidget, nullptr);
}

}  // namespace
