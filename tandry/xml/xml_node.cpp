/*
 * Loads an XML document into a tree of nodes, finds and changes nodes by path, and writes the tree
 * back as text. load drives Loader, which takes elements from the framework reader and builds each
 * node recursively. The encoding found there picks the code page for names and later the form
 * to_text writes. Names are held as narrow strings, values and texts as wide ones. Attributes stay
 * sorted by name, which every lookup relies on. The path methods share split_xml_path but treat
 * empty segments differently.
 */
#include "tandry/xml/xml_node.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "foundation/code_page.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "framework/media/XMLParser.h"
#include "platform/files.h"
#include "tandry/xml/xml_text.h"

namespace tovek::tandry::xml {

namespace {

// The framework reader, telling which character reader it chose for the file.
class LumoXMLParser : public Lumo::XMLParser {
public:
    bool is_utf8() const { return IsReadingUtf8(); }
};

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The path cut at every separator, empty segments kept.
std::vector<std::string_view> split_xml_path(std::string_view path) {
    // The segments are views into the path, so they are valid only as long as its characters are.
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    // Runs one step past the end so that the last segment is stored too: "a//b" gives "a", "" and
    // "b", and "" gives one empty segment.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || is_separator(path[i])) {
            segments.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return segments;
}

// Among siblings of the same name the first in document order wins; later ones can be reached only
// through the children list.
NodePtr first_named(const std::vector<NodePtr>& list, std::string_view name) {
    for (const NodePtr& node : list) {
        if (node && node->name == name) return node;
    }
    return nullptr;
}

// The reader refuses a start tag nested deeper than max_depth, so the recursion below goes
// no deeper than that.
struct Loader {
    LumoXMLParser& parser;
    unsigned code_page;
    bool cut_short = false;  // the document ended inside an element
    // One record for every level: each element is taken from it before the next is read, and
    // the reader then rewrites only the end of its path that changed.
    Lumo::XMLElement element;

    // One element and what it holds; null at the end of the enclosing element or the document.
    NodePtr read_element(Node* text_receiver, int depth) {
        while (parser.ReadNextElement(element)) {
            switch (element.kind) {
            case Lumo::ElementKind::StartTag: {
                auto node = std::make_shared<Node>();
                node->name = narrow_text(element.value, code_page);
                for (const auto& [name, value] : element.attributes) node->add_attribute(Attribute(narrow_text(name, code_page), value));
                while (NodePtr child = read_element(node.get(), depth + 1)) node->children.push_back(child);
                // Too deep a document drops the unfinished node at every enclosing level, so the
                // whole top-level element is left out. After other failures the part already read
                // is kept.
                if (parser.HasFailedOnDepth()) return nullptr;
                return node;
            }
            case Lumo::ElementKind::Text:
                // Each piece of text replaces the one before: <a>x<b/>y</a> leaves "y". Text
                // outside the top-level elements has no receiver and is dropped.
                if (text_receiver) text_receiver->text = element.value;
                break;
            case Lumo::ElementKind::EndTag:
                return nullptr;
            default:
                break;
            }
        }
        // The input ran out with an element still open. A failure of the reader itself is left for
        // load to report with the reader's own text.
        if (depth > 0 && !parser.HasFailed()) cut_short = true;
        return nullptr;
    }
};

void append_escaped(std::string& out, const std::wstring& text, bool utf8) {
    std::wstring escaped;
    escaped.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'&': escaped += L"&amp;"; break;
        case L'"': escaped += L"&quot;"; break;
        case L'<': escaped += L"&lt;"; break;
        case L'>': escaped += L"&gt;"; break;
        case L'\'': escaped += L"&apos;"; break;
        case L'\n': escaped += L"&cr;"; break;
        default: escaped += c;
        }
    }
    out += narrow_text(escaped, utf8 ? code_page_utf8 : code_page_system);
}

void append_indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

// How names are written: as they are held, or (a byte document written as UTF-8) each byte
// turned into its character in UTF-8.
struct NameForm {
    bool latin1_to_utf8 = false;
    std::string operator()(const std::string& name) const {
        if (!latin1_to_utf8) return name;
        std::wstring wide;
        if (!name.empty()) multibyte_to_wide(name.c_str(), static_cast<int>(name.size()), wide);
        return narrow_text(wide, code_page_utf8);
    }
};

