// The listeners of the holders: the button label's and the text spot's attach themselves, the
// Control and Shift flags follow the keys the overlay gets, and only the selected holders'
// listeners hear of keys, printable characters and the selection.
#include <gtest/gtest.h>

#include "tandry/buttons/string_button.h"
#include "tandry/editor/property_wnd_host.h"
#include "tests/tandry/editor/editor_fixture.h"

namespace {

using namespace tovek::tandry;
using editor_test::EditorAppTest;
namespace vk = platform::vk;

// Keeps its calls as text in the order they came, so one comparison with the whole list checks
// what arrived, in which order, and that nothing else did.
class RecordingListener : public TandryVisualHoldersEventListener {
public:
    void on_key_down(RectanglePropertyHolderBase*, int key) override { log.push_back("key " + std::to_string(key)); }
    void on_char(RectanglePropertyHolderBase*, wchar_t character) override {
        // The character is logged as its number, so 'a' shows as "char 97" and a control character
        // would be readable in a failure.
        log.push_back("char " + std::to_string(static_cast<int>(character)));
    }
    void on_holder_selected(RectanglePropertyHolderBase*) override { log.push_back("selected"); }
    void on_holder_deselected(RectanglePropertyHolderBase*) override { log.push_back("deselected"); }
    std::vector<std::string> log;
};

using ListenerLog = std::vector<std::string>;

class ListenerTest : public EditorAppTest {};

TEST_F(ListenerTest, TheLabelAndTheTextSpotAttachTheirListeners) {
    start();
    // The button must stay alive through the loop below, which looks for the listener its label
    // attached.
    StringButton title(app_->screen->control(), "root/fixture/title", "root/fixture/title_text");
    int label_listeners = 0;
    int text_listeners = 0;
    for (const auto& [holder, set] : holders().listeners()) {
        for (const VisualHoldersListenerPtr& listener : set) {
            // The cast tells the kinds of listener apart; one of another kind gives null and is
            // not counted.
            if (dynamic_cast<StringButtonPropEventListener*>(listener.get())) {
                ++label_listeners;
                EXPECT_EQ(holder->properties()->name(), "root/fixture/title");
            }
            if (dynamic_cast<TextSpotPropEventListener*>(listener.get())) {
                ++text_listeners;
                EXPECT_EQ(holder, holder_of(editor_test::label_group));
            }
        }
    }
    EXPECT_EQ(label_listeners, 1);
    EXPECT_EQ(text_listeners, 1);
}

TEST_F(ListenerTest, TheFlagsFollowControlAndShiftAndALateListenerTakesControl) {
    start();
    toggle_overlay();
    // Walks the listeners of all holders and asks each for a flag. Without the count an empty
    // registry would pass the check, because "all" starts out true.
    auto every = [this](auto flag) {
        int count = 0;
        bool all = true;
        for (const auto& [holder, set] : holders().listeners()) {
            for (const VisualHoldersListenerPtr& listener : set) {
                all = all && flag(*listener);
                ++count;
            }
        }
        return count > 0 && all;
    };
    auto ctrl = [](const TandryVisualHoldersEventListener& l) { return l.ctrl_pressed(); };
    auto no_ctrl = [](const TandryVisualHoldersEventListener& l) { return !l.ctrl_pressed(); };
    auto shift = [](const TandryVisualHoldersEventListener& l) { return l.shift_pressed(); };
    auto no_shift = [](const TandryVisualHoldersEventListener& l) { return !l.shift_pressed(); };
    EXPECT_TRUE(every(no_ctrl));
    key(vk::Control, true);
    run();
    EXPECT_TRUE(holders().ctrl_held());
    EXPECT_TRUE(every(ctrl));
    auto late = std::make_shared<RecordingListener>();
    // No key event comes between attaching this listener and reading its flag, so the flag must
    // come from the state the manager already holds.
    holders().add_listener(holder_of(editor_test::image_group), late);
    EXPECT_TRUE(late->ctrl_pressed()) << "a listener attached while Control is held takes the flag";
    key(vk::Control, false);
    run();
    EXPECT_TRUE(every(no_ctrl));
    key(vk::Shift, true);
    run();
    EXPECT_TRUE(every(shift)) << "every key down sets the Shift flag";
    // The Shift flag is taken over at key downs only. It therefore outlasts this release, until
    // the tap of 'B' below brings a key down with Shift up.
    key(vk::Shift, false);
    run();
    EXPECT_TRUE(every(shift)) << "a key up leaves it";
    tap('B');
    run();
    EXPECT_TRUE(every(no_shift));
}

TEST_F(ListenerTest, TheSelectedHoldersListenersGetKeysAndPrintableCharactersOnly) {
    start();
    auto listener = std::make_shared<RecordingListener>();
    holders().add_listener(holder_of(editor_test::image_group), listener);
    toggle_overlay();
    EXPECT_TRUE(listener->log.empty()) << "nothing is selected yet";
    // The point lies inside the image group's rectangle, which starts at (40, 60), so the right
    // click selects that group.
    click(50, 70, platform::MouseButton::Right);
    EXPECT_EQ(listener->log, ListenerLog{"selected"});
    listener->log.clear();
    // A typed letter arrives as a character alone, which is why the expected log has no key entry
    // for it.
    type("a");
    tap(vk::Return);
    tap(vk::Back);
    run();
    ctrl_z();
    // Return, Back, Control and Z appear as the keys 13, 8, 17 and 90, and no "char" entry follows
    // them. The single character in the list is the typed 'a'.
    EXPECT_EQ(listener->log, (ListenerLog{"char 97", "key 13", "key 8", "key 17", "key 90"}))
        << "control characters, the undo character among them, never reach a listener";
    listener->log.clear();
    // A right click on empty space keeps the selection and tells it again.
    click(10, 300, platform::MouseButton::Right);
    EXPECT_EQ(listener->log, (ListenerLog{"deselected", "selected"}));
    listener->log.clear();
    // Hiding is the last the listener hears (the window procedure hides before the keys arrive).
    toggle_overlay();
    EXPECT_EQ(listener->log, ListenerLog{"deselected"});
}

TEST_F(ListenerTest, TheTextSpotTakesTypedTextWhileItsGroupIsSelected) {
    start();
    toggle_overlay();
    click(50, 205, platform::MouseButton::Right);
    // While the group is selected the text ends in an underscore. Typed characters go in front of
    // it, and hiding the overlay takes it away again: HELLO_, HELLOx_, HELLOx.
    EXPECT_EQ(skin()->text("root/fixture/label_text"), L"HELLO_");
    type("x");
    EXPECT_EQ(skin()->text("root/fixture/label_text"), L"HELLOx_");
    toggle_overlay();
    EXPECT_EQ(skin()->text("root/fixture/label_text"), L"HELLOx");
}

}  // namespace
