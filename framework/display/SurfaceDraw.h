#pragma once
// What the software surface routines share (internal to the display library): the frame
// that locks the image's surface (making it first when needed), draws when it is a 16- or
// 32-bit surface and unlocks; the check of the display's additive tables; the additive rule.
#include <cstddef>
#include <vector>

#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/SurfaceBlend.h"

namespace Lumo::surface {

// Reports whether the surface was reached.
template <class Body>
bool WithLockedSurface(DDImage& image, bool honourNoSoftwareDraw, Body body)
{
    if (honourNoSoftwareDraw && image.noSoftwareDraw)
        return false;
    if (!image.LockSurface())
        return false;
    const Target target = Target::FromDesc(image.lockedDesc);
    if (target.Drawable())
        body(target);
    image.UnlockSurface();
    return true;
}

// The display's additive tables fit the surface: one entry for every sum of two channel
// values (the surface has the display's layout).
inline bool TablesFit(const DDInterface* display, const Target& t)
{
    if (display == nullptr)
        return false;
    auto fits = [](const std::vector<int>& table, const Channel& ch) {
        return ch.bits <= 8 && table.size() == static_cast<std::size_t>(2 * ((1u << ch.bits) - 1) + 1);
    };
    return fits(display->rAddTable, t.r) && fits(display->gAddTable, t.g) && fits(display->bAddTable, t.b);
}

// The additive rule of the surface blits: each channel of the display-format source, scaled
// by its tint factor / 256 when tinted, added to the destination's through the display's
// saturating table. A black source pixel adds nothing and is skipped.
struct AdditiveRule {
    const Target* t;
    const int* rT;
    const int* gT;
    const int* bT;
    bool tinted;
    std::uint32_t fr, fg, fb;
    bool skip(std::uint32_t p) const { return p == 0; }
    std::uint32_t operator()(std::uint32_t d, std::uint32_t p) const
    {
        return Part(d, p, t->r, rT, fr) | Part(d, p, t->g, gT, fg) | Part(d, p, t->b, bT, fb);
    }
    std::uint32_t Part(std::uint32_t d, std::uint32_t p, const Channel& ch, const int* table, std::uint32_t f) const
    {
        std::uint32_t s = (p & ch.mask) >> ch.shift;
        if (tinted)
            s = (s * f) >> 8;
        return static_cast<std::uint32_t>(table[((d & ch.mask) >> ch.shift) + s]) << ch.shift;
    }
};

// The additive rule of a tint (untinted when opaque white); the tables must fit.
inline AdditiveRule MakeAdditiveRule(const Target& t, const DDInterface& display, const Color& color)
{
    const std::uint32_t a = Clamp255(color.alpha);
    return AdditiveRule{&t,
                        display.rAddTable.data(),
                        display.gAddTable.data(),
                        display.bAddTable.data(),
                        !IsOpaqueWhite(color),
                        a * Clamp255(color.red) / 255,
                        a * Clamp255(color.green) / 255,
                        a * Clamp255(color.blue) / 255};
}

}  // namespace Lumo::surface
