#pragma once
// A 3 x 5 pixel bitmap font for the editor's tests: the letters (lower case shows as upper
// case), the digits, a little punctuation and one character above ASCII (U+00E9), each 4
// pixels wide, space 3. Written as a glyph
// strip and a width file, the form the resource list's fonts with an image take.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/media/ImageFont.h"
#include "framework/media/ImageLib.h"
#include "platform/files.h"

namespace editor_test {

struct TinyGlyph {
    char character;
    const char* rows;  // 5 rows of 3 pixels, '#' set
};

inline const std::vector<TinyGlyph>& tiny_glyphs() {
    static const std::vector<TinyGlyph> glyphs = {
        {'A', ".#.#.#####.##.#"}, {'B', "##.#.###.#.###."}, {'C', ".###..#..#...##"}, {'D', "##.#.##.##.###."},
        {'E', "####..##.#..###"}, {'F', "####..##.#..#.."}, {'G', ".###..#.##.#.##"}, {'H', "#.##.#####.##.#"},
        {'I', "###.#..#..#.###"}, {'J', "..#..#..##.#.#."}, {'K', "#.##.###.#.##.#"}, {'L', "#..#..#..#..###"},
        {'M', "#.########.##.#"}, {'N', "##.#.##.##.##.#"}, {'O', ".#.#.##.##.#.#."}, {'P', "##.#.###.#..#.."},
        {'Q', ".#.#.##.###..##"}, {'R', "##.#.###.#.##.#"}, {'S', ".###...#...###."}, {'T', "###.#..#..#..#."},
        {'U', "#.##.##.##.####"}, {'V', "#.##.##.##.#.#."}, {'W', "#.##.########.#"}, {'X', "#.##.#.#.#.##.#"},
        {'Y', "#.##.#.#..#..#."}, {'Z', "###..#.#.#..###"}, {'0', "####.##.##.####"}, {'1', ".#.##..#..#.###"},
        {'2', "##...#.#.#..###"}, {'3', "##...#.#...###."}, {'4', "#.##.####..#..#"}, {'5', "####..##...###."},
        {'6', ".###..####.####"}, {'7', "###..#.#..#..#."}, {'8', "####.#####.####"}, {'9', "####.####..###."},
        {';', "....#.....#.#.."}, {'.', ".............#."}, {',', "..........#.#.."}, {'_', "............###"},
        {'/', "..#..#.#.#..#.."}, {'-', "......###......"}, {'(', ".#.#..#..#...#."}, {')', ".#...#..#..#.#."},
        {'*', "...#.#.#.#.#..."}, {':', "....#.....#...."}, {'?', "##...#.#.....#."}, {'\'', ".#..#.........."},
        {'!', ".#..#..#.....#."}, {'\xE9', "..#.#.####...##"},
    };
    return glyphs;
}

// The strip: one 4-pixel cell per glyph, white on transparent.
inline std::unique_ptr<Lumo::MemoryImage> tiny_glyph_strip() {
    const std::vector<TinyGlyph>& glyphs = tiny_glyphs();
    const int width = static_cast<int>(glyphs.size()) * 4;
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * 5, 0u);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const std::string rows = glyphs[i].rows;
        for (std::size_t p = 0; p < rows.size() && p < 15; ++p) {
            if (rows[p] == '#') bits[(p / 3) * static_cast<std::size_t>(width) + i * 4 + p % 3] = 0xFFFFFFFFu;
        }
    }
    auto image = std::make_unique<Lumo::MemoryImage>();
    image->SetBits(bits.data(), width, 5);
    return image;
}

// Space width, ascent, then each character with its width.
inline std::string tiny_width_text() {
    std::string text = "3 5\n";
    for (const TinyGlyph& glyph : tiny_glyphs()) text += std::string(1, glyph.character) + " 4\n";
    return text;
}

// Writes "<stem>.png" and "<stem>_widths.txt" into the folder.
inline bool write_tiny_font(const std::string& folder, const std::string& stem = "tiny") {
    const std::unique_ptr<Lumo::MemoryImage> strip = tiny_glyph_strip();
    return Lumo::WritePngImage(folder + "/" + stem + ".png", strip->GetWidth(), strip->GetHeight(), strip->GetBits()) &&
           platform::write_file_atomic(folder + "/" + stem + "_widths.txt", tiny_width_text());
}

// The font keeps its own strip (its copies share it: they must go first).
class TinyFont : public Lumo::ImageFont {
public:
    TinyFont(std::unique_ptr<Lumo::MemoryImage> strip, const Lumo::ImageFont& made)
        : Lumo::ImageFont(made), strip_(std::move(strip)) {}

private:
    std::unique_ptr<Lumo::MemoryImage> strip_;
};

inline std::unique_ptr<Lumo::Font> make_tiny_font(const std::string& width_file) {
    std::unique_ptr<Lumo::MemoryImage> strip = tiny_glyph_strip();
    const std::unique_ptr<Lumo::ImageFont> made = Lumo::ImageFont::ImageFontWithImage(strip.get(), width_file);
    return std::make_unique<TinyFont>(std::move(strip), *made);
}

}  // namespace editor_test
