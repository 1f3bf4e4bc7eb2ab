/*
 * Answers skin reads from two stores that the constructors fill: values_, a tree of the parameter
 * file's strings, and texts_, the text document. A typed read opens a property holder on the skin
 * path and takes the property of that key if the group has one; otherwise it converts the raw
 * string and passes it to the holder, after which the property decides the result. The raw_ reads
 * stop at values_ and touch no property. Texts bypass the properties: set_text changes the
 * document in memory, and save_texts writes it out.
 */
#include "tandry/skin/skin.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "foundation/code_page.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/reported_exceptions.h"
#include "foundation/value_text.h"
#include "framework/media/ResourceManager.h"
#include "framework/media/XMLParser.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/skin/skin_values.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/base/writable_copy.h"
#include "tandry/xml/xml_text.h"

namespace tovek::tandry {

namespace {

using properties::Properties;
using properties::Property;

constexpr const char* skin_source = "gui/Skin";

std::string narrow(const std::wstring& text) {
    std::string out;
    if (!text.empty())
        wide_to_multibyte(text.c_str(), out);
    return out;
}

std::wstring widen(const std::string& text) {
    std::wstring out;
    if (!text.empty())
        multibyte_to_wide(text.c_str(), out);
    return out;
}

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 would give where char is signed.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

[[noreturn]] void report_cast_error(const std::string& path, const std::string& key) {
    const std::string message = "Attempt to read incorrect value of parameter '" + key + "' on a path '" + path + "'";
    throw_runtime_error(SourceLocation{skin_source, __LINE__, "tovek::tandry::`anonymous-namespace'::report_cast_error"},
                        message.c_str());
}

// Two integers exactly, else (0, 0).
math::Point2I raw_pair(const std::string& text) {
    // One slot more than a pair needs lets a third number show in the count: 10, 20 and 30 read as
    // (0, 0), not as (10, 20).
    std::int32_t values[3] = {0, 0, 0};
    if (parse_skin_ints(text, values, 3) != 2)
        return math::Point2I(0, 0);
    return math::Point2I(values[0], values[1]);
}

// Red, green, blue and the optional alpha of three to five integers, else black.
Lumo::Color raw_color_of(const std::string& text) {
    // A fifth integer is accepted but not used. With 10, 20, 30 the alpha is 255; with 10, 20, 30,
    // 40, 50 it is 40.
    std::int32_t values[5] = {0, 0, 0, 255, 0};
    const int count = parse_skin_ints(text, values, 5);
    if (count < 3)
        return Lumo::Color();
    return Lumo::Color(values[0], values[1], values[2], count >= 4 ? values[3] : 255);
}

// Truncated toward zero, saturating at the int range (not-a-number gives 0).
int truncate_to_int(float value) {
    if (std::isnan(value))
        return 0;
    // The largest int, 2147483647, becomes 2147483648 as a float. Comparing with >= therefore also
    // catches that value, whose cast to int would be undefined.
    if (value >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<float>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// "properties/resources.xml" and "en" give "properties/resources_en.xml".
std::string language_variant(const std::string& file, const std::string& language) {
    const std::size_t slash = file.find_last_of("/\\");
    const std::size_t dot = file.rfind('.');
    // A dot counts only behind the last slash, so a dot in a folder name is no extension:
    // "data.v2/list" with "en" gives "data.v2/list_en".
    const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::size_t at = has_extension ? dot : file.size();
    return file.substr(0, at) + "_" + language + file.substr(at);
}

// Null when the group has no properties as well as when it lacks this key; callers treat both as
// "use the XML".
const Property* find_in_group(TandryPropertyHolder& holder, const std::string& key) {
    return holder.properties() ? holder.properties()->find_property(key) : nullptr;
}

}  // namespace

// A counter rather than a flag, so that a read nested in another, for instance by a listener that
// reads the skin during a copy, does not end the outer mark. The destructor also lowers it when a
// read throws.
class Skin::CopyScope {
public:
    explicit CopyScope(Skin& skin) : skin_(skin) { ++skin_.copying_value_; }
    ~CopyScope() { --skin_.copying_value_; }
    CopyScope(const CopyScope&) = delete;
    CopyScope& operator=(const CopyScope&) = delete;

private:
    Skin& skin_;
};

Skin::Skin(Lumo::ResourceManager* resources, const std::string& parameter_file, const std::string& language,
           const std::string& text_file)
    : common_(false), language_(language), resources_(resources) {
    read_manifests();
    load_documents(parameter_file, text_file);
}

// With common false this makes a main skin that reads no manifests. The flag also picks the
// property manager that later reads use.
Skin::Skin(Lumo::ResourceManager* resources, const std::string& parameter_file, const std::string& language,
           const std::string& text_file, bool common)
    : common_(common), language_(language), resources_(resources) {
    load_documents(parameter_file, text_file);
}

Skin::~Skin() = default;

void Skin::read_manifests() {
    if (!resources_)
        return;
    // A missing language variant is normal; the manager records its own errors.
    resources_->ReadManifestFile(resource_list());
    resources_->ReadManifestFile(language_variant(resource_list(), language_));
}

// Builds the keys that find_raw looks up: attributes go into child nodes named "@" plus the
// attribute name, and element text into the element's own node. An attribute position of root/menu
// is thus found under "root/menu/@position".
void Skin::load_documents(const std::string& parameter_file, const std::string& text_file) {
    if (!parameter_file.empty()) {
        Lumo::XMLParser parser;
        if (parser.OpenFile(parameter_file)) {
            ElementPathNodes<std::optional<std::wstring>> path_nodes(values_, false);
            Lumo::XMLElement element;
            while (parser.ReadNextElement(element)) {
                auto& at_path = path_nodes.follow(element.path);
                if (element.kind == Lumo::ElementKind::StartTag) {
                    auto& tag = at_path.descend(narrow_text(element.value));
                    for (const auto& [name, value] : element.attributes)
                        tag.descend("@" + narrow_text(name)).value = value;
                } else if (element.kind == Lumo::ElementKind::Text) {
                    at_path.value = element.value;
                }
            }
        }
        // A parse failure only warns. Values read before it stay in use, and later ones read as
        // missing.
        if (parser.HasFailed())
            warning_log.default_stream() << "Skin '" << parameter_file << "' line " << parser.GetCurrentLine() << ": "
                                         << narrow(parser.GetErrorText()) << std::endl;
    }
    if (!text_file.empty()) {
        // The path is kept even when the load fails, so that save_texts can name the file it
        // refuses to overwrite.
        text_file_ = text_file;
        texts_loaded_ = texts_.load(readable_path(text_file));
    }
}

// "root/app/@title" gives "root/app" here and "title" from path_attribute. A path without "/@"
// comes back whole here and gives an empty attribute there, which the text methods take to mean
// the element itself.
std::string Skin::path_element(const std::string& path) {
    const std::size_t at = path.rfind("/@");
    return at == std::string::npos ? path : path.substr(0, at);
}

std::string Skin::path_attribute(const std::string& path) {
    const std::size_t at = path.rfind("/@");
    return at == std::string::npos ? std::string() : path.substr(at + 2);
}

// Null for an unknown key and also for a node that carries no value, such as an element that only
// has children. An attribute set to an empty string gives a pointer to that empty string, a
// difference value_exist relies on and raw_text drops.
const std::wstring* Skin::find_raw(const std::string& key) const {
    const auto* node = values_.find(key);
    return node && node->value ? &*node->value : nullptr;
}

std::string Skin::raw_text(const std::string& key) const {
    const std::wstring* value = find_raw(key);
    return value ? narrow(*value) : std::string();
}

std::string Skin::raw_value(const std::string& path, const std::string& key) const {
    return raw_text(path + "/@" + key);
}

math::Point2I Skin::raw_position(const std::string& path) const { return raw_pair(raw_value(path, "position")); }

math::Dimensions2I Skin::raw_dimensions(const std::string& path) const {
    const math::Point2I pair = raw_pair(raw_value(path, "dimensions"));
    return math::Dimensions2I(pair.x, pair.y);
}

math::Vector2I Skin::raw_offset(const std::string& path) const {
    const math::Point2I pair = raw_pair(raw_value(path, "offset"));
    return math::Vector2I(pair.x, pair.y);
}

Lumo::Color Skin::raw_color(const std::string& path) const { return raw_color_of(raw_value(path, "color")); }

// The XML is converted only when the group has no such property; dimensions, offset and color take
// the same steps with their own types. A malformed XML value does not throw here: its fallback,
// (0, 0), goes to the holder like a real value.
math::Point2I Skin::position(const std::string& path) {
    const CopyScope copying(*this);
    TandryPropertyHolder holder(path, common_);
    if (const Property* property = find_in_group(holder, "position"))
        return properties::parse_point2(property->value());
    return holder.get_point("position", raw_position(path));
}

math::Dimensions2I Skin::dimensions(const std::string& path) {
    const CopyScope copying(*this);
    TandryPropertyHolder holder(path, common_);
    if (const Property* property = find_in_group(holder, "dimensions"))
        return properties::parse_dimensions2(property->value());
    return holder.get_dimensions("dimensions", raw_dimensions(path));
}

math::Vector2I Skin::offset(const std::string& path) {
    const CopyScope copying(*this);
    TandryPropertyHolder holder(path, common_);
    if (const Property* property = find_in_group(holder, "offset"))
        return properties::parse_vector2(property->value());
    return holder.get_vector("offset", raw_offset(path));
}

Lumo::Color Skin::color(const std::string& path) {
    const CopyScope copying(*this);
    TandryPropertyHolder holder(path, common_);
    if (const Property* property = find_in_group(holder, "color"))
        return properties::parse_color(property->value());
    return holder.get_color("color", raw_color(path));
}

// A null default_value makes a missing or non-numeric XML value throw. The default never covers a
// stored property that is not a number: that throws in both cases.
float Skin::read_float(const std::string& path, const std::string& key, const float* default_value) {
    const CopyScope copying(*this);
    TandryPropertyHolder holder(path, common_);
    float value = 0.0f;
    if (const Property* property = find_in_group(holder, key)) {
        if (!parse_whole_float(property->value(), value))
            report_cast_error(path, key);
    } else if (!parse_whole_float(raw_value(path, key), value)) {
        if (!default_value)
            report_cast_error(path, key);
        value = *default_value;
    }
    // Called to have the holder store the value, so its result is dropped. A default is passed on
    // too: after get_float_or gives 1.5 for a missing key, a later get_float finds that property
    // instead of throwing.
    holder.get_float(key, value);
    return value;
}

float Skin::get_float(const std::string& path, const std::string& key) { return read_float(path, key, nullptr); }

float Skin::get_float_or(const std::string& path, const std::string& key, float default_value) {
    return read_float(path, key, &default_value);
}

// 2.9 gives 2 and -2.9 gives -2. Errors are those of get_float.
int Skin::get_int(const std::string& path, const std::string& key) { return truncate_to_int(get_float(path, key)); }

int Skin::get_int_or(const std::string& path, const std::string& key, int default_value) {
    // The default passes through a float, which holds every whole number exactly only up to
    // 16777216.
    return truncate_to_int(get_float_or(path, key, static_cast<float>(default_value)));
}

bool Skin::get_bool(const std::string& path, const std::string& key) {
    const CopyScope copying(*this);
    TandryPropertyHolder holder(path, common_);
    std::string text;
    if (const Property* property = find_in_group(holder, key)) {
        text = property->value();
    } else {
        text = raw_value(path, key);
        if (text.empty())
            text = "false";
        // The text is stored as written and lower-cased only for the comparison below, so "TRUE"
        // stays "TRUE" in the property and still reads true. Other words and numbers, "1"
        // included, read false.
        holder.get_string(key, text);
    }
    return lower(text) == "true";
}

std::string Skin::string_value(const std::string& path, const std::string& key) {
    const CopyScope copying(*this);
    TandryPropertyHolder holder(path, common_);
    if (const Property* property = find_in_group(holder, key))
        return property->value();
    return holder.get_string(key, raw_value(path, key));
}

std::string Skin::get_path(const std::string& path) { return get_path_substituted(path, {}); }

// Substitution happens after the read, so the property keeps its keys and each call may replace
// them differently. An empty "path" value leaves just the data folder, so the result being
// non-empty does not prove that a path was given.
std::string Skin::get_path_substituted(const std::string& path, const std::map<std::string, std::string>& substitutions) {
    return data_folder() + substitute_keys(string_value(path, "path"), substitutions);
}

bool Skin::value_exist(const std::string& attribute_path) {
    const std::size_t at = attribute_path.rfind('@');
    if (at == std::string::npos)
        throw_runtime_error(SourceLocation{skin_source, __LINE__, "tovek::tandry::Skin::value_exist"},
                            "Invalid path at attempt to check up existence of attribute");
    // Drops the slash before the "@" as well: in "root/menu/@position" the "@" is at index 10, so
    // the first 9 characters, "root/menu", are the element. With the "@" at index 0 the element is
    // empty.
    const std::string element = attribute_path.substr(0, at == 0 ? 0 : at - 1);
    const std::string key = attribute_path.substr(at + 1);
    const CopyScope copying(*this);
    move_property_to_manager(element, key, common_);
    // The manager or the group may be absent; either case simply falls through to the XML value.
    if (TandryPropertyManager* manager = property_manager_by_flag(common_))
        if (const Properties* group = manager->find_properties(element))
            if (group->find_property(key))
                return true;
    // The whole attribute path already has the form of a values_ key. An attribute that is present
    // but empty counts as existing.
    const std::wstring* raw = find_raw(attribute_path);
    if (!raw)
        return false;
    TandryPropertyHolder(element, common_).get_string(key, narrow(*raw));
    return true;
}

bool Skin::key_exist(const std::string& path, const std::string& key) { return value_exist(path + "/@" + key); }

bool Skin::try_string_value(const std::string& path, const std::string& key, std::string& out) {
    // The check comes first because string_value hands even a missing value, as empty text, to the
    // property holder, and would so blur the difference between missing and empty.
    if (!key_exist(path, key))
        return false;
    out = string_value(path, key);
    return true;
}

// A text that exists but is empty is returned empty; the path is the answer only when the node or
// attribute is not found.
std::wstring Skin::text(const std::string& path) const {
    const std::string attribute = path_attribute(path);
    if (attribute.empty()) {
        if (xml::NodePtr node = texts_.find_node(path))
            return node->text;
    } else {
        std::wstring value;
        if (texts_.get_attribute(path_element(path), attribute, value))
            return value;
    }
    return widen(path);
}

std::wstring Skin::text_substituted(const std::string& path, const std::map<std::wstring, std::wstring>& substitutions) const {
    // A missing text returns before substitution, so the path shows unchanged even if it contains
    // one of the keys.
    if (!text_exist(path))
        return widen(path);
    return substitute_keys(text(path), substitutions);
}

bool Skin::text_exist(const std::string& path) const {
    if (path_attribute(path).empty() && texts_.find_node(path))
        return true;
    std::wstring unused;
    const std::string attribute = path_attribute(path);
    return !attribute.empty() && texts_.get_attribute(path_element(path), attribute, unused);
}

bool Skin::text_key_exist(const std::string& path, const std::string& key) const { return text_exist(path + "/@" + key); }

bool Skin::path_exist(const std::string& path) const {
    const std::string attribute = path_attribute(path);
    if (attribute.empty())
        return texts_.find_node(path) != nullptr;
    std::wstring unused;
    return texts_.get_attribute(path_element(path), attribute, unused);
}

// A missing attribute is created and filled in one step, while a missing element is first created
// and then filled by the code shared with existing ones. Setting an empty text on
// "root/app/@title" stores "title" if the attribute is new, but an empty value if it already
// exists. An empty path changes nothing.
void Skin::set_text(const std::string& path, const std::wstring& text) {
    if (path.empty())
        return;
    const std::string element = path_element(path);
    const std::string attribute = path_attribute(path);
    if (!text_exist(path)) {
        if (!attribute.empty()) {
            texts_.set_attribute(element, attribute, text.empty() ? widen(attribute) : text);
            return;
        }
        texts_.make_node_path(element);
    }
    if (attribute.empty()) {
        if (xml::NodePtr node = texts_.find_node(element))
            node->text = text;
        return;
    }
    if (xml::NodePtr node = texts_.find_node(element))
        if (xml::Attribute* existing = node->find_attribute(attribute))
            existing->set_value(text);  // kept whole, also beyond the system code page
}

void Skin::remove_attribute(const std::string& element_path, const std::string& name) {
    texts_.remove_attribute(element_path, name);
}

bool Skin::save_texts() {
    if (text_file_.empty())
        return false;
    // texts_ may then hold just part of the file, or nothing, so the refusal comes before any path
    // is made or file touched.
    if (!texts_loaded_) {
        error_log.default_stream() << "Texts '" << text_file_
                                   << "' were not saved: the file did not load whole and saving would lose its texts"
                                   << std::endl;
        return false;
    }
    // Loading went through readable_path; writing goes to the writable copy instead, and an empty
    // result means there is none.
    const std::string target = writable_copy_path(text_file_);
    if (target.empty()) {
        error_log.default_stream() << "Texts '" << text_file_ << "' were not saved: there is no writable copy of them"
                                   << std::endl;
        return false;
    }
    // The folders of the writable copy may not exist yet, so they are made before the file is
    // written.
    create_file_directories(target);
    return texts_.save(target);
}

}  // namespace tovek::tandry
