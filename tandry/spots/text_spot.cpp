/*
 * Draws text in two ways. TextSpot breaks its text into lines when they are first needed, keeps
 * them until the text, font or size changes, and draws them with a shown part, a faded part and
 * the rest left out. StringSpot draws one line of text into an image of its own and then draws
 * that image, so it can be rotated; a change of text, font or colour drops the image and the next
 * draw makes it again. Both need a font before they show anything.
 */
#include "tandry/spots/text_spot.h"

#include <algorithm>

#include "framework/base/NumberUtils.h"
#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"

namespace tovek::tandry {

namespace {

// Searches from the beginning after each replacement, so it ends only if the searched text is not
// empty and the replacement does not bring it back.
void replace_until_gone(std::wstring& text, const std::wstring& from, const std::wstring& to) {
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from))
        text.replace(at, from.size(), to);
}

std::wstring without_line_feeds(std::wstring text) {
    text.erase(std::remove(text.begin(), text.end(), L'\n'), text.end());
    return text;
}

}  // namespace

// ---- TextSpot ----

struct TextSpot::Impl {
    std::wstring text;
    Lumo::Font* font = nullptr;
    Lumo::Color color;
    // For alignment, block_hor and block_ver, 1 centres, 2 moves to the far edge and other values
    // keep the near edge. alignment places each line by its own width; block_hor applies only
    // while alignment is neither 1 nor 2 and shifts all lines alike.
    int alignment = 0;
    int block_hor = 0;
    int block_ver = 0;
    int visible = 0;
    int faded = 0;
    float fade_factor = 0.5f;
    math::Dimensions2I text_size{0, 0};
    bool break_words = true;
    math::Point2I indent{0, 0};
    std::function<void()> on_change;
    // Empty means not laid out. Without a font or text a layout leaves it empty, so the next call
    // tries again.
    std::vector<Line> lines;
};

TextSpot::TextSpot() : impl_(std::make_unique<Impl>()) {}
TextSpot::~TextSpot() = default;

void TextSpot::set_text(const std::wstring& text) {
    // Compared with the stored text, whose escapes are already replaced, so text holding an escape
    // counts as changed each time it is set.
    if (text == impl_->text)
        return;
    impl_->text = text;
    replace_until_gone(impl_->text, L"\\n", L"\n");
    replace_until_gone(impl_->text, L"&quot;", L"\"");
    replace_until_gone(impl_->text, L"\\t", L"    ");
    impl_->lines.clear();
    // New text is fully shown; a caller revealing it step by step must set the visible count after
    // the text.
    impl_->visible = static_cast<int>(impl_->text.size());
    if (impl_->on_change)
        impl_->on_change();
}

const std::wstring& TextSpot::text() const { return impl_->text; }

void TextSpot::set_font(Lumo::Font* font) {
    impl_->font = font;
    impl_->lines.clear();
}

Lumo::Font* TextSpot::font() const { return impl_->font; }
void TextSpot::set_color(const Lumo::Color& color) { impl_->color = color; }
const Lumo::Color& TextSpot::color() const { return impl_->color; }
void TextSpot::set_alignment(int alignment) { impl_->alignment = alignment; }
void TextSpot::set_rect_alignment_hor(int alignment) { impl_->block_hor = alignment; }
void TextSpot::set_rect_alignment_ver(int alignment) { impl_->block_ver = alignment; }
void TextSpot::set_break_words(bool on) { impl_->break_words = on; }
void TextSpot::set_indent(const math::Point2I& indent) { impl_->indent = indent; }
void TextSpot::set_visible_chars(int count) { impl_->visible = count; }
void TextSpot::set_reveal_fade(int count, float factor) {
    impl_->faded = count;
    impl_->fade_factor = factor;
}
void TextSpot::set_on_change(std::function<void()> callback) { impl_->on_change = std::move(callback); }

void TextSpot::on_dimensions_changed() { impl_->lines.clear(); }

