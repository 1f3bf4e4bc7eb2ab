#pragma once
// What a mesh animation drew last, kept to tell where its next picture differs: per chunk in
// drawing order its texture, material alpha and draw mode and its triangles as drawn (through
// the render matrix), with the matrix, colour and modes of the render.
//
// A pixel's value comes from the chunks covering it, in order. Where the chunk at some place of
// the order differs between two pictures, the pixels outside both its boxes get nothing from it
// in either, so only the boxes of the chunks that differ can change: redrawing those (with every
// chunk) gives the new picture exactly.
//
// A chunk that only drifted from the one kept, each corner less than a pixel, its texture less
// than a texel and its alpha less than one of 255 levels, is not taken: the picture kept holds
// it where it was until the drift adds up to a whole step, and only then are its boxes told.
// The kept picture is what draw_kept() draws, so a redraw of some areas and a redraw of the
// whole give the same picture: a background layer that scrolls a fraction of a pixel at every
// update is drawn where it was when it last moved a step the screen can show, and the sun
// turning in front of it redraws the sun's boxes alone.
//
//     PictureChanges changes;
//     std::vector<Lumo::Rect> areas;
//     if (changes.take(animation, time, matrix, colour, -1, -1, areas) == PictureChange::areas) ...
//     changes.draw_kept(graphics, animation, time, matrix, colour, -1, -1);   // false: render it
#include <cstddef>
#include <vector>

#include "foundation/math_types.h"
#include "framework/display/Color.h"
#include "framework/display/Rect.h"
#include "framework/raster/TriVertex.h"

namespace Lumo {
class Graphics;
class Image;
}  // namespace Lumo

namespace tovek::tandry::a3d {

class Animation;

enum class PictureChange { none, areas, whole };

class PictureChanges {
public:
    // Makes the animation's picture at the time (as Animation::render draws it with these
    // arguments), takes into the picture kept each chunk that differs from its kept one by more
    // than a drift, and says where the kept picture changed: `areas` (in the coordinates drawn
    // into, whole pixels; one per chunk taken, its old and new place) hold every pixel that may
    // change. Another matrix, colour, mode or number of chunks takes the whole new picture.
    // `whole` when the places cannot be told (the first picture, a coordinate that is not
    // finite).
    PictureChange take(Animation& animation, float time, const math::Matrix4F& matrix, const Lumo::Color& colour,
                       int draw_mode, int mode_filter, std::vector<Lumo::Rect>& areas);
    // Draws the picture kept, as Animation::render draws its chunks, when the arguments are
    // those of the last take() and the animation's chunks still have the textures kept; false
    // (nothing drawn) otherwise.
    bool draw_kept(Lumo::Graphics& graphics, Animation& animation, float time, const math::Matrix4F& matrix,
                   const Lumo::Color& colour, int draw_mode, int mode_filter);
    // The next picture counts as changed everywhere.
    void forget() { kept_ = false; }

private:
    struct Chunk {
        const Lumo::Image* texture = nullptr;
        float alpha = 0.0f;
        int draw_mode = 0;
        std::size_t first = 0;
        std::size_t count = 0;
        Lumo::Rect box;
    };
    // The render's arguments but the time: the matrix's x and y parts, colour and modes.
    struct Settings {
        float matrix[6] = {};
        Lumo::Color colour;
        int draw_mode = 0;
        int mode_filter = 0;
        bool operator==(const Settings& other) const;
    };
    struct Picture {
        std::vector<Chunk> chunks;
        std::vector<Lumo::TriVertex> vertices;
        Settings settings;
    };

    static Settings settings_of(const math::Matrix4F& matrix, const Lumo::Color& colour, int draw_mode,
                                int mode_filter);
    // The chunks at the time; false when a coordinate is not finite.
    static bool make(Animation& animation, float time, Picture& picture);
    static bool same_chunk(const Picture& a, const Chunk& x, const Picture& b, const Chunk& y);
    // The same chunk but for corners and texture places that moved by less than a step.
    static bool drifted_chunk(const Picture& a, const Chunk& x, const Picture& b, const Chunk& y);
    // Appends the chunk of `from` and its vertices to `to`.
    static void append_chunk(Picture& to, const Picture& from, const Chunk& chunk);

    Picture kept_picture_;
    Picture next_;
    Picture merged_;
    // Whether a picture is kept; the arguments of the take() that last made one.
    bool kept_ = false;
    float taken_time_ = 0.0f;
    Settings taken_settings_;
};

}  // namespace tovek::tandry::a3d
