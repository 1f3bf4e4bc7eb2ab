#pragma once
// UTF-8 <-> UTF-16 for text that crosses the platform boundary (typed text, clipboard).
// Malformed UTF-8 becomes U+FFFD: a complete sequence with a forbidden value (overlong, a
// surrogate, above U+10FFFF) as one, and every other byte that cannot start a sequence as
// one. Unpaired UTF-16 surrogates become U+FFFD as well.
#include <string>
#include <string_view>

namespace platform {

std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace platform