void TextSpot::ensure_layout() {
    if (impl_->lines.empty())
        layout();
}

void TextSpot::fit_to_text() {
    ensure_layout();
    // A changed size clears the lines through on_dimensions_changed, so the next use lays them out
    // at the new width. A line exactly as wide as the limit still fits, as layout() breaks only
    // above it.
    set_dimensions(impl_->text_size);
}

math::Dimensions2I TextSpot::text_size() {
    ensure_layout();
    return impl_->text_size;
}

math::Rect2 TextSpot::text_rect() {
    const math::Dimensions2I size = text_size();
    const Impl& d = *impl_;
    const math::Dimensions2I room = dimensions();
    // For a spot 100 wide and text 40 wide, centring gives x = 30 and right alignment 60.
    const int hor = d.alignment != 0 ? d.alignment : d.block_hor;
    const int x = hor == 1 ? (room.width - size.width) / 2 : hor == 2 ? room.width - size.width : 0;
    const int y = d.block_ver == 1 ? (room.height - size.height) / 2 : d.block_ver == 2 ? room.height - size.height : 0;
    return math::Rect2(position() + math::Vector2I(x, y), size);
}

int TextSpot::line_count() {
    if (!impl_->text.empty())
        ensure_layout();
    return static_cast<int>(impl_->lines.size());
}

// Reads the lines as they stand and does not lay them out; line_count() does that first. An index
// past the end gives an empty string.
std::wstring TextSpot::line(unsigned index) {
    return index < impl_->lines.size() ? impl_->lines[index].text : std::wstring();
}

math::Point2I TextSpot::line_offset(unsigned index) {
    return index < impl_->lines.size() ? impl_->lines[index].offset : math::Point2I(0, 0);
}

// Breaks at line feeds, at the last space before the width is passed (the space is dropped)
// or, with break_words, before the first character that does not fit. `start` is the index
// before the current line; `consumed` counts the characters taken, dropped ones included.
void TextSpot::layout() {
    Impl& d = *impl_;
    d.lines.clear();
    d.text_size = {0, 0};
    Lumo::Font* font = d.font;
    if (!font)
        return;
    const std::wstring& text = d.text;
    const int count = static_cast<int>(text.size());
    const int limit = dimensions().width;
    int start = -1;
    int last_space = -1;
    int consumed = 0;
    // The first line takes only the horizontal indent. A line after a line feed takes both parts,
    // so indent.y is extra space between paragraphs, and wrapped lines take neither.
    math::Point2I offset(d.indent.x, 0);
    auto push = [&](int from, int length, int dropped) {
        d.lines.push_back({text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(length)), offset});
        consumed += length + dropped;
    };
    for (int i = 0; i < count; ++i) {
        const wchar_t c = text[static_cast<std::size_t>(i)];
        if (c == L' ')
            last_space = i;
        if (c == L'\n') {
            push(start + 1, i - start - 1, 1);
            offset = d.indent;
            start = i;
            last_space = -1;
            continue;
        }
        const std::wstring candidate = text.substr(static_cast<std::size_t>(start + 1), static_cast<std::size_t>(i - start));
        // With 10-pixel characters and a limit of 30, "ab cd" passes the limit at 'c' (40). "ab"
        // is pushed and the space dropped, so consumed is 3, start moves to the space, and "cd" is
        // pushed at the last character.
        if (offset.x + font->MeasureString(candidate) > limit) {
            if (last_space != -1) {
                push(start + 1, last_space - start - 1, 1);
                offset = {0, 0};
                start = last_space;
                last_space = -1;
            } else if (d.break_words) {
                // Character i is left for the next line: start becomes i - 1, and the next
                // candidate begins at i. Without break_words an unbroken word runs past the limit
                // until a space, a line feed or the end.
                push(start + 1, i - 1 - start, 0);
                offset = {0, 0};
                start = i - 1;
            }
        } else if (i == count - 1) {
            push(start + 1, i - start, 0);
            offset = {0, 0};
        }
    }
    // Picks up what the loop did not push, as when the last character itself caused a break: "ab
    // c" in the example above leaves "c". A line feed at the very end counts as consumed and so
    // adds no empty line.
    if (consumed < count)
        d.lines.push_back({text.substr(static_cast<std::size_t>(consumed)), offset});

    const int spacing = font->GetExtraLineSpacing();
    int width = 0;
    int height = 0;
    for (const Line& line : d.lines) {
        width = std::max(width, line.offset.x + font->MeasureString(line.text));
        height += line.offset.y + font->GetHeight() + spacing;
    }
    // Spacing lies between lines only: three lines of height 12 with spacing 2 make 3 x 14 - 2 =
    // 40.
    if (!d.lines.empty())
        height -= spacing;
    d.text_size = {width, height};
}

