#pragma once
// A font for layout tests: every character advances by its entry in `widths` (10 when not
// listed), and every draw is recorded with its text, position and colour instead of
// drawing pixels.
#include <map>
#include <string>
#include <vector>

#include "framework/display/Font.h"
#include "framework/display/Graphics.h"

namespace test_support {

class RecordingFont : public Lumo::Font {
public:
    struct Draw {
        std::wstring text;
        int x;
        int y;
        Lumo::Color color;
        bool operator==(const Draw& o) const { return text == o.text && x == o.x && y == o.y && color == o.color; }
    };

    RecordingFont(int fontAscent = 8, int fontHeight = 11, int extraLineSpacing = 2, int ascentMargin = 1)
    {
        ascent = fontAscent;
        height = fontHeight;
        lineSpacingOffset = extraLineSpacing;
        ascentPadding = ascentMargin;
    }

    int MeasureString(const std::wstring& text) override
    {
        int total = 0;
        for (wchar_t c : text)
            total += Width(c);
        return total;
    }
    void DrawString(Lumo::Graphics*, int x, int y, const std::wstring& text, const Lumo::Color& color,
                    const Lumo::Rect&) override
    {
        draws.push_back({text, x, y, color});
    }
    Lumo::Font* Clone() override { return new RecordingFont(*this); }

    int Width(wchar_t c) const
    {
        const auto found = widths.find(c);
        return found != widths.end() ? found->second : 10;
    }
    // The texts drawn, empty pieces left out.
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const Draw& d : draws) {
            if (!d.text.empty())
                texts.push_back(d.text);
        }
        return texts;
    }

    std::map<wchar_t, int> widths{{L'\n', 0}, {L' ', 5}};
    std::vector<Draw> draws;
};

}  // namespace test_support