// A node without a name is skipped together with its children. Attributes go one to a line, so a
// node "a" with only b="1" takes three lines: the opening, the indented attribute and "/>".
// Children come before the node's own text, whatever their order was in the source.
void write_node(std::string& out, const Node& node, int depth, bool utf8, const NameForm& name_form) {
    if (node.name.empty()) return;
    append_indent(out, depth);
    out += '<';
    const std::string name = name_form(node.name);
    out += name;
    if (!node.attributes.empty()) {
        out += "\r\n";
        for (const Attribute& attribute : node.attributes) {
            append_indent(out, depth + 1);
            out += name_form(attribute.name());
            out += "=\"";
            append_escaped(out, attribute.value(), utf8);
            out += "\"\r\n";
        }
        append_indent(out, depth);
    }
    if (node.children.empty() && node.text.empty()) out += '/';
    out += '>';
    for (const NodePtr& child : node.children) {
        out += "\r\n";
        if (child) write_node(out, *child, depth + 1, utf8, name_form);
    }
    if (node.children.empty() && node.text.empty()) return;
    if (!node.text.empty()) {
        out += "\r\n";
        append_indent(out, depth + 1);
        append_escaped(out, node.text, utf8);
    }
    out += "\r\n";
    append_indent(out, depth);
    out += "</";
    out += name;
    out += '>';
}

bool beyond_latin1(const std::wstring& text) {
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return static_cast<unsigned>(c) > 0xFF; });
}

// One character above 0xFF in any text or attribute value is enough. Names are not looked at,
// since they are held as bytes.
bool needs_utf8(const std::vector<NodePtr>& nodes) {
    for (const NodePtr& node : nodes) {
        if (!node) continue;
        if (beyond_latin1(node->text)) return true;
        for (const Attribute& attribute : node->attributes) {
            if (beyond_latin1(attribute.value())) return true;
        }
        if (needs_utf8(node->children)) return true;
    }
    return false;
}

}  // namespace

// ---- Attribute ----

int Attribute::as_int() const {
    // Reads like atoi: leading white space, one sign, then digits up to the first other character.
    // " -12px" gives -12, and "" or "abc" gives 0.
    std::size_t i = 0;
    while (i < value_.size() && (value_[i] == L' ' || (value_[i] >= L'\t' && value_[i] <= L'\r'))) ++i;
    bool negative = false;
    if (i < value_.size() && (value_[i] == L'-' || value_[i] == L'+')) negative = value_[i++] == L'-';
    long long result = 0;
    for (; i < value_.size() && value_[i] >= L'0' && value_[i] <= L'9'; ++i) {
        result = result * 10 + (value_[i] - L'0');
        // Capping at each digit keeps the sum from overflowing however long the number is. The cap
        // is the magnitude of the lowest int: "-9999999999" ends at -2147483648, and without the
        // minus the clamp below gives 2147483647.
        if (result > 0x80000000LL) result = 0x80000000LL;
    }
    if (negative) result = -result;
    return static_cast<int>(std::clamp<long long>(result, -0x80000000LL, 0x7FFFFFFFLL));
}

float Attribute::as_float() const {
    // strtod takes the number at the start and gives 0 when there is none; its decimal point
    // follows the C locale.
    return static_cast<float>(std::strtod(narrow_text(value_, code_page_system).c_str(), nullptr));
}

// ---- Node ----

Attribute* Node::find_attribute(std::string_view attribute_name) {
    // A binary search, so attributes must stay sorted by name; an entry put in elsewhere than
    // through add_attribute has to keep that order. The returned pointer lasts only until
    // attributes are added or removed.
    auto found = std::lower_bound(attributes.begin(), attributes.end(), attribute_name,
                                  [](const Attribute& a, std::string_view name) { return a.name() < name; });
    return found != attributes.end() && found->name() == attribute_name ? &*found : nullptr;
}

const Attribute* Node::find_attribute(std::string_view attribute_name) const {
    return const_cast<Node*>(this)->find_attribute(attribute_name);
}

// Inserts at the sorted place. When the name is already there, the held attribute is returned with
// its value unchanged and the new one is discarded.
Attribute& Node::add_attribute(Attribute attribute) {
    auto found = std::lower_bound(attributes.begin(), attributes.end(), attribute);
    if (found != attributes.end() && found->name() == attribute.name()) return *found;
    return *attributes.insert(found, std::move(attribute));
}

void Node::remove_attribute(std::string_view attribute_name) {
    if (Attribute* found = find_attribute(attribute_name)) attributes.erase(attributes.begin() + (found - attributes.data()));
}

// ---- XmlNodeReader ----

XmlNodeReader::XmlNodeReader(const std::string& path) {
    if (!path.empty()) load(path);
}

