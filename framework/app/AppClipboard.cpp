// The clipboard as the application offers it: narrow text (a byte per character) for the
// framework's callers and wide text for the widgets, both UTF-8 at the platform. While a
// demo plays back the real clipboard is neither read nor written: the run must not depend on
// what the user copied meanwhile, so reads give what the recording read.
#include "framework/app/LumoAppBase.h"
#include "platform/clipboard.h"
#include "platform/utf8.h"

namespace Lumo {

namespace {

std::string NarrowToUtf8(const std::string& text)
{
    std::u16string units;
    units.reserve(text.size());
    for (unsigned char byte : text)
        units.push_back(static_cast<char16_t>(byte));
    return platform::utf16_to_utf8(units);
}

// Characters the narrow text cannot hold become '?', as the desktop's own conversion of
// Unicode clipboard text to single-byte text does.
std::string Utf8ToNarrow(const std::string& utf8)
{
    const std::u16string units = platform::utf8_to_utf16(utf8);
    std::string text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        const bool pairStart = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                               units[i + 1] <= 0xDFFF;
        if (pairStart)
            ++i;
        text.push_back(unit <= 0xFF && !pairStart ? static_cast<char>(unit) : '?');
    }
    return text;
}

}  // namespace

void LumoAppBase::SetClipboardText(const std::string& text)
{
    if (playingDemo)
        return;
    platform::set_clipboard_text(NarrowToUtf8(text));
}

std::string LumoAppBase::GetClipboardText() { return Utf8ToNarrow(ClipboardTextUtf8()); }

void LumoAppBase::CopyToClipboard(const std::wstring& text)
{
    if (playingDemo)
        return;
    std::u16string units;
    units.reserve(text.size());
    for (wchar_t unit : text)
        units.push_back(static_cast<char16_t>(unit & 0xFFFF));
    platform::set_clipboard_text(platform::utf16_to_utf8(units));
}

std::wstring LumoAppBase::GetClipboardTextW()
{
    const std::u16string units = platform::utf8_to_utf16(ClipboardTextUtf8());
    return std::wstring(units.begin(), units.end());
}

std::string LumoAppBase::ClipboardTextUtf8()
{
    std::string text = playingDemo ? std::string() : platform::clipboard_text();
    // Recorded into a demo being recorded, replaced by the recorded text in playback.
    DemoRelayString(text);
    return text;
}

}  // namespace Lumo
