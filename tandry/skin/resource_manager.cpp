/*
 * Steps a resource group through the base manager one entry at a time and redirects entries to
 * their language file just before they load. start_group_load must come first, since load_next
 * works on the group and counters it sets.
 */
#include "tandry/skin/resource_manager.h"

#include "foundation/reported_exceptions.h"
#include "tandry/base/directory_scan.h"
#include "tandry/base/path_manager.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry {

void prefer_language_file(Lumo::ResourceManager::BaseRes& record) {
    const std::string candidate = apply_path_postfix(record.path);
    // An unchanged path means there is no language form to look for, so the file checks are
    // skipped.
    if (candidate == record.path)
        return;
    if (has_matching_files(candidate) || resource_file_exists(candidate))
        record.path = candidate;
}

ResourceManager::ResourceManager(Lumo::ImageHost* app) : Lumo::ResourceManager(app) {}

ResourceManager::~ResourceManager() = default;

int ResourceManager::start_group_load(const std::string& group) {
    // An error left from earlier work would otherwise make load_next throw at the end of this
    // group.
    ClearError();
    group_ = group;
    BeginGroupLoad(group);
    loaded_ = 0;
    total_ = CountGroupResources(group);
    return total_;
}

bool ResourceManager::load_next() {
    if (load_on_demand()) {
        // Resources load on first use: the group is complete at once (answering true here
        // would keep a loading loop going for ever).
        loaded_ = total_.load();
        return false;
    }
    if (LoadNextEntry()) {
        ++loaded_;
        return true;
    }
    // LoadNextEntry answers false both at the end of the group and on a failure; the error state
    // tells them apart, so a failed group is not marked loaded.
    if (HasError()) {
        const std::string message = "Can't load resources" + GetLastErrorText();
        throw_runtime_error(SourceLocation{"ResourceManager", 72, "tovek::tandry::ResourceManager::load_next"},
                            message.c_str());
    }
    MarkGroupLoaded(group_);
    return false;
}

bool ResourceManager::LoadImageEntry(ImageRes* record) {
    prefer_language_file(*record);
    return Lumo::ResourceManager::LoadImageEntry(record);
}

bool ResourceManager::LoadFontEntry(FontRes* record) {
    prefer_language_file(*record);
    return Lumo::ResourceManager::LoadFontEntry(record);
}

bool ResourceManager::LoadSoundEntry(SoundRes* record) {
    prefer_language_file(*record);
    return Lumo::ResourceManager::LoadSoundEntry(record);
}

}  // namespace tovek::tandry
