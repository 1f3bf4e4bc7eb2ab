#pragma once
// The slash-separated path of the open start tags of an XML document, kept as one string:
// opening a tag appends its name, closing one cuts the string back at its last slash, so a
// change of the path costs the name's length, however long the path is.
//
// A name may itself hold slashes; the path then counts one level per slash-separated part,
// and an end tag matches the part after the last slash, as the path reads.
#include <cstddef>
#include <string>
#include <string_view>

namespace Lumo {

class XMLElementPath {
public:
    std::wstring_view View() const { return text_; }
    // Slash-separated parts of the path: 0 while no tag is open.
    std::size_t Depth() const { return text_.empty() ? 0 : slashes_ + 1; }
    // The depth the path would have with `name` opened inside it.
    std::size_t DepthWith(std::wstring_view name) const;
    // The part after the last slash (the whole path without one).
    std::wstring_view Innermost() const;

    void Open(std::wstring_view name);
    // Cuts the innermost part off; false (nothing changed) when the path is empty.
    bool Close();
    void Clear();

private:
    std::wstring text_;
    std::size_t slashes_ = 0;
};

}  // namespace Lumo
