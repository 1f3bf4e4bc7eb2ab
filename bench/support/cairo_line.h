#pragma once
// The reference of the text-line measures: cairo drawing one 100-character line with a
// FreeType face, as show_text does it (no shaping, one face, no kerning).
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace benchsupport {

inline constexpr char kLineFaceFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr char kTextLine[] =
    "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs! 0123456789 ok";

// An ARGB surface of width x height on which cairo draws kTextLine in white at 10, y with the
// face of kLineFaceFile at `pixelSize`.
struct CairoLine {
    CairoLine(int width, int height, double pixelSize)
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, kLineFaceFile, 0, &face);
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cr = cairo_create(surface);
        fontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
        cairo_set_font_face(cr, fontFace);
        cairo_set_font_size(cr, pixelSize);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
    }
    ~CairoLine()
    {
        cairo_destroy(cr);
        cairo_font_face_destroy(fontFace);
        cairo_surface_destroy(surface);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    CairoLine(const CairoLine&) = delete;
    CairoLine& operator=(const CairoLine&) = delete;

    void Draw(int y)
    {
        cairo_move_to(cr, 10, y);
        cairo_show_text(cr, kTextLine);
        cairo_surface_flush(surface);
    }
    // The three passes of the three-layer font: a shadow beneath, the glyphs, an added glow.
    void DrawThreeLayers(int y)
    {
        cairo_set_source_rgba(cr, 0, 0, 0, 160.0 / 255);
        cairo_move_to(cr, 11, y + 1);
        cairo_show_text(cr, kTextLine);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_move_to(cr, 10, y);
        cairo_show_text(cr, kTextLine);
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        cairo_set_source_rgba(cr, 1, 200.0 / 255, 100.0 / 255, 60.0 / 255);
        cairo_move_to(cr, 10, y);
        cairo_show_text(cr, kTextLine);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_surface_flush(surface);
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    cairo_font_face_t* fontFace = nullptr;
};

}  // namespace benchsupport
