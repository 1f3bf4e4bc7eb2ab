/*
 * Draws the game's own mouse cursor and keeps it in step with the framework's. set_kind picks the
 * picture and also sets the matching framework cursor, while draw first looks whether something
 * else has changed that cursor and follows it. Loaded cursors are kept by name, and current_ is a
 * bare pointer to one of them. Changes of kind or position mark the cursor dirty only while it is
 * enabled.
 */
#include "game/base/cursor_manager.h"

#include <ostream>

#include "foundation/log.h"
#include "foundation/value_updater.h"
#include "framework/app/LumoAppBase.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "game/base/cursor_kinds.h"
#include "game/base/resource_cache.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"

namespace tovek::harvora {

namespace {

const char* const cursor_group = "cursor";

}  // namespace

CursorManager::CursorManager(Lumo::LumoAppBase& app, ResourceManager& resources)
    : app_(app), resources_(resources), last_framework_cursor_(app.GetCursor()) {}

CursorManager::~CursorManager() = default;

// Replaces any entry of the same name, which would destroy data that current_ may point to; the
// callers clear current_ first. An empty name gives an entry without a picture.
CursorManager::CursorData& CursorManager::load_cursor(const std::string& name) {
    auto data = std::make_shared<CursorData>();
    if (!name.empty()) {
        data->image = resources_.get_image(cursor_group, "data/cursors/" + name);
        if (!data->image)
            warning_log.default_stream() << "The cursor picture 'data/cursors/" << name << "' was not found" << std::endl;
        // The hot spot lives in the language's properties; without them it stays (0, 0).
        if (tandry::lang_property_manager() != nullptr) {
            data->holder = std::make_shared<tandry::TandryPropertyHolder>("root/cursors/" + name, false);
            // The updater keeps the address of offset, which stays valid because the data lies on
            // the heap and only its pointer moves into the map.
            data->holder->get_vector("offset", data->offset, properties::make_value_updater(&data->offset));
        }
    }
    std::shared_ptr<CursorData>& slot = cursors_[name];
    slot = std::move(data);
    return *slot;
}

void CursorManager::set_enabled(bool enabled) {
    enabled_ = enabled;
    // The pointer goes before the entries it points into. Being null, it also keeps set_kind below
    // from returning early when the kind is already normal.
    current_ = nullptr;
    cursors_.clear();
    if (enabled) {
        for (int kind = cursor_normal; kind <= cursor_talk; ++kind) load_cursor(cursor_kind_name(static_cast<CursorKind>(kind)));
        set_kind(cursor_normal);
    } else {
        // The entries were cleared above, so they no longer hold pictures of the group when it is
        // released.
        resources_.release_group(cursor_group);
    }
    // The last frame presented may still show the game's cursor.
    app_.customCursorDirty = true;
}

void CursorManager::set_kind(CursorKind kind) {
    if (kind == kind_ && current_ != nullptr) return;
    kind_ = kind;
    current_ = nullptr;
    std::string name = cursor_kind_name(kind);
    // The attack cursor can be replaced by a weapon's own picture, which is loaded at its first
    // use; the framework cursor stays that of the kind.
    if (kind == cursor_attack && !weapon_cursor_.empty()) name = weapon_cursor_;
    auto found = cursors_.find(name);
    current_ = found != cursors_.end() ? found->second.get() : &load_cursor(name);
    // Remembered so that follow_framework_cursor does not take this change for one made elsewhere.
    last_framework_cursor_ = cursor_kind_framework_cursor(kind);
    app_.SetCursor(last_framework_cursor_);
    mark_changed();
}

void CursorManager::set_position(math::Point2I position) {
    if (position == position_) return;
    position_ = position;
    mark_changed();
}

void CursorManager::mark_changed() {
    if (enabled_) app_.customCursorDirty = true;
}

void CursorManager::follow_framework_cursor() {
    if (!enabled_) return;
    const int framework_cursor = app_.GetCursor();
    if (framework_cursor == last_framework_cursor_) return;
    // Only hand and arrow are followed. After set_kind(cursor_pour) recorded 10, a framework
    // cursor of 1 switches to cursor_select, while 5 leaves the kind alone.
    if (framework_cursor == framework_cursor_hand)
        set_kind(cursor_select);
    else if (framework_cursor == framework_cursor_arrow)
        set_kind(cursor_normal);
}

void CursorManager::draw(Lumo::Graphics& graphics) {
    if (!enabled_) return;
    follow_framework_cursor();
    if (current_ != nullptr && current_->image)
        graphics.DrawImage(current_->image.get(), position_.x + current_->offset.x, position_.y + current_->offset.y);
}

std::optional<Lumo::Rect> CursorManager::drawn_rect() const {
    if (!enabled_ || current_ == nullptr || !current_->image) return std::nullopt;
    // Must match the place used in draw: position (100, 50) with offset (-4, -2) starts at (96,
    // 48).
    return Lumo::Rect(position_.x + current_->offset.x, position_.y + current_->offset.y, current_->image->GetWidth(),
                      current_->image->GetHeight());
}

}  // namespace tovek::harvora
