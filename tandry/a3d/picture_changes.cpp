#include "tandry/a3d/picture_changes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "framework/display/Image.h"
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
    if (is_empty(r)) return;
    to = is_empty(to) ? r : to.Union(r);
}

}  // namespace

bool PictureChanges::make(Animation& animation, float time, const math::Matrix4F& matrix, Picture& picture) {
    animation.get_render_chunks(time);
    const float m0 = matrix.m[0], m1 = matrix.m[1], m4 = matrix.m[4], m5 = matrix.m[5];
    const float m12 = matrix.m[12], m13 = matrix.m[13];
    picture.matrix[0] = m0;
    picture.matrix[1] = m1;
    picture.matrix[2] = m4;
    picture.matrix[3] = m5;
    picture.matrix[4] = m12;
    picture.matrix[5] = m13;
    picture.chunks.clear();
    picture.vertices.clear();
    for (const auto& [depth, source] : animation.chunks()) {
        Chunk chunk;
        chunk.texture = source->material->texture();
        chunk.alpha = source->material->alpha();
        chunk.draw_mode = source->material->draw_mode();
        chunk.first = picture.vertices.size();
        chunk.count = source->vertices.size();
        float left = largest_coordinate, top = largest_coordinate, right = -largest_coordinate,
              bottom = -largest_coordinate;
        for (const Lumo::TriVertex& v : source->vertices) {
            // As Animation::render takes them through the matrix.
            const Lumo::TriVertex drawn{v.x * m0 + v.y * m4 + m12, v.x * m1 + v.y * m5 + m13, v.u, v.v, v.color};
            if (!std::isfinite(drawn.x) || !std::isfinite(drawn.y)) return false;
            left = std::min(left, drawn.x);
            top = std::min(top, drawn.y);
            right = std::max(right, drawn.x);
            bottom = std::max(bottom, drawn.y);
            picture.vertices.push_back(drawn);
        }
        if (chunk.count > 0) {
            const auto clamp = [](float value) { return std::clamp(value, -largest_coordinate, largest_coordinate); };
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

bool PictureChanges::drifted_chunk(const Picture& a, const Chunk& x, const Picture& b, const Chunk& y) {
    if (x.texture != y.texture || !(std::fabs(x.alpha - y.alpha) * 255.0f < 1.0f) || x.draw_mode != y.draw_mode ||
        x.count != y.count)
        return false;
    const float texels_u = x.texture ? static_cast<float>(x.texture->GetWidth()) : 1.0f;
    const float texels_v = x.texture ? static_cast<float>(x.texture->GetHeight()) : 1.0f;
    for (std::size_t i = 0; i < x.count; ++i) {
        const Lumo::TriVertex& p = a.vertices[x.first + i];
        const Lumo::TriVertex& q = b.vertices[y.first + i];
        if (p.color != q.color || !(std::fabs(p.x - q.x) < 1.0f) || !(std::fabs(p.y - q.y) < 1.0f) ||
            !(std::fabs(p.u - q.u) * texels_u < 1.0f) || !(std::fabs(p.v - q.v) * texels_v < 1.0f))
            return false;
    }
    return true;
}

bool PictureChanges::only_drifted() const {
    const Picture& old = kept_picture_;
    const Picture& now = next_;
    if (std::memcmp(old.matrix, now.matrix, sizeof old.matrix) != 0 || !(old.colour == now.colour) ||
        old.draw_mode != now.draw_mode || old.mode_filter != now.mode_filter || old.chunks.size() != now.chunks.size())
        return false;
    bool drifted = false;
    for (std::size_t i = 0; i < now.chunks.size(); ++i) {
        if (same_chunk(old, old.chunks[i], now, now.chunks[i])) continue;
        if (!drifted_chunk(old, old.chunks[i], now, now.chunks[i])) return false;
        drifted = true;
    }
    return drifted;
}

bool PictureChanges::same_chunk(const Picture& a, const Chunk& x, const Picture& b, const Chunk& y) {
    if (x.texture != y.texture || x.alpha != y.alpha || x.draw_mode != y.draw_mode || x.count != y.count) return false;
    // Compared as stored: a vertex drawn the same is stored the same.
    return x.count == 0 ||
           std::memcmp(&a.vertices[x.first], &b.vertices[y.first], x.count * sizeof(Lumo::TriVertex)) == 0;
}

PictureChange PictureChanges::take(Animation& animation, float time, const math::Matrix4F& matrix,
                                   const Lumo::Color& colour, int draw_mode, int mode_filter,
                                   std::vector<Lumo::Rect>& areas) {
    areas.clear();
    next_.colour = colour;
    next_.draw_mode = draw_mode;
    next_.mode_filter = mode_filter;
    if (!make(animation, time, matrix, next_)) {
        kept_ = false;
        return PictureChange::whole;
    }
    if (kept_ && only_drifted()) return PictureChange::none;
    const bool had = kept_;
    std::swap(kept_picture_, next_);
    kept_ = true;
    if (!had) return PictureChange::whole;
    const Picture& old = next_;
    const Picture& now = kept_picture_;
    const bool same_settings = std::memcmp(old.matrix, now.matrix, sizeof old.matrix) == 0 &&
                               old.colour == now.colour && old.draw_mode == now.draw_mode &&
                               old.mode_filter == now.mode_filter;
    const auto add_both = [&](const Chunk* before, const Chunk* after) {
        Lumo::Rect area;
        if (before) add(area, before->box);
        if (after) add(area, after->box);
        if (!is_empty(area)) areas.push_back(area);
    };
    if (!same_settings || old.chunks.size() != now.chunks.size()) {
        for (std::size_t i = 0; i < std::max(old.chunks.size(), now.chunks.size()); ++i)
            add_both(i < old.chunks.size() ? &old.chunks[i] : nullptr, i < now.chunks.size() ? &now.chunks[i] : nullptr);
    } else {
        for (std::size_t i = 0; i < now.chunks.size(); ++i) {
            if (!same_chunk(old, old.chunks[i], now, now.chunks[i])) add_both(&old.chunks[i], &now.chunks[i]);
        }
    }
    return areas.empty() ? PictureChange::none : PictureChange::areas;
}

}  // namespace tovek::tandry::a3d
