#include "tandry/xml/xml_value_map.h"

#include <vector>

#include "foundation/value_text.h"
#include "framework/media/XMLParser.h"
#include "tandry/xml/xml_text.h"

namespace tovek::tandry {

bool XmlValueMap::load(const std::string& file_name) {
    values_.clear();
    loaded_ = false;
    Lumo::XMLParser parser;
    if (!parser.OpenFile(file_name)) return false;
    std::map<std::string, std::uint32_t> counts;
    Lumo::XMLElement element;
    while (parser.ReadNextElement(element)) {
        if (element.kind == Lumo::ElementKind::EndTag) {
            const std::string closed = narrow_text(element.path);
            for (auto it = counts.begin(); it != counts.end();) {
                const std::size_t at = it->first.find(closed);
                const bool inside = !closed.empty() && at != std::string::npos && at + closed.size() < it->first.size();
                it = inside ? counts.erase(it) : std::next(it);
            }
            continue;
        }
        if (element.kind != Lumo::ElementKind::StartTag || element.attributes.empty()) continue;
        const std::string raw_path = narrow_text(element.path) + "/" + narrow_text(element.value);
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
            if (auto count = counts.find(raw); count != counts.end()) {
                numbered += properties::to_zero_padded_string(count->second);
            }
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        numbered += "/@";
        for (const auto& [name, value] : element.attributes) {
            std::string key = numbered + narrow_text(name);
            key.erase(0, key.find('/') + 1);
            values_[key] = narrow_text(value);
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
    for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it) {
        out.emplace(it->first.substr(prefix.size()), it->second);
    }
}

}  // namespace tovek::tandry
