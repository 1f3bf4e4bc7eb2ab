/*
 * Turns a font request into hinted glyph coverage. open() lets MatchFile pick a file through
 * fontconfig, loads it as a FreeType face and hands that to a FreeTypeFont, which works out its
 * metrics once and then loads glyphs one at a time into the face's single glyph slot. The slot and
 * the one FT_Library are shared state, so advance(), kerning(), render() and the functions that
 * open or register fonts hold FontLock() until they are done. The helpers and the FreeTypeFont
 * constructor run with the lock already held and must not take it again.
 */
#include "platform/font_raster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace platform {

namespace {

// One FreeType library for the process; every FreeType and fontconfig call holds the lock.
std::mutex& FontLock()
{
    static std::mutex lock;
    return lock;
}

// Made on the first call. A failed start is remembered as null and not tried again, and both open
// functions then return null.
FT_Library Library()
{
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0)
            made = nullptr;
        return made;
    }();
    return library;
}

// The tolerance keeps floating-point noise from adding a pixel: 14.0000000001 gives 14, while
// 14.48 gives 15.
int CeilPixels(double v) { return static_cast<int>(std::ceil(v - 1e-9)); }

// The file and face index fontconfig matches; false without any font.
bool MatchFile(const RasterFontRequest& request, std::string& file, int& index, bool& embolden, bool& slant)
{
    if (FcInit() == FcFalse)
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, request.pixel_size);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before the match: the first applies the configuration's rules,
    // the second fills in what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return false;
    FcChar8* path = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr;
    if (found) {
        // The path belongs to the match pattern, so it is copied before the pattern is destroyed.
        file = reinterpret_cast<const char*>(path);
        int faceIndex = 0;
        index = FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) == FcResultMatch ? faceIndex : 0;
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        int matchedSlant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_SLANT, 0, &matchedSlant);
        // Fontconfig returns the nearest font, which may lack the style asked for. Demibold and
        // heavier count as bold, oblique counts as italic; a medium match for a bold request is
        // emboldened.
        embolden = request.bold && weight < FC_WEIGHT_DEMIBOLD;
        slant = request.italic && matchedSlant == FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return found;
}

class FreeTypeFont : public RasterFont {
public:
    FreeTypeFont(FT_Face face, std::string file, bool embolden, bool slant)
        : face_(face), file_(std::move(file)), embolden_(embolden), slant_(slant)
    {
        // -1 marks a width not measured yet, since 0 is a possible advance.
        advances_.fill(-1);
        // Pixels per font unit. At 16 pixels and 2048 units per em it is 1/128, so a usWinAscent
        // of 1854 becomes 14.48, rounded up to 15.
        const double scale = static_cast<double>(face_->size->metrics.y_ppem) / face_->units_per_EM;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        // FreeType reports version 0xFFFF when the font has no OS/2 table; the face's general
        // ascender and descender are used then.
        if (os2 != nullptr && os2->version != 0xFFFF && (os2->usWinAscent != 0 || os2->usWinDescent != 0)) {
            metrics_.ascent = CeilPixels(os2->usWinAscent * scale);
            metrics_.descent = CeilPixels(os2->usWinDescent * scale);
        } else {
            metrics_.ascent = CeilPixels(face_->size->metrics.ascender / 64.0);
            // In 1/64 pixel, and negative below the baseline, unlike usWinDescent, so the sign is
            // turned.
            metrics_.descent = CeilPixels(-face_->size->metrics.descender / 64.0);
        }
        if (FT_IS_SCALABLE(face_)) {
            metrics_.underline_offset = std::max(0, static_cast<int>(std::lround(-face_->underline_position * scale)));
            metrics_.underline_thickness =
                std::max(1, static_cast<int>(std::lround(face_->underline_thickness * scale)));
        } else {
            metrics_.underline_offset = 1;
        }
        if (slant_) {
            // About 12 degrees to the right.
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
            // The transform stays with the face and acts on each glyph loaded later. 0x366A is
            // about 0.21 in 16.16 fixed point: a point 10 pixels above the baseline moves about 2
            // pixels right.
            FT_Set_Transform(face_, &shear, nullptr);
        }
    }
    ~FreeTypeFont() override
    {
        // The mutex is not recursive, so a font must not be destroyed by code that already holds
        // it.
        std::lock_guard<std::mutex> guard(FontLock());
        FT_Done_Face(face_);
    }

    const RasterFontMetrics& metrics() const override { return metrics_; }
    const std::string& file() const override { return file_; }

    int kerning(std::uint32_t left, std::uint32_t right) override
    {
        std::lock_guard<std::mutex> guard(FontLock());
        if (!FT_HAS_KERNING(face_))
            return 0;
        FT_Vector delta{0, 0};
        if (FT_Get_Kerning(face_, FT_Get_Char_Index(face_, left), FT_Get_Char_Index(face_, right), FT_KERNING_DEFAULT,
                           &delta) != 0)
            return 0;
        // The distance is in 1/64 pixel; adding 32 rounds to the nearest pixel, so 96 gives 2 and
        // -96 gives -1.
        return static_cast<int>((delta.x + 32) >> 6);
    }

