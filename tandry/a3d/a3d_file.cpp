#include "tandry/a3d/a3d_file.h"

#include "foundation/file_stream.h"
#include "foundation/path.h"
#include "framework/media/PakFileFunctions.h"
#include "tandry/a3d/a3d_classes.h"
#include "tandry/a3d/animation.h"
#include "tandry/base/pak_stream.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry::a3d {

std::string a3d_texture_folder(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos || separator == 0) return std::string();
    return path.substr(0, separator) + "/";
}

std::shared_ptr<Animation> load_a3d_animation(const std::string& path, int report_mode) {
    require_a3d_classes();
    if (!Lumo::PakFileExists(path)) return nullptr;
    // The stream raises what stops its reading (the file cut short, a class without a factory,
    // damaged data) to the caller, as io::Failure or the factory's exception.
    PakIFStream in;
    in.open(path);
    if (!in.is_open()) return nullptr;
    auto animation = std::make_shared<Animation>();
    animation->read(in);
    // Data that would draw outside its vertices or frames, or with times and matrices that are
    // not numbers, fails the reading like damage the stream finds.
    if (const std::string damage = animation->damage(); !damage.empty())
        throw io::Failure(("Mesh animation " + path + " is not loaded: " + damage).c_str());
    animation->load_textures(skin(), a3d_texture_folder(path), report_mode);
    return animation;
}

void save_a3d_animation(const Animation& animation, const std::string& path) {
    require_a3d_classes();
    create_file_directories(path);
    io::OFStream out(path);
    animation.write(out);
    out.close();
}

}  // namespace tovek::tandry::a3d
