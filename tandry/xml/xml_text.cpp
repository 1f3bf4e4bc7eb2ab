/*
 * Checks names and escapes values byte by byte, and narrows wide text through a code page; the
 * functions share no state.
 */
#include "tandry/xml/xml_text.h"

namespace tovek::tandry {

namespace {

bool is_name_start(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool is_name_char(unsigned char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

}  // namespace

bool is_xml_name(std::string_view name) {
    if (name.empty() || !is_name_start(static_cast<unsigned char>(name.front()))) return false;
    for (char c : name) {
        if (!is_name_char(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string escape_xml_value(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Each input byte is looked at once, so the '&' of an entity just written is not escaped
    // again: "a&<" gives "a&amp;&lt;".
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&cr;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string narrow_text(std::wstring_view text, unsigned code_page) {
    std::string out;
    // The length is passed because a view need not end in a null.
    if (!text.empty()) wide_to_multibyte(text.data(), static_cast<int>(text.size()), out, code_page);
    return out;
}

}  // namespace tovek::tandry
