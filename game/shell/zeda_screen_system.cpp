/*
 * Keeps a see-through control above the screens that passes mouse positions to the cursor manager,
 * and decides when the system pointer is hidden in favour of the custom cursor. Pushing a screen
 * removes the control and adds it again, so it ends up after the new screen's widget. Each
 * calculation then compares the wanted pointer state with the last one applied and calls the
 * platform only when they differ.
 */
#include "game/shell/zeda_screen_system.h"

#include "framework/app/LumoAppBase.h"
#include "framework/display/DrawnLook.h"
#include "framework/widgets/WidgetFlags.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/cursor_manager.h"
#include "platform/cursor.h"
#include "platform/window.h"
#include "tandry/app/app_layout_editor.h"
#include "tandry/controls/control.h"
#include "tandry/controls/control_impl.h"
#include "tandry/controls/events.h"

namespace tovek::harvora {

class ZedaScreenSystem::CursorControl : public tandry::Control {
public:
    explicit CursorControl(CursorManager& cursors) : cursors_(cursors) {
        // It lies over everything but must never take a click from the screens below.
        widget()->flagsMod.removeFlags |= Lumo::FlagMouse;
    }

    // Takes position events only; other kinds are turned away before on_event.
    tandry::EventFilterResult wants_event(const tandry::events::Event& event) override {
        return dynamic_cast<const tandry::PositionEvent*>(&event) != nullptr;
    }
    tandry::EventResult on_event(const tandry::events::Event& event) override {
        if (const auto* moved = dynamic_cast<const tandry::PositionEvent*>(&event))
            cursors_.set_position(moved->cursor_position());
        return false;
    }

    // It draws nothing: no change of it shows.
    bool describe_look(Lumo::DrawnLook&) const override { return true; }

    // The last state given to the platform, not a query of it; it starts as true because the
    // system pointer is taken to be visible until the first hide.
    bool pointer_shown = true;
    bool attached = false;

private:
    CursorManager& cursors_;
};

ZedaScreenSystem::ZedaScreenSystem(Lumo::LumoAppBase& app, tandry::ResourceManager* resources, CursorManager& cursors)
    : tandry::ScreenSystem(app.widgetManager.get(), resources),
      app_(app),
      cursors_(cursors),
      cursor_control_(std::make_unique<CursorControl>(cursors)) {}

ZedaScreenSystem::~ZedaScreenSystem() {
    // The widget leaves the manager before the control is destroyed, or the manager would keep a
    // pointer to a dead widget.
    if (Lumo::WidgetManager* manager = widget_manager()) manager->RemoveChild(cursor_control_->widget());
    cursor_control_.reset();
}

tandry::Control& ZedaScreenSystem::cursor_control() const { return *cursor_control_; }
bool ZedaScreenSystem::cursor_control_attached() const { return cursor_control_->attached; }
bool ZedaScreenSystem::system_pointer_shown() const { return cursor_control_->pointer_shown; }

void ZedaScreenSystem::on_screen_pushed(tandry::screens::Screen* screen) {
    tandry::ScreenSystem::on_screen_pushed(screen);
    raise_cursor_control();
}

void ZedaScreenSystem::on_modal_screen_pushed(tandry::screens::Screen* screen) {
    tandry::ScreenSystem::on_modal_screen_pushed(screen);
    raise_cursor_control();
}

// Also resizes the control to the application's current size. With the custom cursor disabled it
// only detaches, and without a manager it leaves the attachment as it was.
void ZedaScreenSystem::raise_cursor_control() {
    CursorControl& control = *cursor_control_;
    control.set_position(math::Point2I(0, 0));
    control.set_dimensions(math::Dimensions2I(app_.width, app_.height));
    Lumo::WidgetManager* manager = widget_manager();
    if (manager == nullptr) return;
    manager->RemoveChild(control.widget());
    control.attached = false;
    if (cursors_.enabled()) {
        manager->AddChild(control.widget());
        control.attached = true;
    }
}

void ZedaScreenSystem::on_calculate() {
    tandry::ScreenSystem::on_calculate();
    apply_pointer_rule();
}

void ZedaScreenSystem::apply_pointer_rule() {
    CursorControl& control = *cursor_control_;
    const bool want_shown = [&] {
        if (!cursors_.enabled()) return true;
        const platform::WindowId window = app_.mainWindow;
        if (window == 0) return control.pointer_shown;  // nothing to decide this tick
        const platform::Point mouse = platform::cursor_position();
        const platform::Point origin = platform::window_position(window);
        const platform::Size size = platform::window_shown_size(window);
        const int x = mouse.x - origin.x;
        const int y = mouse.y - origin.y;
        // Both edges count as inside: with the window at (100, 50) and a size of 800 x 600, a
        // mouse at (900, 650) gives (800, 600), still inside, while x = 901 is outside and brings
        // the system pointer back.
        const bool inside = x >= 0 && x <= size.width && y >= 0 && y <= size.height;
        return !inside || tandry::layout_editor_hooks().holders_overlay_shown();
    }();
    if (want_shown == control.pointer_shown) {
        // The custom cursor may have been enabled after the last push, so the control is attached
        // here without waiting for another screen. A hidden pointer implies an enabled cursor,
        // except that a disabled one has already answered true above.
        if (!want_shown && !control.attached) raise_cursor_control();
        return;
    }
    platform::show_cursor(want_shown);
    control.pointer_shown = want_shown;
    if (!want_shown && !control.attached) raise_cursor_control();
}

}  // namespace tovek::harvora
