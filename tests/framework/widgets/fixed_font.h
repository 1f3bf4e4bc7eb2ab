#pragma once
// A font for widget tests: every character from 32 up is `advance` pixels wide, control
// characters 0; drawing fills one cell per character (advance - 1 wide, from the top of
// the line to the baseline) in the drawing colour, so text shows as countable blocks.
#include <string>
#include <vector>

#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"

namespace widgettest {

class FixedFont : public Lumo::Font {
public:
    explicit FixedFont(int charAdvance = 6, int lineHeight = 10, int lineAscent = 8) : advance(charAdvance)
    {
        height = lineHeight;
        ascent = lineAscent;
    }

    int MeasureString(const std::wstring& text) override
    {
        measured += static_cast<long long>(text.size());
        int total = 0;
        for (wchar_t c : text)
            total += c >= 32 ? advance : 0;
        return total;
    }
    void DrawString(Lumo::Graphics* g, int x, int y, const std::wstring& text, const Lumo::Color& color,
                    const Lumo::Rect&) override
    {
        drawn.push_back({text, x, y});
        const Lumo::Color saved = g->GetColor();
        g->SetColor(color);
        int pen = x;
        for (wchar_t c : text) {
            if (c < 32)
                continue;
            g->FillRect(pen, y - ascent, advance - 1, ascent);
            pen += advance;
        }
        g->SetColor(saved);
    }
    Lumo::Font* Clone() override { return new FixedFont(*this); }

    struct Drawn {
        std::wstring text;
        int x;
        int y;
    };
    int advance;
    std::vector<Drawn> drawn;
    // Characters measured so far (a character measured alone counts too).
    long long measured = 0;
};

// Writes exact pixels into an image (a fill through Graphics blends, which may round).
inline void Paint(Lumo::MemoryImage& image, int px, int py, int pw, int ph, const Lumo::Color& c)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    std::vector<std::uint32_t> pixels(image.GetBits(), image.GetBits() + static_cast<std::size_t>(w) * h);
    const std::uint32_t argb = (static_cast<std::uint32_t>(c.alpha) << 24) | (static_cast<std::uint32_t>(c.red) << 16) |
                               (static_cast<std::uint32_t>(c.green) << 8) | static_cast<std::uint32_t>(c.blue);
    for (int row = py; row < py + ph; ++row)
        for (int col = px; col < px + pw; ++col)
            pixels[static_cast<std::size_t>(row) * w + col] = argb;
    // Through SetBits, so the image learns which of its pixels are opaque.
    image.SetBits(pixels.data(), w, h);
}

inline Lumo::MemoryImage Solid(int w, int h, const Lumo::Color& color)
{
    Lumo::MemoryImage image;
    image.CreateEmpty(w, h);
    Paint(image, 0, 0, w, h, color);
    return image;
}

}  // namespace widgettest
