#include "framework/base/XmlEntities.h"

namespace Lumo {

namespace {

// The character of a known entity name; an unknown name gives a lone '&'.
wchar_t EntityCharacter(std::wstring_view name) {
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
    return L'&';
}

// Decodes text into result (which it appends to).
void Decode(std::wstring_view text, std::wstring& result) {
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
        result.push_back(EntityCharacter(text.substr(i + 1, semicolon - i - 1)));
        i = semicolon + 1;
    }
}

}  // namespace

std::wstring DecodeXmlEntities(std::wstring_view text) {
    std::wstring result;
    Decode(text, result);
    return result;
}

void DecodeXmlEntitiesInPlace(std::wstring& text) {
    if (text.find(L'&') == std::wstring::npos) return;
    std::wstring result;
    Decode(text, result);
    text = std::move(result);
}

}  // namespace Lumo
