#pragma once
// Entity decoding of XML text.
#include <string>
#include <string_view>

namespace Lumo {

// One pass over the text: every '&' that has a ';' somewhere after it is replaced, together
// with the name up to that ';' and the ';', by one character: lt '<', amp '&', gt '>',
// quot '"', apos '\'', nbsp a plain space, cr a line feed. Any other name, numeric references
// included, gives a lone '&'. An '&' without a ';' after it stays as it is.
std::wstring DecodeXmlEntities(std::wstring_view text);
// The same, in place: a text without '&' is left as it is, without a copy.
void DecodeXmlEntitiesInPlace(std::wstring& text);

}  // namespace Lumo