// Needs a laid-out text and, for alignment 1 or 2, a font; on_draw sees to both. The line's own
// indent is not included and is added by the caller.
int TextSpot::line_x(const std::wstring& line_text) const {
    const Impl& d = *impl_;
    const int px = position().x;
    const int spot_width = dimensions().width;
    if (d.alignment == 1)
        return px + (spot_width - d.font->MeasureString(line_text)) / 2;
    if (d.alignment == 2)
        return px + spot_width - d.font->MeasureString(line_text);
    if (d.block_hor == 1)
        return px + (spot_width - d.text_size.width) / 2;
    if (d.block_hor == 2)
        return px + spot_width - d.text_size.width;
    return px;
}

void TextSpot::on_draw(Lumo::Graphics& graphics) {
    Impl& d = *impl_;
    Lumo::Font* font = d.font;
    if (d.text.empty() || !font)
        return;
    ensure_layout();
    const math::Point2I origin = position();
    const math::Dimensions2I size = dimensions();
    // y is the baseline, hence the ascent; text_size.height was summed with the same steps the
    // loop below takes.
    int y = origin.y + font->GetAscent();
    if (d.block_ver == 1)
        y += (size.height - d.text_size.height) / 2;
    else if (d.block_ver == 2)
        y += size.height - d.text_size.height;
    // Both counts run on across lines, the faded characters following the visible ones. With 3
    // visible and 4 faded, "hello" and "world" show "hel" in full, then "lo" and "wo" faded.
    // Spaces and line feeds dropped by layout() are not in the lines and use up no count.
    int visible = d.visible;
    int faded = d.faded;
    Lumo::Color faded_color = d.color;
    faded_color.alpha = static_cast<int>(d.color.alpha * d.fade_factor);
    // The clip adds the graphics' translation itself, while the x and y given to DrawString leave
    // it out.
    const Lumo::Rect clip(Lumo::TruncateToInt(origin.x + graphics.transX), Lumo::TruncateToInt(origin.y + graphics.transY),
                          size.width + 1, size.height + 1);
    for (const Line& line : d.lines) {
        if (visible == 0 && faded == 0)
            break;
        std::wstring rest = without_line_feeds(line.text);
        int x = line.offset.x + line_x(rest);
        y += line.offset.y;
        const int length = static_cast<int>(rest.size());
        if (visible > 0) {
            if (visible < length) {
                const std::wstring shown = rest.substr(0, static_cast<std::size_t>(visible));
                font->DrawString(&graphics, x, y, shown, d.color, clip);
                const wchar_t next = rest[static_cast<std::size_t>(visible)];
                // The last two terms correct for the pair at the seam, so the faded rest begins
                // where it would stand in an undivided line. If the shown part is 30 wide and the
                // next character measures 10 alone but 9 after it, x moves by 29.
                x += font->MeasureString(shown) + font->MeasureCharAfter(next, shown.back()) - font->MeasureChar(next);
                rest.erase(0, static_cast<std::size_t>(visible));
                visible = 0;
            } else {
                font->DrawString(&graphics, x, y, rest, d.color, clip);
                visible -= length;
                rest.clear();
            }
        }
        if (visible == 0 && faded > 0 && !rest.empty()) {
            const int remaining = static_cast<int>(rest.size());
            if (faded < remaining) {
                font->DrawString(&graphics, x, y, rest.substr(0, static_cast<std::size_t>(faded)), faded_color, clip);
                faded = 0;
            } else {
                font->DrawString(&graphics, x, y, rest, faded_color, clip);
                faded -= remaining;
            }
        }
        y += font->GetHeight() + font->GetExtraLineSpacing();
    }
}

