#pragma once
// A small XML file read flat: every attribute becomes a key (element path below the root,
// "/@", attribute name) with its text. Sibling elements whose names end in '.' are numbered
// ("item." gives "item.00001", "item.00002", ...), the numbering starting again inside each
// repetition of their parent; other repeated elements overwrite one another's keys. The
// language and publisher selection files are read this way.
//
// The values are held in a tree with one node per part of the key, filled while the file is
// read from the node of each element's parent: a file costs time and memory in proportion to
// its bytes, however deep or long its element paths are.
#include <map>
#include <string>
#include <string_view>

#include "tandry/xml/path_tree.h"

namespace tovek::tandry {

class XmlValueMap {
public:
    XmlValueMap() = default;
    explicit XmlValueMap(const std::string& file_name) { load(file_name); }

    // False (the map empty) when the file cannot be opened; true otherwise, also for a file
    // that stops at a syntax error (the keys read before it stay).
    bool load(const std::string& file_name);
    bool loaded() const { return loaded_; }

    // The stored text, or the fallback when the key is absent.
    std::string value(std::string_view key, const std::string& fallback = std::string()) const;
    bool contains(std::string_view key) const { return find_value(key) != nullptr; }
    // Every attribute of the element path, keyed by attribute name.
    void element_attributes(std::string_view element_path, std::map<std::string, std::string>& out) const;

    using Attributes = std::map<std::string, std::string, std::less<>>;

private:
    const std::string* find_value(std::string_view key) const;

    PathNode<Attributes> values_;
    bool loaded_ = false;
};

}  // namespace tovek::tandry
