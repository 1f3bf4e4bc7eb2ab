#pragma once
// The reference geometry of the rotated blit, written from its rules apart from the code:
// the box of the turned source cut to the clip, the 16.16 inverse mapping of each box row,
// and the columns whose four texels all lie inside the source. The pixel arithmetic stays
// with each test.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "framework/display/Color.h"
#include "framework/display/Rect.h"

namespace rotationref {

// One rotated blit: position, source part, clip, tint, mode, angle and centre.
struct RotateCall {
    float x, y;
    Lumo::Rect src;
    Lumo::Rect clip;
    Lumo::Color color;
    int mode;
    double angle;
    float cx, cy;
};

// Columns first..last of one row that the span rules allow; false when the row is skipped.
inline bool Span(std::int64_t pos, std::int64_t step, std::int64_t size, bool isU, std::int64_t& first,
                 std::int64_t& last)
{
    if (step < 0) {
        if (pos < 0)
            return false;
        first = std::max(first, (size * 65536 - 163839 - pos) / step);
        last = std::min(last, ((isU ? 32767 : 0) - pos) / step);
    } else if (step == 0) {
        if (pos < 0 || pos >= (size - 1) * 65536)
            return false;
    } else {
        if ((pos >> 16) >= size - 1)
            return false;
        first = std::max(first, (65536 - pos) / step);
        last = std::min(last, (size * 65536 - 98303 - pos) / step);
    }
    return true;
}

// Calls pixel(d, p, fx, fy) for every destination pixel d the blit draws, with the four
// texels p under it and the odd 16-bit fractions fx, fy of its source position. `dest` is
// dw pixels wide, `src` sw; `clip` is the call's clip already cut to the destination.
template <class Pixel>
void Walk(std::vector<std::uint32_t>& dest, int dw, const Lumo::Rect& clip, const std::vector<std::uint32_t>& src,
          int sw, const RotateCall& c, Pixel pixel)
{
    using I64 = std::int64_t;
    using U32 = std::uint32_t;
    const float th = static_cast<float>(c.angle);
    const float co = std::cos(th), si = std::sin(th);
    const float W = static_cast<float>(c.src.width), H = static_cast<float>(c.src.height);
    float minX = 1e7f, minY = 1e7f, maxX = -1e7f, maxY = -1e7f;
    for (auto [u, v] : {std::pair{0.f, 0.f}, {W, 0.f}, {W, H}, {0.f, H}}) {
        const float X = (u - c.cx) * co + c.cx + (v - c.cy) * si + c.x;
        const float Y = (v - c.cy) * co + c.cy - (u - c.cx) * si + c.y;
        minX = std::min(minX, X);
        maxX = std::max(maxX, X);
        minY = std::min(minY, Y);
        maxY = std::max(maxY, Y);
    }
    const double left = std::max<double>(minX, clip.x), top = std::max<double>(minY, clip.y);
    const double right = std::min<double>(maxX, clip.x + clip.width);
    const double bottom = std::min<double>(maxY, clip.y + clip.height);
    if (!(right - left > 0 && bottom - top > 0))
        return;
    const double cosD = std::cos(c.angle), sinD = std::sin(c.angle);
    const I64 cosFix = static_cast<int32_t>(cosD * 65536), sinFix = static_cast<int32_t>(sinD * 65536);
    for (I64 r = 0; static_cast<double>(r) < bottom - top; ++r) {
        const float DX0 = static_cast<float>(static_cast<I64>(left)) - c.cx - c.x;
        const float DY = static_cast<float>(static_cast<I64>(top) + r) - c.cy - c.y;
        const I64 uRow = static_cast<int32_t>((DX0 * cosD - DY * sinD + c.cx) * 65536);
        const I64 vRow = static_cast<int32_t>((DY * cosD + DX0 * sinD + c.cy) * 65536);
        I64 first = 0, last = static_cast<I64>(right - left - 1);
        if (!Span(uRow, cosFix, c.src.width, true, first, last) || !Span(vRow, sinFix, c.src.height, false, first, last))
            continue;
        for (I64 k = first; k <= last; ++k) {
            const I64 u = uRow + k * cosFix, v = vRow + k * sinFix;
            auto texel = [&](I64 col, I64 row) {
                return src[static_cast<std::size_t>((c.src.y + row) * sw + c.src.x + col)];
            };
            const U32 p[4] = {texel(u >> 16, v >> 16), texel((u >> 16) + 1, v >> 16), texel(u >> 16, (v >> 16) + 1),
                              texel((u >> 16) + 1, (v >> 16) + 1)};
            U32& d = dest[static_cast<std::size_t>((static_cast<I64>(top) + r) * dw + static_cast<I64>(left) + k)];
            pixel(d, p, (static_cast<U32>(u) & 0xFFFE) + 1, (static_cast<U32>(v) & 0xFFFE) + 1);
        }
    }
}

}  // namespace rotationref
