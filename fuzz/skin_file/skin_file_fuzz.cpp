// Fuzz target for the skin's parameter file: the input is the document a skin loads. Every
// raw read of the values it holds answers (positions, sizes, colours and texts of a few paths
// the input names and of fixed ones), and a path read twice gives the same value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/media_fuzz_file.h"
#include "fuzz/quiet_log.h"
#include "tandry/skin/skin.h"

namespace {

// Element paths the input seems to name: the text between '<' and a blank, '/' or '>' of its
// first tags, joined as they nest.
std::vector<std::string> NamedPaths(std::string_view text) {
    std::vector<std::string> paths = {"root", "root/menu", "/root", ""};
    std::string path;
    for (std::size_t at = text.find('<'); at != std::string_view::npos && paths.size() < 16; at = text.find('<', at + 1)) {
        const std::size_t end = text.find_first_of(" \t\r\n/>", at + 1);
        if (end == std::string_view::npos || end == at + 1) continue;
        path += (path.empty() ? "" : "/") + std::string(text.substr(at + 1, end - at - 1));
        paths.push_back(path);
    }
    return paths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_log();
    const std::string path = media_fuzz::scratch().Write("skin.xml", data, size);
    tovek::tandry::Skin skin(nullptr, path, "en", "", false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& element : NamedPaths(text)) {
        const auto position = skin.raw_position(element);
        media_fuzz::Check(skin.raw_position(element) == position, "a position reads the same twice");
        (void)skin.raw_dimensions(element);
        (void)skin.raw_offset(element);
        (void)skin.raw_color(element);
        for (const char* key : {"position", "path", "x", "color"}) {
            const std::string value = skin.raw_value(element, key);
            media_fuzz::Check(skin.raw_value(element, key) == value, "a value reads the same twice");
        }
    }
    return 0;
}
