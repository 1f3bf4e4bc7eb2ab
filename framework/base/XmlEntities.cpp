#include "framework/base/XmlEntities.h"

#include <cstdint>

namespace Lumo {

namespace {

constexpr int kNoCharacter = -1;
constexpr int kReplacementCharacter = 0xFFFD;

int DigitValue(wchar_t c, int base) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (base == 16 && c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (base == 16 && c >= L'A' && c <= L'F') return c - L'A' + 10;
    return kNoCharacter;
}

// The character of a reference's text after "&#": decimal digits, or 'x' and hex digits.
int ReferencedCharacter(std::wstring_view digits) {
    int base = 10;
    if (!digits.empty() && digits.front() == L'x') {
        base = 16;
        digits.remove_prefix(1);
    }
    if (digits.empty()) return kNoCharacter;
    std::uint32_t value = 0;
    for (const wchar_t c : digits) {
        const int digit = DigitValue(c, base);
        if (digit < 0) return kNoCharacter;
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        if (value > 0x10FFFF) return kNoCharacter;
    }
    if (value == 0x09 || value == 0x0A || value == 0x0D) return static_cast<int>(value);
    if (value < 0x20 || (value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF)
        return kNoCharacter;
    return value > 0xFFFF ? kReplacementCharacter : static_cast<int>(value);
}

int EntityCharacter(std::wstring_view name) {
    struct Entity {
        std::wstring_view name;
        wchar_t character;
    };
    static constexpr Entity kEntities[] = {
        {L"lt", L'<'},    {L"amp", L'&'},   {L"gt", L'>'}, {L"quot", L'"'},
        {L"apos", L'\''}, {L"nbsp", L' '},  {L"cr", L'\n'},
    };
    for (const Entity& entity : kEntities)
        if (entity.name == name) return entity.character;
    if (!name.empty() && name.front() == L'#') return ReferencedCharacter(name.substr(1));
    return kNoCharacter;
}

// Decodes text into result (which it appends to); an unknown name gives a lone '&'. Answers
// where the first unknown name's '&' is, npos when every name was known.
std::size_t Decode(std::wstring_view text, std::wstring& result) {
    std::size_t firstUnknown = std::wstring_view::npos;
    result.reserve(result.size() + text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t ampersand = text.find(L'&', i);
        result.append(text.substr(i, ampersand - i));
        if (ampersand == std::wstring_view::npos) break;
        i = ampersand;
        const std::size_t semicolon = text.find(L';', i + 1);
        if (semicolon == std::wstring_view::npos) {
            // No later '&' has a ';' after it either: the rest stays as it is. Copying it at
            // once keeps a long run of '&' from being searched again and again.
            result.append(text.substr(i));
            break;
        }
        const int character = EntityCharacter(text.substr(i + 1, semicolon - i - 1));
        if (character == kNoCharacter && firstUnknown == std::wstring_view::npos) firstUnknown = ampersand;
        result.push_back(character == kNoCharacter ? L'&' : static_cast<wchar_t>(character));
        i = semicolon + 1;
    }
    return firstUnknown;
}

}  // namespace

std::wstring DecodeXmlEntities(std::wstring_view text) {
    std::wstring result;
    Decode(text, result);
    return result;
}

bool DecodeXmlEntitiesInPlace(std::wstring& text, std::wstring* unknown) {
    if (text.find(L'&') == std::wstring::npos) return true;
    std::wstring result;
    const std::size_t bad = Decode(text, result);
    if (bad != std::wstring::npos && unknown) unknown->assign(text, bad, text.find(L';', bad) - bad + 1);
    text = std::move(result);
    return bad == std::wstring::npos;
}

}  // namespace Lumo
