#pragma once
// Builds mesh animations in memory and writes them (and their textures) with the library's
// own writers: the test scene of the golden frames, small files of each kind for the readers'
// tests and the fuzz seeds.
//
// The test scene has four nodes on an 800 x 600 screen: a quad turned by rotation keys, a
// two-frame morph driven by a morph-time controller, a quad showing a four-frame texture
// sequence, and a quad whose texture scrolls through a texture transformation; the turned
// quad also fades through an alpha controller.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <png.h>

#include "foundation/math_types.h"
#include "foundation/ptr.h"
#include "tandry/a3d/a3d_file.h"
#include "tandry/a3d/animation.h"
#include "tandry/a3d/texture_controllers.h"

namespace a3d_build {

using tovek::Ptr;
using tovek::math::Matrix4F;
using tovek::math::QuaternionF;
using tovek::math::Vector3F;
namespace a3d = tovek::tandry::a3d;
namespace g = tovek::g;

inline a3d::MeshVertex vertex(float x, float y, float z, float u, float v, std::uint32_t colour = 0) {
    a3d::MeshVertex made;
    made.position = Vector3F(x, y, z);
    made.u = u;
    made.v = v;
    made.colour = colour;
    return made;
}

// The four corners of a quad centred on the origin (top left, top right, bottom left, bottom
// right, y upwards) with the texture's corners u0..u1, v0..v1.
inline std::vector<a3d::MeshVertex> quad_vertices(float half_width, float half_height, float u0 = 0.0f,
                                                  float u1 = 1.0f, float v0 = 0.0f, float v1 = 1.0f,
                                                  std::uint32_t colour = 0) {
    return {vertex(-half_width, half_height, 0, u0, v0, colour), vertex(half_width, half_height, 0, u1, v0, colour),
            vertex(-half_width, -half_height, 0, u0, v1, colour), vertex(half_width, -half_height, 0, u1, v1, colour)};
}

// Its two triangles.
inline const std::vector<std::int32_t> quad_indices = {0, 1, 2, 2, 1, 3};

// Keys of an interpolator held through a Ptr, with the span from the first to the last key.
template <class Keys>
Ptr<Keys> keys(std::initializer_list<std::pair<float, typename Keys::value_type>> entries) {
    Ptr<Keys> made(new Keys);
    for (const auto& [time, value] : entries) made->insert({value, time});
    if (!made->is_empty()) made->set_span(made->keys().front().time, made->keys().back().time);
    return made;
}

// A node placed at the position, its controllers' ranges set as reading sets them.
inline a3d::AnimationNode& add_node(a3d::Animation& animation, const Vector3F& position, const std::string& texture) {
    a3d::AnimationNode& node = animation.nodes().emplace_back();
    node.transformation.set_defaults(position, QuaternionF(0, 0, 0, 1), Vector3F(1, 1, 1));
    node.transformation.take_span_of_keys();
    node.offset_transformation.take_span_of_keys();
    node.material.set_texture_name(texture);
    return node;
}

// A quarter turn about z as a unit quaternion.
inline QuaternionF turn_about_z(float radians) {
    return QuaternionF(0.0f, 0.0f, std::sin(radians / 2), std::cos(radians / 2));
}

// The test scene of the golden frames.
inline void build_test_scene(a3d::Animation& animation) {
    const float quarter = 3.14159265f / 2;
    // A quad turned by quaternion keys, fading to half its alpha.
    {
        a3d::AnimationNode& node = add_node(animation, Vector3F(200, -170, 0), "checker.png");
        node.static_mesh.vertices = quad_vertices(90, 90);
        node.static_mesh.indices = quad_indices;
        node.transformation.set_rotation_keys(keys<g::LinearRotationKeys>(
            {{0.0f, turn_about_z(0)}, {2.0f, turn_about_z(quarter)}, {4.0f, turn_about_z(2 * quarter)}}));
        node.transformation.take_span_of_keys();
        Ptr<a3d::AlphaController> fade(new a3d::AlphaController);
        fade->set_keys(keys<g::LinearFloatKeys>({{0.0f, 1.0f}, {4.0f, 0.5f}}));
        fade->take_span_of_keys();
        node.material.add_controller(fade);
    }
    // A two-frame morph whose top edge rises and leans, its colour turning green.
    {
        a3d::AnimationNode& node = add_node(animation, Vector3F(560, -170, -5), "stripes.png");
        node.morph.frames().push_back(quad_vertices(110, 60, 0, 1, 0, 1, 0xFFFFFFFF));
        std::vector<a3d::MeshVertex> risen = quad_vertices(110, 60, 0, 1, 0, 1, 0xFF40FF40);
        risen[0].position = Vector3F(-70, 130, 0);
        risen[1].position = Vector3F(150, 130, 0);
        node.morph.frames().push_back(risen);
        node.morph.frame_keys().insert({0, 0.0f});
        node.morph.frame_keys().insert({1, 2.0f});
        node.morph.indices() = quad_indices;
        Ptr<a3d::MorphTimeController> time(new a3d::MorphTimeController);
        time->set_keys(keys<g::LinearFloatKeys>({{0.0f, 0.0f}, {4.0f, 2.0f}}));
        time->take_span_of_keys();
        node.morph.add_controller(time);
    }
    // A quad showing four texture frames of 0.75 seconds each.
    {
        a3d::AnimationNode& node = add_node(animation, Vector3F(200, -440, -10), "");
        node.static_mesh.vertices = quad_vertices(100, 80);
        node.static_mesh.indices = quad_indices;
        node.material.set_frame_names({"frame0.png", "frame1.png", "frame2.png", "frame3.png"});
        auto sequence = std::make_shared<a3d::TextureSequence>();
        sequence->set_frame_count(4);
        sequence->set_frame_duration(0.75f);
        Ptr<a3d::TextureAnimationController> frames(new a3d::TextureAnimationController);
        frames->set_animation(sequence);
        node.material.add_controller(frames);
    }
    // A quad whose texture scrolls left by half its width over four seconds.
    {
        a3d::AnimationNode& node = add_node(animation, Vector3F(560, -440, -15), "scroll.png");
        node.static_mesh.vertices = quad_vertices(120, 70, 0.5f, 1.0f, 0.0f, 1.0f);
        node.static_mesh.indices = quad_indices;
        Ptr<a3d::TextureTransformationController> scroll(new a3d::TextureTransformationController);
        scroll->keys(a3d::TextureTransformationController::u_offset).insert({0.0f, 0.0f});
        scroll->keys(a3d::TextureTransformationController::u_offset).insert({0.5f, 4.0f});
        scroll->keys(a3d::TextureTransformationController::u_offset).set_span(0.0f, 4.0f);
        scroll->take_span_of_keys();
        node.material.add_controller(scroll);
    }
}

// One node with offset and discrete transformation keys, a keyless alpha controller and a
// named transformation with keys.
inline void build_offsets_and_names(a3d::Animation& animation) {
    a3d::AnimationNode& node = add_node(animation, Vector3F(100, -100, 0), "checker.png");
    node.static_mesh.vertices = quad_vertices(30, 20);
    node.static_mesh.indices = quad_indices;
    node.has_offset = true;
    node.offset_transformation.set_position_keys(
        keys<g::DiscreteVectorKeys>({{0.0f, Vector3F(0, 0, 0)}, {1.0f, Vector3F(10, 0, 0)}}));
    node.offset_transformation.set_rotation_keys(keys<g::DiscreteRotationKeys>({{0.5f, turn_about_z(0.3f)}}));
    node.offset_transformation.set_scale_keys(keys<g::DiscreteVectorKeys>({{0.0f, Vector3F(1, 2, 1)}}));
    Matrix4F base = Matrix4F::make_identity();
    base.translate(Vector3F(5, 5, 0));
    node.offset_transformation.set_base(base);
    node.offset_transformation.take_span_of_keys();
    Ptr<a3d::AlphaController> fade(new a3d::AlphaController);
    fade->set_default_value(0.75f);
    fade->take_span_of_keys();
    node.material.add_controller(fade);
    g::TransformationController hand;
    hand.set_position_keys(keys<g::LinearVectorKeys>({{0.0f, Vector3F(0, 0, 0)}, {2.0f, Vector3F(50, 0, 0)}}));
    hand.set_mode(2);
    hand.take_span_of_keys();
    animation.named_transformations()["hand"] = hand;
}

// One node whose frames a texture switcher picks (two controllers share the switcher) while a
// discrete texture transformation turns them.
inline void build_switcher(a3d::Animation& animation) {
    a3d::AnimationNode& node = add_node(animation, Vector3F(300, -300, 0), "");
    node.static_mesh.vertices = quad_vertices(50, 50);
    node.static_mesh.indices = quad_indices;
    node.material.set_frame_names({"frame0.png", "frame1.png", "frame2.png"});
    auto switcher = std::make_shared<a3d::TextureSwitcher>();
    switcher->set_names({"first", "second"});
    switcher->set_frame_count(3);
    switcher->set_end(3.0f);
    switcher->add_key(0.0f, 2);
    switcher->add_key(1.0f, 0);
    switcher->add_key(2.0f, 1);
    for (int i = 0; i < 2; ++i) {
        Ptr<a3d::TextureAnimationController> frames(new a3d::TextureAnimationController);
        frames->set_animation(switcher);
        frames->set_enabled(i == 0);
        node.material.add_controller(frames);
    }
    Ptr<a3d::DiscreteTextureTransformationController> turn(new a3d::DiscreteTextureTransformationController);
    auto& rotation = turn->keys(a3d::DiscreteTextureTransformationController::rotation);
    rotation.add_key(0.0f, 0.0f);
    rotation.add_key(1.5f, 0.5f);
    rotation.set_span(0.0f, 1.5f);
    turn->take_span_of_keys();
    node.material.add_controller(turn);
}

// One morph node of three frames and a static node without indices.
inline void build_morph_only(a3d::Animation& animation) {
    a3d::AnimationNode& node = add_node(animation, Vector3F(400, -300, 0), "stripes.png");
    for (float lift : {0.0f, 40.0f, -20.0f}) {
        std::vector<a3d::MeshVertex> frame = quad_vertices(60, 60);
        frame[0].position.y += lift;
        node.morph.frames().push_back(frame);
    }
    node.morph.frame_keys().insert({0, 0.0f});
    node.morph.frame_keys().insert({2, 1.0f});
    node.morph.frame_keys().insert({1, 2.0f});
    node.morph.frame_keys().set_span(0.0f, 2.0f);
    node.morph.indices() = quad_indices;
    Ptr<a3d::MorphTimeController> time(new a3d::MorphTimeController);
    time->set_keys(keys<g::LinearFloatKeys>({{0.0f, 0.0f}, {1.0f, 2.0f}}));
    time->take_span_of_keys();
    node.morph.add_controller(time);
    add_node(animation, Vector3F(0, 0, 0), "unused.png");
}

// The files the fuzz target starts from, by name.
struct SeedFile {
    const char* name;
    void (*build)(a3d::Animation&);
};
inline const SeedFile seed_files[] = {
    {"scene.a3d", build_test_scene},
    {"offsets_and_names.a3d", build_offsets_and_names},
    {"switcher.a3d", build_switcher},
    {"morph_only.a3d", build_morph_only},
};

// A width x height picture of the pixel function (0xAARRGGBB), written as PNG with its alpha.
// Whether it was written.
template <class Pixel>
bool write_picture(const std::string& path, int width, int height, Pixel pixel) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = pixel(x, y);
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                                       static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)});
        }
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

