#pragma once
// The textures of the mesh animations, shared by every material that names them: one cache
// for the process, keyed by folder + the texture name without its extension (so "wood.png"
// and "wood.jpg" of one folder are one texture), each entry counting the materials that use
// it. The shutdown empties it, after the skins let go of their animations and before the
// application goes (mesh_animation_player.h).
//
//     auto image = load_a3d_texture("wood.png", "data/a3d/menu/", skin(), report_in_box);
//     release_a3d_texture("wood.png", "data/a3d/menu/");   // the last use frees it
#include <map>
#include <memory>
#include <string>

namespace Lumo {
class Image;
}

namespace tovek::tandry {
class Skin;
}

namespace tovek::tandry::a3d {

// How a texture that cannot be loaded is reported: an information line on the log channel
// "animationA3d" (nothing is cached), a message box "Error" (nothing is cached), or nothing at
// all, in which case the miss itself is cached and later loads of it stay silent too.
inline constexpr int report_to_log = 0;
inline constexpr int report_in_box = 1;
inline constexpr int report_nothing = 2;

class A3dTextureCache {
public:
    // folder + name without everything from its last ".".
    static std::string key(const std::string& name, const std::string& folder);

    // The cached texture with one more use, else the image file folder + name without
    // extension loaded through the skin (the image loader finds the extension). Empty for an
    // empty name and for a texture that cannot be loaded. counted (may be null) tells whether
    // a use was counted, which the caller then gives back with release().
    std::shared_ptr<Lumo::Image> load(const std::string& name, const std::string& folder, Skin* skin, int report_mode,
                                      bool* counted = nullptr);
    // One use less; the last use lets go of the image. A texture not cached is ignored.
    void release(const std::string& name, const std::string& folder);
    // One more use of a texture already cached (nothing otherwise).
    void retain(const std::string& name, const std::string& folder);
    // The cached image, loading and counting nothing.
    std::shared_ptr<Lumo::Image> find(const std::string& name, const std::string& folder) const;
    // The uses of the texture, 0 when it is not cached.
    int use_count(const std::string& name, const std::string& folder) const;
    std::size_t size() const { return entries_.size(); }
    // Lets go of every texture.
    void clear() { entries_.clear(); }

private:
    struct Entry {
        std::shared_ptr<Lumo::Image> image;
        int uses = 0;
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

// The process's cache, made on first use. It is never destroyed by a static destructor: the
// shutdown empties it while the application still stands.
A3dTextureCache& a3d_texture_cache();

std::shared_ptr<Lumo::Image> load_a3d_texture(const std::string& name, const std::string& folder, Skin* skin,
                                              int report_mode, bool* counted = nullptr);
void release_a3d_texture(const std::string& name, const std::string& folder);
std::shared_ptr<Lumo::Image> find_a3d_texture(const std::string& name, const std::string& folder);

}  // namespace tovek::tandry::a3d
