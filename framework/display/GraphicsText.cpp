// Text operations of the drawing context: single lines, caret colour codes, justification,
// character ranges and word wrapping. Glyphs are drawn and measured by the current font.
#include <algorithm>
#include <cstdint>

#include "framework/display/Font.h"
#include "framework/display/Graphics.h"

namespace Lumo {

namespace {

constexpr wchar_t kCaret = L'^';
// A colour code is a caret, six characters and one more.
constexpr int kCodeLength = 8;

// Anything that is not a hex digit counts as 0, so a malformed colour code still gives a colour
// instead of failing.
int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return 0;
}

// The colour of the code whose six characters start at `at`, with the given alpha.
Color CodeColor(const std::wstring& text, std::size_t at, std::uint32_t oldColor, int alpha)
{
    if (text[at] == L'o') {
        if (text.compare(at, 6, L"oldclr") == 0)
            return Color(static_cast<int>((oldColor >> 16) & 0xFF), static_cast<int>((oldColor >> 8) & 0xFF),
                         static_cast<int>(oldColor & 0xFF), alpha);
        return Color(0, 0, 0, alpha);
    }
    int channels[3];
    // Two hex digits make one channel, high digit first: FF8000 gives 15 * 16 + 15 = 255, then 8 *
    // 16 + 0 = 128, then 0.
    for (int i = 0; i < 3; ++i)
        channels[i] = HexDigit(text[at + 2 * i]) * 16 + HexDigit(text[at + 2 * i + 1]);
    return Color(channels[0], channels[1], channels[2], alpha);
}

}  // namespace

void Graphics::DrawString(const std::wstring& text, int x, int y)
{
    if (font == nullptr)
        return;
    font->DrawString(this, x, y, text, color, clipRect);
}

// Collects plain characters in `piece`, flushes it at each colour code and returns the measured
// width. When drawing, the last code's colour stays in `color` afterwards, which lets
// DrawWordWrapped carry a colour from one line to the next.
int Graphics::DrawColoredString(const std::wstring& text, int x, int y, int width, int justification, bool draw,
                                int offset, int length, std::uint32_t oldColor)
{
    if (font == nullptr)
        return 0;
    if (oldColor == 0xFFFFFFFF)
        oldColor = color.ToInt();
    // Centre (0) and right (1) alignment need the width first, so the method calls itself with
    // justification -1 and no drawing, which cannot recurse again. Text 40 wide in a width of 100
    // moves right by 30 or 60.
    if (draw && (justification == 0 || justification == 1)) {
        const int measured = DrawColoredString(text, x, y, width, -1, false, offset, length, oldColor);
        x += justification == 0 ? (width - measured) / 2 : width - measured;
    }
    const auto textLength = static_cast<long long>(text.size());
    const long long first = std::clamp<long long>(offset, 0, textLength);
    const long long end = length < 0 || first + length > textLength ? textLength : first + length;

    std::wstring piece;
    long long advance = 0;
    for (long long p = first; p < end;) {
        const wchar_t c = text[static_cast<std::size_t>(p)];
        if (c == kCaret && colorCodes) {
            if (p + 1 < end && text[static_cast<std::size_t>(p + 1)] == kCaret) {
                piece.push_back(kCaret);
                p += 2;
                continue;
            }
            // A code cut off by the end stops the walk and its characters are not shown. With
            // `end` at 10 a code may start at 2 at the latest, since it fills 2 to 9.
            if (p > end - kCodeLength)
                break;
            if (draw) {
                // The text before the code is drawn first, while `color` still holds the colour it
                // belongs to.
                DrawString(piece, static_cast<int>(x + advance), y);
                color = CodeColor(text, static_cast<std::size_t>(p + 1), oldColor, color.alpha);
            }
            advance += font->MeasureString(piece);
            piece.clear();
            p += kCodeLength;
            continue;
        }
        piece.push_back(c);
        ++p;
    }
    if (draw)
        DrawString(piece, static_cast<int>(x + advance), y);
    return static_cast<int>(advance + font->MeasureString(piece));
}

// `maxChars` limits the index in the text, not the length of this range: offset 10, length 8 and a
// limit of 15 draw 5 characters. A range the limit leaves without characters gives -1, distinct
// from a width of 0.
int Graphics::DrawColoredStringRange(const std::wstring& text, int x, int y, int width, int justification,
                                     bool draw, int offset, int length, std::uint32_t oldColor, int maxChars)
{
    if (maxChars >= 0) {
        long long count = length;
        if (count < 0)
            count = static_cast<long long>(text.size()) - offset;
        if (static_cast<long long>(offset) + count > maxChars) {
            count = static_cast<long long>(maxChars) - offset;
            if (count <= 0)
                return -1;
        }
        length = static_cast<int>(count);
    }
    return DrawColoredString(text, x, y, width, justification, draw, offset, length, oldColor);
}

