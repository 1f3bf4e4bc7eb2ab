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
// A picture whose chunks only drifted from the one kept, each corner less than a pixel, its
// texture less than a texel and its alpha less than one of 255 levels, counts as unchanged and
// is not kept: the drift adds up against the picture kept until it reaches a whole step, or
// something else changes, and its areas are then told. A background layer that scrolls a
// fraction of a pixel at every update is so redrawn only when it has moved by a step the screen
// can show; meanwhile the screen shows it less than that step behind (and a part redrawn for
// another reason shows it where it is).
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
}

namespace tovek::tandry::a3d {

class Animation;

enum class PictureChange { none, areas, whole };

class PictureChanges {
public:
    // Keeps the animation's picture at the time (as Animation::render draws it with these
    // arguments) in place of the one kept, and says where the two differ: `areas` (in the
    // coordinates drawn into, whole pixels; one per chunk that differs, its old and new place)
    // hold every pixel that may change. `whole` when the places cannot be told (the first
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
    struct Picture {
        std::vector<Chunk> chunks;
        std::vector<Lumo::TriVertex> vertices;
        float matrix[6] = {};
        Lumo::Color colour;
        int draw_mode = 0;
        int mode_filter = 0;
    };

    // False when a coordinate is not finite.
    static bool make(Animation& animation, float time, const math::Matrix4F& matrix, Picture& picture);
    static bool same_chunk(const Picture& a, const Chunk& x, const Picture& b, const Chunk& y);
    // The next picture differs from the kept one only in chunks that drifted.
    bool only_drifted() const;
    // The same chunk but for corners and texture places that moved by less than a step.
    static bool drifted_chunk(const Picture& a, const Chunk& x, const Picture& b, const Chunk& y);

    Picture kept_picture_;
    Picture next_;
    bool kept_ = false;
};

}  // namespace tovek::tandry::a3d