bool XmlNodeReader::load(const std::string& path) {
    // Cleared before anything can fail, so a failed load does not leave the previous document's
    // nodes behind.
    nodes_.clear();
    damaged_ = false;
    if (path.empty()) return false;
    LumoXMLParser parser;
    if (!parser.OpenFile(path)) return false;
    encoding_ = parser.is_utf8() ? 1 : 0;
    Loader loader{parser, encoding_ == 1 ? code_page_utf8 : code_page_system, false, {}};
    while (NodePtr node = loader.read_element(nullptr, 0)) nodes_.push_back(node);
    // Tells a file that was opened but not read to its end from one that could not be opened: both
    // make load return false, but only the first sets this.
    damaged_ = loader.cut_short || parser.HasFailed();
    if (parser.HasFailedOnDepth()) {
        error_log.default_stream() << "XML: '" << path << "' line " << parser.GetCurrentLine()
                                   << ": elements nested deeper than " << max_depth << std::endl;
        return false;
    }
    if (loader.cut_short) {
        error_log.default_stream() << "XML: '" << path << "' line " << parser.GetCurrentLine()
                                   << ": the document ends inside an element" << std::endl;
        return false;
    }
    if (parser.HasFailed()) {
        error_log.default_stream() << "XML: '" << path << "' line " << parser.GetCurrentLine() << ": "
                                   << narrow_text(parser.GetErrorText(), code_page_system) << std::endl;
        return false;
    }
    return true;
}

std::string XmlNodeReader::to_text() const {
    // A document read as bytes switches to UTF-8 as a whole when a value or text needs it.
    const bool utf8 = encoding_ == 1 || needs_utf8(nodes_);
    std::string out;
    if (utf8) out += "\xEF\xBB\xBF";
    out += utf8 ? "<?xml version=\"1.0\" encoding=\"utf-8\"?>" : "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
    out += "\r\n\r\n";
    for (const NodePtr& node : nodes_) {
        // Names are converted only when a byte document is written as UTF-8; those from a UTF-8
        // document are UTF-8 already and would be encoded twice.
        if (node) write_node(out, *node, 0, utf8, NameForm{utf8 && encoding_ == 0});
    }
    return out;
}

bool XmlNodeReader::save(const std::string& path) const {
    if (path.empty()) return false;
    create_file_directories(path);
    // The whole text is built in memory before the file is written.
    const std::string text = to_text();
    if (platform::write_file_atomic(path, text)) return true;
    error_log.default_stream() << "XML: '" << path << "' was not written" << std::endl;
    return false;
}

NodePtr XmlNodeReader::find_node(std::string_view path) const {
    const std::vector<NodePtr>* list = &nodes_;
    NodePtr found;
    for (std::string_view segment : split_xml_path(path)) {
        found = first_named(*list, segment);
        // An empty segment fails the search, so "", "/a", "a/" and "a//b" find nothing, even if a
        // node without a name exists.
        if (!found || segment.empty()) return nullptr;
        list = &found->children;
    }
    return found;
}

// When the node or the attribute is missing, out keeps what the caller put there.
bool XmlNodeReader::get_attribute(std::string_view path, std::string_view name, std::wstring& out) const {
    const NodePtr node = find_node(path);
    if (!node) return false;
    const Attribute* attribute = node->find_attribute(name);
    if (!attribute) return false;
    out = attribute->value();
    return true;
}

// Empty segments are skipped, and a path with nothing else gives null.
NodePtr XmlNodeReader::make_node_path(std::string_view path) {
    const std::vector<std::string_view> segments = split_xml_path(path);
    std::vector<NodePtr>* list = &nodes_;
    NodePtr result;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::string_view segment = segments[i];
        if (segment.empty()) continue;
        // Earlier segments reuse the first node of that name, but the last gets a new one: calling
        // this twice with "a/b" gives one "a" holding two "b".
        NodePtr chosen = i + 1 < segments.size() ? first_named(*list, segment) : nullptr;
        if (!chosen) {
            chosen = std::make_shared<Node>();
            chosen->name = std::string(segment);
            list->push_back(chosen);
        }
        // The node lives on the heap and is shared by the tree, so this pointer stays valid when
        // an outer list grows.
        list = &chosen->children;
        result = chosen;
    }
    return result;
}

NodePtr XmlNodeReader::set_attribute(std::string_view path, const std::string& name, const std::wstring& value) {
    NodePtr node = find_node(path);
    // Only after the search has failed, because make_node_path would add a second node beside an
    // existing one.
    if (!node) node = make_node_path(path);
    if (node) node->add_attribute(Attribute(name, value));
    return node;
}

void XmlNodeReader::remove_attribute(std::string_view path, std::string_view name) {
    // A path that finds no node changes nothing, and no node is made for it.
    if (NodePtr node = find_node(path)) node->remove_attribute(name);
}

}  // namespace tovek::tandry::xml
