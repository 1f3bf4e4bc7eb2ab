// Fuzz target for the flat reading of small XML files (the language and publisher selection
// files): the input is loaded, and the keys of the elements it seems to name are read: a key
// reads the same each time, a key it holds is among the attributes of its element, and a key
// it lacks gives the fallback.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/media_fuzz_file.h"
#include "fuzz/quiet_log.h"
#include "tandry/xml/xml_value_map.h"

namespace {

// Keys the input seems to name: the text between '<' and a blank, '/' or '>' of its first
// tags, numbered as the first of its kind where it ends in '.', each with the attribute
// names that follow it up to '='.
std::vector<std::pair<std::string, std::string>> NamedKeys(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> keys = {{"language", "lang"}, {"path", "folder"}, {"", ""}};
    std::string below_root;
    bool root = true;
    for (std::size_t at = text.find('<'); at != std::string_view::npos && keys.size() < 24; at = text.find('<', at + 1)) {
        const std::size_t end = text.find_first_of(" \t\r\n/>", at + 1);
        if (end == std::string_view::npos || end == at + 1) continue;
        std::string name(text.substr(at + 1, end - at - 1));
        if (name.back() == '.') name += "00001";
        const std::string element = root ? name : below_root + (below_root.empty() ? "" : "/") + name;
        if (!root) below_root = element;
        root = false;
        const std::size_t equals = text.find('=', end);
        const std::size_t close = text.find('>', end);
        std::string attribute = "v";
        if (equals != std::string_view::npos && (close == std::string_view::npos || equals < close)) {
            std::size_t from = end;
            while (from < equals && (text[from] == ' ' || text[from] == '\t' || text[from] == '\r' || text[from] == '\n')) ++from;
            attribute = std::string(text.substr(from, equals - from));
        }
        keys.emplace_back(element, attribute);
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_log();
    const std::string path = media_fuzz::scratch().Write("values.xml", data, size);
    tovek::tandry::XmlValueMap map;
    media_fuzz::Check(map.load(path) && map.loaded(), "a file that exists loads");
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string fallback = "\x01missing";
    for (const auto& [element, attribute] : NamedKeys(text)) {
        const std::string key = element + "/@" + attribute;
        const std::string value = map.value(key, fallback);
        media_fuzz::Check(map.value(key, fallback) == value, "a key reads the same twice");
        if (map.contains(key)) {
            media_fuzz::Check(map.value(key) == value, "a held key gives its text, not the fallback");
        } else {
            media_fuzz::Check(value == fallback, "a missing key gives the fallback");
        }
        std::map<std::string, std::string> attributes;
        map.element_attributes(element, attributes);
        const auto found = attributes.find(attribute);
        if (found != attributes.end()) media_fuzz::Check(map.value(key, fallback) == found->second, "an element's attributes hold its keys");
    }
    return 0;
}
