/*
 * Builds XML text from slash-separated property groups, reads such text back into groups, and
 * replaces a file only after a trial round trip. Saving goes from save() to save_checked(), where
 * build_text() arranges the groups as a tree and write_node() prints it; the same text is then
 * parsed by read_file() in a second manager and compared. Loading tries the writable copy first
 * and the named file second, both through read_file(). The two directions share one numbering
 * rule, so written_names() and the counter in read_file() must change together. A damaged file
 * that cannot be set aside sets save_refused_, which blocks saves until the next load().
 */
#include "tandry/properties/tandry_property_manager.h"

#include <map>
#include <ostream>

#include "foundation/broken_file.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/value_text.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "tandry/base/writable_copy.h"
#include "tandry/xml/xml_text.h"
#include "tandry/xml/xml_node.h"

namespace tovek::tandry {

namespace {

using properties::Properties;
using properties::Property;

using GroupContents = std::map<std::string, std::map<std::string, std::string>>;


// "stem." and the number of a component "stem.NNNNN"; 0 when it has no such number.
std::uint32_t numbered_stem(const std::string& component, std::string& stem) {
    // "item.00012" gives the stem "item." and 12. At least seven characters are needed: one before
    // the dot, the dot and five digits. "item.00000" also returns 0, so it counts as unnumbered
    // although stem has been set by then; callers must test the number, not the stem.
    const std::size_t n = component.size();
    if (n < 7 || component[n - 6] != '.') return 0;
    std::uint32_t number = 0;
    for (std::size_t i = n - 5; i < n; ++i) {
        if (component[i] < '0' || component[i] > '9') return 0;
        number = number * 10 + static_cast<std::uint32_t>(component[i] - '0');
    }
    stem = component.substr(0, n - 5);
    return number;
}

// One element of the tree being written. The attributes are borrowed from the GroupContents filled
// by build_text(), which must outlive the tree; null marks an element that exists only as a parent
// of others.
struct SaveNode {
    const std::map<std::string, std::string>* attributes = nullptr;
    std::map<std::string, SaveNode> children;
};

// The names children are written under: "stem." for a gap-free run stem.00001 to stem.0000n.
std::map<std::string, std::string> written_names(const std::map<std::string, SaveNode>& children) {
    // The map hands out names in ascending order, and five padded digits sort as numbers do, so
    // each list is already ascending.
    std::map<std::string, std::vector<std::uint32_t>> numbers;
    for (const auto& [name, child] : children) {
        std::string stem;
        if (std::uint32_t number = numbered_stem(name, stem)) numbers[stem].push_back(number);
    }
    // Whether each stem's numbers run 1 to n, judged once a stem, not once a child.
    std::map<std::string, bool, std::less<>> runs;
    for (const auto& [stem, list] : numbers) {
        bool run = true;
        // The numbers 1, 2, 3 pass. With 1 and 3 the second entry is 3 where 2 is expected, so
        // those siblings keep their full names; shortened, the second would come back as 00002.
        for (std::size_t i = 0; i < list.size() && run; ++i) run = list[i] == i + 1;
        runs.emplace(stem, run);
    }
    std::map<std::string, std::string> written;
    for (const auto& [name, child] : children) {
        std::string stem;
        // The lookup is made only for a numbered name, and the first loop has entered the stem of
        // each of those, so find() cannot miss here.
        const bool run = numbered_stem(name, stem) > 0 && runs.find(stem)->second;
        written[name] = run ? stem : name;
    }
    return written;
}

void indent_to_depth(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

// Writes an element and, by recursion, everything below it. The name is passed in because the
// parent decides whether it is shortened. No line end follows the element: the caller puts one
// before each child, which is how the text ends without a final line break.
void write_node(std::string& out, const std::string& name, const SaveNode& node, int depth) {
    indent_to_depth(out, depth);
    out += '<';
    out += name;
    if (node.attributes && !node.attributes->empty()) {
        out += "\r\n";
        for (const auto& [key, value] : *node.attributes) {
            indent_to_depth(out, depth + 1);
            out += key + "=\"" + escape_xml_value(value) + "\"\r\n";
        }
        indent_to_depth(out, depth);
    }
    // A childless element closes itself here, so the closing tag below is written under the
    // opposite condition; the two tests must stay in step.
    if (node.children.empty()) out += '/';
    out += '>';
    const std::map<std::string, std::string> names = written_names(node.children);
    for (const auto& [component, child] : node.children) {
        out += "\r\n";
        write_node(out, names.at(component), child, depth + 1);
    }
    if (!node.children.empty()) {
        out += "\r\n";
        indent_to_depth(out, depth);
        out += "</" + name + ">";
    }
}

// The text of the groups, and the groups as the text holds them.
std::string build_text(const std::map<std::string, properties::PropertiesPtr, std::less<>>& groups,
                       GroupContents& written, std::vector<std::string>* skipped) {
    // Groups become paths in this tree, so "a/b" and "a/c" share the node "a". That node is
    // created even if no group "a" exists, and then has no attributes.
    SaveNode root;
    for (const auto& [name, group] : groups) {
        if (group->property_list().empty()) continue;
        if (!is_writable_group_name(name)) {
            if (skipped) skipped->push_back("group '" + name + "'");
            continue;
        }
        std::vector<std::string> components;
        std::size_t start = 0;
        while (true) {
            const std::size_t slash = name.find('/', start);
            components.push_back(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        std::map<std::string, std::string> attributes;
        // A key that cannot be an attribute name is left out by itself; the rest of its group is
        // still saved. If a key occurs twice, the later value stands.
        for (const properties::PropertyPtr& property : group->property_list()) {
            if (is_xml_name(property->key())) {
                attributes[property->key()] = property->value();
            } else if (skipped) {
                skipped->push_back("key '" + property->key() + "' of group '" + name + "'");
            }
        }
        // Leaving before the tree is touched keeps a group with no usable keys from producing an
        // empty element, and keeps it out of written, matching what a reader would rebuild.
        if (attributes.empty()) continue;
        SaveNode* node = &root;
        for (const std::string& component : components) node = &node->children[component];
        // The node keeps a pointer into written. Entries of a std::map stay where they are when
        // others are inserted, so the pointer holds while later groups are added; a container that
        // relocates its elements would break this.
        auto& stored = written[name];
        stored = std::move(attributes);
        node->attributes = &stored;
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n";
    // Top-level elements follow the same numbering rule as nested ones, so it is applied to the
    // root's children too.
    const std::map<std::string, std::string> names = written_names(root.children);
    bool first = true;
    for (const auto& [component, node] : root.children) {
        if (!first) out += "\r\n\r\n";
        first = false;
        write_node(out, names.at(component), node, 0);
    }
    return out;
}

void report_not_saved(const std::string& file, const std::string& reason) {
    error_log.default_stream() << "Properties was not saved: " << file << " (" << reason << ")" << std::endl;
    platform::show_message_box("Error", "Properties was not saved: " + file, platform::MessageBoxButtons::Ok,
                               platform::MessageBoxIcon::Information);
}

}  // namespace

// Each component must be a name that reads back as itself; one ending in '.' would be
// numbered when read.
bool is_writable_group_name(std::string_view name) {
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        const std::string_view component =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!is_xml_name(component) || component.back() == '.') return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

TandryPropertyManager::TandryPropertyManager() { saves_binary_form_ = false; }

// Saving happens here and not in a base destructor because virtual calls made during base
// destruction no longer reach this class's save().
TandryPropertyManager::~TandryPropertyManager() {
    try {
        save_if_modified();
    } catch (...) {
        // A destructor must not throw; the failure has been reported.
    }
}

// Adds the groups of a file to those already held. Groups are created from whatever nodes the
// reader offers, even when the result is false, so a caller that does not want partial contents
// must drop them itself.
bool TandryPropertyManager::read_file(const std::string& path, bool& damaged) {
    xml::XmlNodeReader reader;
    const bool loaded = reader.load(path);
    damaged = reader.damaged();
    std::map<std::string, std::uint32_t> counts;
    struct Walker {
        TandryPropertyManager& manager;
        std::map<std::string, std::uint32_t>& counts;
        void walk(const xml::Node& node, const std::string& parent) {
            std::string path = parent.empty() ? node.name : parent + "/" + node.name;
            // The counter is kept by full path: two "item." elements under "root" become
            // "root/item.00001" and "root/item.00002", while another parent starts again at 1.
            // Counting comes before the attribute test, since an element that only has children
            // also uses up a number.
            if (!path.empty() && path.back() == '.') path += properties::to_zero_padded_string(++counts[path]);
            // An element without attributes makes no group, but its children are still walked.
            // When a path is already taken, the group that came first is kept and the later
            // attributes are ignored.
            if (!node.attributes.empty() && !manager.find_properties(path)) {
                properties::PropertiesPtr group = manager.create_properties(path);
                for (const xml::Attribute& attribute : node.attributes) {
                    group->add_property(std::make_shared<Property>(attribute.name(), narrow_text(attribute.value())));
                }
            }
            for (const xml::NodePtr& child : node.children) {
                if (child) walk(*child, path);
            }
        }
    } walker{*this, counts};
    for (const xml::NodePtr& node : reader.nodes()) {
        if (node) walker.walk(*node, std::string());
    }
    return loaded;
}

bool TandryPropertyManager::load(const std::string& file_name) {
    // A refusal belongs to the file loaded last, so each load starts without one, even a load with
    // an empty name.
    save_refused_ = false;
    if (file_name.empty()) return false;
    bool damaged = false;
    const std::string copy = writable_copy_path(file_name);
    if (!copy.empty() && platform::exists(copy)) {
        if (read_file(copy, damaged)) return true;
        if (damaged) {
            // read_file() never replaces an existing group, so remains of the damaged copy would
            // win over the same groups in the data file read next.
            drop_groups();
            // It cannot be moved aside, so it must not be written over either.
            if (move_aside(copy).empty()) save_refused_ = true;
        }
        // When both paths name the same file, it has just been tried, and a second reading could
        // give nothing new.
        if (platform::to_system_path(copy) == platform::to_system_path(file_name)) return false;
    }
    if (read_file(file_name, damaged)) return true;
    // The second read_file() has set the flag afresh, so it speaks of the data file alone, not of
    // the copy tried earlier.
    if (damaged) {
        save_refused_ = true;
        error_log.default_stream() << "The property file '" << file_name
                                   << "' is damaged: what was read is used and nothing is saved" << std::endl;
    }
    return false;
}

std::string TandryPropertyManager::to_text(std::vector<std::string>* skipped) const {
    // build_text() needs this map as storage for the attributes while it writes; the contents are
    // dropped afterwards.
    GroupContents written;
    return build_text(groups(), written, skipped);
}

// Refusals are checked before anything is built or written. Standard exceptions from the work
// itself are reported and turned into false; anything else thrown passes on to the caller.
bool TandryPropertyManager::save(const std::string& file_name) {
    const std::string target = writable_copy_path(file_name);
    const std::string shown = target.empty() ? file_name : target;
    if (save_refused_) {
        report_not_saved(shown, "its file could not be read whole");
        return false;
    }
    if (target.empty()) {
        report_not_saved(shown, "there is no writable copy of it");
        return false;
    }
    try {
        return save_checked(target);
    } catch (const std::exception& e) {
        report_not_saved(target, e.what());
        return false;
    }
}

bool TandryPropertyManager::save_checked(const std::string& target) {
    GroupContents written;
    std::vector<std::string> skipped;
    const std::string text = build_text(groups(), written, &skipped);
    // Names that cannot be written do not stop the save. They are also absent from written, so the
    // comparison below does not fail because of them.
    for (const std::string& what : skipped) {
        error_log.default_stream() << "Properties '" << target << "': the " << what
                                   << " cannot stand as an XML name and is not saved" << std::endl;
    }
    if (!create_file_directories(target)) {
        report_not_saved(target, "its folder cannot be made");
        return false;
    }
    // The text is read back before it replaces anything: what the file would give must be
    // what the manager holds.
    const std::string check = target + ".tmp";
    if (!platform::write_file_atomic(check, text)) {
        platform::remove_file(check);
        platform::remove_file(check + ".bak");
        report_not_saved(target, "the text cannot be written");
        return false;
    }
    // A separate manager takes the trial text, so the groups being saved are not disturbed. It
    // calls read_file() directly because load() would look for a writable copy of the trial file.
    TandryPropertyManager reread;
    bool damaged = false;
    const bool readable = reread.read_file(check, damaged);
    // Both trial files are removed before the result is judged, so neither outcome leaves them
    // behind.
    platform::remove_file(check);
    platform::remove_file(check + ".bak");
    GroupContents read_back;
    for (const auto& [name, group] : reread.groups()) {
        auto& attributes = read_back[name];
        for (const properties::PropertyPtr& property : group->property_list()) attributes[property->key()] = property->value();
    }
    // Maps compare by name and value, so the order of properties within a group plays no part.
    // Groups "a.00001" and "a.00002" are written as "a." twice, counted again on reading, and
    // compare equal.
    if (!readable || read_back != written) {
        report_not_saved(target, "the text does not read back as the properties");
        return false;
    }
    // The read-only mark is lifted only now, after the text has proved itself; an earlier failure
    // leaves the target's attributes as they were.
    if (auto info = platform::file_info(target); info && info->read_only) platform::set_read_only(target, false);
    if (!platform::write_file_atomic(target, text)) {
        report_not_saved(target, "the file cannot be replaced");
        return false;
    }
    return true;
}

}  // namespace tovek::tandry
