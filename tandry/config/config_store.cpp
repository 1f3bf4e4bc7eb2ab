#include "tandry/config/config_store.h"

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>

#include "foundation/broken_file.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "framework/media/XMLParser.h"
#include "platform/error.h"
#include "platform/file_check.h"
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

// What the writer leaves out because its name cannot stand in the file: the first few are
// named in the log, the rest counted.
constexpr std::size_t max_named_skips = 20;

// Lines are indented by two spaces a level down to this depth; deeper ones no further, so a
// file nested as deep as the reader allows is not written back many times its size.
constexpr int max_indented_depth = 16;

}  // namespace

struct ConfigSkippedNames {
    std::vector<std::string> named;
    std::size_t more = 0;

    void add(std::string what) {
        if (named.size() < max_named_skips) named.push_back(std::move(what));
        else ++more;
    }
};

namespace {

// The elements the writer writes: those with pairs whose names can stand in the file, and
// those on the way to them.
struct WrittenElement {
    std::string_view name;
    std::vector<const ConfigStore::Pair*> pairs;
    std::vector<WrittenElement> children;
};

// Fills `out` with the writable part of the node's children; `key` is the node's key, grown
// and cut back on the way down, and names what is skipped.
void collect_written(const PathNode<std::vector<ConfigStore::Pair>>& node, std::string& key,
                     std::vector<WrittenElement>& out, ConfigSkippedNames* skipped);

// The node's own writable pairs and children into `element`; false when it holds nothing to write.
bool collect_element(const PathNode<std::vector<ConfigStore::Pair>>& node, std::string& key, WrittenElement& element,
                     ConfigSkippedNames* skipped) {
    for (const ConfigStore::Pair& pair : node.value) {
        if (is_xml_name(pair.first)) {
            element.pairs.push_back(&pair);
        } else if (skipped) {
            skipped->add("attribute '" + pair.first + "' of '" + key + "'");
        }
    }
    collect_written(node, key, element.children, skipped);
    return !element.pairs.empty() || !element.children.empty();
}

// Every key with pairs in the subtree, for the log.
void skip_subtree(const PathNode<std::vector<ConfigStore::Pair>>& node, std::string& key, ConfigSkippedNames& skipped) {
    if (!node.value.empty()) skipped.add("element '" + key + "'");
    for (const auto& [name, child] : node.children) {
        const std::size_t length = key.size();
        key += '/';
        key += name;
        skip_subtree(*child, key, skipped);
        key.resize(length);
    }
}

void collect_written(const PathNode<std::vector<ConfigStore::Pair>>& node, std::string& key,
                     std::vector<WrittenElement>& out, ConfigSkippedNames* skipped) {
    for (const auto& [name, child] : node.children) {
        const std::size_t length = key.size();
        if (length > 0) key += '/';
        key += name;
        if (!is_xml_name(name)) {
            if (skipped) skip_subtree(*child, key, *skipped);
        } else {
            WrittenElement element{name, {}, {}};
            if (collect_element(*child, key, element, skipped)) out.push_back(std::move(element));
        }
        key.resize(length);
    }
}

void write_element(std::string& out, const WrittenElement& element, int depth) {
    const std::string indent(static_cast<std::size_t>(std::min(depth, max_indented_depth)) * 2, ' ');
    const std::string name = escape_xml_value(element.name);
    // A name repeated in one element goes into a further element of the same path: the reader
    // keeps one value per name and element, and appends the pairs of a repeated element.
    std::vector<std::vector<const ConfigStore::Pair*>> layers(1);
    std::map<std::string_view, std::size_t> seen;
    for (const ConfigStore::Pair* pair : element.pairs) {
        const std::size_t layer = seen[pair->first]++;
        if (layer >= layers.size()) layers.resize(layer + 1);
        layers[layer].push_back(pair);
    }
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
        out += indent + "<" + name;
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
        for (const WrittenElement& child : element.children) write_element(out, child, depth + 1);
        out += indent + "</" + name + ">\r\n";
    }
}

}  // namespace

