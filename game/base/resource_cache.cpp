/*
 * Loads pictures, fonts and data documents on request and keeps them, with an atomic pointer
 * telling code without an application which cache to use. Pictures and fonts go through
 * get_cached, which marks a key as loading, drops the lock for the load and takes it again to
 * store the result and wake waiting threads. Documents are read under the lock instead, in
 * document(). The free functions at the end go through instance(), so they throw unless a cache
 * was put in use first.
 */
#include "game/base/resource_cache.h"

#include <atomic>
#include <ostream>

#include "foundation/exception.h"
#include "foundation/log.h"
#include "framework/app/LumoAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/media/ImageFont.h"
#include "framework/media/MediaHost.h"
#include "framework/media/PakFileFunctions.h"
#include "game/base/data_paths.h"
#include "game/base/item_documents.h"
#include "tandry/base/path_manager.h"
#include "tandry/skin/skin.h"
#include "tandry/xml/xml_node.h"

namespace tovek::harvora {

namespace {

// Which cache the game's code that has no application at hand (items, documents, controls)
// reaches; the cache itself belongs to whoever put it in use.
std::atomic<ResourceManager*> cache_in_use{nullptr};

// Gives null when there is no application; get_image tests the result for null before it falls
// back to the plain name.
std::shared_ptr<Lumo::Image> load_picture(const std::string& path) {
    Lumo::LumoAppBase* app = Lumo::gApplication;
    if (app == nullptr) return nullptr;
    return std::shared_ptr<Lumo::Image>(app->CreateImageFromFile(path, true));
}

}  // namespace

ResourceManager::ResourceManager() = default;
ResourceManager::~ResourceManager() = default;

ResourceManager::InUse::InUse(ResourceManager& manager)
    : manager_(manager), before_(cache_in_use.exchange(&manager)) {}

ResourceManager::InUse::~InUse() {
    // Only the cache this put in use steps back; one put in use later stays.
    ResourceManager* mine = &manager_;
    // On a mismatch compare_exchange_strong writes the pointer it found into its first argument,
    // which is why a local variable is passed.
    cache_in_use.compare_exchange_strong(mine, before_);
}

ResourceManager& ResourceManager::instance() {
    ResourceManager* manager = cache_in_use.load();
    if (manager == nullptr) throw Exception("No resource cache is in use: the game's application makes one");
    return *manager;
}

// Returns the entry, waits for another thread's load of the same key, or loads it here. When two
// threads ask for one missing picture, the first inserts the key and loads while the second
// sleeps, then finds the entry. Had the load given null, the second would find neither entry nor
// key and load it itself.
template <class T, class Load>
std::shared_ptr<T> ResourceManager::get_cached(std::map<std::string, std::map<std::string, std::shared_ptr<T>>>& cache,
                                               std::set<Key>& loading, const std::string& group,
                                               const std::string& name, Load load) {
    if (name.empty()) return nullptr;
    const Key key(group, name);
    {
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            if (auto found = cache.find(group); found != cache.end()) {
                if (auto entry = found->second.find(name); entry != found->second.end()) return entry->second;
            }
            // Another thread loads it: its result is taken (or, when it failed, tried again).
            if (loading.count(key) == 0) break;
            // The wait gives up the lock, so the loader can store its result. Pictures and fonts
            // share loaded_, so a wake-up may concern another key and the loop looks again.
            loaded_.wait(guard);
        }
        loading.insert(key);
    }
    std::shared_ptr<T> made;
    try {
        made = load();
    } catch (...) {
        // The key has to leave the set on a failure too, or the threads waiting for it would never
        // leave their loop.
        std::lock_guard<std::mutex> guard(lock_);
        loading.erase(key);
        loaded_.notify_all();
        throw;
    }
    std::lock_guard<std::mutex> guard(lock_);
    // Key and entry change under one lock, so a woken thread cannot see the key gone before the
    // entry is there.
    loading.erase(key);
    if (made) cache[group][name] = made;
    loaded_.notify_all();
    return made;
}

