#pragma once
// One line of the font job list (content/fonts/fonts.txt): a bitmap font to bake from a face.
//
//     # name       face                  pixels  options
//     sans_bold16  DejaVuSans-Bold.ttf   16      shadow=1,1,0.6 shadow_tag=shadow
//     serif_bold28 DejaVuSerif-Bold.ttf  28      outline=1 outline_color=4A3728
//     digits       DejaVuSans-Bold.ttf   18      strip=+-0123456789%x color=F6C945
//
// Options: chars=<characters> (default: 0x20-0x7E and 0xA0-0xFF), shadow=dx,dy,alpha with
// shadow_tag=<tag> (a black layer beneath the glyphs, drawn only for that tag), outline=<pixels>
// with outline_color=RRGGBB (copies of the glyph layer around it), color=RRGGBB (the glyph
// colour; white by default, tinted when drawn), strip=<characters> (a glyph strip with a width
// file instead of a descriptor).
#include <cstdint>
#include <string>
#include <vector>

namespace harvora::tools {

struct FontJob {
    std::string name;
    std::string face;  // file name inside the face folder
    int pixels = 0;
    std::vector<std::uint8_t> chars;  // in order, each once; the space first
    bool strip = false;
    std::uint32_t color = 0xFFFFFF;

    bool shadow = false;
    int shadowX = 0;
    int shadowY = 0;
    double shadowAlpha = 0;
    std::string shadowTag;

    int outline = 0;
    std::uint32_t outlineColor = 0;
};

// The job of that name in the list; a TableError names the file and line of a bad line, or
// the file when no job has the name. Every line is checked, not only the one asked for.
FontJob ReadFontJob(const std::string& listFile, const std::string& name);

}  // namespace harvora::tools
