/*
 * Connects the screen stack to the widget manager and turns window messages into events for the
 * controls. A message updates the input snapshot, becomes an event in send, and goes through
 * dispatch, which first collects the willing controls and then offers it to each. Push and pop
 * hooks from the base class put screens' widgets into the tree and take them out, keeping
 * attached_ and modal_count_ in step. Hover messages search the same tree for a tooltip, which is
 * held in tooltip_ and shown as the manager's popup. Widgets that are not controls are passed
 * over, and most work is skipped once the manager pointer is null.
 */
#include "tandry/screens/screen_system.h"

#include <algorithm>

#include "framework/app/LumoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window_messages.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/controls/control.h"
#include "tandry/controls/control_impl.h"
#include "tandry/controls/events.h"
#include "tandry/screens/root_control.h"
#include "tandry/controls/static_controls.h"
#include "tandry/controls/tooltip.h"

namespace tovek::tandry {

namespace msg = platform::msg;

namespace {

// Every living system, so that the manager's end reaches those that use it. Process-wide: a
// system enters and leaves it itself, for its own life, whichever state is in use.
std::vector<ScreenSystem*>& living_systems() {
    static std::vector<ScreenSystem*> systems;
    return systems;
}

// Gives null for a widget that no control stands behind, which is how dispatch and the tooltip
// search skip the framework's own widgets along with their children.
Control* control_of(Lumo::Widget* widget) {
    auto* impl = dynamic_cast<Control_Impl_*>(widget);
    return impl ? impl->owner : nullptr;
}

// Bit 30 of a Windows key message's lparam tells that the key was already down. For example,
// 0x40000001 is a repeat and 0x00000001 a first press.
bool key_repeat(std::int32_t lparam) { return (static_cast<std::uint32_t>(lparam) >> 30) & 1u; }

}  // namespace

ScreenSystem::ScreenSystem(Lumo::WidgetManager* widget_manager, ResourceManager* resource_manager)
    : widget_manager_(widget_manager), resource_manager_(resource_manager) {
    living_systems().push_back(this);
}

ScreenSystem::~ScreenSystem() {
    auto& systems = living_systems();
    systems.erase(std::remove(systems.begin(), systems.end(), this), systems.end());
}

void ScreenSystem::widget_manager_going(Lumo::WidgetManager* manager) {
    for (ScreenSystem* system : living_systems()) {
        if (system->widget_manager_ != manager)
            continue;
        // Cleared before the tooltip is released, so that code run by the release already finds no
        // manager. The popup is not cleared on the manager, which is itself on the way out.
        system->widget_manager_ = nullptr;
        system->tooltip_.reset();
    }
}

int ScreenSystem::cursor() const { return Lumo::gApplication ? Lumo::gApplication->GetCursor() : 0; }

void ScreenSystem::set_cursor(int number) {
    if (Lumo::gApplication && number != Lumo::gApplication->GetCursor())
        Lumo::gApplication->SetCursor(number);
}

void ScreenSystem::set_cursor_visible(bool visible) {
    if (visible) {
        set_cursor(saved_cursor_);
        return;
    }
    saved_cursor_ = cursor();
    set_cursor(Lumo::WidgetHost::kCursorNone);
}

void ScreenSystem::set_screen_mode(bool windowed, bool accelerated) {
    if (Lumo::gApplication)
        Lumo::gApplication->ChangeScreenMode(windowed, accelerated, false);
}

void ScreenSystem::enable_custom_cursors(bool on) {
    if (Lumo::gApplication)
        Lumo::gApplication->EnableCustomCursors(on);
}

bool ScreenSystem::custom_cursors_enabled() const {
    return Lumo::gApplication && Lumo::gApplication->customCursorsEnabled;
}

bool ScreenSystem::is_3d_capable() const { return Lumo::gApplication && Lumo::gApplication->Is3DRecommended(); }

bool ScreenSystem::is_3d_accelerated() const { return Lumo::gApplication && Lumo::gApplication->Is3DAccelerated(); }

// Without a manager the coordinates stay as they were unpacked from lparam.
math::Point2I ScreenSystem::map_point(std::int32_t lparam) const {
    int x = platform::point_x(lparam);
    int y = platform::point_y(lparam);
    if (widget_manager_)
        widget_manager_->MapMouseToWidget(x, y);
    return math::Point2I(x, y);
}

// The keyboard half sees only what the cursor half did not take. The check here covers requests
// that were queued before the message; dispatch checks again for those queued while it is handled.
void ScreenSystem::process_message(std::uint32_t message, std::int32_t wparam, std::int32_t lparam) {
    if (!requests_empty())
        return;
    if (!process_cursor_message(message, wparam, lparam))
        process_keyboard_message(message, wparam, lparam);
}

// The event is a local built over the live snapshot, so a handler must not keep a reference to it
// after on_event returns.
template <class EventType, class... Arguments>
void ScreenSystem::send(Arguments... arguments) {
    EventType event(&input_, arguments...);
    dispatch(event);
}

// Relies on the button messages being numbered in one unbroken run from left press to middle
// release, with the left and right double clicks inside it. Moves and the wheel lie outside.
bool ScreenSystem::is_button_message(std::uint32_t message) {
    return message >= msg::LButtonDown && message <= msg::MButtonUp;
}

void ScreenSystem::move_cursor_to(math::Point2I point) {
    check_tooltip(point);
    // The old point is read before the snapshot changes, as the event carries the way from old to
    // new. Handlers that ask the input for the cursor already get the new point.
    const math::Point2I old = input_.cursor_position();
    input_.set_cursor_position(point);
    send<PositionEvent>(math::Vector2I(old, point));
}

bool ScreenSystem::process_cursor_message(std::uint32_t message, std::int32_t wparam, std::int32_t lparam) {
    // A button message carries the point where the button went down or up. The cursor comes
    // there first, as after a move (the framework's widgets see the press the same way): a press
    // whose move never reached the screens (the window opened under a resting mouse, or the move
    // came while a screen was on its way) acts where it happened.
    if (is_button_message(message)) {
        const math::Point2I point = map_point(lparam);
        // An ordinary click where the cursor already stands sends no extra move event.
        if (point != input_.cursor_position())
            move_cursor_to(point);
    }
    switch (message) {
    case msg::MouseMove:
        move_cursor_to(map_point(lparam));
        return true;
    // A move over the window's frame can only take the tooltip away: the snapshot stays as it was
    // and the controls hear nothing.
    case msg::NcMouseMove:
        check_tooltip(map_point(lparam));
        return true;
    case msg::LButtonDown:
        send<SelectPressEvent>();
        return true;
    case msg::LButtonUp:
        send<SelectReleaseEvent>();
        return true;
    // Windows sends this message in place of the second press, so the press is sent here too. If
    // its handler queues a screen request, dispatch drops the open event that follows.
    case msg::LButtonDblClk:
        send<SelectPressEvent>();
        send<OpenEvent_>();
        return true;
    case msg::RButtonDown:
        send<ContextPressEvent>();
        return true;
    case msg::RButtonUp:
        send<ContextReleaseEvent>();
        return true;
    case msg::RButtonDblClk:
        send<ContextPressEvent>();
        send<ContextOpenEvent>();
        return true;
    case msg::MButtonDown:
        send<MiddlePressEvent>();
        return true;
    case msg::MButtonUp:
        send<MiddleReleaseEvent>();
        return true;
    case msg::MouseWheel:
        send<WheelEvent>(platform::wheel_delta(static_cast<std::uint32_t>(wparam)));
        return true;
    case msg::MouseHover:
        hover(lparam);
        return true;
    default:
        return false;
    }
}

void ScreenSystem::process_keyboard_message(std::uint32_t message, std::int32_t wparam, std::int32_t lparam) {
    switch (message) {
    case msg::KeyDown:
    case msg::SysKeyDown:
        // The event goes out before the snapshot changes: a press handler that asks for this key
        // still finds it up, and a release handler still finds it down. The state is updated even
        // when dispatch drops the event.
        send<KeyPressEvent>(wparam, key_repeat(lparam));
        input_.set_key_state(wparam, true);
        break;
    case msg::KeyUp:
    case msg::SysKeyUp:
        send<KeyReleaseEvent>(wparam);
        input_.set_key_state(wparam, false);
        break;
    case msg::Char:
    case msg::SysChar:
        send<CharEvent>(static_cast<std::uint32_t>(wparam), key_repeat(lparam));
        break;
    default:
        break;
    }
}

// Works in two passes, so a handler may change the widget tree without disturbing the walk over
// it. Every collected receiver that is still alive gets the event, even after one has processed
// it; processed_by lets later ones find out. A request queued by a handler does not cut the round
// short.
void ScreenSystem::dispatch(events::Event& event) {
    if (!requests_empty() || !widget_manager_)
        return;
    // The list is used as a stack, so a handler that feeds another message in meanwhile
    // neither loses nor repeats the receivers of this event.
    events::Event* const previous = current_event_;
    current_event_ = &event;
    // Marks where this event's receivers begin. If an outer event holds 3 and a handler feeds in a
    // message with 2, the inner call uses entries 3 and 4 and then shrinks the list back to 3.
    // Entries are read by index because the inner call may reallocate the list.
    const std::size_t first = receivers_.size();
    const auto& top_level = widget_manager_->GetChildren();
    for (auto widget = top_level.rbegin(); widget != top_level.rend(); ++widget)
        if (Control* control = control_of(*widget))
            collect(control);
    const std::size_t end = receivers_.size();
    event.set_processed_by(nullptr);
    for (std::size_t i = first; i < end; ++i) {
        Control* receiver = receivers_[i].get();
        if (!receiver)
            continue;  // destroyed by an earlier receiver's handler
        if (receiver->on_event(event).value && !event.processed_by())
            event.set_processed_by(receiver);
    }
    receivers_.erase(receivers_.begin() + static_cast<std::ptrdiff_t>(first), receivers_.end());
    current_event_ = previous;
}

// Children are added before their parent and later siblings before earlier ones, so the innermost,
// topmost control hears first. A disabled or hidden control shuts out its whole subtree, while one
// that merely does not want the event still lets its children in.
void ScreenSystem::collect(Control* control) {
    if (!control->is_enabled() || !control->is_visible())
        return;
    const auto& children = control->widget()->GetChildren();
    for (auto widget = children.rbegin(); widget != children.rend(); ++widget)
        if (Control* child = control_of(*widget))
            collect(child);
    if (control->wants_event(*current_event_).value)
        receivers_.emplace_back(control);
}

void ScreenSystem::forget_tooltip() {
    tooltip_.reset();
    if (widget_manager_)
        widget_manager_->ClearPopupCommandTarget();
}

void ScreenSystem::check_tooltip(math::Point2I point) {
    if (tooltip_ && !tooltip_->contains(point))
        forget_tooltip();
}

void ScreenSystem::hover(std::int32_t lparam) {
    if (!widget_manager_)
        return;
    // The manager can drop its popup without telling this system. Keeping the stale tooltip would
    // make the test below stop the search while the cursor rests in its old area.
    if (tooltip_ && !widget_manager_->popupWidget)
        tooltip_.reset();  // a press outside closed it
    const math::Point2I point = map_point(lparam);
    if (tooltip_ && tooltip_->contains(point))
        return;
    std::shared_ptr<Control> found;
    const auto& top_level = widget_manager_->GetChildren();
    for (auto widget = top_level.rbegin(); widget != top_level.rend() && !found; ++widget) {
        Control* control = control_of(*widget);
        if (!control)
            continue;
        found = find_tooltip(control, point);
        // Trees below the top screen's root are never searched.
        if (!found && control->root_of_screen())
            break;
    }
    if (!found) {
        forget_tooltip();
        return;
    }
    show_tooltip(std::move(found), point.x, point.y);
}

// The deepest control under the point wins, and a parent's tooltip serves for children that have
// none: a bare button on a panel with a tooltip shows the panel's. The point must lie inside each
// ancestor as well, so a child's part that sticks out of its parent is not found.
std::shared_ptr<Control> ScreenSystem::find_tooltip(Control* control, math::Point2I point) const {
    if (!control->is_enabled() || !control->is_visible() || !control->contains(point))
        return nullptr;
    const auto& children = control->widget()->GetChildren();
    for (auto widget = children.rbegin(); widget != children.rend(); ++widget)
        if (Control* child = control_of(*widget))
            if (auto found = find_tooltip(child, point))
                return found;
    return control->tooltip();
}

// The old popup is cleared first in either case, so a null tooltip simply leaves the manager
// without one.
void ScreenSystem::set_tooltip(std::shared_ptr<Control> tooltip) {
    tooltip_ = std::move(tooltip);
    if (!widget_manager_)
        return;
    widget_manager_->ClearPopupCommandTarget();
    if (tooltip_)
        widget_manager_->SetPopupCommandTarget(tooltip_->widget());
}

void ScreenSystem::show_tooltip(std::shared_ptr<Control> tooltip, int x, int y) {
    set_tooltip(std::move(tooltip));
    if (tooltip_)
        place_tooltip(*tooltip_, x, y);
}

// Does nothing when no tooltip is held, so a popup that someone else gave the manager stays.
void ScreenSystem::hide_tooltip() {
    if (tooltip_)
        forget_tooltip();
}

// For a tooltip 100 by 20 on a screen 800 wide, the point (30, 50) gives x = -20, raised to 0, and
// y = 32, so the bottom is at 52. The point (790, 50) gives x = 740, pulled back to 700. The
// offset is taken off after these limits.
void ScreenSystem::place_tooltip(Control& tooltip, int px, int py) const {
    const math::Dimensions2I size = tooltip.dimensions();
    const int screen_width = Lumo::gApplication ? Lumo::gApplication->width : (widget_manager_ ? widget_manager_->width : 0);
    int x = px - size.width / 2;
    if (x < 0)
        x = 0;
    if (x + size.width > screen_width)
        x = screen_width - size.width;
    int y = py - (size.height - 2);
    if (y < 0)
        y = 0;
    // A framed tooltip may be shifted back by its own offset (a balloon's pointer).
    math::Point2I offset(0, 0);
    if (const auto* framed = dynamic_cast<const Tooltip*>(&tooltip))
        offset = framed->offset();
    tooltip.set_position(math::Point2I(x - offset.x, y - offset.y));
}

void ScreenSystem::attach(screens::Screen* screen, bool modal) {
    // A plain Screen with no widgets may be stacked too; it takes part in the stack alone and is
    // not recorded in attached_.
    auto* basic = dynamic_cast<BasicScreen*>(screen);
    if (!basic)
        return;
    Lumo::Widget* const root = basic->control()->widget();
    if (widget_manager_ && widget_manager_->HasChild(root) && widget_manager_->GetChildren().back() != root) {
        // A stacked screen pushed again comes to the top of the tree as it does of the stack:
        // its controls see input and hovers before those of the screens it now covers.
        widget_manager_->RemoveChild(root);
        if (widget_manager_->HasChild(basic->overlay()->widget()))
            widget_manager_->RemoveChild(basic->overlay()->widget());
    }
    basic->attach_overlay();
    if (widget_manager_)
        widget_manager_->AddChild(basic->control()->widget());
    // A screen pushed again while stacked is attached once; it counts as modal at most once.
    auto entry = std::find_if(attached_.begin(), attached_.end(), [basic](const auto& a) { return a.first == basic; });
    if (entry == attached_.end())
        entry = attached_.insert(attached_.end(), {basic, false});
    // The mark only ever goes from false to true while attached. A screen pushed plainly, then
    // twice as modal, adds 1 to the count, and a later plain push does not take it back.
    if (modal && !entry->second) {
        entry->second = true;
        ++modal_count_;
    }
    basic->start_push_effect();
    mark_steady_screens();
}

void ScreenSystem::mark_steady_screens() {
    for (screens::Screen* screen : stack()) {
        // The cast also gives null for a null stack entry, so destroyed screens drop out here.
        auto* basic = dynamic_cast<BasicScreen*>(screen);
        if (basic && basic->control()->widget()->reportsOwnChanges)
            basic->control()->invalidate();
    }
}

void ScreenSystem::on_screen_pushed(screens::Screen* screen) { attach(screen, false); }

void ScreenSystem::on_modal_screen_pushed(screens::Screen* screen) { attach(screen, true); }

void ScreenSystem::on_screen_popped() {
    // A null entry needs nothing here, since a destroyed screen's own destructor has already
    // removed its widgets.
    auto* basic = dynamic_cast<BasicScreen*>(top_screen());
    if (!basic)
        return;
    mark_steady_screens();
    if (widget_manager_)
        widget_manager_->RemoveChild(basic->control()->widget());
    basic->detach_overlay();
    forget_attached(basic);
    // Comes last, when the widgets and counts are settled and basic is not used again. If the
    // screen is destroyed in this call, its stack entry turns null and apply_pop removes it as
    // usual.
    basic->on_popped();
}

// A screen that is popped and later destroyed comes here twice. The second call finds no entry and
// returns, so modal_count_ drops only once.
void ScreenSystem::forget_attached(BasicScreen* screen) {
    auto entry = std::find_if(attached_.begin(), attached_.end(), [screen](const auto& a) { return a.first == screen; });
    if (entry == attached_.end())
        return;
    if (entry->second)
        --modal_count_;
    attached_.erase(entry);
}

void ScreenSystem::screen_going(BasicScreen* screen) { forget_attached(screen); }

}  // namespace tovek::tandry