// ---- StringSpot ----

struct StringSpot::Impl {
    std::wstring text;
    Lumo::Font* font = nullptr;
    Lumo::Color color;
    bool centered = false;
    float angle = 0;
    // Made by the first draw that needs it, so text_image() gives null before that and after each
    // reset.
    std::unique_ptr<Lumo::MemoryImage> image;
    math::Dimensions2I text_size{0, 0};
};

StringSpot::StringSpot() : impl_(std::make_unique<Impl>()) {}
StringSpot::~StringSpot() = default;

void StringSpot::text_changed() {
    Impl& d = *impl_;
    // The extra 20 leaves a margin of 10 on either side, matching the x of 10 at which on_draw
    // writes the text.
    d.text_size = d.font && !d.text.empty() ? math::Dimensions2I(d.font->MeasureString(d.text) + 20, d.font->GetHeight())
                                            : math::Dimensions2I(0, 0);
    d.image.reset();
}

void StringSpot::set_text(const std::wstring& text) {
    if (text == impl_->text)
        return;
    impl_->text = text;
    text_changed();
}

const std::wstring& StringSpot::text() const { return impl_->text; }

void StringSpot::set_font(Lumo::Font* font) {
    if (font == impl_->font)
        return;
    impl_->font = font;
    text_changed();
}

Lumo::Font* StringSpot::font() const { return impl_->font; }

void StringSpot::set_color(const Lumo::Color& color) {
    impl_->color = color;
    impl_->image.reset();
}

// The angle is applied when the image is drawn, so the image can stay.
void StringSpot::set_angle(float angle) { impl_->angle = angle; }
void StringSpot::set_centered() { impl_->centered = true; }
bool StringSpot::is_centered() const { return impl_->centered; }
math::Dimensions2I StringSpot::text_dimensions() const { return impl_->text_size; }
Lumo::MemoryImage* StringSpot::text_image() const { return impl_->image.get(); }

void StringSpot::on_draw(Lumo::Graphics& graphics) {
    Impl& d = *impl_;
    if (d.text.empty() || !d.font)
        return;
    if (!d.image) {
        auto image = std::make_unique<Lumo::MemoryImage>();
        // On failure the member stays null, and the next draw tries again.
        if (!image->CreateEmpty(d.text_size.width, d.text_size.height))
            return;
        Lumo::Graphics into(image.get());
        d.font->DrawString(&into, 10, d.font->GetAscent(), d.text, d.color,
                           Lumo::Rect(0, 0, d.text_size.width, d.text_size.height));
        d.image = std::move(image);
    }
    Lumo::MemoryImage* image = d.image.get();
    const Lumo::Rect source(0, 0, std::min(image->GetWidth(), dimensions().width), image->GetHeight());
    const math::Point2I origin = position();
    // When centred, the position's x is the middle of the drawn part, not its left edge: a part 60
    // wide at x = 100 starts at 70.
    const int x = d.centered ? origin.x - source.width / 2 : origin.x;
    // The rotated draw takes the whole image and turns it about the image's centre; only the
    // unrotated one is cut to the spot's width. The height is not cut in either case.
    if (d.angle != 0)
        graphics.DrawImageRotated(image, x, origin.y, d.angle, image->GetWidth() / 2, image->GetHeight() / 2);
    else
        graphics.DrawImageRegion(image, x, origin.y, source);
}

}  // namespace tovek::tandry
