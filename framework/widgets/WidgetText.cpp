// Text helpers of widgets; the caller sets the graphics' font.
#include <algorithm>
#include <cstdlib>

#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/widgets/Widget.h"

namespace Lumo {

namespace {

// Switches colour codes on for one call and back to what they were after it.
class ColorCodesOn {
public:
    // The old setting is read before the body switches codes on. The graphics must not be null and
    // must outlive this object.
    explicit ColorCodesOn(Graphics* graphics) : graphics_(graphics), was_(graphics->GetColorCodes())
    {
        graphics_->SetColorCodes(true);
    }
    ~ColorCodesOn() { graphics_->SetColorCodes(was_); }
    // A copy would restore the setting a second time, possibly over a later change.
    ColorCodesOn(const ColorCodesOn&) = delete;
    ColorCodesOn& operator=(const ColorCodesOn&) = delete;

private:
    Graphics* graphics_;
    bool was_;
};

}  // namespace

Rect Widget::DrawCenteredLine(Graphics* graphics, int y, const std::wstring& text)
{
    Font* font = graphics->GetFont();
    if (font == nullptr)
        return Rect();
    const int w = font->MeasureString(text);
    // A text 60 wide in a widget 200 wide starts at 70; one wider than the widget starts at a
    // negative x and sticks out on both sides.
    const int atX = (width - w) / 2;
    graphics->DrawString(text, atX, y);
    // y is the baseline, so the returned rectangle starts one ascent above it.
    return Rect(atX, y - font->GetAscent(), w, font->GetHeight());
}

Rect Widget::DrawCenteredLineShadowed(Graphics* graphics, int y, const std::wstring& text, const Color& color,
                                      const Color& shadowColor, const Point& offset)
{
    Font* font = graphics->GetFont();
    if (font == nullptr)
        return Rect();
    const int w = font->MeasureString(text);
    const int atX = (width - w) / 2;
    // The shadow goes first so that the text lies over it; the graphics keeps `color` afterwards.
    graphics->SetColor(shadowColor);
    graphics->DrawString(text, atX + offset.x, y + offset.y);
    graphics->SetColor(color);
    graphics->DrawString(text, atX, y);
    // Covers text and shadow together: an offset of (-2, 3) moves the left edge 2 to the left,
    // leaves the top, and adds 2 to the width and 3 to the height.
    return Rect(atX + std::min(offset.x, 0), y + std::min(offset.y, 0) - font->GetAscent(), w + std::abs(offset.x),
                font->GetHeight() + std::abs(offset.y));
}

int Widget::DrawTextAt(Graphics* graphics, const std::wstring& text, int atX, int atY, int width, int justification,
                       bool draw, int first, int count)
{
    // Lives until the call in the return statement is done, so the old setting comes back only
    // after the string is handled.
    ColorCodesOn codes(graphics);
    return graphics->DrawColoredString(text, atX, atY, width, justification, draw, first, count, 0xFFFFFFFF);
}

int Widget::DrawWrappedText(Graphics* graphics, const Rect& rect, const std::wstring& text, int lineSpacing,
                            int justification)
{
    ColorCodesOn codes(graphics);
    return graphics->DrawWordWrapped(rect, text, lineSpacing, justification, nullptr, -1, nullptr);
}

int Widget::MeasureWrappedHeight(Graphics* graphics, int wrapWidth, const std::wstring& text, int lineSpacing)
{
    return graphics->MeasureWrappedHeight(wrapWidth, text, lineSpacing, nullptr);
}

}  // namespace Lumo
