#pragma once
// The in-house XML document: a tree of nodes read through the framework's XML reader, looked
// up and edited by element paths ("root/app", '\' accepted as well), and written back by a
// small writer of its own. Skins, layouts and the game's documents use it.
//
//     xml::XmlNodeReader document("xml/skin.xml");
//     std::wstring title;
//     if (document.get_attribute("root/app", "title", title)) ...
//     document.save(path);
//
// Attributes are kept and written in ascending byte order of their names. The reader decodes
// the entities lt, amp, gt, quot, apos, nbsp and cr, so the writer escapes '&' first and text
// round-trips. A document that began with the UTF-8 byte-order mark is written back as UTF-8
// with it; any other is written byte for byte ("windows-1251" in its declaration) unless it
// holds a character above U+00FF, which makes it UTF-8 with the mark.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/media/XMLParser.h"

namespace tovek::tandry::xml {

class Attribute {
public:
    Attribute(std::string name, std::wstring value) : name_(std::move(name)), value_(std::move(value)) {}
    explicit Attribute(const char* name) : name_(name ? name : "") {}

    const std::string& name() const { return name_; }
    const std::wstring& value() const { return value_; }
    void set_value(std::wstring value) { value_ = std::move(value); }
    const wchar_t* c_str() const { return value_.c_str(); }

    // Leading blanks, a sign and decimal digits; 0 when there are none.
    int as_int() const;
    float as_float() const;
    // True exactly for "true".
    bool as_bool() const { return value_ == L"true"; }

    friend bool operator<(const Attribute& a, const Attribute& b) { return a.name_ < b.name_; }

private:
    std::string name_;
    std::wstring value_;
};

struct Node;
using NodePtr = std::shared_ptr<Node>;

struct Node {
    std::string name;
    std::wstring text;
    // Sorted by name, one per name: change it through add_attribute and remove_attribute.
    std::vector<Attribute> attributes;
    std::vector<NodePtr> children;

    Attribute* find_attribute(std::string_view attribute_name);
    const Attribute* find_attribute(std::string_view attribute_name) const;
    // Adds the attribute unless the node has one of that name; the one it has then.
    Attribute& add_attribute(Attribute attribute);
    void remove_attribute(std::string_view attribute_name);
};

class XmlNodeReader {
public:
    // The deepest nesting that a document may have: the framework reader's limit.
    static constexpr int max_depth = static_cast<int>(Lumo::XMLParser::kMaxDepth);

    XmlNodeReader() = default;
    // An empty path gives an empty document; otherwise load() (its result is dropped).
    explicit XmlNodeReader(const std::string& path);

    // Replaces the tree by the file's elements. False for an empty path or a file that cannot
    // be opened (the tree is empty), and for a syntax error, a document that ends inside an
    // element or one nested too deep, which is logged with the file and line (what was read
    // before it stays).
    bool load(const std::string& path);
    // Writes the tree, replacing the file only when the whole text was written (the old one
    // is kept as ".bak"); false on failure, the old file untouched.
    bool save(const std::string& path) const;
    // The whole text that save() writes.
    std::string to_text() const;

    std::vector<NodePtr>& nodes() { return nodes_; }
    const std::vector<NodePtr>& nodes() const { return nodes_; }
    // The last load opened its file but stopped at a syntax error or at the nesting limit.
    bool damaged() const { return damaged_; }
    // 1: UTF-8 (the file began with the byte-order mark); 0: byte for byte.
    int encoding() const { return encoding_; }
    void set_encoding(int encoding) { encoding_ = encoding; }

    // The first node of each name along the path; empty when a step is missing (an empty
    // segment matches nothing).
    NodePtr find_node(std::string_view path) const;
    bool get_attribute(std::string_view path, std::string_view name, std::wstring& out) const;
    // Takes the first node of each name along the path, making missing ones; the last segment
    // always gets a new node. Empty segments are skipped.
    NodePtr make_node_path(std::string_view path);
    // The node at the path (made when missing) with the attribute added when it had none of
    // that name; an existing attribute keeps its value.
    NodePtr set_attribute(std::string_view path, const std::string& name, const std::wstring& value);
    void remove_attribute(std::string_view path, std::string_view name);

private:
    std::vector<NodePtr> nodes_;
    int encoding_ = 0;
    bool damaged_ = false;
};

}  // namespace tovek::tandry::xml
