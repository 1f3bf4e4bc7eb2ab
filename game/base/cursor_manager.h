#pragma once
// The mouse cursor of the game. Screen elements name a cursor kind (cursor_kinds.h); the
// manager turns it into the framework's cursor and, while the game's own cursors are enabled
// (the option "options/@custom_cursor"), into a picture "data/cursors/<name>" that the
// application draws last on every frame, at the mouse position plus the picture's hot-spot
// offset (the property "offset" of "root/cursors/<name>", followed live).
//
//     cursors.set_enabled(true);
//     cursors.set_kind(cursor_pour);      // the "pour" picture, the framework's wait cursor
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "foundation/math_types.h"
#include "framework/display/Rect.h"
#include "game/base/cursor_kinds.h"

namespace Lumo {
class Graphics;
class Image;
class LumoAppBase;
}  // namespace Lumo

namespace tovek::tandry {
class TandryPropertyHolder;
}

namespace tovek::harvora {

class ResourceManager;

class CursorManager {
public:
    struct CursorData {
        // Shared with the game's resource cache (group "cursor"); null when the picture is
        // missing (nothing is drawn then).
        std::shared_ptr<Lumo::Image> image;
        // Added to the mouse position when drawing.
        math::Vector2I offset{0, 0};
        // Keeps the live updater of the offset.
        std::shared_ptr<tandry::TandryPropertyHolder> holder;
    };

    // The pictures come from the given cache, which outlives the manager.
    CursorManager(Lumo::LumoAppBase& app, ResourceManager& resources);
    ~CursorManager();
    CursorManager(const CursorManager&) = delete;
    CursorManager& operator=(const CursorManager&) = delete;

    // On: the pictures of kinds 1 to 9 are loaded and the normal kind applied. Off: the
    // pictures go and the resource group "cursor" is released.
    void set_enabled(bool enabled);
    bool enabled() const { return enabled_; }

    // The kind's picture becomes current (loaded on first use; for the attack kind the weapon's
    // picture when one is set) and the framework cursor follows the kind, whether or not the
    // pictures are enabled. The current kind again changes nothing.
    void set_kind(CursorKind kind);
    CursorKind kind() const { return kind_; }
    void set_weapon_cursor(const std::string& name) { weapon_cursor_ = name; }
    const std::string& weapon_cursor() const { return weapon_cursor_; }

    // The mouse position in drawing coordinates.
    void set_position(math::Point2I position);
    math::Point2I position() const { return position_; }

    // While enabled: a framework cursor changed by someone else (a button's hand) brings the
    // kind along (the hand gives "select", the arrow "normal"), then the current picture is
    // drawn at the position plus its offset.
    void draw(Lumo::Graphics& graphics);
    // The first step of draw() alone.
    void follow_framework_cursor();
    // Where draw() puts the picture now; nothing when it draws none.
    std::optional<Lumo::Rect> drawn_rect() const;

    const CursorData* current() const { return current_; }
    // The cursors loaded so far, by name.
    const std::map<std::string, std::shared_ptr<CursorData>>& cursors() const { return cursors_; }
    int last_framework_cursor() const { return last_framework_cursor_; }

private:
    CursorData& load_cursor(const std::string& name);
    // The frame must be presented again although nothing else changed.
    void mark_changed();

    Lumo::LumoAppBase& app_;
    ResourceManager& resources_;
    bool enabled_ = false;
    math::Point2I position_{0, 0};
    int last_framework_cursor_ = 0;
    CursorKind kind_ = cursor_none;
    std::string weapon_cursor_;
    CursorData* current_ = nullptr;
    std::map<std::string, std::shared_ptr<CursorData>> cursors_;
};

}  // namespace tovek::harvora
