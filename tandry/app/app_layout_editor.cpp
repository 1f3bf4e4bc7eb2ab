/*
 * Keeps the installed hooks in the library state in use, so another state in use brings its own
 * pointer, and answers with one shared do-nothing object while that pointer is null.
 */
#include "tandry/app/app_layout_editor.h"

#include "tandry/base/library_state.h"
namespace tovek::tandry {

namespace {

struct InstalledHooks {
    LayoutEditorHooks* hooks = nullptr;
};

LayoutEditorHooks*& installed_hooks() { return LibraryState::in_use().part<InstalledHooks>().hooks; }

}  // namespace

void set_layout_editor_hooks(LayoutEditorHooks* hooks) { installed_hooks() = hooks; }

LayoutEditorHooks& layout_editor_hooks() {
    // Hooks that do nothing: they hold no state.
    static LayoutEditorHooks none;
    return installed_hooks() ? *installed_hooks() : none;
}

bool visual_holders_shown() {
    // The manager is tested first, so without one the hooks are not asked.
    return TandryVisualHoldersManager::instance() != nullptr && layout_editor_hooks().holders_overlay_shown();
}

}  // namespace tovek::tandry
