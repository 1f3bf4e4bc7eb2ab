#include "tandry/config/config_store.h"

#include <ostream>

#include "foundation/log.h"
#include "foundation/path.h"
#include "framework/media/XMLParser.h"
#include "platform/files.h"
#include "tandry/config/config_value.h"
#include "tandry/base/writable_copy.h"
#include "tandry/xml/xml_text.h"

namespace tovek::tandry {

namespace {

// element key and attribute name of "element/@name"
std::pair<std::string_view, std::string_view> split_key(std::string_view key) {
    const std::size_t at = key.rfind('@');
    if (at == std::string_view::npos) return {std::string_view(), key};
    return {key.substr(0, at == 0 ? 0 : at - 1), key.substr(at + 1)};
}

// Every component of an element key can stand as an element name.
bool is_writable_key(std::string_view key) {
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = key.find('/', start);
        if (!is_xml_name(key.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start))) {
            return false;
        }
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

struct ElementTree {
    const std::vector<ConfigStore::Pair>* pairs = nullptr;
    std::map<std::string, ElementTree> children;
};

void write_element(std::string& out, const std::string& name, const ElementTree& element, int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    // A name repeated in one element goes into a further element of the same path: the reader
    // keeps one value per name and element, and appends the pairs of a repeated element.
    std::vector<std::vector<const ConfigStore::Pair*>> layers(1);
    if (element.pairs) {
        std::map<std::string_view, std::size_t> seen;
        for (const ConfigStore::Pair& pair : *element.pairs) {
            const std::size_t layer = seen[pair.first]++;
            if (layer >= layers.size()) layers.resize(layer + 1);
            layers[layer].push_back(&pair);
        }
    }
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
        out += indent + "<" + escape_xml_value(name);
        for (const ConfigStore::Pair* pair : layers[layer]) {
            out += "\r\n" + indent + "  " + escape_xml_value(pair->first) + "=\"" + escape_xml_value(pair->second) + "\"";
        }
        if (layer > 0 || element.children.empty()) {
            out += "/>\r\n";
            continue;
        }
        // A value ending in '/' right before '>' would read as a self-closing tag, so an
        // element with children closes its start tag on a line of its own.
        out += layers[layer].empty() ? ">\r\n" : "\r\n" + indent + ">\r\n";
        for (const auto& [child_name, child] : element.children) write_element(out, child_name, child, depth + 1);
        out += indent + "</" + escape_xml_value(name) + ">\r\n";
    }
}

}  // namespace

bool ConfigStore::load(const std::string& file_name) {
    elements_.clear();
    file_name_ = file_name;
    broken_ = false;
    loaded_path_ = readable_path(file_name);
    Lumo::XMLParser parser;
    if (!parser.OpenFile(loaded_path_)) return false;
    Lumo::XMLElement element;
    while (parser.ReadNextElement(element)) {
        if (element.kind != Lumo::ElementKind::StartTag || element.attributes.empty()) continue;
        std::string key = narrow_text(element.path) + "/" + narrow_text(element.value);
        key.erase(0, key.find('/') + 1);
        auto& pairs = elements_[key];
        for (const auto& [name, value] : element.attributes) pairs.emplace_back(narrow_text(name), narrow_text(value));
    }
    if (parser.HasFailed()) {
        broken_ = true;
        error_log.default_stream() << "Configuration '" << loaded_path_ << "' line " << parser.GetCurrentLine() << ": "
                                   << narrow_text(parser.GetErrorText()) << std::endl;
        return false;
    }
    return true;
}

void ConfigStore::reset() {
    elements_.clear();
    file_name_.clear();
    loaded_path_.clear();
    broken_ = false;
    for (BasicConfigValue* value : values_) value->forget();
}

std::string ConfigStore::to_text() const { return build_text(nullptr); }

