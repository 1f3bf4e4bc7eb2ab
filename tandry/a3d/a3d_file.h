#pragma once
// ".a3d" files: an object stream (header, then one animation record, animation.h) read
// through the archives or from disk, with the textures of its materials taken from the file's
// own folder through the texture cache.
//
//     auto animation = load_a3d_animation("data/a3d/menu/menu_back.a3d", report_in_box);
//     save_a3d_animation(*animation, "menu_back.a3d");
//
// A file that is missing or does not open gives nothing, silently. A file that does not read
// (cut short, a class without a factory, data out of place) or whose data would draw out of
// bounds (an index outside its vertices or frames, a frame key outside the frames, a morph
// with indices but no keys, a key time or a matrix that is not finite, a base matrix with a
// row of zeros) raises its failure to the caller: io::Failure (naming the file and the
// reason), or the factory's exception.
#include <memory>
#include <string>

#include "tandry/a3d/texture_cache.h"

namespace tovek::tandry::a3d {

class Animation;

// The animation of the file, or empty when the file is missing or does not open; raises when it
// does not read (above). report_mode (texture_cache.h) says how missing textures are reported.
std::shared_ptr<Animation> load_a3d_animation(const std::string& path, int report_mode);

// Writes the animation as an ".a3d" file (making its folders), replacing the file only once
// all is written (the old one is kept as ".bak"). Raises io::Failure when that fails; the old
// file then stays.
void save_a3d_animation(const Animation& animation, const std::string& path);

// The folder part of a path with "/" after it ("data/a/b.a3d" gives "data/a/"), empty for a
// path without a separator; "\\" separates as "/" does.
std::string a3d_texture_folder(const std::string& path);

}  // namespace tovek::tandry::a3d
