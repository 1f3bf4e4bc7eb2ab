// harvora_fontgen: renders a bitmap font of the sample game from a system font file.
//
//     harvora_fontgen <font file> <family> <pixel size> <output folder> <name>
//
// Writes <name>.png (the glyphs of the characters 32-126 and 161-255 side by side, each as
// wide as its advance, white with the coverage as alpha), <name>.txt (a font descriptor
// with the glyph layer and a shadow layer beneath it, drawn for the tag "shadow") and
// <name>_widths.txt (the same glyphs as a width file for a plain glyph strip). Every file is
// written whole or not at all.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/media/ImageLib.h"
#include "platform/files.h"
#include "platform/font_raster.h"

namespace {

struct Glyph {
    int code;
    int advance;
};

std::vector<int> FontCharacters()
{
    std::vector<int> codes;
    for (int c = 32; c < 127; ++c)
        codes.push_back(c);
    for (int c = 161; c < 256; ++c)
        codes.push_back(c);
    return codes;
}

// The character as a quoted descriptor string (byte b stands for the character b).
std::string Quoted(int code)
{
    if (code == '\'')
        return "\"'\"";
    if (code == '\\')
        return "'\\\\'";
    return "'" + std::string(1, static_cast<char>(code)) + "'";
}

std::string List(const std::vector<std::string>& items)
{
    std::string out = "(";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += items[i];
        out += (i + 1) % 16 == 0 && i + 1 < items.size() ? "\n  " : (i + 1 < items.size() ? " " : "");
    }
    return out + ")";
}

bool Write(const std::string& path, const std::string& bytes)
{
    if (platform::write_file_atomic(path, bytes))
        return true;
    std::fprintf(stderr, "harvora_fontgen: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: harvora_fontgen <font file> <family> <pixel size> <output folder> <name>\n");
        return 2;
    }
    const std::string fontFile = argv[1];
    const int pixelSize = std::atoi(argv[3]);
    const std::string folder = argv[4];
    const std::string name = argv[5];
    if (pixelSize < 4 || pixelSize > 200) {
        std::fprintf(stderr, "harvora_fontgen: pixel size %s is not between 4 and 200\n", argv[3]);
        return 2;
    }
    if (!platform::register_font_file(fontFile)) {
        std::fprintf(stderr, "harvora_fontgen: cannot use the font file %s\n", fontFile.c_str());
        return 1;
    }
    platform::RasterFontRequest request;
    request.family = argv[2];
    request.pixel_size = pixelSize;
    std::unique_ptr<platform::RasterFont> font = platform::RasterFont::open(request);
    if (!font) {
        std::fprintf(stderr, "harvora_fontgen: no face for %s\n", argv[2]);
        return 1;
    }
    if (font->file() != fontFile)
        std::fprintf(stderr, "harvora_fontgen: note: %s matched %s\n", argv[2], font->file().c_str());

    const int ascent = font->metrics().ascent;
    const int height = ascent + font->metrics().descent;
    std::vector<Glyph> glyphs;
    int stripWidth = 0;
    for (int code : FontCharacters()) {
        const int advance = font->advance(static_cast<std::uint32_t>(code));
        glyphs.push_back({code, advance});
        stripWidth += advance;
    }
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(stripWidth) * height, 0);
    int x = 0;
    for (const Glyph& g : glyphs) {
        font->render(static_cast<std::uint32_t>(g.code), coverage.data(), stripWidth, x, ascent, x, 0, g.advance,
                     height);
        x += g.advance;
    }
    std::vector<std::uint32_t> pixels(coverage.size());
    for (std::size_t i = 0; i < coverage.size(); ++i)
        pixels[i] = (static_cast<std::uint32_t>(coverage[i]) << 24) | 0x00FFFFFF;
    platform::make_directories(folder);
    const std::string base = folder + "/" + name;
    if (!Lumo::WritePngImage(base + ".png", stripWidth, height, pixels.data())) {
        std::fprintf(stderr, "harvora_fontgen: cannot write %s.png\n", base.c_str());
        return 1;
    }

    std::vector<std::string> chars;
    std::vector<std::string> widths;
    std::string widthFile = std::to_string(font->advance(' ')) + " " + std::to_string(ascent) + "\n";
    for (const Glyph& g : glyphs) {
        chars.push_back(Quoted(g.code));
        widths.push_back(std::to_string(g.advance));
        if (g.code != ' ')
            widthFile += std::string(1, static_cast<char>(g.code)) + " " + std::to_string(g.advance) + "\n";
    }
    std::string descriptor;
    descriptor += "# " + name + ": " + std::to_string(pixelSize) + " pixels, made by harvora_fontgen\n";
    descriptor += "SetDefaultPointSize " + std::to_string(pixelSize * 72 / 96) + ";\n";
    descriptor += "Define Chars " + List(chars) + ";\n";
    descriptor += "Define Widths " + List(widths) + ";\n";
    descriptor += "CreateHorzSpanRectList Rects (0 0 0 " + std::to_string(height) + ") Widths;\n";
    descriptor += "CreateLayer Main;\nLayerSetImage Main '" + name + ".png';\n";
    descriptor += "LayerSetImageMap Main Chars Rects;\nLayerSetCharWidths Main Chars Widths;\n";
    descriptor += "LayerSetAscent Main " + std::to_string(ascent) + ";\n";
    descriptor += "# A soft shadow one pixel down and right, beneath the glyphs.\n";
    descriptor += "CreateLayerFrom Shadow Main;\nLayerRequireTags Shadow ('shadow');\n";
    descriptor += "LayerSetOffset Shadow (1 1);\nLayerSetColorMult Shadow (0 0 0 0.6);\nLayerSetBaseOrder Shadow -1;\n";
    if (!Write(base + ".txt", descriptor) || !Write(base + "_widths.txt", widthFile))
        return 1;
    return 0;
}
