#pragma once
// The application's resource manager: a group load one entry at a time with progress counters
// that another thread may read, and image, font and sound entries that prefer their
// language-specific file ("data/<language>/...") when one exists.
//
//     resources.start_group_load("Common");
//     while (resources.load_next()) progress = resources.loaded_count() / float(resources.total_count());
#include <atomic>
#include <string>

#include "framework/media/ResourceManager.h"

namespace tovek::tandry {

class ResourceManager : public Lumo::ResourceManager {
public:
    explicit ResourceManager(Lumo::ImageHost* app);
    ~ResourceManager() override;

    // Clears the recorded error and starts the group; the number of its entries.
    int start_group_load(const std::string& group);
    // Loads one entry; false once the group is complete (it is then marked loaded). A failed
    // entry is reported and thrown ("Can't load resources" followed directly by the manager's error text).
    // While resources load on demand the group is complete at once (nothing is loaded).
    bool load_next();
    int loaded_count() const { return loaded_.load(std::memory_order_relaxed); }
    int total_count() const { return total_.load(std::memory_order_relaxed); }

    bool LoadImageEntry(ImageRes* record) override;
    bool LoadFontEntry(FontRes* record) override;
    bool LoadSoundEntry(SoundRes* record) override;

private:
    std::string group_;
    std::atomic<int> total_{0};
    std::atomic<int> loaded_{0};
};

// Replaces the record's path by its language-specific form when such a file exists.
void prefer_language_file(Lumo::ResourceManager::BaseRes& record);

}  // namespace tovek::tandry
