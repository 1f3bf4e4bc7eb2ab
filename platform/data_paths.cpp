// Finding data files whatever the letter case of their names: content written for a system
// whose file names ignore case still opens on one whose names do not.
#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/files.h"
#include "platform/posix_util.h"

namespace platform {

using posix::fold_ascii;

namespace {

// Folded name -> the name on disk. When several names fold alike, the smallest in byte
// order wins, so the choice does not depend on the folder's order.
using FoldedListing = std::unordered_map<std::string, std::string>;

struct ResolverCache {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const FoldedListing>> folders;
};

ResolverCache& cache() {
    static ResolverCache* instance = new ResolverCache();  // outlives every static destructor
    return *instance;
}

std::string join(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    if (folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

// The listing of a folder, read once and kept until forget_resolved_paths().
std::shared_ptr<const FoldedListing> folded_listing(const std::string& folder, const std::string& cache_key) {
    ResolverCache& shared = cache();
    std::lock_guard<std::mutex> lock(shared.mutex);
    auto found = shared.folders.find(cache_key);
    if (found != shared.folders.end()) return found->second;

    auto listing = std::make_shared<FoldedListing>();
    std::vector<DirectoryEntry> entries;
    if (list_directory(join(folder.empty() ? "." : folder, "*"), entries)) {
        for (const DirectoryEntry& entry : entries) {
            auto [it, inserted] = listing->emplace(fold_ascii(entry.name), entry.name);
            if (!inserted && entry.name < it->second) it->second = entry.name;
        }
    }
    // An unreadable folder is remembered as empty: asking again would fail the same way.
    shared.folders.emplace(cache_key, listing);
    return listing;
}

}  // namespace

std::optional<std::string> resolve_data_path(std::string_view path) {
    const std::string system_path = to_system_path(path);
    if (system_path.empty()) {
        set_last_error(ENOENT);
        return std::nullopt;
    }
    struct stat st {};
    if (::stat(system_path.c_str(), &st) == 0) return system_path;

    const bool absolute = system_path.front() == '/';
    std::string found = absolute ? "/" : "";
    // Listings are cached by absolute folder, so a change of the working folder cannot mix them up.
    const std::string key_base = absolute ? std::string() : current_directory() + "/";
    std::size_t position = 0;
    while (position <= system_path.size()) {
        std::size_t slash = system_path.find('/', position);
        if (slash == std::string::npos) slash = system_path.size();
        std::string_view component = std::string_view(system_path).substr(position, slash - position);
        position = slash + 1;
        if (component.empty() || component == ".") continue;

        std::string candidate = join(found, component);
        if (component == ".." || ::lstat(candidate.c_str(), &st) == 0) {
            found = std::move(candidate);
            continue;
        }
        auto listing = folded_listing(found, key_base + (found.empty() ? "." : found));
        auto match = listing->find(fold_ascii(component));
        if (match == listing->end()) {
            set_last_error(ENOENT);
            return std::nullopt;
        }
        found = join(found, match->second);
    }
    if (found.empty() || ::stat(found.c_str(), &st) != 0) {
        set_last_error(ENOENT);
        return std::nullopt;
    }
    return found;
}

void forget_resolved_paths() {
    ResolverCache& shared = cache();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.folders.clear();
}

}  // namespace platform
