#include "tandry/a3d/a3d_file.h"

#include <exception>

#include "foundation/file_stream.h"
#include "foundation/path.h"
#include "framework/media/PakFileFunctions.h"
#include "tandry/a3d/a3d_classes.h"
#include "tandry/a3d/a3d_log.h"
#include "tandry/a3d/animation.h"
#include "tandry/base/pak_stream.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry::a3d {

namespace {

void log_refused(const std::string& path, const std::string& reason) {
    a3d_error_log.default_stream() << "Mesh animation " << path << " is not loaded: " << reason << std::endl;
}

// Why a stream stopped, from its state.
std::string stream_problem(const io::IStream& in) {
    if (in.state() & io::state_eof) return "the file ends early";
    if (in.state() & io::state_incomplete) return "it holds an object of a class without a factory";
    return "its data is damaged";
}

}  // namespace

std::string a3d_texture_folder(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos || separator == 0) return std::string();
    return path.substr(0, separator) + "/";
}

std::shared_ptr<Animation> load_a3d_animation(const std::string& path, int report_mode) {
    require_a3d_classes();
    if (!Lumo::PakFileExists(path)) return nullptr;
    // Failures are read from the state at the end rather than raised, so a damaged file is
    // one line in the log, not an error report.
    PakIFStream in;
    in.exceptions(0);
    std::shared_ptr<Animation> animation;
    try {
        in.open(path);
        if (!in.is_open()) return nullptr;
        if (in.state() != 0) {
            log_refused(path, stream_problem(in));
            return nullptr;
        }
        animation = std::make_shared<Animation>();
        animation->read(in);
        if (in.state() != 0) {
            log_refused(path, stream_problem(in));
            return nullptr;
        }
    } catch (const std::exception& failure) {
        log_refused(path, failure.what());
        return nullptr;
    }
    if (const std::string damage = animation->damage(); !damage.empty()) {
        log_refused(path, damage);
        return nullptr;
    }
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
