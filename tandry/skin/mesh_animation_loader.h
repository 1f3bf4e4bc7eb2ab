#pragma once
// How the skins reach the mesh-animation library (".a3d" files), which sits above this layer:
// the library installs a loader at start-up, and the skins load and wrap animations through it.
// Without a loader every load gives nothing and a warning.
//
//     set_mesh_animation_loader(&a3d_loader);        // by the mesh-animation library
//     auto render = skin()->load_a3d_from_path("root/menu/background");
#include <memory>
#include <string>

namespace tovek::tandry {

namespace a3d {
class Animation;        // a loaded mesh animation
class AnimationRender;  // the drawing wrapper that screens keep
}  // namespace a3d

class MeshAnimationLoader {
public:
    virtual ~MeshAnimationLoader() = default;
    // The animation of the file, empty when it is missing or cannot be opened; a file that does
    // not read raises its failure to the caller. The texture mode is handed on to the loading
    // of the materials' textures.
    virtual std::shared_ptr<a3d::Animation> load(const std::string& path, int texture_mode) = 0;
    // A new drawing wrapper holding the animation (none when the pointer is empty).
    virtual std::shared_ptr<a3d::AnimationRender> make_render(std::shared_ptr<a3d::Animation> animation) = 0;
};

// The loader of the library state in use; null removes it. Not owned.
void set_mesh_animation_loader(MeshAnimationLoader* loader);
MeshAnimationLoader* mesh_animation_loader();

// The installed loader's animation, or empty (with a warning) when none is installed.
std::shared_ptr<a3d::Animation> load_a3d_animation(const std::string& path, int texture_mode);

}  // namespace tovek::tandry
