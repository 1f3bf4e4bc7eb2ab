// Fuzz target for the resource manifest reader: the input is one manifest file. Whatever the
// bytes, reading reports success exactly when no error was recorded, a recorded error has a
// text, every record is filed under its own id and kind, and each group lists records that
// are filed, and every sprite sheet has a cel each way. After a clean read every animation is
// finished: its frames have delays and its length is counted. (The entry an error stops at
// stays filed as far as it was read.)
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "framework/media/ResourceManager.h"
#include "fuzz/media_fuzz_file.h"

namespace {

using Lumo::ResourceManager;
using media_fuzz::Check;

void CheckAnimation(const Lumo::AnimInfo& anim) {
    if (anim.animType == Lumo::AnimInfo::kNone) return;
    Check(anim.celCount >= 1, "an animation has a frame");
    Check(anim.frameDelay >= 1, "an animation's frames take time");
    Check(anim.frameMap.empty() || anim.frameMap.size() == static_cast<std::size_t>(anim.celCount),
          "a frame map gives every frame");
    Check(anim.perFrameDelay.empty() || anim.perFrameDelay.size() == static_cast<std::size_t>(anim.celCount),
          "per-frame delays give every frame");
    for (std::int32_t delay : anim.perFrameDelay) Check(delay >= 1, "every frame's delay is positive");
    Check(anim.totalTime >= 1, "an animation's length is counted");
}

void CheckMap(const ResourceManager::ResMap& map, std::int32_t kind, bool clean,
              std::set<const ResourceManager::BaseRes*>& filed) {
    for (const auto& [id, record] : map) {
        Check(record != nullptr, "a filed record exists");
        Check(record->id == id, "a record is filed under its id");
        Check(record->kind == kind, "a record is filed under its kind");
        Check(!record->path.empty() || record->kind == ResourceManager::kFontRes, "a record names its file");
        Check(!record->group.empty(), "a record belongs to a named group");
        if (kind == ResourceManager::kImageRes) {
            const auto* image = dynamic_cast<const ResourceManager::ImageRes*>(record.get());
            Check(image != nullptr, "an image record is an image");
            Check(image->rows >= 1 && image->cols >= 1, "a sprite sheet has a cel each way");
        }
        if (kind == ResourceManager::kImageRes && clean)
            CheckAnimation(static_cast<const ResourceManager::ImageRes*>(record.get())->animInfo);
        filed.insert(record.get());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = media_fuzz::scratch().Write("resources.xml", data, size);
    ResourceManager manager(nullptr);
    const bool read = manager.ReadManifestFile(path);
    Check(read == !manager.HasError(), "success means no recorded error");
    if (manager.HasError()) Check(!manager.GetLastErrorText().empty(), "a recorded error has a text");

    std::set<const ResourceManager::BaseRes*> filed;
    CheckMap(manager.GetImageMap(), ResourceManager::kImageRes, read, filed);
    CheckMap(manager.GetSoundMap(), ResourceManager::kSoundRes, read, filed);
    CheckMap(manager.GetFontMap(), ResourceManager::kFontRes, read, filed);

    std::set<std::string> groups;
    for (const auto* record : filed) groups.insert(record->group);
    for (const std::string& group : groups) {
        const ResourceManager::ResList* list = manager.GetGroupEntries(group);
        Check(list != nullptr, "a record's group is known");
        for (const auto* record : *list) {
            Check(filed.count(record) == 1, "a group lists filed records only");
            Check(record->group == group, "a group lists its own records");
        }
    }
    return 0;
}
