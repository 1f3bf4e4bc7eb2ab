#pragma once
// The game's cache of pictures and bitmap fonts loaded by file name outside the resource
// manifest (bug frames, helper icons, cursors, shop pictures), kept per resource group so a
// screen can drop its group when it goes, and the cached data documents of items, skills,
// locations and the language. A name is looked up in its localised form first ("data/ru/cursors/pour" for
// "data/cursors/pour").
//
//     auto picture = ResourceManager::instance().get_image("cursor", "data/cursors/pour");
//     ResourceManager::instance().release_group("cursor");
//
// One lock guards the maps and the document caches, and a picture or font is loaded once
// however many threads ask for it at the same time (the bug-loading screen's worker fills the
// cache while the main thread goes on); the loading itself runs outside the lock. The game's
// application owns its cache and puts it in use for its life, so its pictures go with it,
// before the display below it; a tool or test without the application puts one of its own in
// use (ResourceManager::InUse).
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace Lumo {
class Image;
class ImageFont;
}  // namespace Lumo

namespace tovek::tandry::xml {
class XmlNodeReader;
}

namespace tovek::harvora {

class ResourceManager {
public:
    using Document = tandry::xml::XmlNodeReader;

    ResourceManager();
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // While it lives, its cache is the one instance() gives (to every thread); the one in use
    // before comes back when it goes. Made and dropped in nested order.
    class InUse {
    public:
        explicit InUse(ResourceManager& manager);
        ~InUse();
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;

    private:
        ResourceManager& manager_;
        ResourceManager* before_;
    };

    // The cache in use: the running application's. Throws Exception when none is in use.
    static ResourceManager& instance();

    // The picture of the file (its localised form first), cached under the group and the
    // plain name; null for an empty name and for a file that loads in neither form, which is
    // not cached (the next request tries again).
    std::shared_ptr<Lumo::Image> get_image(const std::string& group, const std::string& name);
    // The bitmap font of the descriptor (the localised descriptor when it exists, else the
    // plain one), cached likewise; null for an empty name and when neither descriptor exists.
    std::shared_ptr<Lumo::ImageFont> get_font(const std::string& group, const std::string& name);
    // Forgets the group's pictures and fonts; they go when their last user lets them go.
    void release_group(const std::string& group);
    // Forgets every picture and font (the documents stay).
    void clear();
    // How many pictures and fonts a group holds (0 for a group it does not know).
    std::size_t group_size(const std::string& group) const;

    // "xml/locations/items.xml", "xml/locations/skills.xml" and "xml/locations/<name>.xml",
    // read on first use and kept; a file that cannot be read gives an empty document.
    std::shared_ptr<const Document> items_document();
    std::shared_ptr<const Document> skills_document();
    std::shared_ptr<const Document> location_document(const std::string& location);
    // The language document (the towns' quest texts): the skins' text file the program's entry
    // set (tandry::text_file), else "xml/<language>/<language>.xml" of the language choice, read
    // once; every town of every game the process plays shares one read.
    std::shared_ptr<const Document> language_document();

private:
    using Key = std::pair<std::string, std::string>;  // group, plain name

    template <class T, class Load>
    std::shared_ptr<T> get_cached(std::map<std::string, std::map<std::string, std::shared_ptr<T>>>& cache,
                                  std::set<Key>& loading, const std::string& group, const std::string& name,
                                  Load load);
    std::shared_ptr<const Document> document(const std::string& path);

    mutable std::mutex lock_;
    std::condition_variable loaded_;
    std::map<std::string, std::map<std::string, std::shared_ptr<Lumo::Image>>> images_;
    std::map<std::string, std::map<std::string, std::shared_ptr<Lumo::ImageFont>>> fonts_;
    std::set<Key> images_loading_;
    std::set<Key> fonts_loading_;
    std::map<std::string, std::shared_ptr<const Document>> documents_;
    std::string language_document_path_;
};

// The cached documents of the cache in use.
std::shared_ptr<const tandry::xml::XmlNodeReader> items_document();
std::shared_ptr<const tandry::xml::XmlNodeReader> skills_document();
std::shared_ptr<const tandry::xml::XmlNodeReader> location_document(const std::string& location);
std::shared_ptr<const tandry::xml::XmlNodeReader> language_document();

}  // namespace tovek::harvora
