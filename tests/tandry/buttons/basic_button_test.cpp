/*
 * Drives single buttons with hand-made cursor events and checks what each event sets off:
 * notifications, sounds, clicks, the cursor shape and the tooltip. The event rules sit in a table
 * of step sequences that one test replays; LoggingButton records the notifications, and the
 * fixture reads the sounds back from the sound manager. The other tests cover what the table
 * cannot express, such as a click that deletes its button or a hit mask. Each test builds its
 * ControlWorld before its buttons, because a button finds its place and sound path in the skin.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "tandry/buttons/basic_button.h"
#include "tests/tandry/support/controls_test_support.h"
#include "tests/tandry/support/sound_test_support.h"

namespace {

using namespace tovek::tandry;
using tandry_test::ControlWorld;
using tandry_test::EventFeed;

using Log = std::vector<std::string>;

// "play" names a sound template and "quiet" names none, so tests use quiet where they want silence
// or a small area at the origin.
const char* button_skin_xml = R"(<root>
  <play position="10; 10" dimensions="20; 10"><sound path="snd/play_%state%"/></play>
  <quiet position="0; 0" dimensions="8; 4"/>
</root>)";

// Logs each notification (with the selected flag as it reads inside the call) and each click.
class LoggingButton : public BasicButton {
public:
    using BasicButton::BasicButton;
    Log log;
    // The base runs first, so the flag is read as the base leaves it: a press logs "selected+"
    // because the flag is already set by then.
    void on_selected() override {
        BasicButton::on_selected();
        log.push_back(std::string("selected") + (is_selected() ? "+" : "-"));
    }
    // The sign tells two ways out of the selected state apart. A release logs "deselected+", since
    // the flag is still set at that moment, while a second press or deselect() logs "deselected-".
    void on_deselected() override {
        BasicButton::on_deselected();
        log.push_back(std::string("deselected") + (is_selected() ? "+" : "-"));
    }
    void on_activated() override {
        BasicButton::on_activated();
        log.push_back("activated");
    }
    void on_deactivated() override {
        BasicButton::on_deactivated();
        log.push_back("deactivated");
    }
};

class BasicButtonTest : public tandry_test::SoundFixture {
protected:
    // The sounds asked of the sound manager, without the folder.
    Log sounds() const {
        Log names;
        // The folder is cut at the last backslash. If a name has none, rfind gives npos, and npos
        // + 1 wraps to 0, so the whole name is kept.
        for (const std::string& name : sound_->loadedNames)
            names.push_back(name.substr(name.rfind('\\') + 1));
        return names;
    }
};

struct ButtonStep {
    char kind;  // 'm' move, 'p' select press, 'r' select release
    int x;
    int y;
    bool taken = false;  // a control above took the event first
};

struct ButtonSequenceCase {
    const char* name;
    std::vector<ButtonStep> steps;
    Log notifications;  // and "click"
    std::string answers;  // 'h' handled, '-' not, one per step
    Log sounds;
    // 1 where the last move left the button hovered, 0 otherwise; a press inside without a move
    // before it leaves it at 0.
    int final_state;
};

// The button covers (10, 10) to (29, 19).
const std::vector<ButtonSequenceCase> button_sequence_cases = {
    {"hover_and_leave", {{'m', 15, 15}, {'m', 16, 15}, {'m', 40, 15}},
     {"activated", "deactivated"}, "hh-", {"play_activated", "play_deactivated"}, 0},
    {"click_inside", {{'m', 15, 15}, {'p', 15, 15}, {'r', 15, 15}},
     {"activated", "selected+", "deselected+", "click"}, "hhh",
     {"play_activated", "play_selected", "play_deselected"}, 1},
    {"release_outside", {{'m', 15, 15}, {'p', 15, 15}, {'m', 50, 50}, {'r', 50, 50}},
     {"activated", "selected+", "deactivated", "deselected+"}, "hh-h",
     {"play_activated", "play_selected", "play_deactivated", "play_deselected"}, 0},
    {"press_taken_above", {{'m', 15, 15}, {'p', 15, 15, true}, {'r', 15, 15}},
     {"activated"}, "h--", {"play_activated"}, 1},
    {"position_taken_above", {{'m', 15, 15}, {'m', 15, 15, true}, {'p', 15, 15, true}},
     {"activated", "deactivated"}, "h--", {"play_activated", "play_deactivated"}, 0},
    {"second_press_deselects", {{'p', 12, 12}, {'p', 12, 12}, {'r', 12, 12}},
     {"selected+", "deselected-"}, "hh-", {"play_selected", "play_deselected"}, 0},
    {"press_outside", {{'p', 5, 5}, {'r', 5, 5}}, {}, "--", {}, 0},
    {"far_edges_are_outside", {{'m', 30, 15}, {'m', 15, 20}, {'p', 30, 20}}, {}, "---", {}, 0},
};

// Take "release_outside": the move in and the press answer 'h', the move to (50, 50) answers '-',
// and the release there answers 'h' again. A held button takes the release wherever it happens,
// but gives no click outside.
TEST_F(BasicButtonTest, EventSequencesGiveNotificationsSoundsAndClicks) {
    ControlWorld world(button_skin_xml);
    for (const ButtonSequenceCase& c : button_sequence_cases) {
        SCOPED_TRACE(c.name);
        // The button and the feed are new for each case, but the sound manager belongs to the
        // fixture and would still list the sounds of the case before.
        sound_->loadedNames.clear();
        LoggingButton button(nullptr, "root/play");
        // The click runs after the "deselected" notification and before the flag is cleared, so
        // is_selected() still has to read true here.
        button.set_on_click([&button] {
            EXPECT_TRUE(button.is_selected());
            button.log.push_back("click");
        });
        Control above;
        EventFeed feed;
        std::string answers;
        for (const ButtonStep& step : c.steps) {
            // The event is taken by value, so marking it as processed touches this step's copy
            // alone. wants_event() has to say yes even for a claimed event: in
            // "position_taken_above" the button must receive the claimed move to learn that it is
            // no longer hovered.
            auto deliver = [&](auto event) {
                if (step.taken)
                    event.set_processed_by(&above);
                EXPECT_TRUE(button.wants_event(event).value);
                answers += button.on_event(event).value ? 'h' : '-';
            };
            if (step.kind == 'm')
                deliver(feed.move(step.x, step.y));
            else if (step.kind == 'p')
                deliver(feed.make<SelectPressEvent>(step.x, step.y));
            else
                deliver(feed.make<SelectReleaseEvent>(step.x, step.y));
        }
        EXPECT_EQ(button.log, c.notifications);
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(sounds(), c.sounds);
        EXPECT_EQ(button.state(), c.final_state);
        EXPECT_FALSE(button.is_selected());
    }
}

TEST_F(BasicButtonTest, AClickMayDeleteItsButton) {
    ControlWorld world(button_skin_xml);
    auto button = std::make_unique<BasicButton>(nullptr, "root/play");
    button->set_on_click([&] { button.reset(); });
    EventFeed feed;
    button->on_event(feed.move(15, 15));
    button->on_event(feed.make<SelectPressEvent>(15, 15));
    // The callback destroys the button while on_event() is still running, so on_event() may not
    // touch a member after the click and must return a value that does not live in the button. The
    // raw pointer dangles once the call returns.
    BasicButton* raw = button.get();
    EXPECT_TRUE(raw->on_event(feed.make<SelectReleaseEvent>(15, 15)).value);
    EXPECT_EQ(button, nullptr);
}

// Wanting an event and handling it are separate answers: the context press is wanted, yet
// on_event() returns false for it.
TEST_F(BasicButtonTest, OnlyCursorEventsAreWanted) {
    ControlWorld world(button_skin_xml);
    BasicButton button(nullptr, "root/play");
    Input input;
    EXPECT_TRUE(button.wants_event(WheelEvent(&input, 120)).value);
    EXPECT_TRUE(button.wants_event(ContextPressEvent(&input)).value);
    EXPECT_FALSE(button.wants_event(KeyPressEvent(&input, 13, false)).value);
    EXPECT_FALSE(button.on_event(ContextPressEvent(&input)).value);
}

TEST_F(BasicButtonTest, SoundTemplatesPlayersAndSilence) {
    EXPECT_EQ(expand_state_sound("a_%state%_b_%state%", "selected"), "a_selected_b_selected");
    // The replacement text is not searched again. If it were, putting "%state%" in for itself
    // would never end.
    EXPECT_EQ(expand_state_sound("x%state%", "%state%"), "x%state%");

    ControlWorld world(button_skin_xml);
    EventFeed feed;
    BasicButton quiet(nullptr, "root/quiet");
    std::vector<bool> told;
    // Having no sound path silences the button but not this callback, which still fires once for
    // each change of the hover.
    quiet.set_on_active_changed([&](bool active) { told.push_back(active); });
    quiet.on_event(feed.move(1, 1));
    quiet.on_event(feed.move(50, 1));
    EXPECT_TRUE(sound_->loadedNames.empty());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    Log played;
    quiet.set_sound_path("data/sounds/buttons/simple_button_%state%");
    // The player takes the place of the sound manager: it receives the expanded name, and
    // loadedNames stays empty.
    quiet.set_sound_player([&](const std::string& name) { played.push_back(name); });
    quiet.on_event(feed.move(1, 1));
    EXPECT_EQ(played, Log{"data/sounds/buttons/simple_button_activated"});
    EXPECT_TRUE(sound_->loadedNames.empty());
}

// On a button that is not selected, set_selected(true) gives the notification and then the click
// callback. The second call finds the button selected and does nothing, and deselect() gives a
// notification but no click.
TEST_F(BasicButtonTest, SetSelectedRunsTheNotificationThenTheClick) {
    ControlWorld world(button_skin_xml);
    LoggingButton button(nullptr, "root/quiet");
    button.set_on_click([&] { button.log.push_back("click"); });
    button.set_selected(true);
    button.set_selected(true);
    button.deselect();
    EXPECT_EQ(button.log, (Log{"selected+", "click", "deselected-"}));
}

TEST_F(BasicButtonTest, MaskDecidesHitsAndTheButtonSwitchesTheCursorItself) {
    ControlWorld world(button_skin_xml);
    BasicButton button(nullptr, "root/quiet");  // 8 x 4 at (0, 0)
    // A 6 x 4 mask: columns 0-2 opaque, 3-5 fully transparent; columns 6-7 lie beyond it.
    auto mask = std::make_shared<Lumo::MemoryImage>();
    // All 24 pixels start as zero, fully transparent. The loop gives columns 0-2 an alpha of 1 out
    // of 255, the smallest value that can still count as a hit.
    std::vector<std::uint32_t> bits(24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            bits[static_cast<std::size_t>(y) * 6 + x] = 0x01000000u;
    mask->SetBits(bits.data(), 6, 4);
    button.set_input_mask(mask);
    EXPECT_TRUE(button.contains({2, 3}));
    EXPECT_FALSE(button.contains({3, 0}));
    // (6, 0) is inside the 8-wide button but outside the 6-wide mask, and a point the mask does
    // not cover is a miss.
    EXPECT_FALSE(button.contains({6, 0}));

    EventFeed feed;
    // Starting from a known cursor makes sure that the 1 read after the hover was set by the
    // button.
    app_->SetCursor(0);
    EXPECT_FALSE(button.on_event(feed.make<SelectPressEvent>(4, 1)).value);
    EXPECT_FALSE(button.is_selected());
    EXPECT_TRUE(button.on_event(feed.move(1, 1)).value);
    EXPECT_EQ(app_->GetCursor(), 1);
    button.on_event(feed.move(4, 1));  // transparent: outside
    EXPECT_FALSE(button.is_active());
    EXPECT_EQ(app_->GetCursor(), 0);

    // A position taken above sets the arrow back at once.
    button.on_event(feed.move(1, 1));
    EXPECT_EQ(app_->GetCursor(), 1);
    Control above;
    auto taken = feed.move(1, 1);
    taken.set_processed_by(&above);
    button.on_event(taken);
    EXPECT_EQ(app_->GetCursor(), 0);

    // Hiding or disabling a hovered button that switched the cursor restores the arrow.
    button.on_event(feed.move(1, 1));
    button.hide();
    EXPECT_EQ(app_->GetCursor(), 0);
    button.set_visible(true);
    button.on_event(feed.move(2, 1));
    EXPECT_EQ(app_->GetCursor(), 1);
    // Disabling does not end the hover: the cursor is reset and state() reports disabled, while
    // is_active() stays true.
    button.disable();
    EXPECT_EQ(app_->GetCursor(), 0);
    EXPECT_EQ(button.state(), BasicButton::disabled_state);
    EXPECT_TRUE(button.is_active());
}

TEST_F(BasicButtonTest, TooltipOnlyWhileActive) {
    ControlWorld world(button_skin_xml);
    BasicButton button(nullptr, "root/quiet");
    auto tip = std::make_shared<Control>();
    button.set_tooltip(tip);
    // The tooltip is stored but handed out only during a hover, so a caller must be ready for
    // null.
    EXPECT_EQ(button.tooltip(), nullptr);
    EventFeed feed;
    button.on_event(feed.move(1, 1));
    EXPECT_EQ(button.tooltip(), tip);
    button.on_event(feed.move(30, 1));
    EXPECT_EQ(button.tooltip(), nullptr);
}

}  // namespace
