#pragma once
// What a mesh animation drew last, kept to tell where its next picture differs: per chunk in
// drawing order its texture, material alpha and draw mode and its triangles as drawn (through
// the render matrix), with the matrix, colour and modes of the render.
//
// A pixel's value comes from the chunks covering it, in order. Where the chunk at some place of
// the order differs between two pictures, the pixels outside both its boxes get nothing from it
// in either, so only the boxes of the chunks that differ can change: redrawing those (with every
// chunk) gives the new picture exactly. Chunks are compared as drawn, to the last bit: a chunk
// that moved by the smallest fraction of a pixel, a texel or an alpha level is a change, so a
// redraw of the areas told is the picture of the animation at its time, pixel for pixel what a
// redraw of the whole gives.
//
//     PictureChanges changes;
//     std::vector<Lumo::Rect> areas;
//     if (changes.take(animation, time, matrix, colour, -1, -1, areas) == PictureChange::areas) ...
#include <cstddef>
#include <vector>

#include "foundation/math_types.h"
#include "framework/display/Color.h"
#include "framework/display/Rect.h"
#include "framework/raster/TriVertex.h"

namespace Lumo {
class Image;
}  // namespace Lumo

namespace tovek::tandry::a3d {

class Animation;

enum class PictureChange { none, areas, whole };

class PictureChanges {
public:
    // Makes the animation's picture at the time (as Animation::render draws it with these
    // arguments), keeps it, and says where it differs from the picture kept before: `areas` (in
    // the coordinates drawn into, whole pixels; one per chunk that differs, its old and new
    // place) hold every pixel that may change. Another matrix, colour, mode or number of chunks
    // gives the places of every chunk. `whole` when the places cannot be told (the first
    // picture, a coordinate that is not finite).
    PictureChange take(Animation& animation, float time, const math::Matrix4F& matrix, const Lumo::Color& colour,
                       int draw_mode, int mode_filter, std::vector<Lumo::Rect>& areas);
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

    Picture kept_picture_;
    Picture next_;
    // Whether a picture is kept.
    bool kept_ = false;
};

}  // namespace tovek::tandry::a3d
