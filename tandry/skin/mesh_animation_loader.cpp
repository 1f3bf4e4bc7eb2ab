/*
 * Keeps one loader pointer in the library state in use, which set_mesh_animation_loader fills and
 * load_a3d_animation reads at the moment of each call.
 */
#include "tandry/skin/mesh_animation_loader.h"

#include "foundation/log.h"
#include "tandry/base/library_state.h"

namespace tovek::tandry {

namespace {

struct InstalledLoader {
    MeshAnimationLoader* loader = nullptr;
};

// Returns a reference to the slot, so the setter assigns through it. The slot starts null, which
// load_a3d_animation answers with a warning and an empty pointer.
MeshAnimationLoader*& installed_loader() { return LibraryState::in_use().part<InstalledLoader>().loader; }

}  // namespace

void set_mesh_animation_loader(MeshAnimationLoader* loader) { installed_loader() = loader; }
MeshAnimationLoader* mesh_animation_loader() { return installed_loader(); }

std::shared_ptr<a3d::Animation> load_a3d_animation(const std::string& path, int texture_mode) {
    if (MeshAnimationLoader* loader = installed_loader())
        return loader->load(path, texture_mode);
    warning_log.default_stream() << "No mesh animation library: '" << path << "' is not loaded" << std::endl;
    return nullptr;
}

}  // namespace tovek::tandry