// The textures of the test scene, into the folder (ending in "/"). Whether all were written.
inline bool write_test_scene_textures(const std::string& folder) {
    // The light squares are a little translucent, so the drawing blends and the fade shows.
    bool written = write_picture(folder + "checker.png", 32, 32, [](int x, int y) {
        return ((x / 8 + y / 8) % 2) ? 0xF0E0E0E0u : 0xFF2040C0u;
    });
    written &= write_picture(folder + "stripes.png", 32, 32,
                             [](int x, int) { return (x / 4) % 2 ? 0xFFFFC000u : 0xFF803000u; });
    const std::uint32_t frame_colours[] = {0xFFC02020u, 0xFF20C020u, 0xFF2020C0u, 0xFFC0C020u};
    for (int frame = 0; frame < 4; ++frame) {
        written &= write_picture(folder + "frame" + std::to_string(frame) + ".png", 16, 16, [&](int x, int y) {
            // A bright square in a different corner of each frame.
            const bool corner = (x < 8) == (frame % 2 == 0) && (y < 8) == (frame < 2);
            return corner ? 0xFFFFFFFFu : frame_colours[frame];
        });
    }
    written &= write_picture(folder + "scroll.png", 64, 16, [](int x, int y) {
        const std::uint32_t level = static_cast<std::uint32_t>(x * 4);
        return 0xFF000000u | level << 16 | static_cast<std::uint32_t>(y * 16) << 8 | (255 - level);
    });
    return written;
}

// The test scene as an ".a3d" file with its textures beside it.
inline bool write_test_scene(const std::string& path) {
    a3d::Animation animation;
    build_test_scene(animation);
    a3d::save_a3d_animation(animation, path);
    return write_test_scene_textures(a3d::a3d_texture_folder(path));
}

}  // namespace a3d_build
