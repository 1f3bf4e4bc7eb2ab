#pragma once
// Entity decoding of XML text.
//
// Every '&' that has a ';' somewhere after it stands, together with the name up to that ';'
// and the ';', for one character: lt '<', amp '&', gt '>', quot '"', apos '\'', nbsp a plain
// space, cr a line feed. Any other name, a numeric character reference such as "&#65;"
// among them, gives a lone '&' (the name and the ';' are dropped). An '&' without a ';' after
// it stays as it is.
#include <string>
#include <string_view>

namespace Lumo {

// One pass over the text.
std::wstring DecodeXmlEntities(std::wstring_view text);

// The same, in place; a text without '&' is left as it is, without a copy.
void DecodeXmlEntitiesInPlace(std::wstring& text);

}  // namespace Lumo
