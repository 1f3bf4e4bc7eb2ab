#pragma once
// The screen stack bound to the widget tree: tovek::tandry::ScreenSystem derives from the bare
// stack screens::ScreenSystem (screen_stack.h), which has the same name and knows no widgets;
// an application makes this one. Pushing a BasicScreen puts its overlay and root
// control into the widget manager, popping takes them out; modal screens are counted. The
// system also owns the input dispatcher: the application hands it the window's queued
// messages, and it keeps the cursor and keyboard snapshot, turns each message into events
// and offers them to the controls of every tree in the widget manager, topmost first, and it
// shows the tooltip of the control under a resting cursor.
//
// Messages that arrive while screen requests are queued are dropped (key releases included).
// A mouse button's message first brings the cursor to its own point (a move event, when the
// snapshot's cursor stood elsewhere), so a press whose move was dropped still acts where it was.
//
//     ScreenSystem system(app.widgetManager.get(), resources);
//     system.push_screen(&menu);
//     system.calculate();                                      // menu's widgets are in the tree
//     system.process_message(platform::msg::KeyDown, 27, 0);   // Escape reaches its controls
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "tandry/controls/input.h"
#include "tandry/screens/screen_stack.h"
#include "tandry/base/vitality_informer.h"

namespace Lumo {
class WidgetContainer;
class WidgetManager;
}  // namespace Lumo

namespace tovek::tandry {

class BasicScreen;
class Control;
class ResourceManager;
namespace events {
class Event;
}

class ScreenSystem : public screens::ScreenSystem {
public:
    ScreenSystem(Lumo::WidgetManager* widget_manager, ResourceManager* resource_manager);
    ~ScreenSystem() override;

    // Null once the manager has gone (widget_manager_going).
    Lumo::WidgetManager* widget_manager() const { return widget_manager_; }
    ResourceManager* resource_manager() const { return resource_manager_; }
    Input* input() { return &input_; }
    int modal_count() const { return modal_count_; }

    // Feeds one window message to the dispatcher.
    void process_message(std::uint32_t message, std::int32_t wparam, std::int32_t lparam);

    // The application's cursor number; set_cursor changes it only when it differs.
    int cursor() const;
    void set_cursor(int number);
    // Hiding keeps the current cursor and shows none; showing brings the kept one back.
    void set_cursor_visible(bool visible);
    void set_screen_mode(bool windowed, bool accelerated);
    void enable_custom_cursors(bool on);
    bool custom_cursors_enabled() const;
    bool is_3d_capable() const;
    bool is_3d_accelerated() const;

    // Makes the control the widget manager's popup (without placing it).
    void set_tooltip(std::shared_ptr<Control> tooltip);
    // The same, placed at the point: centred on it, its bottom 2 pixels below it, kept inside
    // the application's width and below the top, minus the tooltip's own offset.
    void show_tooltip(std::shared_ptr<Control> tooltip, int x, int y);
    void hide_tooltip();
    const std::shared_ptr<Control>& tooltip() const { return tooltip_; }

    // The manager is being destroyed: every system using it lets it go, and from then on
    // neither the system nor its screens touch it.
    static void widget_manager_going(Lumo::WidgetManager* manager);
    // A screen is being destroyed: when its widgets are attached, it no longer counts (its own
    // destructor takes them out of the tree).
    void screen_going(BasicScreen* screen);

protected:
    void on_screen_pushed(screens::Screen* screen) override;
    void on_modal_screen_pushed(screens::Screen* screen) override;
    void on_screen_popped() override;

private:
    math::Point2I map_point(std::int32_t lparam) const;
    // The mouse's messages (true) and the keyboard's, each turned into its events.
    bool process_cursor_message(std::uint32_t message, std::int32_t wparam, std::int32_t lparam);
    static bool is_button_message(std::uint32_t message);
    // The snapshot's cursor moved to the point, the shown tooltip checked, the move dispatched.
    void move_cursor_to(math::Point2I point);
    void process_keyboard_message(std::uint32_t message, std::int32_t wparam, std::int32_t lparam);
    // Dispatches a new event of the type on the snapshot, made with the arguments.
    template <class EventType, class... Arguments>
    void send(Arguments... arguments);
    void dispatch(events::Event& event);
    void collect(Control* control);
    void check_tooltip(math::Point2I point);
    void hover(std::int32_t lparam);
    std::shared_ptr<Control> find_tooltip(Control* control, math::Point2I point) const;
    void forget_tooltip();
    void place_tooltip(Control& tooltip, int x, int y) const;
    void attach(screens::Screen* screen, bool modal);
    // Which screen is on top decides what the screens below draw: the screens that mark their
    // own changes are marked whole.
    void mark_steady_screens();
    // The screen's widgets are out of the tree: it no longer counts.
    void forget_attached(BasicScreen* screen);

    Lumo::WidgetManager* widget_manager_;
    ResourceManager* resource_manager_;
    Input input_;
    std::vector<LivenessRef<Control>> receivers_;
    events::Event* current_event_ = nullptr;
    int saved_cursor_ = 0;
    int modal_count_ = 0;
    std::shared_ptr<Control> tooltip_;
    // Screens whose widgets this system put into the tree; true for those counted as modal.
    std::vector<std::pair<BasicScreen*, bool>> attached_;
};

}  // namespace tovek::tandry
