/*
 * Flattens an XML file into one sorted map from numbered element paths to attribute texts. Loading
 * reads the elements in document order, since the running counts decide each number, and the
 * lookups then work on the finished map alone. A new load drops the earlier values first, so a
 * file that cannot be opened leaves the map empty.
 */
#include "tandry/xml_value_map.h"

#include <vector>

#include "foundation/code_page.h"
#include "foundation/value_text.h"
#include "framework/media/XMLParser.h"

namespace tovek::tandry {

namespace {

std::string narrow(const std::wstring& text) {
    std::string out;
    if (!text.empty()) wide_to_multibyte(text.c_str(), static_cast<int>(text.size()), out);
    return out;
}

}  // namespace

bool XmlValueMap::load(const std::string& file_name) {
    values_.clear();
    loaded_ = false;
    Lumo::XMLParser parser;
    if (!parser.OpenFile(file_name)) return false;
    std::map<std::string, std::uint32_t> counts;
    Lumo::XMLElement element;
    while (parser.ReadNextElement(element)) {
        if (element.kind == Lumo::ElementKind::EndTag) {
            const std::string closed = narrow(element.path);
            for (auto it = counts.begin(); it != counts.end();) {
                const std::size_t at = it->first.find(closed);
                // Text must follow the match: closing "root/item." drops the count of
                // "root/item./part." but keeps that of "root/item." itself, so the next sibling
                // gets the next number.
                const bool inside = !closed.empty() && at != std::string::npos && at + closed.size() < it->first.size();
                it = inside ? counts.erase(it) : std::next(it);
            }
            continue;
        }
        // Elements without attributes are skipped before counting, so they use up no number.
        if (element.kind != Lumo::ElementKind::StartTag || element.attributes.empty()) continue;
        const std::string raw_path = narrow(element.path) + "/" + narrow(element.value);
        if (!raw_path.empty() && raw_path.back() == '.') ++counts[raw_path];

        std::string numbered;
        std::string raw;
        std::size_t start = 0;
        while (true) {
            const std::size_t slash = raw_path.find('/', start);
            const std::string segment = raw_path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (start > 0) {
                raw += '/';
                numbered += '/';
            }
            raw += segment;
            numbered += segment;
            // Counts are keyed by the unnumbered path, so raw grows beside numbered just for this
            // lookup.
            if (auto count = counts.find(raw); count != counts.end()) {
                numbered += properties::to_zero_padded_string(count->second);
            }
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        numbered += "/@";
        for (const auto& [name, value] : element.attributes) {
            std::string key = numbered + narrow(name);
            // Cuts through the first slash: "root/app/@title" becomes "app/@title", while a root
            // element's "/root/@title" keeps its name.
            key.erase(0, key.find('/') + 1);
            values_[key] = narrow(value);
        }
    }
    loaded_ = true;
    return true;
}

std::string XmlValueMap::value(std::string_view key, const std::string& fallback) const {
    auto found = values_.find(key);
    return found == values_.end() ? fallback : found->second;
}

void XmlValueMap::element_attributes(std::string_view element_path, std::map<std::string, std::string>& out) const {
    out.clear();
    const std::string prefix = std::string(element_path) + "/@";
    // Keys sharing the prefix are adjacent in the sorted map, so the walk stops at the first that
    // differs.
    for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it) {
        out.emplace(it->first.substr(prefix.size()), it->second);
    }
}

}  // namespace tovek::tandry
