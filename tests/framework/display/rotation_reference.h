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

#include "framework/display/ClampTable.h"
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

using U32 = std::uint32_t;

// The destination after the blit, from the pixel rules of both draw modes, tinted or not.
inline std::vector<std::uint32_t> Expected(std::vector<std::uint32_t> dest, int dw, const std::vector<std::uint32_t>& src,
                                          int sw, const RotateCall& c)
{
    const bool white = Lumo::IsOpaqueWhite(c.color);
    const U32 cr = static_cast<U32>(c.color.red), cg = static_cast<U32>(c.color.green);
    const U32 cb = static_cast<U32>(c.color.blue), ca = static_cast<U32>(c.color.alpha);
    Walk(dest, dw, c.clip, src, sw, c, [&](U32& d, const U32 (&p)[4], U32 fx, U32 fy) {
        const U32 b[4] = {((0x10000 - fx) * (0x10000 - fy)) >> 16, ((0x10000 - fy) * fx) >> 16,
                          ((0x10000 - fx) * fy) >> 16, (fx * fy) >> 16};
        U32 w[4], a = 0, SR = 0, SG = 0, SB = 0;
        for (int i = 0; i < 4; ++i) {
            w[i] = ((p[i] >> 24) * b[i]) >> 16;
            a += w[i];
            SR += ((p[i] >> 16) & 255) * w[i];
            SG += ((p[i] >> 8) & 255) * w[i];
            SB += (p[i] & 255) * w[i];
        }
        const U32 dA = d >> 24, dR = (d >> 16) & 255, dG = (d >> 8) & 255, dB = d & 255;
        if (c.mode == 0) {
            U32 R8 = SR >> 8, G8 = SG >> 8, B8 = SB >> 8, cov = a;
            if (!white) {
                U32 tw, ta = 0, tR = 0, tG = 0, tB = 0;
                for (int i = 0; i < 4; ++i) {
                    tw = (w[i] * ca) >> 8;
                    ta += tw;
                    tR += ((p[i] >> 16) & 255) * tw;
                    tG += ((p[i] >> 8) & 255) * tw;
                    tB += (p[i] & 255) * tw;
                }
                cov = ta;
                R8 = (tR * (cr + 1)) >> 16;
                G8 = ((tG >> 8) * (cg + 1)) >> 8;
                B8 = ((tB >> 8) * (cb + 1)) >> 8;
            }
            if (cov == 0)
                return;
            if (cov > 250) {
                d = 0xFF000000 | (R8 << 16) | (G8 << 8) | B8;
                return;
            }
            const U32 n = 256 - (((256 - cov) * (256 - dA)) >> 8);
            auto ch = [&](U32 c8, U32 dc) { return ((c8 * 256 + (256 - cov) * ((dc * dA) >> 8)) / n) & 0xFF; };
            d = ((n - 1) << 24) | (ch(R8, dR) << 16) | (ch(G8, dG) << 8) | ch(B8, dB);
        } else {
            if (a == 0)
                return;
            U32 addR = SR >> 8, addG = SG >> 8, addB = SB >> 8;
            if (!white) {
                const U32 kR = cr * ca / 255, kG = cg * ca / 255, kB = cb * ca / 255;
                addR = ((SR >> 8) * kR) >> 8;
                addG = (SG * kG) >> 16;
                addB = (SB * kB) >> 16;
            }
            d = (d & 0xFF000000) | (U32{Lumo::kClampTable[dR + addR]} << 16) | (U32{Lumo::kClampTable[dG + addG]} << 8) |
                Lumo::kClampTable[dB + addB];
        }
    });
    return dest;
}

}  // namespace rotationref
