/*
 * Covers text layout, text substitution and drawing for two kinds of text spot, and the static
 * text control built on one of them. A font with characters of fixed width records its draw calls,
 * so line breaks, positions and fading can be worked out by hand and compared. The spots are
 * tested on their own first; the static text tests then add a skin, properties and time-driven
 * typing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/controls/control.h"
#include "tandry/controls/static_text.h"
#include "tandry/spots/text_spot.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/tandry/support/controls_test_support.h"

namespace {

using namespace tovek::tandry;
using tandry_test::ControlWorld;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

// Ten pixels a character; records the alpha of every string it draws.
class TenPixelFont : public widgettest::FixedFont {
public:
    TenPixelFont() : FixedFont(10, 10, 8) {}
    void DrawString(Lumo::Graphics* g, int x, int y, const std::wstring& text, const Lumo::Color& color,
                    const Lumo::Rect& clip) override {
        // One entry for each call, so alphas[i] belongs to drawn[i] as long as a test clears both
        // lists together.
        alphas.push_back(color.alpha);
        FixedFont::DrawString(g, x, y, text, color, clip);
    }
    // The copy carries the recorded alphas along and records on its own from then on.
    Lumo::Font* Clone() override { return new TenPixelFont(*this); }
    std::vector<int> alphas;
};

std::vector<std::wstring> text_spot_lines(TextSpot& spot) {
    std::vector<std::wstring> lines;
    for (int i = 0; i < spot.line_count(); ++i)
        lines.push_back(spot.line(static_cast<unsigned>(i)));
    return lines;
}

// One layout to check: width is the room for a line in pixels, and size is the widest line by the
// height of all lines.
struct TextLayoutCase {
    const wchar_t* text;
    int width;
    bool break_words;
    std::vector<std::wstring> lines;
    Dimensions2I size;
};

TEST(TextSpotLayout, BreaksAtLineFeedsSpacesAndInsideWords) {
    // "one two" is exactly 70 wide and fits at 70; one pixel less splits it. The space at a wrap
    // is dropped, yet spaces before a line feed stay and count: "ab  " is 40. A word wider than
    // the spot is cut into pieces, or sticks out if break_words is false. A backslash followed by
    // n breaks like a line feed, and an empty text has no lines at all.
    const std::vector<TextLayoutCase> cases = {
        {L"one two three", 70, true, {L"one two", L"three"}, {70, 20}},
        {L"one two three", 69, true, {L"one", L"two", L"three"}, {50, 30}},
        {L"abcdef", 25, true, {L"ab", L"cd", L"ef"}, {20, 30}},
        {L"abcdef", 25, false, {L"abcdef"}, {60, 10}},
        {L"abcdef xy", 25, false, {L"abcdef", L"xy"}, {60, 20}},
        {L"a\nb", 100, true, {L"a", L"b"}, {10, 20}},
        {L"a\\nb", 100, true, {L"a", L"b"}, {10, 20}},
        {L"ab  \ncd", 100, true, {L"ab  ", L"cd"}, {40, 20}},
        {L"aa bb", 40, true, {L"aa", L"bb"}, {20, 20}},
        {L"", 100, true, {}, {0, 0}},
        {L"fits", 40, true, {L"fits"}, {40, 10}},
    };
    TenPixelFont font;
    for (const TextLayoutCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)) + " at " + std::to_string(c.width));
        // A new spot for each case, so no layout carries over to the next.
        TextSpot spot;
        spot.set_font(&font);
        spot.set_break_words(c.break_words);
        spot.set_dimensions({c.width, 100});
        spot.set_text(c.text);
        EXPECT_EQ(text_spot_lines(spot), c.lines);
        EXPECT_EQ(spot.text_size(), c.size);
    }
}

TEST(TextSpotLayout, IndentSpacingAndRelayoutOnResize) {
    TenPixelFont font;
    // Extra pixels between lines, counted once for two lines in the heights below.
    font.lineSpacingOffset = 2;
    TextSpot spot;
    spot.set_font(&font);
    spot.set_dimensions({200, 50});
    spot.set_indent({5, 3});
    spot.set_text(L"ab\ncd");
    EXPECT_EQ(spot.line_count(), 2);
    // The horizontal indent applies to both lines, the vertical one only from the second.
    EXPECT_EQ(spot.line_offset(0), Point2I(5, 0));
    EXPECT_EQ(spot.line_offset(1), Point2I(5, 3));
    // An index past the last line gives (0, 0).
    EXPECT_EQ(spot.line_offset(2), Point2I(0, 0));
    // The indent counts in the width as well: 5 + 20.
    EXPECT_EQ(spot.text_size(), Dimensions2I(25, 25));  // 10 + 2 + (3 + 10)

    spot.set_indent({0, 0});
    spot.set_text(L"ab cd");
    // "ab cd" is 50 wide and fitted on one line at 200; the new width alone wraps it, without
    // setting the text again.
    spot.set_dimensions({30, 50});
    EXPECT_EQ(spot.line_count(), 2);
    // Shrinks to the widest line, 20, and to 10 + 2 + 10 high. A line that fills the width exactly
    // must not wrap again, hence the second line count.
    spot.fit_to_text();
    EXPECT_EQ(spot.dimensions(), Dimensions2I(20, 22));
    EXPECT_EQ(spot.line_count(), 2);
}

TEST(TextSpotText, SubstitutionsAndChangeCallbacks) {
    TextSpot spot;
    int changes = 0;
    spot.set_on_change([&] { ++changes; });
    // Entities become characters, and an escaped tab becomes four spaces.
    spot.set_text(L"&quot;hi&quot; a\\tb");
    EXPECT_EQ(spot.text(), L"\"hi\" a    b");
    spot.set_text(L"x\\ny");
    spot.set_text(L"x\\ny");  // compared with the stored "x\ny": a change again
    EXPECT_EQ(changes, 3);
    // Equal to the stored text as it stands, so the callback is not called.
    spot.set_text(L"x\ny");
    EXPECT_EQ(changes, 3);
}

TEST(TextSpotDrawing, AlignmentsAndTheRevealWithFadedCharacters) {
    TenPixelFont font;
    Lumo::MemoryImage canvas;
    canvas.CreateEmpty(120, 60);
    Lumo::Graphics graphics(&canvas);
    TextSpot spot;
    spot.set_font(&font);
    spot.set_position({10, 5});
    spot.set_dimensions({100, 50});
    spot.set_text(L"abcd ab");
    // 70 pixels of text wrap at 60 into lines of 40 and 20.
    spot.set_dimensions({60, 50});  // "abcd", "ab"

    // Each line is centred by itself: 10 + (60 - 40) / 2 = 20 and 10 + (60 - 20) / 2 = 30.
    spot.set_alignment(1);
    spot.set_rect_alignment_hor(2);  // ignored with centred lines
    spot.draw(graphics);
    ASSERT_EQ(font.drawn.size(), 2u);
    EXPECT_EQ(font.drawn[0].x, 20);
    EXPECT_EQ(font.drawn[1].x, 30);
    EXPECT_EQ(font.drawn[0].y, 13);
    EXPECT_EQ(font.drawn[1].y, 23);
    // The rectangle encloses both lines: it starts where the wider one does.
    EXPECT_EQ(spot.text_rect().top_left, Point2I(20, 5));
    EXPECT_EQ(spot.text_rect().size(), Dimensions2I(40, 20));

    font.drawn.clear();
    spot.set_alignment(0);
    // Now the block is centred as a whole, so both lines start at 20.
    spot.set_rect_alignment_hor(1);
    // Bottom alignment adds the free height, 50 - 20 = 30.
    spot.set_rect_alignment_ver(2);
    spot.draw(graphics);
    EXPECT_EQ(font.drawn[0].x, 20);
    EXPECT_EQ(font.drawn[1].x, 20);
    EXPECT_EQ(font.drawn[0].y, 5 + 8 + 30);
    EXPECT_EQ(spot.text_rect().top_left, Point2I(20, 35));

    // Three visible, two faded at half alpha; the rest is not drawn.
    font.drawn.clear();
    font.alphas.clear();
    spot.set_rect_alignment_hor(0);
    spot.set_rect_alignment_ver(0);
    spot.set_color(Lumo::Color(0, 0, 0, 200));
    // The space lost at the wrap does not count: after "abc", the two faded characters are "d" and
    // the "a" of the next line. They come as separate strings, "d" at 10 + 3 * 10 = 40, with alpha
    // 200 * 0.5 = 100.
    spot.set_visible_chars(3);
    spot.set_reveal_fade(2, 0.5f);
    spot.draw(graphics);
    ASSERT_EQ(font.drawn.size(), 3u);
    EXPECT_EQ(font.drawn[0].text, L"abc");
    EXPECT_EQ(font.drawn[1].text, L"d");
    EXPECT_EQ(font.drawn[1].x, 40);
    EXPECT_EQ(font.drawn[2].text, L"a");
    EXPECT_EQ(font.alphas, (std::vector<int>{200, 100, 100}));

    font.drawn.clear();
    spot.set_visible_chars(0);
    spot.set_reveal_fade(0, 0.5f);
    spot.draw(graphics);
    EXPECT_TRUE(font.drawn.empty());
    // A new text ends the partial reveal and is drawn whole.
    spot.set_text(L"new");
    spot.draw(graphics);
    ASSERT_EQ(font.drawn.size(), 1u);
    EXPECT_EQ(font.drawn[0].text, L"new");
}

TEST(StringSpotDrawing, RendersOnceAfterAChangeAndCutsToItsWidth) {
    TenPixelFont font;
    Lumo::MemoryImage canvas;
    canvas.CreateEmpty(100, 40);
    Lumo::Graphics graphics(&canvas);
    StringSpot spot;
    spot.set_font(&font);
    spot.set_text(L"abc");
    // Three characters make 30, and a margin of 10 on each side makes 50.
    EXPECT_EQ(spot.text_dimensions(), Dimensions2I(50, 10));
    spot.set_dimensions({25, 10});
    spot.set_position({0, 0});
    // The first draw renders the text into an image; the font gets x 10, the margin, not a place
    // on the canvas.
    spot.draw(graphics);
    Lumo::MemoryImage* first = spot.text_image();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(font.drawn.size(), 1u);
    EXPECT_EQ(font.drawn[0].x, 10);
    // Moving and rotating reuse the image, so the font is not called again.
    spot.set_position({30, 0});
    spot.set_angle(0.5f);
    spot.draw(graphics);
    EXPECT_EQ(font.drawn.size(), 1u);
    EXPECT_EQ(spot.text_image(), first);
    // A colour is part of the rendered image, so changing it discards the image until the next
    // draw.
    spot.set_color(Lumo::Color(255, 0, 0));
    EXPECT_EQ(spot.text_image(), nullptr);

    // Cut to the spot's width: the margin and the first character and a half show.
    Lumo::MemoryImage cut;
    cut.CreateEmpty(100, 40);
    Lumo::Graphics cut_graphics(&cut);
    spot.set_angle(0);
    spot.set_position({0, 0});
    spot.draw(cut_graphics);
    // The top byte is alpha. Column 5 is margin, 12 is in the first character, 24 is the last
    // column inside the width of 25, and 25 is just outside.
    EXPECT_EQ(tandry_test::pixel(cut, 5, 1) >> 24, 0u);
    EXPECT_NE(tandry_test::pixel(cut, 12, 1) >> 24, 0u);
    EXPECT_NE(tandry_test::pixel(cut, 24, 1) >> 24, 0u);
    EXPECT_EQ(tandry_test::pixel(cut, 25, 1) >> 24, 0u);

    // Zero width draws nothing unless rotated.
    Lumo::MemoryImage empty;
    empty.CreateEmpty(100, 40);
    Lumo::Graphics empty_graphics(&empty);
    spot.set_dimensions({0, 10});
    // Away from the canvas edges, to leave room for the rotated text.
    spot.set_position({20, 10});
    spot.draw(empty_graphics);
    bool any = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            any = any || (tandry_test::pixel(empty, x, y) >> 24) != 0;
    EXPECT_FALSE(any);
    // The flag is still false and the canvas still blank, so a pixel found below comes from this
    // draw.
    spot.set_angle(3.14159265f);
    spot.draw(empty_graphics);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            any = any || (tandry_test::pixel(empty, x, y) >> 24) != 0;
    EXPECT_TRUE(any);
}

// The label names its font by id; the other entry has none and gets the font registered under its
// own path plus "/font".
const char* static_skin_xml = R"(<root>
  <label dimensions="100; 20" color="255; 0; 0"><font id="FONT_A"/></label>
  <named dimensions="50; 20" color="0; 255; 0"/>
</root>)";
const char* static_texts_xml = R"(<root><label>Hello</label><named>Named</named></root>)";

class StaticTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fonts are registered before the world that takes the resources is built.
        resources_.add_font("FONT_A", new TenPixelFont());
        resources_.add_font("root/named/font", new TenPixelFont());
        world_ = std::make_unique<ControlWorld>(static_skin_xml, static_texts_xml, &resources_);
    }
    void TearDown() override { world_.reset(); }
    tandry_test::TestResources resources_;
    std::unique_ptr<ControlWorld> world_;
};

TEST_F(StaticTextTest, SkinGivesTextFontColourAndSize) {
    StaticText label(nullptr, "root/label");
    EXPECT_EQ(label.text(), L"Hello");
    EXPECT_EQ(label.dimensions(), Dimensions2I(100, 20));
    EXPECT_EQ(label.spot().dimensions(), Dimensions2I(100, 20));
    EXPECT_EQ(label.spot().font(), skin()->find_font("FONT_A"));
    EXPECT_EQ(label.spot().color(), Lumo::Color(255, 0, 0));
    StaticText named(nullptr, "root/named");
    EXPECT_EQ(named.spot().font(), skin()->find_font("root/named/font"));

    // Resizing the control resizes its spot too, so the text wraps to the new width.
    label.set_dimensions({30, 5});
    EXPECT_EQ(label.spot().dimensions(), Dimensions2I(30, 5));
    // 50 pixels of text at a width of 30 make two lines of 20, and the control takes that size.
    label.set_text(L"ab cd");
    label.fit_to_text();
    EXPECT_EQ(label.dimensions(), Dimensions2I(20, 20));
}

TEST_F(StaticTextTest, EditableTextsFollowTheirFontAndColourProperties) {
    // Set before the control is made, since it changes what construction does: text and font start
    // empty and a font property is created, while the size still comes from the skin.
    set_static_text_editable(true);
    StaticText named(nullptr, "root/named");
    EXPECT_EQ(named.text(), L"");
    EXPECT_EQ(named.spot().font(), nullptr);
    EXPECT_EQ(ControlWorld::value("root/named", "font"), "");
    EXPECT_EQ(named.dimensions(), Dimensions2I(50, 20));
    ControlWorld::set("root/named", "font", "FONT_A");
    EXPECT_EQ(named.spot().font(), skin()->find_font("FONT_A"));
    ControlWorld::set("root/named", "color", "0; 0; 255");
    EXPECT_EQ(named.spot().color(), Lumo::Color(0, 0, 255));
    // An unknown name clears the font.
    ControlWorld::set("root/named", "font", "NO_SUCH_FONT");
    EXPECT_EQ(named.spot().font(), nullptr);
}

TEST_F(StaticTextTest, TypingRevealsStepsAndFadesTheNext) {
    StaticText label(nullptr, "root/label");
    label.set_text(L"abcdefghij");
    // Three characters appear for each 0.1 of time.
    label.set_typing(3, 0.1f);
    EXPECT_TRUE(label.is_typing());
    EXPECT_FALSE(label.typing_finished());
    // Two full steps show six characters. The remaining 0.05 is half a step, so the next three are
    // drawn at about half of 255, and "j" not at all.
    label.update_typing(0.25f);
    // The cast relies on the fixture having registered this font class as FONT_A.
    TenPixelFont& font = *static_cast<TenPixelFont*>(label.spot().font());
    font.drawn.clear();
    font.alphas.clear();
    Lumo::MemoryImage canvas;
    canvas.CreateEmpty(120, 30);
    Lumo::Graphics graphics(&canvas);
    label.on_draw(graphics);
    ASSERT_EQ(font.drawn.size(), 2u);
    EXPECT_EQ(font.drawn[0].text, L"abcdef");
    EXPECT_EQ(font.drawn[1].text, L"ghi");
    EXPECT_EQ(font.alphas[0], 255);
    EXPECT_NEAR(font.alphas[1], 127, 1);
    // At 0.35 in all, three steps show nine of the ten characters; the fourth step, at 0.45,
    // covers the last.
    label.update_typing(0.1f);
    EXPECT_FALSE(label.typing_finished());
    label.update_typing(0.1f);
    EXPECT_TRUE(label.typing_finished());

    // A step time of 0 or less turns typing off instead of looping for ever.
    label.set_typing(3, -0.1f);
    EXPECT_FALSE(label.is_typing());
    label.update_typing(1.0f);
    label.set_typing(3, 0);
    label.update_typing(1.0f);
    EXPECT_FALSE(label.is_typing());
}

}  // namespace