    int advance(std::uint32_t code) override
    {
        std::lock_guard<std::mutex> guard(FontLock());
        if (code < advances_.size() && advances_[code] >= 0)
            return advances_[code];
        // A glyph that cannot be loaded counts as 0 wide, and for codes below 256 that 0 is cached
        // too.
        int value = 0;
        if (LoadGlyph(code))
            value = static_cast<int>((face_->glyph->advance.x + 32) >> 6);
        if (code < advances_.size())
            advances_[code] = value;
        return value;
    }

    void render(std::uint32_t code, std::uint8_t* coverage, int stride, int pen_x, int baseline_y, int clip_x,
                int clip_y, int clip_width, int clip_height) override
    {
        std::lock_guard<std::mutex> guard(FontLock());
        // The order matters: the size is known only once the glyph is loaded, and must be checked
        // before FT_Render_Glyph allocates the bitmap.
        if (!LoadGlyph(code) || !OfDrawableSize(face_->glyph) || FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return;
        const FT_Bitmap& bitmap = face_->glyph->bitmap;
        const int left = pen_x + face_->glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline, buffer rows downwards: a baseline of 20 and
        // a bitmap_top of 12 put the first row at 8.
        const int top = baseline_y - face_->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int y = top + static_cast<int>(row);
            if (y < clip_y || y >= clip_y + clip_height)
                continue;
            const unsigned char* source = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = left + static_cast<int>(col);
                if (x < clip_x || x >= clip_x + clip_width)
                    continue;
                // Gray bitmaps hold a byte per pixel, mono ones a bit, highest first: column 10 is
                // mask 0x20 of byte 1. Other pixel modes leave 0, which changes nothing.
                std::uint8_t value = 0;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                    value = source[col];
                else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    value = (source[col / 8] & (0x80 >> (col % 8))) != 0 ? 255 : 0;
                std::uint8_t& out = coverage[static_cast<long>(y) * stride + x];
                out = std::max(out, value);
            }
        }
    }

private:
    // A damaged font can scale an outline to many thousand pixels a side; the rasteriser would
    // allocate and clear its whole bitmap (hundreds of megabytes, a minute of work) for a few
    // pixels inside the clip. No real glyph spans more than a few ems, so such a glyph is not drawn.
    bool OfDrawableSize(FT_GlyphSlot glyph) const
    {
        if (glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return true;
        FT_BBox box{};
        FT_Outline_Get_CBox(&glyph->outline, &box);
        // In 1/64 pixel, like the box. A 20 pixel font allows 64 * 20 = 1280 pixels a side; sizes
        // under 16 count as 16.
        const long most = 64L * kMostGlyphEms * std::max<long>(face_->size->metrics.y_ppem, 16);
        return box.xMax - box.xMin <= most && box.yMax - box.yMin <= most;
    }

    static constexpr long kMostGlyphEms = 64;

    // Loads (and emboldens when asked) the glyph; caller holds the lock.
    bool LoadGlyph(std::uint32_t code)
    {
        if (FT_Load_Char(face_, code, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
            return false;
        // Emboldening widens the advance too, so advance() measures the same glyph that render()
        // draws.
        if (embolden_)
            FT_GlyphSlot_Embolden(face_->glyph);
        return true;
    }

    FT_Face face_;
    std::string file_;
    bool embolden_;
    bool slant_;
    RasterFontMetrics metrics_;
    std::array<int, 256> advances_{};
};

}  // namespace

std::unique_ptr<RasterFont> RasterFont::open(const RasterFontRequest& request)
{
    std::lock_guard<std::mutex> guard(FontLock());
    FT_Library library = Library();
    if (library == nullptr || request.pixel_size <= 0)
        return nullptr;
    std::string file;
    int index = 0;
    bool embolden = false;
    bool slant = false;
    if (!MatchFile(request, file, index, embolden, slant))
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face) != 0)
        return nullptr;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(request.pixel_size)) != 0) {
        // No FreeTypeFont owns the face yet, so it is freed by hand.
        FT_Done_Face(face);
        return nullptr;
    }
    return std::make_unique<FreeTypeFont>(face, file, embolden, slant);
}

std::unique_ptr<RasterFont> RasterFont::open_file(const std::string& path, int pixel_size)
{
    std::lock_guard<std::mutex> guard(FontLock());
    FT_Library library = Library();
    if (library == nullptr || pixel_size <= 0)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
        return nullptr;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return std::make_unique<FreeTypeFont>(face, path, false, false);
}

bool register_font_file(const std::string& path)
{
    std::lock_guard<std::mutex> guard(FontLock());
    if (FcInit() == FcFalse)
        return false;
    // Null means the current configuration, which MatchFile searches too, so a file must be
    // registered before the open() that should find it.
    return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
}

}  // namespace platform
