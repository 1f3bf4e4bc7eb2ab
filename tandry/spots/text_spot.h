#pragma once
// Spots that draw text.
//
// TextSpot lays a wide text out inside its rectangle: lines break at line feeds and at spaces
// (or inside a word, when asked), each line or the whole block is aligned horizontally and the
// block vertically. It can reveal the text gradually: the first characters in full colour, the
// next ones faded. The layout is kept until the text, the font or the size changes.
//
// StringSpot draws one line through a cached text image (with 10 pixels of margin on each
// side), optionally centred on its position or rotated.
//
//     TextSpot caption;
//     caption.set_font(font);
//     caption.set_dimensions({200, 0});
//     caption.set_text(L"Gather the flowers\\nbefore the bees do");   // "\\n" is a line break
//     caption.fit_to_text();
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/Color.h"
#include "tandry/spots/spot.h"

namespace Lumo {
class Font;
class MemoryImage;
}  // namespace Lumo

namespace tovek::tandry {

class TextSpot : public BasicSpot {
public:
    struct Line {
        std::wstring text;
        math::Point2I offset;
    };

    TextSpot();
    ~TextSpot() override;
    TextSpot(const TextSpot&) = delete;
    TextSpot& operator=(const TextSpot&) = delete;

    // Nothing for the text already stored. Otherwise stores it with backslash-n turned into a
    // line feed, "&quot;" into a double quote and backslash-t into four spaces, makes every
    // character visible and calls the change callback.
    void set_text(const std::wstring& text);
    const std::wstring& text() const;
    // Not owned; without a font nothing is laid out or drawn.
    void set_font(Lumo::Font* font);
    Lumo::Font* font() const;
    void set_color(const Lumo::Color& color);
    const Lumo::Color& color() const;
    // Of each line: 0 left, 1 centre (the block alignment is then ignored), 2 right.
    void set_alignment(int alignment);
    // Of the whole block: 0 left / top, 1 centre, 2 right / bottom.
    void set_rect_alignment_hor(int alignment);
    void set_rect_alignment_ver(int alignment);
    // On: a word wider than the spot is cut; off: it runs past the spot's edge.
    void set_break_words(bool on);
    // The first line moves right by x; each line after a line feed by x and down by y.
    void set_indent(const math::Point2I& indent);
    // Laid-out characters drawn in full colour, then `count` more drawn with the colour's
    // alpha times `factor`.
    void set_visible_chars(int count);
    void set_reveal_fade(int count, float factor);
    void set_on_change(std::function<void()> callback);

    // Takes the size of the laid-out text.
    void fit_to_text();
    math::Dimensions2I text_size();
    // Where the laid-out block stands: the spot's rectangle narrowed to the text's size by the
    // alignments.
    math::Rect2 text_rect();
    int line_count();
    // Empty and (0, 0) beyond the count.
    std::wstring line(unsigned index);
    math::Point2I line_offset(unsigned index);

    void on_draw(Lumo::Graphics& graphics) override;
    void on_dimensions_changed() override;

private:
    struct Impl;
    void ensure_layout();
    void layout();
    int line_x(const std::wstring& line_text) const;

    std::unique_ptr<Impl> impl_;
};

class StringSpot : public BasicSpot {
public:
    StringSpot();
    ~StringSpot() override;
    StringSpot(const StringSpot&) = delete;
    StringSpot& operator=(const StringSpot&) = delete;

    void set_text(const std::wstring& text);
    const std::wstring& text() const;
    void set_font(Lumo::Font* font);
    Lumo::Font* font() const;
    void set_color(const Lumo::Color& color);
    // Radians, about the text image's centre.
    void set_angle(float angle);
    // From now on the text is centred horizontally on the position.
    void set_centered();
    bool is_centered() const;
    // The font's width of the text plus 20 by the font's height; (0, 0) without a font or text.
    math::Dimensions2I text_dimensions() const;
    // The rendered text (null until drawn, and after a change of text, font or colour).
    Lumo::MemoryImage* text_image() const;

    // Drawn cut to the spot's width, unless rotated.
    void on_draw(Lumo::Graphics& graphics) override;

private:
    struct Impl;
    void text_changed();
    std::unique_ptr<Impl> impl_;
};

}  // namespace tovek::tandry
