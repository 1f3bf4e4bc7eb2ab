// Fuzz target for the binary property file: the input is opened as a manager's file. A file
// that loads is saved and must load back to the same groups; one that does not load leaves
// the manager empty and is kept aside as ".broken", never deleted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/property.h"
#include "fuzz/media_fuzz_file.h"
#include "fuzz/quiet_log.h"
#include "platform/files.h"

namespace {

bool same_groups(const tovek::properties::PropertyManager& a, const tovek::properties::PropertyManager& b) {
    if (a.groups().size() != b.groups().size()) return false;
    auto other = b.groups().begin();
    for (const auto& [name, group] : a.groups()) {
        if (name != other->first) return false;
        const auto& left = group->property_list();
        const auto& right = other->second->property_list();
        if (left.size() != right.size()) return false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (left[i]->key() != right[i]->key() || left[i]->value() != right[i]->value()) return false;
        }
        ++other;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_log();
    const std::string path = media_fuzz::scratch().Write("props.bin", data, size);
    platform::remove_file(path + ".broken");

    tovek::properties::PropertyManager manager;
    if (!manager.open(path)) {
        media_fuzz::Check(manager.groups().empty(), "a file that does not load leaves no groups");
        media_fuzz::Check(platform::exists(path + ".broken"), "a damaged file is kept aside");
        return 0;
    }
    const std::string saved = media_fuzz::scratch().folder() + "/saved.bin";
    media_fuzz::Check(manager.save(saved), "a loaded file saves");
    tovek::properties::PropertyManager again;
    media_fuzz::Check(again.open(saved), "a saved file loads");
    media_fuzz::Check(same_groups(manager, again), "a saved file loads back to the same groups");
    return 0;
}
