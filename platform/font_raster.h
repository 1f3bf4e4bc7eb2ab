#pragma once
// System fonts: a face found by fontconfig from a family name, weight and slant, sized in
// pixels and rasterised by FreeType into 8-bit coverage. A style the face lacks (bold,
// italic) is made by emboldening or slanting its outlines. FreeType calls are serialised.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct RasterFontRequest {
    std::string family;
    int pixel_size = 0;
    bool bold = false;
    bool italic = false;
};

struct RasterFontMetrics {
    // Above and below the baseline, whole pixels rounded up.
    int ascent = 0;
    int descent = 0;
    // Top of the underline bar below the baseline, and its thickness, in pixels.
    int underline_offset = 0;
    int underline_thickness = 1;
};

class RasterFont {
public:
    // The face fontconfig matches best; null when the system has no font file at all.
    static std::unique_ptr<RasterFont> open(const RasterFontRequest& request);
    // The first face of that font file, as it is (no emboldening or slant); null when the file
    // is no font or the size is not positive. Tools that bake fonts use it so the output never
    // depends on which fonts the machine has.
    static std::unique_ptr<RasterFont> open_file(const std::string& path, int pixel_size);
    virtual ~RasterFont() = default;

    virtual const RasterFontMetrics& metrics() const = 0;
    // The hinted advance of a character in whole pixels (cached).
    virtual int advance(std::uint32_t code) = 0;
    // Whole pixels added to the advance of `left` when `right` follows it, from the face's
    // kerning table; 0 when the face has none.
    virtual int kerning(std::uint32_t left, std::uint32_t right)
    {
        (void)left;
        (void)right;
        return 0;
    }
    // Adds the character's coverage to an 8-bit buffer (the larger value wins) with its
    // origin at (pen_x, baseline_y); only the part inside `clip_*` of the buffer is touched.
    virtual void render(std::uint32_t code, std::uint8_t* coverage, int stride, int pen_x, int baseline_y,
                        int clip_x, int clip_y, int clip_width, int clip_height) = 0;
    // The font file in use.
    virtual const std::string& file() const = 0;
};

// Makes a font file known to fontconfig for this process (tests use a fixed face).
bool register_font_file(const std::string& path);

}  // namespace platform
