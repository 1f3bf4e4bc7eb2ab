#pragma once
// The framework's abstract font: four vertical metrics, width measurement of wide strings
// and characters, drawing of a wide string through a drawing context, and copying. Bitmap
// fonts (ImageFont) and system fonts (SysFont) derive from it; the drawing context and the
// widgets draw and measure text only through this interface. A drawing context holds a
// font pointer without owning it.
#include <string>

#include "framework/display/Color.h"
#include "framework/display/Rect.h"

namespace Lumo {

class Graphics;

class Font {
public:
    Font() = default;
    Font(const Font& other) = default;
    Font& operator=(const Font& other) = default;
    virtual ~Font() = default;

    virtual int GetAscent() { return ascent; }
    virtual int GetAscentMargin() { return ascentPadding; }
    virtual int GetDescent() { return height - ascent; }
    virtual int GetHeight() { return height; }
    virtual int GetExtraLineSpacing() { return lineSpacingOffset; }
    virtual int GetLineSpacing() { return height + lineSpacingOffset; }

    // Advance width in pixels of the whole string: how far drawing it moves the pen.
    virtual int MeasureString(const std::wstring& text) { (void)text; return 0; }
    virtual int MeasureChar(wchar_t ch) { return MeasureString(std::wstring(1, ch)); }
    // Advance of one character after `previous` (0 for the first of a line), kerning and
    // spacing included where the font has them.
    virtual int MeasureCharAfter(wchar_t ch, wchar_t previous) {
        (void)previous;
        return MeasureChar(ch);
    }

    // Draws with the baseline at y and the left edge at x, in the context's colour and
    // inside its clip rectangle.
    virtual void DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                            const Rect& clip) {
        (void)g; (void)x; (void)y; (void)text; (void)color; (void)clip;
    }

    // A new, independent font of the same kind and appearance; the caller owns it.
    virtual Font* Clone() = 0;

    int ascent = 0;
    int ascentPadding = 0;
    int height = 0;
    int lineSpacingOffset = 0;
};

}  // namespace Lumo
