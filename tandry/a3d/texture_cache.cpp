/*
 * Shares texture images between their users by counting uses for each key. A load either adds a
 * use to an existing entry or fetches the image through the skin and stores it with one use; a
 * release takes a use back and drops the entry at zero. Each counted load therefore needs one
 * release with the same name and folder. The free functions at the end forward to the one
 * process-wide cache.
 */
#include "tandry/a3d/texture_cache.h"

#include "foundation/log.h"
#include "platform/message_box.h"
#include "tandry/a3d/a3d_log.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry::a3d {

// Nothing is put between the two parts, so the folder must bring its own trailing slash:
// "data/a3d/menu/" and "wood.png" give "data/a3d/menu/wood". Only the last dot of the name counts:
// "a.b.png" gives "a.b".
std::string A3dTextureCache::key(const std::string& name, const std::string& folder) {
    const std::size_t dot = name.rfind('.');
    return folder + (dot == std::string::npos ? name : name.substr(0, dot));
}

std::shared_ptr<Lumo::Image> A3dTextureCache::load(const std::string& name, const std::string& folder, Skin* skin,
                                                   int report_mode, bool* counted) {
    if (counted) *counted = false;
    if (name.empty()) return nullptr;
    const std::string file = key(name, folder);
    // A cached miss is a hit here too: the caller gets null, yet a use is counted.
    if (auto found = entries_.find(file); found != entries_.end()) {
        ++found->second.uses;
        if (counted) *counted = true;
        return found->second.image;
    }
    // Not cached in the skin as well: this cache counts the uses and lets the image go.
    std::shared_ptr<Lumo::Image> image = skin ? skin->shared_image(file, true) : nullptr;
    if (!image && report_mode == report_to_log) {
        a3d_info_log.default_stream() << "File :" << file << " not found!" << std::endl;
        return nullptr;
    }
    if (!image && report_mode == report_in_box) {
        platform::show_message_box("Error", "File :" + file + " not found!");
        return nullptr;
    }
    // The image is null here when a miss was not to be reported. The caller must go by counted,
    // not by the returned image, to know whether it owes a release.
    entries_.emplace(file, Entry{image, 1});
    if (counted) *counted = true;
    return image;
}

void A3dTextureCache::release(const std::string& name, const std::string& folder) {
    const auto found = entries_.find(key(name, folder));
    if (found == entries_.end()) return;
    if (--found->second.uses <= 0) entries_.erase(found);
}

void A3dTextureCache::retain(const std::string& name, const std::string& folder) {
    const auto found = entries_.find(key(name, folder));
    if (found != entries_.end()) ++found->second.uses;
}

// Null means either no entry or a cached miss; use_count() tells them apart.
std::shared_ptr<Lumo::Image> A3dTextureCache::find(const std::string& name, const std::string& folder) const {
    const auto found = entries_.find(key(name, folder));
    return found == entries_.end() ? nullptr : found->second.image;
}

int A3dTextureCache::use_count(const std::string& name, const std::string& folder) const {
    const auto found = entries_.find(key(name, folder));
    return found == entries_.end() ? 0 : found->second.uses;
}

A3dTextureCache& a3d_texture_cache() {
    static A3dTextureCache* cache = new A3dTextureCache;
    return *cache;
}

std::shared_ptr<Lumo::Image> load_a3d_texture(const std::string& name, const std::string& folder, Skin* skin,
                                              int report_mode, bool* counted) {
    return a3d_texture_cache().load(name, folder, skin, report_mode, counted);
}

void release_a3d_texture(const std::string& name, const std::string& folder) {
    a3d_texture_cache().release(name, folder);
}

std::shared_ptr<Lumo::Image> find_a3d_texture(const std::string& name, const std::string& folder) {
    return a3d_texture_cache().find(name, folder);
}

}  // namespace tovek::tandry::a3d
