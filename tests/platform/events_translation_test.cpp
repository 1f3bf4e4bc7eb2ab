// The translation of raw input into message records: the one table both backends share.
#include "platform/input_translator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/virtual_keys.h"
#include "video_test_support.h"

namespace {

using namespace platform;

// Feeds raw events to an InputTranslator and compares the window messages it appends to a vector
// with tables written by hand. Small builders make both sides: down, up, press and release give
// the input, while m, key_lp, at and cursor_for give the output. One parameterised body serves the
// key, text, mouse and window tables, and each case gets its own translator, so held keys,
// buttons, focus and show state carry over between the events of one case but not between cases.
// Double clicks depend on time, so those tests run on a manual clock or pass the event's own time
// to translate. Capture and focus loss have tests of their own, because they also read the
// translator's state.
constexpr WindowId kWindow = 7;

Message m(std::uint32_t code, WParam wparam, LParam lparam) { return Message{kWindow, code, wparam, lparam}; }

// Builds the key parameter bit by bit, apart from the key_lparam readers, so that a wrong layout
// cannot cancel itself out. Bits from 0 hold the repeat count, here 1, bits from 16 the scan code,
// bit 24 the extended flag, bit 29 Alt, bit 30 the previous state and bit 31 the release. For
// example, scan code 0x1E gives 0x001E0001 for a first press and 0xC01E0001 for its release.
LParam key_lp(std::uint32_t scan, bool extended = false, bool alt = false, bool was_down = false, bool up = false) {
    std::uint32_t v = 1 | (scan << 16) | (extended ? 1u << 24 : 0) | (alt ? 1u << 29 : 0);
    // A key being released counts as down before, so a release sets bit 30 even when the caller
    // passes was_down as false.
    if (was_down || up) v |= 1u << 30;
    if (up) v |= 1u << 31;
    // The value is built unsigned, so a release, which sets bit 31, stays positive once widened.
    // KeyLParam.PartsReadBack checks this.
    return static_cast<LParam>(v);
}

// The fields stand in the order Shift, Ctrl, Alt. The tables also write them as bare braces, so
// {true, true, false} means Shift and Ctrl; a change of order would alter those cases without a
// compile error.
constexpr Modifiers none{};
constexpr Modifiers shift{true, false, false};
constexpr Modifiers ctrl{false, true, false};
constexpr Modifiers alt{false, false, true};
constexpr Modifiers ctrl_alt{false, true, true};
constexpr Modifiers alt_shift{true, false, true};

// The second field of RawKey tells a press from a release. Modifiers and location default to the
// plain key of the main block, so a table row names just what is special about it.
RawKey down(std::uint8_t key, Modifiers mods = none, KeyLocation where = KeyLocation::Standard) {
    return RawKey{key, true, mods, where};
}
RawKey up(std::uint8_t key, Modifiers mods = none, KeyLocation where = KeyLocation::Standard) {
    return RawKey{key, false, mods, where};
}

struct Case {
    const char* name;
    // Translated in order by one translator, so earlier events set up the state that a later one
    // is tested in, such as a button already held.
    std::vector<RawEvent> input;
    // The whole output of all the events in order. A surplus message fails the case as much as a
    // missing one, and an empty list demands that the input is swallowed.
    std::vector<Message> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TranslationTable : public ::testing::TestWithParam<Case> {};

TEST_P(TranslationTable, GivesTheMessagesTheWindowProcedureHandles) {
    // Time stands still within a case, so no result depends on how fast the test runs.
    ManualClock clock(5'000'000);
    ScopedClock scoped(clock);
    // The client area starts at (100, 50) on the screen, not at the origin, so that a mix-up of
    // client and screen coordinates shows in the wheel cases.
    InputTranslator translator(kWindow, Point{100, 50}, Size{640, 480});
    std::vector<Message> out;
    for (const auto& event : GetParam().input) translator.translate(event, out);
    EXPECT_EQ(out, GetParam().expected);
}

// Ctrl with a letter gives its place in the alphabet: 'A' is 65, less 64 makes 1, and 'Z' gives
// 26. Alt turns a press into SysKeyDown plus a SysChar, which is lower case unless Shift is held.
// Exceptions have their own rows: F10 is a system key with bit 29 clear, Ctrl+Alt sets bit 29 but
// stays an ordinary key, and the release of Alt itself is a plain KeyUp although its modifiers
// still say Alt.
const Case key_cases[] = {
    {"letter: key only, the character comes from text", {down('A')}, {m(msg::KeyDown, 'A', key_lp(0x1E))}},
    {"letter release", {down('A'), up('A')},
     {m(msg::KeyDown, 'A', key_lp(0x1E)), m(msg::KeyUp, 'A', key_lp(0x1E, false, false, true, true))}},
    {"auto-repeat sets the previous-state bit", {down('A'), down('A')},
     {m(msg::KeyDown, 'A', key_lp(0x1E)), m(msg::KeyDown, 'A', key_lp(0x1E, false, false, true))}},
    {"release of a key pressed elsewhere", {up('A')}, {m(msg::KeyUp, 'A', key_lp(0x1E, false, false, true, true))}},
    {"Enter", {down(vk::Return)}, {m(msg::KeyDown, vk::Return, key_lp(0x1C)), m(msg::Char, 13, key_lp(0x1C))}},
    {"Shift+Enter", {down(vk::Return, shift)}, {m(msg::KeyDown, vk::Return, key_lp(0x1C)), m(msg::Char, 13, key_lp(0x1C))}},
    {"keypad Enter is extended", {down(vk::Return, none, KeyLocation::Numpad)},
     {m(msg::KeyDown, vk::Return, key_lp(0x1C, true)), m(msg::Char, 13, key_lp(0x1C, true))}},
    {"Backspace", {down(vk::Back)}, {m(msg::KeyDown, vk::Back, key_lp(0x0E)), m(msg::Char, 8, key_lp(0x0E))}},
    {"Tab", {down(vk::Tab)}, {m(msg::KeyDown, vk::Tab, key_lp(0x0F)), m(msg::Char, 9, key_lp(0x0F))}},
    {"Escape", {down(vk::Escape)}, {m(msg::KeyDown, vk::Escape, key_lp(0x01)), m(msg::Char, 27, key_lp(0x01))}},
    {"Ctrl+A", {down('A', ctrl)}, {m(msg::KeyDown, 'A', key_lp(0x1E)), m(msg::Char, 1, key_lp(0x1E))}},
    {"Ctrl+Z", {down('Z', ctrl)}, {m(msg::KeyDown, 'Z', key_lp(0x2C)), m(msg::Char, 26, key_lp(0x2C))}},
    {"Ctrl+Shift+C", {down('C', {true, true, false})}, {m(msg::KeyDown, 'C', key_lp(0x2E)), m(msg::Char, 3, key_lp(0x2E))}},
    {"Ctrl+Enter", {down(vk::Return, ctrl)}, {m(msg::KeyDown, vk::Return, key_lp(0x1C)), m(msg::Char, 10, key_lp(0x1C))}},
    {"Ctrl+Backspace", {down(vk::Back, ctrl)}, {m(msg::KeyDown, vk::Back, key_lp(0x0E)), m(msg::Char, 127, key_lp(0x0E))}},
    {"Ctrl+Tab", {down(vk::Tab, ctrl)}, {m(msg::KeyDown, vk::Tab, key_lp(0x0F)), m(msg::Char, 9, key_lp(0x0F))}},
    {"Ctrl+digit makes no character", {down('1', ctrl)}, {m(msg::KeyDown, '1', key_lp(0x02))}},
    {"Ctrl alone", {down(vk::Control)}, {m(msg::KeyDown, vk::Control, key_lp(0x1D))}},
    {"right Ctrl is extended", {down(vk::Control, none, KeyLocation::Right)}, {m(msg::KeyDown, vk::Control, key_lp(0x1D, true))}},
    {"right Shift has its own scan code", {down(vk::Shift, none, KeyLocation::Right)}, {m(msg::KeyDown, vk::Shift, key_lp(0x36))}},
    {"Alt alone is a system key with the context bit", {down(vk::Menu)}, {m(msg::SysKeyDown, vk::Menu, key_lp(0x38, false, true))}},
    {"Alt released", {down(vk::Menu), up(vk::Menu, alt)},
     {m(msg::SysKeyDown, vk::Menu, key_lp(0x38, false, true)), m(msg::KeyUp, vk::Menu, key_lp(0x38, false, false, true, true))}},
    {"Alt+F4", {down(vk::F4, alt)}, {m(msg::SysKeyDown, vk::F4, key_lp(0x3E, false, true))}},
    {"Alt+R gives a system character", {down('R', alt)},
     {m(msg::SysKeyDown, 'R', key_lp(0x13, false, true)), m(msg::SysChar, 'r', key_lp(0x13, false, true))}},
    {"Alt+Shift+R", {down('R', alt_shift)},
     {m(msg::SysKeyDown, 'R', key_lp(0x13, false, true)), m(msg::SysChar, 'R', key_lp(0x13, false, true))}},
    {"Alt+Enter", {down(vk::Return, alt)},
     {m(msg::SysKeyDown, vk::Return, key_lp(0x1C, false, true)), m(msg::SysChar, 13, key_lp(0x1C, false, true))}},
    {"Alt+7", {down('7', alt)}, {m(msg::SysKeyDown, '7', key_lp(0x08, false, true)), m(msg::SysChar, '7', key_lp(0x08, false, true))}},
    {"Alt+key release", {up('R', alt)}, {m(msg::SysKeyUp, 'R', key_lp(0x13, false, true, true, true))}},
    {"Ctrl+Alt is no system key and makes no character", {down('Q', ctrl_alt)}, {m(msg::KeyDown, 'Q', key_lp(0x10, false, true))}},
    {"F10 is a system key without Alt", {down(vk::F10)}, {m(msg::SysKeyDown, vk::F10, key_lp(0x44))}},
    {"F12", {down(vk::F12)}, {m(msg::KeyDown, vk::F12, key_lp(0x58))}},
    {"arrow of the separate block is extended", {down(vk::Left)}, {m(msg::KeyDown, vk::Left, key_lp(0x4B, true))}},
    {"keypad arrow is not", {down(vk::Left, none, KeyLocation::Numpad)}, {m(msg::KeyDown, vk::Left, key_lp(0x4B))}},
    {"Delete", {down(vk::Delete)}, {m(msg::KeyDown, vk::Delete, key_lp(0x53, true))}},
    {"keypad digit", {down(vk::numpad(7))}, {m(msg::KeyDown, vk::numpad(7), key_lp(0x47))}},
    {"Space makes its character through text only", {down(vk::Space)}, {m(msg::KeyDown, vk::Space, key_lp(0x39))}},
};
// The prefix separates this table from the others that run through the same test body, so it must
// be unique among them. It also appears in the test's full name, which helps when filtering a run.
INSTANTIATE_TEST_SUITE_P(Keys, TranslationTable, ::testing::ValuesIn(key_cases));

// Text belongs to no key, so its parameter is just the repeat count 1 with no scan code.
// Characters beyond 16 bits are split: U+1F600 less 0x10000 is 0xF600, whose upper ten bits 0x3D
// give 0xD83D and lower ten bits 0x200 give 0xDE00. Control characters are dropped here because
// the key events already made them; otherwise Enter would arrive twice.
const Case text_cases[] = {
    {"ASCII", {RawText{"a", none}}, {m(msg::Char, 'a', 1)}},
    {"two characters", {RawText{"Hi", shift}}, {m(msg::Char, 'H', 1), m(msg::Char, 'i', 1)}},
    {"Latin-1", {RawText{"\xC3\xA9", none}}, {m(msg::Char, 0xE9, 1)}},
    {"beyond Latin-1", {RawText{"\xE2\x82\xAC", none}}, {m(msg::Char, 0x20AC, 1)}},
    {"outside the basic plane: a surrogate pair", {RawText{"\xF0\x9F\x98\x80", none}},
     {m(msg::Char, 0xD83D, 1), m(msg::Char, 0xDE00, 1)}},
    {"control characters come from keys only", {RawText{"\r\t\x1B\x7F", none}}, {}},
    {"malformed UTF-8 gives the replacement character", {RawText{"\xFF", none}}, {m(msg::Char, 0xFFFD, 1)}},
    {"text with Ctrl held is dropped", {RawText{"c", ctrl}}, {}},
    {"text with Alt held is dropped", {RawText{"r", alt}}, {}},
    {"AltGr (Ctrl+Alt) text is kept", {RawText{"@", ctrl_alt}}, {m(msg::Char, '@', 1)}},
};
INSTANTIATE_TEST_SUITE_P(Text, TranslationTable, ::testing::ValuesIn(text_cases));

LParam at(int x, int y) { return make_lparam(x, y); }
// The cursor request that comes before a move or a press inside the client area. Its parameter
// holds the hit-test result in the low half and the code of the mouse message that follows in the
// high half.
Message cursor_for(std::uint32_t code) { return m(msg::SetCursor, kWindow, make_lparam(hit_test::Client, static_cast<int>(code))); }
RawMouseButton press(MouseButton b, int x, int y, Modifiers mods = none) { return RawMouseButton{b, true, Point{x, y}, mods}; }
// A release takes no modifiers, so the flags expected with it show just the buttons still held.
RawMouseButton release(MouseButton b, int x, int y) { return RawMouseButton{b, false, Point{x, y}, none}; }

// The button flags describe the state after the event: a press includes its own button, a release
// no longer does. The client area is half open, so x = 639 is inside a width of 640 and x = 640 is
// outside. Wheel messages get no cursor request and carry screen positions: client (10, 20) plus
// the origin (100, 50) gives (110, 70).
const Case mouse_cases[] = {
    {"move", {RawMouseMove{{10, 20}, none}}, {cursor_for(msg::MouseMove), m(msg::MouseMove, 0, at(10, 20))}},
    {"move with Shift and Ctrl", {RawMouseMove{{1, 2}, {true, true, false}}},
     {cursor_for(msg::MouseMove), m(msg::MouseMove, mk::Shift | mk::Control, at(1, 2))}},
    {"left press and release", {press(MouseButton::Left, 5, 6), release(MouseButton::Left, 5, 6)},
     {cursor_for(msg::LButtonDown), m(msg::LButtonDown, mk::LButton, at(5, 6)), m(msg::LButtonUp, 0, at(5, 6))}},
    {"move with the left button held", {press(MouseButton::Left, 5, 6), RawMouseMove{{7, 8}, none}},
     {cursor_for(msg::LButtonDown), m(msg::LButtonDown, mk::LButton, at(5, 6)), cursor_for(msg::MouseMove),
      m(msg::MouseMove, mk::LButton, at(7, 8))}},
    {"right press while left held", {press(MouseButton::Left, 5, 6), press(MouseButton::Right, 5, 6)},
     {cursor_for(msg::LButtonDown), m(msg::LButtonDown, mk::LButton, at(5, 6)), cursor_for(msg::RButtonDown),
      m(msg::RButtonDown, mk::LButton | mk::RButton, at(5, 6))}},
    {"middle press with Ctrl", {press(MouseButton::Middle, 0, 0, ctrl), release(MouseButton::Middle, 0, 0)},
     {cursor_for(msg::MButtonDown), m(msg::MButtonDown, mk::MButton | mk::Control, at(0, 0)), m(msg::MButtonUp, 0, at(0, 0))}},
    {"right release", {press(MouseButton::Right, 639, 479), release(MouseButton::Right, 639, 479)},
     {cursor_for(msg::RButtonDown), m(msg::RButtonDown, mk::RButton, at(639, 479)), m(msg::RButtonUp, 0, at(639, 479))}},
    {"input outside the client area is not this window's", {RawMouseMove{{640, 10}, none}, press(MouseButton::Left, -1, 3)}, {}},
    {"wheel away: +120 in the high word, screen position", {RawMouseWheel{120, {10, 20}, none}},
     {m(msg::MouseWheel, make_wparam(0, 120), at(110, 70))}},
    {"wheel toward, two notches, left held",
     {press(MouseButton::Left, 1, 1), RawMouseWheel{-240, {1, 1}, shift}},
     {cursor_for(msg::LButtonDown), m(msg::LButtonDown, mk::LButton, at(1, 1)),
      m(msg::MouseWheel, make_wparam(static_cast<int>(mk::LButton | mk::Shift), -240), at(101, 51))}},
};
INSTANTIATE_TEST_SUITE_P(Mouse, TranslationTable, ::testing::ValuesIn(mouse_cases));

// The order matters on both sides of a focus change: ActivateApp comes before Activate on gaining,
// and after it on losing. Show state and size are remembered together, so a resize while maximised
// is still reported as Maximized, and one made while minimised is held back until the restore
// reports it. Events that change nothing are silent: two resizes to 800 by 600 give one message.
const Case window_cases[] = {
    {"focus gained", {RawFocus{true}},
     {m(msg::ActivateApp, 1, 0), m(msg::Activate, activate_kind::Active, 0), m(msg::SetFocus, 0, 0)}},
    {"focus lost", {RawFocus{true}, RawFocus{false}},
     {m(msg::ActivateApp, 1, 0), m(msg::Activate, activate_kind::Active, 0), m(msg::SetFocus, 0, 0),
      m(msg::Activate, activate_kind::Inactive, 0), m(msg::ActivateApp, 0, 0), m(msg::KillFocus, 0, 0)}},
    {"a repeated focus event says nothing", {RawFocus{true}, RawFocus{true}},
     {m(msg::ActivateApp, 1, 0), m(msg::Activate, activate_kind::Active, 0), m(msg::SetFocus, 0, 0)}},
    {"focus lost while minimised carries the minimised flag", {RawFocus{true}, RawShowState{ShowState::Minimized}, RawFocus{false}},
     {m(msg::ActivateApp, 1, 0), m(msg::Activate, activate_kind::Active, 0), m(msg::SetFocus, 0, 0),
      m(msg::Size, size_kind::Minimized, 0), m(msg::Activate, make_wparam(0, 1), 0), m(msg::ActivateApp, 0, 0),
      m(msg::KillFocus, 0, 0)}},
    {"minimise and restore", {RawShowState{ShowState::Minimized}, RawShowState{ShowState::Restored}},
     {m(msg::Size, size_kind::Minimized, 0), m(msg::Size, size_kind::Restored, make_lparam(640, 480))}},
    {"maximise then resize", {RawShowState{ShowState::Maximized}, RawResize{{1024, 768}}},
     {m(msg::Size, size_kind::Maximized, make_lparam(640, 480)), m(msg::Size, size_kind::Maximized, make_lparam(1024, 768))}},
    {"restore when already restored says nothing", {RawShowState{ShowState::Restored}}, {}},
    {"resize", {RawResize{{800, 600}}, RawResize{{800, 600}}}, {m(msg::Size, size_kind::Restored, make_lparam(800, 600))}},
    {"resize while minimised waits for the restore", {RawShowState{ShowState::Minimized}, RawResize{{800, 600}}, RawShowState{ShowState::Restored}},
     {m(msg::Size, size_kind::Minimized, 0), m(msg::Size, size_kind::Restored, make_lparam(800, 600))}},
    {"move, also to negative coordinates", {RawMove{{-8, 30}}}, {m(msg::Move, 0, make_lparam(-8, 30))}},
    {"expose", {RawExpose{}}, {m(msg::Paint, 0, 0)}},
    {"close", {RawClose{}}, {m(msg::Close, 0, 0)}},
    {"display change", {RawDisplayChange{16, {1280, 1024}}}, {m(msg::DisplayChange, 16, make_lparam(1280, 1024))}},
    {"mouse crossing says nothing", {RawMouseCrossing{true}, RawMouseCrossing{false}}, {}},
};
INSTANTIATE_TEST_SUITE_P(Window, TranslationTable, ::testing::ValuesIn(window_cases));

// Double clicks: a first click, then a second press after `delay` ms at an offset.
struct ClickCase {
    const char* name;
    MouseButton first;
    MouseButton second;
    // Counted from the first click's release, but the clock does not move between that press and
    // release, so it is also the time between the two presses.
    std::uint32_t delay_ms;
    // Added to the first press at (100, 100), which lies far enough inside the client area for
    // small negative offsets too.
    Point offset;
    bool double_clicks_enabled;
    // The code of the last message from the second press; the cursor request before it is not
    // compared.
    std::uint32_t expected_second;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class DoubleClickTable : public ::testing::TestWithParam<ClickCase> {};

// Plays a full click, moves the clock, then presses again and looks at that second press alone.
TEST_P(DoubleClickTable, SecondPressIsADoubleClickOnlyInTimeAndPlace) {
    const ClickCase& c = GetParam();
    ManualClock clock(1'000'000);
    ScopedClock scoped(clock);
    InputTranslator translator(kWindow, Point{}, Size{640, 480}, c.double_clicks_enabled);
    std::vector<Message> out;
    translator.translate(RawMouseButton{c.first, true, {100, 100}, none}, out);
    translator.translate(RawMouseButton{c.first, false, {100, 100}, none}, out);
    clock.advance_ms(c.delay_ms);
    // Drops the first click's messages, so that an empty vector below really means the second
    // press gave nothing.
    out.clear();
    translator.translate(RawMouseButton{c.second, true, {100 + c.offset.x, 100 + c.offset.y}, none}, out);
    // Must be an ASSERT: it leaves the test before back() is called on an empty vector, which
    // would be undefined.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().code, c.expected_second);
}

// The rows sit on both sides of each limit. The time must be under 500 ms, so 499 pairs and 500
// does not. The distance is judged per axis: (2, -2) pairs, while 3 pixels on either axis does
// not. The middle button stays a plain press even when time and place fit.
const ClickCase click_cases[] = {
    {"left within the time", MouseButton::Left, MouseButton::Left, 499, {0, 0}, true, msg::LButtonDblClk},
    {"left at the time limit", MouseButton::Left, MouseButton::Left, 500, {0, 0}, true, msg::LButtonDown},
    {"left two pixels away", MouseButton::Left, MouseButton::Left, 100, {2, -2}, true, msg::LButtonDblClk},
    {"left three pixels away", MouseButton::Left, MouseButton::Left, 100, {3, 0}, true, msg::LButtonDown},
    {"left three pixels down", MouseButton::Left, MouseButton::Left, 100, {0, 3}, true, msg::LButtonDown},
    {"right", MouseButton::Right, MouseButton::Right, 200, {1, 1}, true, msg::RButtonDblClk},
    {"middle never", MouseButton::Middle, MouseButton::Middle, 100, {0, 0}, true, msg::MButtonDown},
    {"another button", MouseButton::Left, MouseButton::Right, 100, {0, 0}, true, msg::RButtonDown},
    {"window without double clicks", MouseButton::Left, MouseButton::Left, 100, {0, 0}, false, msg::LButtonDown},
};
INSTANTIATE_TEST_SUITE_P(Clicks, DoubleClickTable, ::testing::ValuesIn(click_cases));

// A press that completed a double click must not serve as the first half of another one.
TEST(DoubleClick, AThirdPressStartsANewPair) {
    ManualClock clock(1'000'000);
    ScopedClock scoped(clock);
    InputTranslator translator(kWindow, Point{}, Size{640, 480});
    std::vector<std::uint32_t> presses;
    // The presses are 100 ms apart at the same place, so the third is well within the limit of the
    // second. Only forgetting the finished pair makes it a plain press again, and the fourth then
    // pairs with the third.
    for (int i = 0; i < 4; ++i) {
        std::vector<Message> out;
        translator.translate(press(MouseButton::Left, 10, 10), out);
        translator.translate(release(MouseButton::Left, 10, 10), out);
        // Index 0 holds the cursor request, 1 the press and 2 the release.
        presses.push_back(out[1].code);
        clock.advance_ms(100);
    }
    EXPECT_EQ(presses, (std::vector<std::uint32_t>{msg::LButtonDown, msg::LButtonDblClk, msg::LButtonDown, msg::LButtonDblClk}));
}

// Presses that carry the time they happened are judged by it, not by when they are
// translated: clicks that waited in the queue while the program was busy stay apart.
struct TimedClickCase {
    const char* name;
    // The event's own time, handed to translate with the first press; the release follows 20 ms
    // later.
    std::uint32_t first_time_ms;
    std::uint32_t second_time_ms;
    // Set at odds with the event times in some rows, so that a translator reading the program's
    // clock would give the wrong answer.
    std::uint32_t clock_moves_ms;  // how far the program's clock moves between the translations
    std::uint32_t expected_second;
};

void PrintTo(const TimedClickCase& c, std::ostream* os) { *os << c.name; }

class TimedDoubleClickTable : public ::testing::TestWithParam<TimedClickCase> {};

// Same shape as the test above, but each event brings its time, and button and place stay equal so
// that time alone decides.
TEST_P(TimedDoubleClickTable, TheEventsOwnTimesDecide) {
    const TimedClickCase& c = GetParam();
    ManualClock clock(1'000'000);
    ScopedClock scoped(clock);
    InputTranslator translator(kWindow, Point{}, Size{640, 480});
    std::vector<Message> out;
    translator.translate(press(MouseButton::Left, 10, 10), out, c.first_time_ms);
    translator.translate(release(MouseButton::Left, 10, 10), out, c.first_time_ms + 20);
    clock.advance_ms(c.clock_moves_ms);
    out.clear();
    translator.translate(press(MouseButton::Left, 10, 10), out, c.second_time_ms);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().code, c.expected_second);
}

// The first two rows separate the clocks: 800 ms apart with the program's clock still is no pair,
// and 300 ms apart while that clock moves 2000 ms is one. In the last row the 32-bit event time
// wraps: 0x10 less 0xFFFFFF00 is 0x110 in unsigned arithmetic, or 272 ms, so the difference must
// be taken unsigned.
const TimedClickCase timed_click_cases[] = {
    {"collected together but 800 ms apart", 1000, 1800, 0, msg::LButtonDown},
    {"collected late but 300 ms apart", 1000, 1300, 2000, msg::LButtonDblClk},
    {"499 ms apart", 1000, 1499, 0, msg::LButtonDblClk},
    {"500 ms apart", 1000, 1500, 0, msg::LButtonDown},
    {"across the wrap of the event clock", 0xFFFFFF00u, 0x00000010u, 0, msg::LButtonDblClk},
};
INSTANTIATE_TEST_SUITE_P(Clicks, TimedDoubleClickTable, ::testing::ValuesIn(timed_click_cases));

TEST(DoubleClick, APressWithoutATimeNeverPairsWithOneThatHasIt) {
    ManualClock clock(1'000'000);
    ScopedClock scoped(clock);
    InputTranslator translator(kWindow, Point{}, Size{640, 480});
    std::vector<Message> out;
    translator.translate(press(MouseButton::Left, 10, 10), out, 1000u);
    translator.translate(release(MouseButton::Left, 10, 10), out, 1010u);
    out.clear();
    // Button and place match the first press; what differs is that no time is passed.
    translator.translate(press(MouseButton::Left, 10, 10), out);
    EXPECT_EQ(out.back().code, msg::LButtonDown) << "the two times come from different clocks";
}

// The clock never moves and both left presses hit the same point, so time and place would allow a
// double click. The middle press has to replace the remembered left one for the last press to come
// out plain.
TEST(DoubleClick, APressOfAnotherButtonInBetweenBreaksThePair) {
    ManualClock clock(1'000'000);
    ScopedClock scoped(clock);
    InputTranslator translator(kWindow, Point{}, Size{640, 480});
    std::vector<Message> out;
    translator.translate(press(MouseButton::Left, 10, 10), out);
    translator.translate(release(MouseButton::Left, 10, 10), out);
    translator.translate(press(MouseButton::Middle, 10, 10), out);
    translator.translate(release(MouseButton::Middle, 10, 10), out);
    out.clear();
    translator.translate(press(MouseButton::Left, 10, 10), out);
    EXPECT_EQ(out.back().code, msg::LButtonDown);
}

TEST(Capture, DeliversOutsideInputWithoutCursorRequests) {
    InputTranslator translator(kWindow, Point{}, Size{640, 480});
    // Without the capture, input outside the client area is dropped, as the mouse table shows.
    translator.set_captured(true);
    std::vector<Message> out;
    // Outside on both axes: x is below 0 and y is beyond the height of 480.
    translator.translate(RawMouseMove{{-5, 700}, none}, out);
    // No press came before, yet the release is still delivered; it does not depend on a button
    // known to be held.
    translator.translate(release(MouseButton::Left, -5, 700), out);
    EXPECT_EQ(out, (std::vector<Message>{m(msg::MouseMove, 0, make_lparam(-5, 700)), m(msg::LButtonUp, 0, make_lparam(-5, 700))}));
    // A negative coordinate has to survive packing into half of the parameter, so the reader must
    // treat that half as signed.
    EXPECT_EQ(point_x(out[0].lparam), -5);
    EXPECT_EQ(point_y(out[0].lparam), 700);
    // Capture changes who gets the input, not where the cursor is.
    EXPECT_FALSE(translator.cursor_inside());
}

// Releases that happen while another window has the focus may never arrive, so state kept across
// the loss would leave keys and buttons stuck down.
TEST(FocusLoss, ForgetsHeldKeysAndButtonsAndTheCapture) {
    InputTranslator translator(kWindow, Point{}, Size{640, 480});
    translator.set_captured(true);
    std::vector<Message> out;
    translator.translate(RawFocus{true}, out);
    // The key and the button below are deliberately not released before the focus goes.
    translator.translate(down('A'), out);
    translator.translate(press(MouseButton::Left, 1, 1), out);
    translator.translate(RawFocus{false}, out);
    // Focus comes back before the checks, which also shows that regaining it does not bring the
    // capture back.
    translator.translate(RawFocus{true}, out);
    out.clear();
    translator.translate(down('A'), out);
    translator.translate(RawMouseMove{{2, 2}, none}, out);
    // KeyDown without bit 30 proves that the earlier 'A' was forgotten, since it would otherwise
    // count as auto-repeat. The move's flags of 0 prove the same for the left button.
    EXPECT_EQ(out, (std::vector<Message>{m(msg::KeyDown, 'A', key_lp(0x1E)), cursor_for(msg::MouseMove), m(msg::MouseMove, 0, at(2, 2))}));
    EXPECT_FALSE(translator.captured());
}

TEST(KeyLParam, PartsReadBack) {
    // Sets every flag at once, giving 0xE1380001, so a reader that looks at a neighbouring field's
    // bits has a chance to show itself in the count or scan code.
    const LParam lp = key_lp(0x38, true, true, true, true);
    EXPECT_EQ(key_lparam::repeat_count(lp), 1);
    EXPECT_EQ(key_lparam::scan_code(lp), 0x38);
    EXPECT_TRUE(key_lparam::extended(lp));
    EXPECT_TRUE(key_lparam::alt_held(lp));
    EXPECT_TRUE(key_lparam::was_down(lp));
    EXPECT_TRUE(key_lparam::released(lp));
    EXPECT_GT(lp, 0) << "the parameter is the 32-bit value, not sign-extended";
    // The wheel delta is signed too: -120 is stored as 0xFF88 in the high word and would read as
    // 65416 without sign extension.
    EXPECT_EQ(wheel_delta(make_wparam(0, -120)), -120);
}

}  // namespace
