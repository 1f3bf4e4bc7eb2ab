// Fuzz target for configuration files: the input is loaded into a store with a few typed
// values, which load (bad texts fall back to their defaults), and the store is saved and
// loaded again, which must give the same value for every key. A file that does not load must
// be kept aside. Each input starts in an empty folder.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/media_fuzz_file.h"
#include "fuzz/quiet_log.h"
#include "platform/files.h"
#include "tandry/config/config_store.h"
#include "tandry/config/config_value.h"
#include "tandry/base/writable_copy.h"
#include "tandry/xml/xml_text.h"

namespace {

// Every component of the element key can stand as a name.
bool writable(const std::string& element) {
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = element.find('/', start);
        if (!tovek::tandry::is_xml_name(element.substr(start, slash == std::string::npos ? slash : slash - start))) return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

// The first value of every name of every element, keyed "element/@name".
std::map<std::string, std::string> first_values(const tovek::tandry::ConfigStore& store) {
    std::map<std::string, std::string> values;
    store.for_each_element([&](const std::string& element, const std::vector<tovek::tandry::ConfigStore::Pair>& pairs) {
        for (const auto& [name, value] : pairs) values.emplace(element + "/@" + name, value);
    });
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_log();
    using namespace tovek::tandry;
    media_fuzz::scratch().Clear();
    const std::string path = media_fuzz::scratch().Write("config.cfg.xml", data, size);
    set_writable_root(media_fuzz::scratch().folder());

    ConfigStore store;
    ConfigValueReadOnly<float> dt(store, "app/@dt", 0.032f);
    ConfigValueReadOnly<bool> editor(store, "app/@use_visual_property_holders", false);
    ConfigValueReadOnly<int> hover(store, "app/@mouse_hover_time", -1);
    UserConfigValue<int> volume(store, "options/@music_volume", 50);
    // A file the store cannot read is kept aside whole, never lost.
    media_fuzz::Check(store.load(path) || (platform::exists(path + ".broken") && !platform::exists(path)),
                      "a file that does not load is kept aside");
    store.load_values();
    (void)volume.get();
    media_fuzz::Check(store.contains("app/@dt") && store.contains("options/@music_volume"), "defaults are stored");

    const std::string saved = media_fuzz::scratch().folder() + "/saved.cfg.xml";
    if (store.save(saved)) {
        ConfigStore again;
        media_fuzz::Check(again.load(saved), "a saved file loads");
        // The reader hands out an element's attributes in name order, so only the values are
        // compared, not the order of the pairs: each name's first value, the one text() gives.
        // Looked up in a map, not one text() call a key: an element of thousands of attributes
        // would cost the square of their number here.
        const std::map<std::string, std::string> read_back = first_values(again);
        store.for_each_element([&](const std::string& element, const std::vector<ConfigStore::Pair>& pairs) {
            // Names that cannot stand in the file are not written.
            if (!writable(element)) return;
            std::set<std::string_view> seen;
            for (const auto& [name, value] : pairs) {
                if (!tovek::tandry::is_xml_name(name) || !seen.insert(name).second) continue;
                const auto found = read_back.find(element + "/@" + name);
                media_fuzz::Check(found != read_back.end() && found->second == value, "every value reads back");
            }
        });
    }
    set_writable_root("");
    return 0;
}
