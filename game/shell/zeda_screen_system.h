#pragma once
// The game's screen stack: the in-house screen system plus an invisible control over the
// whole drawing area that follows the mouse for the custom cursor. The control is brought
// above every screen pushed (while the custom cursor is on) and takes no clicks. Each tick
// the system also decides about the system's own mouse pointer: hidden while the custom
// cursor is on and the mouse is over the window (edges included) with the layout editor's
// overlay not shown, shown otherwise.
#include <memory>

#include "tandry/screens/screen_system.h"

namespace Lumo {
class LumoAppBase;
}

namespace tovek::harvora {

class CursorManager;

class ZedaScreenSystem : public tandry::ScreenSystem {
public:
    ZedaScreenSystem(Lumo::LumoAppBase& app, tandry::ResourceManager* resources, CursorManager& cursors);
    // Takes the cursor control out of the widget manager first.
    ~ZedaScreenSystem() override;

    tandry::Control& cursor_control() const;
    // Whether the cursor control's widget lies in the widget manager.
    bool cursor_control_attached() const;
    // What the system last did with the system pointer (true at first).
    bool system_pointer_shown() const;

protected:
    void on_screen_pushed(tandry::screens::Screen* screen) override;
    void on_modal_screen_pushed(tandry::screens::Screen* screen) override;
    void on_calculate() override;

private:
    class CursorControl;
    // Places the cursor control over the drawing area, above everything in the widget manager
    // (only while the custom cursor is on; otherwise it stays out).
    void raise_cursor_control();
    void apply_pointer_rule();

    Lumo::LumoAppBase& app_;
    CursorManager& cursors_;
    std::unique_ptr<CursorControl> cursor_control_;
};

}  // namespace tovek::harvora
