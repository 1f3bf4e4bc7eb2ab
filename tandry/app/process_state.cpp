/*
 * Undoes the library's installed pointers, caches, stores and counters by calling the setter or
 * reset function of each in one fixed sequence. It keeps no state of its own, so a part of the
 * library that gains process-wide state needs its own call here.
 */
#include "tandry/app/process_state.h"

#include "tandry/app/app_layout_editor.h"
#include "tandry/audio/song_functions.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/base/path_manager.h"
#include "tandry/base/startup_settings.h"
#include "tandry/base/writable_copy.h"
#include "tandry/config/config_store.h"
#include "tandry/controls/cell_layout.h"
#include "tandry/controls/control.h"
#include "tandry/particles/particles_random.h"
#include "tandry/properties/property_key_extensions.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/properties/visual_holders_manager.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/mesh_animation_loader.h"
#include "tandry/skin/skin.h"
#include "tandry/widgets/widget_registry.h"

namespace tovek::tandry {

void reset_process_state_for_tests() {
    // Top down: the skins and what is installed over them go before the settings below them.
    set_layout_editor_hooks(nullptr);
    // From here on layout_editor_hooks() answers with its do-nothing base, so a later step that
    // reaches the hooks no longer calls the editor.
    set_inactive_screen_drawer_maker(nullptr);
    set_background_animation_driver(nullptr);
    reset_particle_random();
    WidgetRegistryBase::reset_all_ids();
    forget_cell_layout_files();
    set_static_text_editable(false);
    release_skin();
    release_common_skin();
    reset_skin_files();
    set_mesh_animation_loader(nullptr);
    properties::set_font_lookup(nullptr);
    // The hooks are already cleared, so any on_withdrawn() this causes does not reach an installed
    // editor.
    TandryVisualHoldersManager::set_instance(nullptr);
    set_property_manager_registry(nullptr);
    release_property_key_extensions();
    app_config().reset();
    user_config().reset();
    forget_kept_sounds();
    reset_song_ids();
    reset_startup_settings();
    reset_paths();
    set_writable_root("");
}

}  // namespace tovek::tandry