// Adds up character widths until a line is too wide, then ends it at the last space or newline, or
// before the current character when the line has neither.
int Graphics::DrawWordWrapped(const Rect& rect, const std::wstring& text, int lineSpacing, int justification,
                              int* widestOut, int maxChars, int* lineOffset)
{
    if (font == nullptr) {
        if (widestOut != nullptr)
            *widestOut = 0;
        return 0;
    }
    const Color startColor = color;
    std::uint32_t oldColor = color.ToInt();
    // Opaque colours go in without their alpha byte, so opaque white is never taken for
    // "the current colour".
    if ((oldColor >> 24) == 0xFF)
        oldColor &= 0x00FFFFFF;

    int yOffset = font->GetAscent() - font->GetAscentMargin();
    if (lineSpacing == -1)
        lineSpacing = font->GetLineSpacing();
    // The first line may continue after text already on it: the offset counts against its width,
    // and later lines start at 0.
    int xOffset = lineOffset != nullptr ? *lineOffset : 0;
    long long lineWidth = xOffset;
    int widest = 0;
    int lineStart = 0;
    int lastBreak = -1;
    wchar_t previous = 0;
    bool stopped = false;
    const int length = static_cast<int>(text.size());

    auto drawLine = [&](int from, int count) {
        return DrawColoredStringRange(text, rect.x + xOffset, rect.y + yOffset, rect.width, justification, true,
                                      from, count, oldColor, maxChars);
    };

    for (int p = 0; p < length;) {
        wchar_t c = text[static_cast<std::size_t>(p)];
        if (c == kCaret && colorCodes && p + 1 < length) {
            // A colour code takes no width, so all of it is skipped; of a doubled caret only the
            // second one is measured.
            if (text[static_cast<std::size_t>(p + 1)] != kCaret) {
                p += kCodeLength;
                continue;
            }
            ++p;
        } else if (c == L' ') {
            lastBreak = p;
        } else if (c == L'\n') {
            // Pushing the width past the rectangle sends a newline through the same path as an
            // overfull line.
            lineWidth = static_cast<long long>(rect.width) + 1;
            lastBreak = p;
        }
        lineWidth += font->MeasureCharAfter(c, previous);
        previous = c;
        if (lineWidth <= rect.width) {
            ++p;
            continue;
        }

        int w = 0;
        if (lastBreak < 0) {
            // A line takes at least one character even when that one does not fit; otherwise `p`
            // would never advance.
            if (p < lineStart + 1)
                p = lineStart + 1;
            w = drawLine(lineStart, p - lineStart);
            if (w < 0) {
                stopped = true;
                break;
            }
            if (lineOffset != nullptr)
                *lineOffset = w;
            lineStart = p;
        } else {
            const int baseline = static_cast<int>(rect.y + yOffset + transY);
            if (baseline >= clipRect.y && baseline < clipRect.y + clipRect.height + lineSpacing)
                drawLine(lineStart, lastBreak - lineStart);
            // The line as drawn: the text up to the break after the offset it started at.
            w = xOffset + DrawColoredString(text, 0, 0, rect.width, -1, false, lineStart, lastBreak - lineStart,
                                            oldColor);
            p = lastBreak + 1;
            // After a break at a space the rest of the run of spaces is dropped, so the next line
            // starts with a word. Spaces after a newline are kept.
            if (text[static_cast<std::size_t>(lastBreak)] == L' ') {
                while (p < length && text[static_cast<std::size_t>(p)] == L' ')
                    ++p;
            }
            lineStart = p;
        }
        widest = std::max(widest, w);
        lastBreak = -1;
        lineWidth = 0;
        previous = 0;
        xOffset = 0;
        yOffset += lineSpacing;
    }

    if (!stopped) {
        // The loop draws a line only when it overflows or meets a newline, so the last text that
        // fitted is still waiting here. A text ending in a newline counts one more, empty line.
        if (lineStart < length) {
            const int w = drawLine(lineStart, length - lineStart);
            if (w >= 0) {
                widest = std::max(widest, w);
                if (lineOffset != nullptr)
                    *lineOffset = w;
                yOffset += lineSpacing;
            }
        } else if (length > 0 && text.back() == L'\n') {
            yOffset += lineSpacing;
            if (lineOffset != nullptr)
                *lineOffset = 0;
        }
    }
    color = startColor;
    if (widestOut != nullptr)
        *widestOut = widest;
    // `yOffset` began at the first baseline and moved one spacing per line; taking one spacing off
    // gives the last baseline, and the descent reaches below it.
    return font->GetDescent() + yOffset - lineSpacing;
}

int Graphics::MeasureWrappedHeight(int width, const std::wstring& text, int lineSpacing, int* widest)
{
    // Wrapping runs on a scratch context without a destination image, so this context's colour
    // stays untouched. Justification -1 skips the extra measuring pass for alignment.
    Graphics scratch(nullptr);
    scratch.SetFont(font);
    return scratch.DrawWordWrapped(Rect(0, 0, width, 0), text, lineSpacing, -1, widest, -1, nullptr);
}

}  // namespace Lumo
