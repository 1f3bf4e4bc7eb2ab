/*
 * Keeps the path text and its slash count in step, so that depth is known without scanning the
 * path.
 */
#include "framework/media/XMLElementPath.h"

#include <algorithm>

namespace Lumo {

namespace {

std::size_t CountSlashes(std::wstring_view text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), L'/')); }

}  // namespace

// For path "a/b" and name "c/d" the slashes are 1 + 1 + 1 = 3, giving depth 4.
std::size_t XMLElementPath::DepthWith(std::wstring_view name) const {
    const std::size_t slashes = (text_.empty() ? slashes_ : slashes_ + 1) + CountSlashes(name);
    return text_.empty() && name.empty() ? 0 : slashes + 1;
}

std::wstring_view XMLElementPath::Innermost() const {
    const std::size_t slash = text_.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring_view(text_) : std::wstring_view(text_).substr(slash + 1);
}

// An empty path takes no leading slash.
void XMLElementPath::Open(std::wstring_view name) {
    if (!text_.empty()) {
        text_ += L'/';
        ++slashes_;
    }
    text_ += name;
    slashes_ += CountSlashes(name);
}

bool XMLElementPath::Close() {
    if (text_.empty()) return false;
    const std::size_t slash = text_.rfind(L'/');
    if (slash == std::wstring::npos) {
        Clear();
    } else {
        // Removes the last slash too, so "a/b" becomes "a" and the count drops by one.
        text_.resize(slash);
        --slashes_;
    }
    return true;
}

void XMLElementPath::Clear() {
    text_.clear();
    slashes_ = 0;
}

}  // namespace Lumo
