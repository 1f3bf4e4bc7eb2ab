#pragma once
// The look of a mesh node: its texture (one image, or frames of which one is shown), alpha,
// draw mode (0 normal, 1 additive, 2 multiply) and texture-coordinate matrix. Its controllers
// change the alpha, the frame and the texture matrix over time.
//
// Textures come from the process's texture cache (texture_cache.h): load_textures() counts one
// use of each, destruction gives them back, and a copy counts one more use of each texture its
// source loaded, so the copy and its source each give back their own.
//
// Material record: int32 version (3 is written), the texture name, alpha, the draw mode (from
// version 1; below version 3 a mode other than 0, 1 and 2 reads as 0), the frame texture
// names as an io list of strings (from version 2), then the controller list.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math_types.h"
#include "tandry/a3d/controlled_obj.h"
#include "tandry/a3d/linear_controller.h"
#include "tandry/a3d/stream_names.h"

namespace Lumo {
class Image;
}

namespace tovek::tandry {
class Skin;
}

namespace tovek::tandry::a3d {

class Material : public g::ControlledObj {
public:
    static constexpr const char* stream_name = stream_names::material;
    static constexpr std::int32_t record_version = 3;

    Material();
    Material(const Material& other);
    Material& operator=(const Material&) = delete;
    ~Material() override;

    // The whole record; write() and read() of the stream object cover the controller list only.
    void write_record(io::OStream& out) const;
    void read_record(io::IStream& in);

    void set_alpha(float alpha) { alpha_ = alpha; }
    float alpha() const { return alpha_; }
    // The frame number; the texture shown becomes that frame's when there is one.
    void set_frame(std::int32_t frame);
    std::int32_t frame() const { return frame_; }
    void set_texture_transform(const math::Matrix4F& matrix) { texture_matrix_ = matrix; }
    const math::Matrix4F& texture_matrix() const { return texture_matrix_; }
    std::int32_t draw_mode() const { return draw_mode_; }
    void set_draw_mode(std::int32_t mode) { draw_mode_ = mode; }

    const std::string& texture_name() const { return texture_name_; }
    void set_texture_name(const std::string& name) { texture_name_ = name; }
    const std::vector<std::string>& frame_names() const { return frame_names_; }
    void set_frame_names(std::vector<std::string> names) { frame_names_ = std::move(names); }
    const std::vector<std::shared_ptr<Lumo::Image>>& frame_textures() const { return frame_textures_; }
    // The image drawn now (may be empty).
    Lumo::Image* texture() const { return texture_.get(); }
    const std::string& folder() const { return folder_; }

    // Takes its textures from the cache: the single texture, or every frame (frame 0 shown).
    // Done once; textures loaded before are given back first.
    void load_textures(Skin* skin, const std::string& folder, int report_mode);
    // Puts the image in place of every texture of that exact name.
    void replace_texture(const std::string& name, const std::shared_ptr<Lumo::Image>& image);

private:
    // Gives back the uses this material counted.
    void release_textures();

    std::int32_t frame_ = 0;
    float alpha_ = 1.0f;
    std::int32_t draw_mode_ = 0;
    std::string texture_name_;
    std::vector<std::string> frame_names_;
    std::vector<std::shared_ptr<Lumo::Image>> frame_textures_;
    std::shared_ptr<Lumo::Image> texture_;
    std::string folder_;
    math::Matrix4F texture_matrix_;
    // The names of the textures of folder_ whose uses this material holds in the cache.
    std::vector<std::string> counted_names_;
};

}  // namespace tovek::tandry::a3d

namespace tovek::g {
template <>
inline constexpr const char* method_controller_name<tandry::a3d::Material, &tandry::a3d::Material::set_alpha> =
    tandry::a3d::stream_names::alpha_controller;
}  // namespace tovek::g

namespace tovek::tandry::a3d {

// Sets the alpha of its material.
using AlphaController = g::MethodLinearController<Material, float, &Material::set_alpha>;

}  // namespace tovek::tandry::a3d
