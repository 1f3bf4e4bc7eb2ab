/*
 * Passes the loading, advancing and drawing of animations on to load_a3d_animation() and
 * AnimationRender. The clock and the picture state belong to the render handed in, so one object
 * can be registered as both loader and driver.
 */
#include "tandry/a3d/mesh_animation_player.h"

#include "tandry/a3d/a3d_file.h"
#include "tandry/a3d/animation.h"
#include "tandry/a3d/animation_render.h"
#include "tandry/a3d/texture_cache.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry::a3d {

namespace {

// The player holds nothing of its own, so one object serves the whole program.
MeshAnimationPlayer the_player;

}  // namespace

std::shared_ptr<Animation> MeshAnimationPlayer::load(const std::string& path, int texture_mode) {
    return load_a3d_animation(path, texture_mode);
}

std::shared_ptr<AnimationRender> MeshAnimationPlayer::make_render(std::shared_ptr<Animation> animation) {
    auto render = std::make_shared<AnimationRender>();
    render->set_animation(std::move(animation));
    return render;
}

bool MeshAnimationPlayer::has_animation(const AnimationRender& render) const { return render.has_animation(); }

void MeshAnimationPlayer::set_animation(AnimationRender& render, std::shared_ptr<Animation> animation) {
    render.set_animation(std::move(animation));
}

void MeshAnimationPlayer::advance(AnimationRender& render, float seconds) { render.add_time(seconds); }

bool MeshAnimationPlayer::changed_areas(AnimationRender& render, std::vector<Lumo::Rect>& areas) {
    // Where render() draws it.
    render.set_position(0.0f, 0.0f);
    // Both none and areas return true, so true does not by itself mean that something changed;
    // false tells the caller that the areas cannot be relied on and the whole has to be redrawn.
    return render.take_changes(areas) != PictureChange::whole;
}

void MeshAnimationPlayer::render(AnimationRender& render, Lumo::Graphics& graphics) {
    render.set_position(0.0f, 0.0f);
    render.draw(graphics);
}

void install_mesh_animation_player() {
    set_mesh_animation_loader(&the_player);
    set_background_animation_driver(&the_player);
}

void uninstall_mesh_animation_player() {
    // The skins' cached animations go before the texture cache is emptied, as they may hold
    // textures. Either skin may be absent.
    if (Skin* main = skin()) main->clear_a3d_cache();
    if (Skin* common = common_skin()) common->clear_a3d_cache();
    a3d_texture_cache().clear();
    // Removed only while it is still this player, so a loader or driver installed later by others
    // stays in place.
    if (mesh_animation_loader() == &the_player) set_mesh_animation_loader(nullptr);
    if (background_animation_driver() == &the_player) set_background_animation_driver(nullptr);
}

}  // namespace tovek::tandry::a3d