std::string ConfigStore::build_text(std::vector<std::string>* skipped) const {
    // Pairs whose names cannot stand in the file are left out (and named in skipped).
    std::map<std::string, std::vector<Pair>> writable;
    for (const auto& [key, pairs] : elements_) {
        if (!is_writable_key(key)) {
            if (skipped) skipped->push_back("element '" + key + "'");
            continue;
        }
        for (const Pair& pair : pairs) {
            if (is_xml_name(pair.first)) {
                writable[key].push_back(pair);
            } else if (skipped) {
                skipped->push_back("attribute '" + pair.first + "' of '" + key + "'");
            }
        }
    }
    ElementTree root;
    for (const auto& [key, pairs] : writable) {
        ElementTree* node = &root;
        std::size_t start = 0;
        while (true) {
            const std::size_t slash = key.find('/', start);
            node = &node->children[key.substr(start, slash == std::string::npos ? std::string::npos : slash - start)];
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        node->pairs = &pairs;
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n";
    for (const auto& [name, element] : root.children) write_element(out, name, element, 1);
    out += "</root>\r\n";
    return out;
}

bool ConfigStore::save(const std::string& file_name) {
    const std::string target = writable_copy_path(file_name);
    if (target.empty()) {
        error_log.default_stream() << "Configuration '" << file_name << "' was not saved: there is no writable copy of it"
                                   << std::endl;
        return false;
    }
    create_file_directories(target);
    if (broken_ && platform::to_system_path(loaded_path_) == platform::to_system_path(target)) {
        // The user's damaged file is kept before its place is written.
        if (!platform::copy_file(target, target + ".broken", true)) {
            error_log.default_stream() << "Configuration '" << target
                                       << "' was not saved: the damaged file cannot be kept as .broken" << std::endl;
            return false;
        }
    }
    std::vector<std::string> skipped;
    const std::string text = build_text(&skipped);
    for (const std::string& what : skipped) {
        error_log.default_stream() << "Configuration '" << target << "': the " << what
                                   << " cannot stand as an XML name and is not saved" << std::endl;
    }
    if (!platform::write_file_atomic(target, text)) {
        error_log.default_stream() << "Configuration '" << target << "' was not saved" << std::endl;
        return false;
    }
    if (platform::to_system_path(loaded_path_) == platform::to_system_path(target)) broken_ = false;
    return true;
}

bool ConfigStore::load_values() {
    bool stored = false;
    for (BasicConfigValue* value : values_) stored = value->load() || stored;
    return stored;
}

const ConfigStore::Pair* ConfigStore::find_value(std::string_view key) const {
    return const_cast<ConfigStore*>(this)->find_pair(key);
}

ConfigStore::Pair* ConfigStore::find_pair(std::string_view key) {
    const auto [element, name] = split_key(key);
    auto found = elements_.find(element);
    if (found == elements_.end()) return nullptr;
    for (Pair& pair : found->second) {
        if (pair.first == name) return &pair;
    }
    return nullptr;
}

void ConfigStore::insert_value(std::string_view key, std::string value) {
    const auto [element, name] = split_key(key);
    auto found = elements_.find(element);
    if (found == elements_.end()) found = elements_.emplace(std::string(element), std::vector<Pair>{}).first;
    found->second.emplace_back(std::string(name), std::move(value));
}

void ConfigStore::set(std::string_view key, bool value) {
    if (Pair* pair = find_pair(key)) {
        pair->second = value ? "1" : "0";
    } else {
        ConfigAttribute text;
        text = value;
        insert_value(key, text.text());
    }
}

void ConfigStore::set(std::string_view key, int value) {
    ConfigAttribute text;
    text = value;
    set_text(key, text.text());
}

void ConfigStore::set(std::string_view key, float value) {
    ConfigAttribute text;
    text = value;
    set_text(key, text.text());
}

void ConfigStore::set_text(std::string_view key, const std::string& text) {
    if (Pair* pair = find_pair(key)) {
        pair->second = text;
    } else {
        insert_value(key, text);
    }
}

std::optional<std::string> ConfigStore::text(std::string_view key) const {
    const Pair* pair = find_value(key);
    if (!pair) return std::nullopt;
    return pair->second;
}

}  // namespace tovek::tandry
