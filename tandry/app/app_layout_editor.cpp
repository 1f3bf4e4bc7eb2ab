#include "tandry/app/app_layout_editor.h"

namespace tovek::tandry {

namespace {
LayoutEditorHooks* installed_hooks = nullptr;
}  // namespace

void set_layout_editor_hooks(LayoutEditorHooks* hooks) { installed_hooks = hooks; }

LayoutEditorHooks& layout_editor_hooks() {
    static LayoutEditorHooks none;
    return installed_hooks ? *installed_hooks : none;
}

bool visual_holders_shown() {
    return TandryVisualHoldersManager::instance() != nullptr && layout_editor_hooks().holders_overlay_shown();
}

}  // namespace tovek::tandry