namespace {

// What reading one document found.
struct DocumentRead {
    // What was wrong ("line 3: ..."); empty when it read whole.
    std::string problem;
    // The elements read before the problem stay (a document nested too deep keeps none).
    bool kept_elements = true;
};

// Reads one document; nothing when it cannot be opened. Keys leave the root element out: its
// own attributes go under its name, the elements inside it under their path below it.
template <class Node>
std::optional<DocumentRead> read_document(const std::string& path, Node& into) {
    Lumo::XMLParser parser;
    if (!parser.OpenFile(path)) return std::nullopt;
    ElementPathNodes<std::vector<ConfigStore::Pair>> path_nodes(into, true);
    Lumo::XMLElement element;
    while (parser.ReadNextElement(element)) {
        Node& parent = path_nodes.follow(element.path);
        if (element.kind != Lumo::ElementKind::StartTag || element.attributes.empty()) continue;
        auto& pairs = parent.descend(narrow_text(element.value)).value;
        for (const auto& [name, value] : element.attributes) pairs.emplace_back(narrow_text(name), narrow_text(value));
    }
    if (!parser.HasFailed()) return DocumentRead{};
    DocumentRead read{"line " + std::to_string(parser.GetCurrentLine()) + ": " + narrow_text(parser.GetErrorText())};
    // Nothing of a document nested that deep was written by the program.
    if (parser.HasFailedOnDepth()) {
        into.children.clear();
        read.kept_elements = false;
    }
    return read;
}

// Whether a file of the user's may be read at all (platform::file_refusal): no pipe is waited
// on, and nothing larger than its check names or, without one, than any configuration file can
// be is read.
std::optional<std::string> refusal(const std::string& path) {
    return platform::file_refusal(path, platform::read_limit(path, platform::user_file_limit));
}

}  // namespace

bool ConfigStore::load(const std::string& file_name) {
    elements_.children.clear();
    file_name_ = file_name;
    loaded_path_ = readable_path(file_name);
    if (platform::to_system_path(loaded_path_) == refused_target_) refused_target_.clear();  // looked at afresh
    changed_ = true;  // until the file is read whole, the store is not what the file holds
    backups_ = platform::RunBackups();  // the ".bak" as this load finds it
    damage_.clear();
    damaged_copy_kept_.clear();
    read_problem_.clear();
    backup_damage_.clear();
    backup_kept_.clear();
    restored_from_backup_ = false;
    // A save cut short where the file system has no hard links leaves the copy's ".bak" alone.
    const std::string copy = writable_copy_path(file_name);
    const bool from_backup = !copy.empty() && !platform::exists(copy) && platform::exists(copy + ".bak");
    if (from_backup) {
        loaded_path_ = copy + ".bak";
        error_log.default_stream() << "Configuration '" << copy << "' is missing: its backup is read" << std::endl;
    }
    const bool reads_copy = !copy.empty() && platform::to_system_path(copy) == platform::to_system_path(loaded_path_);
    // A file of the user's that is no regular file, or larger than any configuration file, is
    // not read at all; nor is a file whose check says it is not what was written: a flip
    // inside a name would quietly turn a value back to its default. A syntax error leaves the
    // elements read before it.
    std::string problem;
    bool kept_elements = false;
    const std::optional<std::string> refused =
        reads_copy || from_backup ? refusal(loaded_path_) : std::optional<std::string>(std::string());
    if (!refused) return false;
    if (!refused->empty()) {
        problem = *refused;
    } else if (const platform::FileCheck check = platform::verify_file_check(loaded_path_);
               platform::is_damaged(check)) {
        problem = platform::damage_text(check);
    } else {
        const std::optional<DocumentRead> read = read_document(loaded_path_, elements_);
        if (!read) return false;
        problem = read->problem;
        kept_elements = read->kept_elements;
    }
    if (problem.empty()) {
        // Read from the backup, the store holds what the copy itself does not yet.
        changed_ = from_backup;
        return true;
    }
    error_log.default_stream() << "Configuration '" << loaded_path_ << "' " << problem << std::endl;
    read_problem_ = problem;
    if (!reads_copy) return kept_elements;
    keep_damaged_copy(problem);
    // The copy as it was saved the time before stands in for it, when that is sound; else the
    // elements read before the damage stay.
    // A ".bak" that lies there but cannot be read is kept aside like the copy: the next save
    // would otherwise delete it, and it may be the last copy of the player's options.
    const std::string backup = copy + ".bak";
    const std::optional<std::string> backup_refused = refusal(backup);
    if (!backup_refused) return kept_elements;
    Node restored;
    if (!backup_refused->empty()) {
        backup_damage_ = *backup_refused;
    } else if (const platform::FileCheck check = platform::verify_file_check(backup); platform::is_damaged(check)) {
        backup_damage_ = platform::damage_text(check);
    } else if (const std::optional<DocumentRead> read = read_document(backup, restored); !read) {
        backup_damage_ = "it cannot be opened";
    } else {
        backup_damage_ = read->problem;
    }
    if (!backup_damage_.empty()) {
        backup_kept_ = keep_unread_backup(copy, backup_damage_);
        return kept_elements;
    }
    elements_ = std::move(restored);
    loaded_path_ = backup;
    restored_from_backup_ = true;
    return true;
}

