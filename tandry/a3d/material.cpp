/*
 * Keeps the stored description of a material apart from the images it draws with: reading a record
 * fills in names, and load_textures() later turns them into images through the texture cache.
 * counted_names_ and folder_ together record which cache uses this material holds, so that loading
 * again or destruction gives back just those.
 */
#include "tandry/a3d/material.h"

#include "foundation/stream_operators.h"
#include "tandry/a3d/texture_cache.h"

namespace tovek::tandry::a3d {

Material::Material() : texture_matrix_(math::Matrix4F::make_identity()) {}

Material::Material(const Material& other)
    : g::ControlledObj(other),
      frame_(other.frame_),
      alpha_(other.alpha_),
      draw_mode_(other.draw_mode_),
      texture_name_(other.texture_name_),
      frame_names_(other.frame_names_),
      frame_textures_(other.frame_textures_),
      texture_(other.texture_),
      folder_(other.folder_),
      texture_matrix_(other.texture_matrix_),
      counted_names_(other.counted_names_) {
    // The copy gives its textures back when it goes, so it holds uses of its own.
    for (const std::string& name : counted_names_) a3d_texture_cache().retain(name, folder_);
}

Material::~Material() { release_textures(); }

void Material::write_record(io::OStream& out) const {
    out << record_version << texture_name_ << alpha_ << draw_mode_ << frame_names_;
    ControlledObj::write(out);
}

void Material::read_record(io::IStream& in) {
    std::int32_t version = 0;
    in >> version >> texture_name_ >> alpha_;
    // A version 0 record has no draw mode, so a value left from earlier use must not survive.
    draw_mode_ = 0;
    if (version >= 1) {
        in >> draw_mode_;
        if (version < 3 && (draw_mode_ < 0 || draw_mode_ > 2)) draw_mode_ = 0;
    }
    if (version >= 2) in >> frame_names_;
    ControlledObj::read(in);
}

void Material::set_frame(std::int32_t frame) {
    frame_ = frame;
    // A number outside the loaded frames is still kept in frame_, but the image shown stays as it
    // was.
    if (frame >= 0 && static_cast<std::size_t>(frame) < frame_textures_.size()) texture_ = frame_textures_[frame];
}

void Material::load_textures(Skin* skin, const std::string& folder, int report_mode) {
    // Has to run before folder_ changes, because the uses are given back under the folder they
    // were counted with.
    release_textures();
    folder_ = folder;
    const auto load = [&](const std::string& name) {
        bool counted = false;
        std::shared_ptr<Lumo::Image> image = load_a3d_texture(name, folder_, skin, report_mode, &counted);
        // A name counted for two frames is listed twice, and so is given back twice.
        if (counted) counted_names_.push_back(name);
        return image;
    };
    if (frame_names_.empty()) {
        texture_ = load(texture_name_);
        return;
    }
    frame_textures_.clear();
    for (const std::string& name : frame_names_) frame_textures_.push_back(load(name));
    texture_ = frame_textures_.front();
}

void Material::replace_texture(const std::string& name, const std::shared_ptr<Lumo::Image>& image) {
    if (frame_names_.empty()) {
        if (texture_name_ == name) texture_ = image;
        return;
    }
    // The frames may not be loaded yet; this gives every name a slot, empty until an image
    // arrives.
    frame_textures_.resize(frame_names_.size());
    for (std::size_t i = 0; i < frame_names_.size(); ++i) {
        if (frame_names_[i] == name) frame_textures_[i] = image;
    }
}

void Material::release_textures() {
    for (const std::string& name : counted_names_) release_a3d_texture(name, folder_);
    counted_names_.clear();
}

}  // namespace tovek::tandry::a3d
