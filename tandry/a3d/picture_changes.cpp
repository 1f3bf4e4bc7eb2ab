/*
 * Tells which rectangles of an animation's picture changed since the last call. take() records the
 * render settings in next_, lets make() turn the animation's chunks into drawn triangles with
 * boxes, and compares the result with kept_picture_. The settings have to be stored first, because
 * make() reads the matrix from them. The two pictures are then swapped, so the new one becomes the
 * base of the next comparison.
 */
#include "tandry/a3d/picture_changes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "tandry/a3d/animation.h"
#include "tandry/a3d/material.h"

namespace tovek::tandry::a3d {

namespace {

// A triangle's pixels lie within its vertices' box widened by this much (the rasteriser's
// rounding and the drawing's translation by a fraction of a pixel).
constexpr int box_margin = 2;
// Beyond this the rasteriser draws nothing of a triangle.
constexpr float largest_coordinate = 4194304.0f;

bool is_empty(const Lumo::Rect& r) { return r.width <= 0 || r.height <= 0; }

void add(Lumo::Rect& to, const Lumo::Rect& r) {
    // An empty rectangle is left out of the union, as its corner would otherwise stretch the area.
    if (is_empty(r)) return;
    to = is_empty(to) ? r : to.Union(r);
}

}  // namespace

PictureChanges::Settings PictureChanges::settings_of(const math::Matrix4F& matrix, const Lumo::Color& colour,
                                                     int draw_mode, int mode_filter) {
    Settings settings;
    // These six elements give x' = x * m0 + y * m4 + m12 and y' = x * m1 + y * m5 + m13. Matrices
    // that differ elsewhere count as the same setting.
    settings.matrix[0] = matrix.m[0];
    settings.matrix[1] = matrix.m[1];
    settings.matrix[2] = matrix.m[4];
    settings.matrix[3] = matrix.m[5];
    settings.matrix[4] = matrix.m[12];
    settings.matrix[5] = matrix.m[13];
    settings.colour = colour;
    settings.draw_mode = draw_mode;
    settings.mode_filter = mode_filter;
    return settings;
}

bool PictureChanges::Settings::operator==(const Settings& other) const {
    // Comparing bytes makes 0.0 and -0.0 differ, which at worst costs a needless redraw.
    return std::memcmp(matrix, other.matrix, sizeof matrix) == 0 && colour == other.colour &&
           draw_mode == other.draw_mode && mode_filter == other.mode_filter;
}

bool PictureChanges::make(Animation& animation, float time, Picture& picture) {
    animation.get_render_chunks(time);
    const float* m = picture.settings.matrix;
    const float m0 = m[0], m1 = m[1], m4 = m[2], m5 = m[3], m12 = m[4], m13 = m[5];
    picture.chunks.clear();
    picture.vertices.clear();
    for (const auto& [depth, source] : animation.chunks()) {
        Chunk chunk;
        chunk.texture = source->material->texture();
        chunk.alpha = source->material->alpha();
        chunk.draw_mode = source->material->draw_mode();
        // An offset instead of a pointer, since the shared vertex list may reallocate while it
        // grows.
        chunk.first = picture.vertices.size();
        chunk.count = source->vertices.size();
        // The box starts inside out so that the first vertex replaces the limits; a chunk without
        // vertices keeps its default box.
        float left = largest_coordinate, top = largest_coordinate, right = -largest_coordinate,
              bottom = -largest_coordinate;
        for (const Lumo::TriVertex& v : source->vertices) {
            // As Animation::render takes them through the matrix.
            const Lumo::TriVertex drawn{v.x * m0 + v.y * m4 + m12, v.x * m1 + v.y * m5 + m13, v.u, v.v, v.color};
            // Leaves the picture partly filled, so the caller must not keep it.
            if (!std::isfinite(drawn.x) || !std::isfinite(drawn.y)) return false;
            left = std::min(left, drawn.x);
            top = std::min(top, drawn.y);
            right = std::max(right, drawn.x);
            bottom = std::max(bottom, drawn.y);
            picture.vertices.push_back(drawn);
        }
        if (chunk.count > 0) {
            // Casting a float outside the range of int is undefined, so the limits are clamped
            // before the cast.
            const auto clamp = [](float value) { return std::clamp(value, -largest_coordinate, largest_coordinate); };
            // Drawn x from 10.3 to 20.6 gives 10 - 2 = 8 and 21 + 2 = 23, a box 15 wide.
            const int x0 = static_cast<int>(std::floor(clamp(left))) - box_margin;
            const int y0 = static_cast<int>(std::floor(clamp(top))) - box_margin;
            const int x1 = static_cast<int>(std::ceil(clamp(right))) + box_margin;
            const int y1 = static_cast<int>(std::ceil(clamp(bottom))) + box_margin;
            chunk.box = Lumo::Rect(x0, y0, x1 - x0, y1 - y0);
        }
        picture.chunks.push_back(chunk);
    }
    return true;
}

bool PictureChanges::same_chunk(const Picture& a, const Chunk& x, const Picture& b, const Chunk& y) {
    // Equal counts are needed before the vertices are compared, as one length serves both sides.
    // Textures are compared by address.
    if (x.texture != y.texture || x.alpha != y.alpha || x.draw_mode != y.draw_mode || x.count != y.count) return false;
    // Compared as stored: a vertex drawn the same is stored the same.
    return x.count == 0 ||
           std::memcmp(&a.vertices[x.first], &b.vertices[y.first], x.count * sizeof(Lumo::TriVertex)) == 0;
}

PictureChange PictureChanges::take(Animation& animation, float time, const math::Matrix4F& matrix,
                                   const Lumo::Color& colour, int draw_mode, int mode_filter,
                                   std::vector<Lumo::Rect>& areas) {
    areas.clear();
    next_.settings = settings_of(matrix, colour, draw_mode, mode_filter);
    if (!make(animation, time, next_)) {
        // next_ is incomplete here and is not swapped in; with nothing kept, the next picture that
        // succeeds is reported as whole.
        forget();
        return PictureChange::whole;
    }
    // The old place needs redrawing too, to remove what the chunk left there. A box from x = 8 to
    // 23 that moves right by 10 gives one area from 8 to 33.
    const auto add_both = [&](const Chunk* before, const Chunk* after) {
        Lumo::Rect area;
        if (before) add(area, before->box);
        if (after) add(area, after->box);
        if (!is_empty(area)) areas.push_back(area);
    };
    if (!kept_) {
        std::swap(kept_picture_, next_);
        kept_ = true;
        return PictureChange::whole;
    }
    const Picture& old = kept_picture_;
    const Picture& now = next_;
    // Colour and modes of the render are not stored in the chunks, so comparing chunks would miss
    // a change in them. Chunks are paired by place, and one without a partner adds its own box.
    if (!(old.settings == now.settings) || old.chunks.size() != now.chunks.size()) {
        for (std::size_t i = 0; i < std::max(old.chunks.size(), now.chunks.size()); ++i)
            add_both(i < old.chunks.size() ? &old.chunks[i] : nullptr, i < now.chunks.size() ? &now.chunks[i] : nullptr);
    } else {
        for (std::size_t i = 0; i < now.chunks.size(); ++i) {
            if (!same_chunk(old, old.chunks[i], now, now.chunks[i])) add_both(&old.chunks[i], &now.chunks[i]);
        }
    }
    // Swapping reuses the storage of both pictures; it comes last because old and now refer to
    // these members.
    std::swap(kept_picture_, next_);
    return areas.empty() ? PictureChange::none : PictureChange::areas;
}

}  // namespace tovek::tandry::a3d