void ConfigStore::reset() {
    elements_ = Node{};
    file_name_.clear();
    loaded_path_.clear();
    refused_target_.clear();
    changed_ = false;
    backups_ = platform::RunBackups();
    for (BasicConfigValue* value : values_) value->forget();
}

void ConfigStore::keep_damaged_copy(const std::string& problem) {
    const std::string copy = writable_copy_path(file_name_);
    if (copy.empty() || platform::to_system_path(copy) != platform::to_system_path(loaded_path_)) return;
    damage_ = problem;
    damaged_copy_kept_ = move_aside(copy);
    // It cannot be moved aside, so it must not be written over either.
    if (damaged_copy_kept_.empty()) refused_target_ = platform::to_system_path(copy);
}

std::string ConfigStore::to_text() const { return build_text(nullptr); }

std::string ConfigStore::build_text(ConfigSkippedNames* skipped) const {
    std::vector<WrittenElement> written;
    std::string key;
    collect_written(elements_, key, written, skipped);
    std::string out = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n";
    for (const WrittenElement& element : written) write_element(out, element, 1);
    out += "</root>\r\n";
    return out;
}

void ConfigStore::for_each_element(
    const std::function<void(const std::string& key, const std::vector<Pair>& pairs)>& visit) const {
    struct Walk {
        const std::function<void(const std::string&, const std::vector<Pair>&)>& visit;
        std::string key;
        void node(const Node& at) {
            for (const auto& [name, child] : at.children) {
                const std::size_t length = key.size();
                if (length > 0 || &at != root) key += '/';
                key += name;
                if (!child->value.empty()) visit(key, child->value);
                node(*child);
                key.resize(length);
            }
        }
        const Node* root;
    } walk{visit, std::string(), &elements_};
    walk.node(elements_);
}

bool ConfigStore::empty() const {
    bool found = false;
    for_each_element([&found](const std::string&, const std::vector<Pair>&) { found = true; });
    return !found;
}

bool ConfigStore::save(const std::string& file_name) {
    const std::string target = writable_copy_path(file_name);
    save_problem_.clear();
    if (target.empty()) {
        save_problem_ = "there is no folder for the player's own files";
        error_log.default_stream() << "Configuration '" << file_name << "' was not saved: there is no writable copy of it"
                                   << std::endl;
        return false;
    }
    if (platform::to_system_path(target) == refused_target_) {
        save_problem_ = "the damaged file there could not be kept aside";
        error_log.default_stream() << "Configuration '" << target
                                   << "' was not saved: the damaged file there cannot be kept as .broken" << std::endl;
        return false;
    }
    create_file_directories(target);
    ConfigSkippedNames skipped;
    const std::string text = build_text(&skipped);
    for (const std::string& what : skipped.named) {
        error_log.default_stream() << "Configuration '" << target << "': the " << what
                                   << " cannot stand as an XML name and is not saved" << std::endl;
    }
    if (skipped.more > 0) {
        error_log.default_stream() << "Configuration '" << target << "': " << skipped.more
                                   << " more names cannot stand in it and are not saved" << std::endl;
    }
    std::string failed_path;
    if (!platform::write_file_atomic(target, text, backups_, check_, &failed_path)) {
        save_problem_ = platform::error_text(platform::last_error(), failed_path);
        error_log.default_stream() << "Configuration '" << target << "' was not saved: " << save_problem_ << std::endl;
        return false;
    }
    changed_ = false;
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
    Node* node = elements_.find(element);
    if (!node) return nullptr;
    for (Pair& pair : node->value) {
        if (pair.first == name) return &pair;
    }
    return nullptr;
}

void ConfigStore::insert_value(std::string_view key, std::string value) {
    const auto [element, name] = split_key(key);
    elements_.descend(element).value.emplace_back(std::string(name), std::move(value));
    changed_ = true;
}

void ConfigStore::set(std::string_view key, bool value) {
    if (Pair* pair = find_pair(key)) {
        replace_text(*pair, value ? "1" : "0");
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
        replace_text(*pair, text);
    } else {
        insert_value(key, text);
    }
}

void ConfigStore::replace_text(Pair& pair, std::string_view text) {
    if (pair.second == text) return;
    pair.second = std::string(text);
    changed_ = true;
}

std::optional<std::string> ConfigStore::text(std::string_view key) const {
    const Pair* pair = find_value(key);
    if (!pair) return std::nullopt;
    return pair->second;
}

}  // namespace tovek::tandry
