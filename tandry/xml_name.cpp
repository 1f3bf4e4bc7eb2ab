/*
 * Tests a text byte by byte against the name characters, with a narrower set for the first byte.
 */
#include "tandry/xml_name.h"

namespace tovek::tandry {

namespace {

bool is_name_start(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool is_name_char(unsigned char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

}  // namespace

// The casts keep bytes from 0x80 up from comparing as negative where char is signed.
bool is_xml_name(std::string_view name) {
    if (name.empty() || !is_name_start(static_cast<unsigned char>(name.front()))) return false;
    for (char c : name) {
        if (!is_name_char(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace tovek::tandry
