#pragma once
// Shared pieces of the font tests: an application that records its error boxes and hands
// out registered images, a parser that records its statements, a tiny glyph strip whose
// pixels the tests know exactly, and descriptor bytes in UTF-16.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/media/MediaHost.h"
#include "tests/framework/media/media_test_util.h"
#include "framework/base/PathUtils.h"
#include "framework/base/StringUtils.h"
#include "framework/display/DDImage.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/DescParser.h"

namespace font_test {

// The bytes of a descriptor file in UTF-16 with its byte-order mark.
inline std::string Utf16(const std::wstring& text, bool little)
{
    std::string out = little ? std::string("\xFF\xFE", 2) : std::string("\xFE\xFF", 2);
    for (wchar_t c : text) {
        const char lo = static_cast<char>(c & 0xFF);
        const char hi = static_cast<char>((c >> 8) & 0xFF);
        out += little ? std::string{lo, hi} : std::string{hi, lo};
    }
    return out;
}

// Installs itself as the media host (and image host) for its lifetime.
class FontTestApp : public media_test::QuietImageHostOf<Lumo::MediaHost> {
public:
    FontTestApp()
    {
        Lumo::SetMediaHost(this);
        Lumo::SetImageHost(this);
    }
    ~FontTestApp() override
    {
        Lumo::SetMediaHost(nullptr);
        Lumo::SetImageHost(nullptr);
    }

    std::unique_ptr<Lumo::DDImage> CreateImageFromFile(const std::string&, bool) override { return nullptr; }
    Lumo::SoundManager* GetSoundManager() override { return nullptr; }

    void ShowErrorBox(const std::string& text) override { errors.push_back(text); }

    // Registered images are found by their file name, whatever folder they are asked in.
    Lumo::SharedImageRef AcquireSharedImage(const std::string& path, const std::string&, bool* created) override
    {
        requested.push_back(path);
        Lumo::SharedImageRef ref;
        const auto found = images.find(Lumo::StringToUpper(Lumo::GetPathFileName(path)));
        if (found != images.end()) {
            ref = found->second;
            if (created != nullptr)
                *created = true;
        }
        return ref;
    }

    void AddImage(const std::string& name, Lumo::MemoryImage* image) { images[Lumo::StringToUpper(name)] = image; }

    std::vector<std::string> errors;
    std::vector<std::string> requested;
    std::map<std::string, Lumo::MemoryImage*> images;
};

// Runs statements and records them in their text form; the command FAIL fails.
class RecordingParser : public Lumo::DescParserW {
public:
    bool ReportError(const std::wstring& text) override
    {
        errorLines.push_back(currentLine);
        errors.push_back(text);
        return Lumo::DescParserW::ReportError(text);
    }
    bool RunCommand(Lumo::ListDataElement* statement) override
    {
        statements.push_back(ElementToText(statement));
        if (ElementToText(statement->items.front()) == L"FAIL")
            return ReportError(L"Failed");
        return true;
    }

    std::vector<std::wstring> statements;
    std::vector<std::wstring> errors;
    std::vector<int> errorLines;
};

inline std::unique_ptr<Lumo::MemoryImage> MakeImage(int width, int height, std::uint32_t fill = 0)
{
    auto image = std::make_unique<Lumo::MemoryImage>();
    image->CreateEmpty(width, height);
    std::uint32_t* bits = image->GetBits();
    for (int i = 0; i < width * height; ++i)
        bits[i] = fill;
    image->MarkBitsChanged();
    return image;
}

// A glyph strip of 3 x 4 glyphs in 4-pixel cells: glyph i comes from the 12 characters
// of glyphs[i] (rows of 3, top first), '#' giving an opaque white pixel at (4i + x, y).
inline std::unique_ptr<Lumo::MemoryImage> MakeGlyphStrip(const std::vector<std::string>& glyphs)
{
    auto image = MakeImage(static_cast<int>(glyphs.size()) * 4, 4);
    std::uint32_t* bits = image->GetBits();
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 3; ++x) {
                if (glyphs[i][static_cast<std::size_t>(y * 3 + x)] == '#')
                    bits[y * image->GetWidth() + static_cast<int>(i) * 4 + x] = 0xFFFFFFFF;
            }
        }
    }
    image->MarkBitsChanged();
    return image;
}

// An image that draws nothing and records every glyph copy it is asked for.
class RecordingImage : public Lumo::Image {
public:
    struct Blit {
        Lumo::Image* source;
        int x;
        int y;
        Lumo::Rect src;
        Lumo::Color color;
        int drawMode;
    };
    RecordingImage(int width, int height) { SetSize(width, height); }
    void BlitImage(Lumo::Image* source, int x, int y, const Lumo::Rect& srcRect, const Lumo::Color& color,
                   int drawMode) override
    {
        blits.push_back({source, x, y, srcRect, color, drawMode});
    }
    std::vector<Blit> blits;
};

// The pixels of a region as text rows: '#' where the pixel's colour is `ink`, '.' where it
// is `paper`, '?' elsewhere.
inline std::vector<std::string> Picture(Lumo::MemoryImage& image, const Lumo::Rect& r, std::uint32_t ink,
                                        std::uint32_t paper)
{
    std::vector<std::string> rows;
    const std::uint32_t* bits = image.GetBits();
    for (int y = r.y; y < r.y + r.height; ++y) {
        std::string row;
        for (int x = r.x; x < r.x + r.width; ++x) {
            const std::uint32_t p = bits[y * image.GetWidth() + x];
            row += p == ink ? '#' : p == paper ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace font_test
