// Fuzz target for the settings store's file: the input is "settings.ini" in a configuration
// folder of the process's own. Whatever the bytes, the store loads without crashing, the file
// it saves loads again without a warning, and saving that second store writes the same file
// with the same values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/settings.h"
#include "fuzz/scratch_root.h"

namespace {

constexpr std::string_view kMarkerKey = "SOFTWARE\\FuzzCompany\\FuzzProduct";
constexpr std::string_view kMarkerName = "FuzzMarker";
constexpr std::uint32_t kMarkerValue = 0x5EEDF00Du;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "settings invariant broken: %s\n", what);
        std::abort();
    }
}

// XDG_CONFIG_HOME points at a folder made once for the process and removed at its end.
class ConfigFolder {
public:
    ConfigFolder() {
        folder_ = fuzz_support::scratch_root() + "/harvora-fuzz-settings-" + std::to_string(::getpid());
        platform::make_directories(folder_);
        ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    ~ConfigFolder() { platform::remove_tree(folder_); }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

const ConfigFolder& config_folder() {
    static const ConfigFolder instance;
    return instance;
}

// Key paths and value names the input seems to name: the text between '[' and ']' of a line,
// and the text between the first two quotes of a line. Escapes are left as written, so some
// are misspelt on purpose.
std::vector<std::pair<std::string, std::string>> NamedValues(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> named;
    std::string key;
    while (!text.empty() && named.size() < 32) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.front() == '[') {
            key = std::string(line.substr(1, line.find(']') == std::string_view::npos ? std::string_view::npos
                                                                                       : line.find(']') - 1));
        } else if (!line.empty() && line.front() == '"') {
            const std::size_t close = line.find('"', 1);
            named.emplace_back(key, std::string(line.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                                                : close - 1)));
        }
    }
    return named;
}

bool SameValue(const std::optional<platform::SettingValue>& a, const std::optional<platform::SettingValue>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->type == b->type && a->data == b->data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string folder = config_folder().folder() + "/FuzzCompany";
    platform::remove_tree(folder);  // the settings, ".broken" and ".bak" of the last input
    const std::string file = platform::SettingsStore::default_file("FuzzCompany", "FuzzProduct");
    Check(platform::make_directories(folder + "/FuzzProduct"), "the settings folder can be made");
    Check(platform::write_file_atomic(file, data, size), "the input can be written");

    platform::SettingsStore loaded(file);
    Check(loaded.file() == file, "the store keeps its file name");
    Check(loaded.set_dword(kMarkerKey, kMarkerName, kMarkerValue), "a loaded store saves");
    const auto first_text = platform::read_file(file);
    Check(first_text.has_value(), "the saved file can be read");

    platform::SettingsStore reloaded(file);
    Check(reloaded.load_warning().empty(), "a saved file loads without a warning");
    Check(reloaded.get_dword(kMarkerKey, kMarkerName) == kMarkerValue, "the saved value loads again");
    Check(reloaded.key_exists(kMarkerKey) && reloaded.key_exists("SOFTWARE"), "a saved key and its parents exist");

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const auto& [key, name] : NamedValues(input)) {
        Check(loaded.key_exists(key) == reloaded.key_exists(key), "a key exists after loading again");
        Check(SameValue(loaded.get(key, name), reloaded.get(key, name)), "a value is the same after loading again");
        const auto number = reloaded.get_dword(key, name);
        const auto text = reloaded.get_string(key, name);
        Check(!(number && text), "a value is not both a number and a text");
    }

    // Saving the reloaded store again writes exactly what the first store wrote.
    Check(reloaded.set_dword(kMarkerKey, kMarkerName, kMarkerValue), "a reloaded store saves");
    const auto second_text = platform::read_file(file);
    Check(second_text.has_value() && *second_text == *first_text, "the file is the same after a second save");
    return 0;
}
