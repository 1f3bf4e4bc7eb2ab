#pragma once
// Entity decoding of XML text.
//
// Every '&' that has a ';' somewhere after it stands, together with the name up to that ';'
// and the ';', for one character: lt '<', amp '&', gt '>', quot '"', apos '\'', nbsp a plain
// space, cr a line feed, and the character references "&#" decimal digits ";" and "&#x" hex
// digits ";". A reference gives its character as one 16-bit unit; a character above U+FFFF,
// which does not fit one, gives U+FFFD, as the reader does for the same character written in
// UTF-8. A reference to no character XML allows (0, a control character other than tab, line
// feed and carriage return, a surrogate, U+FFFE, U+FFFF, above U+10FFFF) counts as an unknown
// name. An '&' without a ';' after it stays as it is.
#include <string>
#include <string_view>

namespace Lumo {

// One pass over the text; an unknown name gives a lone '&'.
std::wstring DecodeXmlEntities(std::wstring_view text);

// The same, in place; a text without '&' is left as it is, without a copy. False for a text
// holding an unknown name (decoded all the same, each such name a lone '&'): `unknown` (when
// given) then holds the first one as written, from its '&' to its ';'.
bool DecodeXmlEntitiesInPlace(std::wstring& text, std::wstring* unknown = nullptr);

}  // namespace Lumo
