#pragma once
// Connects the mesh animations to the skins and screens of the layer below, which cannot see
// this library: the skins load ".a3d" files through the installed loader, and screen
// backgrounds advance and draw them through the installed driver.
//
// The program entry installs the player before the first skin loads and uninstalls it in the
// shutdown, before the application goes:
//
//     tovek::tandry::a3d::install_mesh_animation_player();
//     ... skins, screens, the main loop ...
//     // screens (and the backgrounds they hold) are gone here
//     tovek::tandry::a3d::uninstall_mesh_animation_player();
#include <memory>
#include <string>
#include <vector>

#include "tandry/screens/root_control.h"
#include "tandry/skin/mesh_animation_loader.h"

namespace tovek::tandry::a3d {

// Both seams in one: loads with load_a3d_animation(), wraps animations in AnimationRender.
class MeshAnimationPlayer final : public MeshAnimationLoader, public BackgroundAnimationDriver {
public:
    std::shared_ptr<Animation> load(const std::string& path, int texture_mode) override;
    std::shared_ptr<AnimationRender> make_render(std::shared_ptr<Animation> animation) override;

    bool has_animation(const AnimationRender& render) const override;
    void set_animation(AnimationRender& render, std::shared_ptr<Animation> animation) override;
    // Adds the seconds to the render's clock.
    void advance(AnimationRender& render, float seconds) override;
    bool changed_areas(AnimationRender& render, std::vector<Lumo::Rect>& areas) override;
    // At (0, 0) of the graphics.
    void render(AnimationRender& render, Lumo::Graphics& graphics) override;
};

// Installs the player as the skins' loader and the screens' background driver.
void install_mesh_animation_player();
// Lets go of the animations the skins cache, empties the texture cache and removes the
// loader and the driver. Animations still held elsewhere give their textures back when they go.
void uninstall_mesh_animation_player();

}  // namespace tovek::tandry::a3d