std::shared_ptr<Lumo::Image> ResourceManager::get_image(const std::string& group, const std::string& name) {
    return get_cached(images_, images_loading_, group, name, [&name]() -> std::shared_ptr<Lumo::Image> {
        if (std::shared_ptr<Lumo::Image> local = load_picture(tandry::apply_path_postfix(name))) return local;
        return load_picture(name);
    });
}

std::shared_ptr<Lumo::ImageFont> ResourceManager::get_font(const std::string& group, const std::string& name) {
    return get_cached(fonts_, fonts_loading_, group, name, [&name]() -> std::shared_ptr<Lumo::ImageFont> {
        const std::string local = tandry::apply_path_postfix(name);
        // For a font the existence of the localised descriptor decides, not, as for a picture,
        // whether the localised form loads.
        const std::string& descriptor = Lumo::PakFileExists(local) ? local : name;
        if (!Lumo::PakFileExists(descriptor)) {
            warning_log.default_stream() << "The font '" << name << "' was not found" << std::endl;
            return nullptr;
        }
        return std::make_shared<Lumo::ImageFont>(Lumo::GetMediaHost(), descriptor);
    });
}

void ResourceManager::release_group(const std::string& group) {
    std::lock_guard<std::mutex> guard(lock_);
    images_.erase(group);
    fonts_.erase(group);
}

void ResourceManager::clear() {
    std::lock_guard<std::mutex> guard(lock_);
    images_.clear();
    fonts_.clear();
}

std::size_t ResourceManager::group_size(const std::string& group) const {
    std::lock_guard<std::mutex> guard(lock_);
    std::size_t size = 0;
    if (auto found = images_.find(group); found != images_.end()) size += found->second.size();
    if (auto found = fonts_.find(group); found != fonts_.end()) size += found->second.size();
    return size;
}

std::shared_ptr<const ResourceManager::Document> ResourceManager::document(const std::string& path) {
    // Held through the whole read, so two threads cannot read one document twice. Nothing called
    // below may ask this cache for anything, as a std::mutex cannot be locked again by its own
    // thread.
    std::lock_guard<std::mutex> guard(lock_);
    std::shared_ptr<const Document>& slot = documents_[path];
    if (!slot) {
        auto loaded = std::make_shared<Document>();
        if (!loaded->load(path)) warning_log.default_stream() << "The document '" << path << "' cannot be read" << std::endl;
        // The game's data documents are checked once, when first read.
        for (const std::string& problem : game_document_problems(path, *loaded))
            error_log.default_stream() << problem << std::endl;
        // Set last, so a throw above leaves the slot null and the next request reads again. An
        // unreadable document is kept as well and not tried again.
        slot = std::move(loaded);
    }
    return slot;
}

std::shared_ptr<const ResourceManager::Document> ResourceManager::items_document() { return document(items_path()); }
std::shared_ptr<const ResourceManager::Document> ResourceManager::skills_document() { return document(skills_path()); }
std::shared_ptr<const ResourceManager::Document> ResourceManager::location_document(const std::string& location) {
    return document(location_path(location));
}

std::shared_ptr<const ResourceManager::Document> ResourceManager::language_document() {
    std::string path;
    {
        std::lock_guard<std::mutex> guard(lock_);
        path = language_document_path_;
    }
    if (path.empty()) {
        // The program's entry fixed the language document at start-up; without it (tools,
        // tests) the language choice is read here, outside the lock: a file of its own.
        path = tandry::text_file().empty() ? DataPaths().text_file_path() : tandry::text_file();
        std::lock_guard<std::mutex> guard(lock_);
        language_document_path_ = path;
    }
    // Called with the lock released, because document() takes lock_ itself.
    return document(path);
}

std::shared_ptr<const tandry::xml::XmlNodeReader> items_document() { return ResourceManager::instance().items_document(); }
std::shared_ptr<const tandry::xml::XmlNodeReader> skills_document() {
    return ResourceManager::instance().skills_document();
}
std::shared_ptr<const tandry::xml::XmlNodeReader> location_document(const std::string& location) {
    return ResourceManager::instance().location_document(location);
}
std::shared_ptr<const tandry::xml::XmlNodeReader> language_document() {
    return ResourceManager::instance().language_document();
}

}  // namespace tovek::harvora
