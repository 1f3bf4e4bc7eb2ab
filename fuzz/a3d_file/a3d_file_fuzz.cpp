// Fuzz target for ".a3d" mesh-animation files, with every class such files name registered.
// Whatever the bytes, the loader must not crash and either raises the library's exception or
// gives an animation that can be drawn at any time, measured, and written out as a file that loads
// again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/exception.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/raster/TriangleDrawTable.h"
#include "fuzz/media_fuzz_file.h"
#include "fuzz/quiet_log.h"
#include "tandry/a3d/a3d_file.h"
#include "tandry/a3d/animation.h"
#include "tandry/a3d/animation_render.h"
#include "tandry/a3d/texture_cache.h"

namespace {

namespace a3d = tovek::tandry::a3d;

// Draws and measures the animation at a few times, through a wrapper as screens do.
void exercise(const std::shared_ptr<a3d::Animation>& animation) {
    Lumo::MemoryImage screen;
    screen.CreateEmpty(64, 48);
    Lumo::Graphics graphics(&screen);
    a3d::AnimationRender render;
    render.set_animation(animation);
    render.set_position(10.0f, 20.0f);
    for (float step : {0.0f, 0.37f, 2.5f, 1000.25f}) {
        render.add_time(step);
        render.draw(graphics);
        render.bounds();
        render.hit_test(tovek::math::Point2I(5, 5));
    }
    animation->end_time();
    animation->has_looping_controller();
    for (const auto& [name, transformation] : animation->named_transformations()) {
        animation->named_matrix(name, 1.5f);
        animation->named_point(name, 1.5f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_log();
    // The meshes are drawn with the variants the program fills at its start.
    Lumo::InitTriangleDrawTable();
    const media_fuzz::Scratch& scratch = media_fuzz::scratch();
    const std::string path = scratch.Write("input.a3d", data, size);
    std::shared_ptr<a3d::Animation> animation;
    try {
        animation = a3d::load_a3d_animation(path, a3d::report_nothing);
    } catch (const tovek::Exception&) {
        // A file that does not read; its failure is the caller's.
    }
    if (animation) {
        exercise(animation);
        const std::string again = scratch.folder() + "/again.a3d";
        a3d::save_a3d_animation(*animation, again);
        media_fuzz::Check(a3d::load_a3d_animation(again, a3d::report_nothing) != nullptr,
                          "a loaded animation written out loads again");
    }
    // Texture names come from the input; the cache must not grow from one input to the next.
    a3d::a3d_texture_cache().clear();
    return 0;
}
