#include "tandry/xml/xml_value_map.h"

#include <cstdint>
#include <vector>

#include "foundation/value_text.h"
#include "framework/media/XMLParser.h"
#include "tandry/xml/xml_text.h"

namespace tovek::tandry {

namespace {

using ValueNode = PathNode<XmlValueMap::Attributes>;
// How often each name ending in '.' has come (with attributes) inside one open element.
using NameCounts = std::map<std::string, std::uint32_t, std::less<>>;

// A part of the reader's element path that is open.
struct OpenPart {
    std::size_t end;    // where the part ends in the reader's path; kNotYetOpen until the reader opens it
    ValueNode* base;    // the node the keys of the elements inside it hang from
    NameCounts counts;  // of the elements inside it, so the numbering starts again in each repetition
};

constexpr std::size_t kNotYetOpen = std::string::npos;

// Reads the elements of one document into the tree. It keeps the open parts of the reader's
// path with their nodes and counts: each element costs the length of its own name and
// attributes, never that of the path around it.
class ValueMapFiller {
public:
    explicit ValueMapFiller(ValueNode& root) : root_(root) {}

    void take(const Lumo::XMLElement& element) {
        follow(element.path);
        if (element.kind == Lumo::ElementKind::StartTag) start_tag(element);
    }

private:
    NameCounts& parent_counts() { return open_.empty() ? top_counts_ : open_.back().counts; }

    static std::string numbered(const NameCounts& counts, std::string_view part) {
        const auto count = counts.find(part);
        return count == counts.end() ? std::string(part)
                                     : std::string(part) + properties::to_zero_padded_string(count->second);
    }

    // The parts of the last start tag's name were put on the stack at the tag; the reader opens
    // them now, after the parent's path. A name whose written form has other parts than its
    // decoded form (a '/' written as a character reference) is followed as written instead.
    void place_opened_parts(std::wstring_view path) {
        const std::size_t first = open_.size() - not_yet_open_;
        std::size_t written_parts = 0;
        if (path.size() > opened_after_) {
            std::size_t at = opened_after_ == 0 ? 0 : opened_after_ + 1;
            while (true) {
                const std::size_t slash = path.find(L'/', at);
                const std::size_t end = slash == std::wstring_view::npos ? path.size() : slash;
                if (written_parts < not_yet_open_) open_[first + written_parts].end = end;
                ++written_parts;
                if (slash == std::wstring_view::npos) break;
                at = slash + 1;
            }
        }
        if (written_parts != not_yet_open_) open_.resize(first);
        not_yet_open_ = 0;
    }

    void follow(std::wstring_view path) {
        if (not_yet_open_ > 0) place_opened_parts(path);
        while (!open_.empty() && open_.back().end > path.size()) open_.pop_back();
        const std::size_t known = open_.empty() ? 0 : open_.back().end;
        if (path.size() <= known) return;
        std::size_t at = open_.empty() ? 0 : known + 1;
        while (true) {
            const std::size_t slash = path.find(L'/', at);
            const std::size_t end = slash == std::wstring_view::npos ? path.size() : slash;
            const std::string part = numbered(parent_counts(), narrow_text(path.substr(at, end - at)));
            ValueNode* base = open_.empty() ? &root_ : &open_.back().base->child(part);
            open_.push_back(OpenPart{end, base, {}});
            if (slash == std::wstring_view::npos) break;
            at = slash + 1;
        }
    }

    void start_tag(const Lumo::XMLElement& element) {
        const bool has_attributes = !element.attributes.empty();
        const std::string name = narrow_text(element.value);
        // The document's root element keeps its name in its own keys; the keys of the elements
        // inside it leave it out.
        ValueNode* node = open_.empty() ? &root_ : nullptr;
        opened_after_ = element.path.size();
        std::size_t at = 0;
        while (true) {
            const std::size_t slash = name.find('/', at);
            const bool last = slash == std::string::npos;
            const std::string_view part = std::string_view(name).substr(at, last ? std::string::npos : slash - at);
            NameCounts& counts = parent_counts();
            // Only an element with attributes counts: one without leaves no key to number.
            if (last && has_attributes && !part.empty() && part.back() == '.') ++counts[std::string(part)];
            const std::string shown = numbered(counts, part);
            ValueNode* base = open_.empty() ? &root_ : &open_.back().base->child(shown);
            if (node) node = &node->child(shown);
            open_.push_back(OpenPart{kNotYetOpen, base, {}});
            ++not_yet_open_;
            if (last) break;
            at = slash + 1;
        }
        if (!has_attributes) return;
        if (!node) node = open_.back().base;
        for (const auto& [attribute, text] : element.attributes)
            node->value[narrow_text(attribute)] = narrow_text(text);
    }

    ValueNode& root_;
    NameCounts top_counts_;  // of the document's root elements
    std::vector<OpenPart> open_;
    std::size_t not_yet_open_ = 0;  // parts of the last start tag's name the reader has not opened yet
    std::size_t opened_after_ = 0;  // the length of the reader's path before them
};

}  // namespace

bool XmlValueMap::load(const std::string& file_name) {
    values_ = PathNode<Attributes>{};
    loaded_ = false;
    Lumo::XMLParser parser;
    if (!parser.OpenFile(file_name)) return false;
    ValueMapFiller filler(values_);
    Lumo::XMLElement element;
    while (parser.ReadNextElement(element)) filler.take(element);
    loaded_ = true;
    return true;
}

const std::string* XmlValueMap::find_value(std::string_view key) const {
    // An element's name may itself hold "/@": every place the attribute name may start is tried.
    for (std::size_t at = key.find("/@"); at != std::string_view::npos; at = key.find("/@", at + 1)) {
        const ValueNode* node = values_.find(key.substr(0, at));
        if (!node) continue;
        const auto found = node->value.find(key.substr(at + 2));
        if (found != node->value.end()) return &found->second;
    }
    return nullptr;
}

std::string XmlValueMap::value(std::string_view key, const std::string& fallback) const {
    const std::string* found = find_value(key);
    return found ? *found : fallback;
}

void XmlValueMap::element_attributes(std::string_view element_path, std::map<std::string, std::string>& out) const {
    out.clear();
    if (const ValueNode* node = values_.find(element_path)) out.insert(node->value.begin(), node->value.end());
}

}  // namespace tovek::tandry
