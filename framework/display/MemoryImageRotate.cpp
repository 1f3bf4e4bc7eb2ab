// The rotated, bilinear-filtered blit of MemoryImage (also the float-position plain blit).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "framework/display/BlendMath.h"
#include "framework/display/BlitKernels.h"
#include "framework/display/ClampTable.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/RotatedBlitCore.h"

namespace Lumo {

namespace {

using rotated::ColorSums;
using rotated::Sample;
using rotated::Sums;

// Normal-mode composite of an 8-bit premultiplied colour with coverage a over d.
inline std::uint32_t CompositeNormal(std::uint32_t d, std::uint32_t a, std::uint32_t r8, std::uint32_t g8,
                                     std::uint32_t b8)
{
    // Coverage above 250 counts as full: d is dropped and the result is opaque. Below that, keep
    // is at least 6.
    if (a > 250)
        return 0xFF000000u | (r8 << 16) | (g8 << 8) | b8;
    const std::uint32_t da = d >> 24;
    const std::uint32_t keep = 256 - a;
    if (da == 255) {
        // Over an opaque pixel the blended alpha n below is exactly 256: the divisions are
        // shifts, which the general path's divisions cost several times over.
        const std::uint32_t dr = (((d >> 16) & 0xFF) * 255) >> 8;
        const std::uint32_t dg = (((d >> 8) & 0xFF) * 255) >> 8;
        const std::uint32_t db = ((d & 0xFF) * 255) >> 8;
        const std::uint32_t r = (r8 + ((keep * dr) >> 8)) & 0xFF;
        const std::uint32_t g = (g8 + ((keep * dg) >> 8)) & 0xFF;
        const std::uint32_t b = (b8 + ((keep * db) >> 8)) & 0xFF;
        return 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    // Coverage must not be 0 here: with a = 0 and da = 0, n would be 0 and the divisions below
    // would fail, which is why the writers return early on zero coverage. For a = 128 and da =
    // 128, n is 256 - 64 = 192, stored as alpha 191.
    const std::uint32_t n = 256 - ((keep * (256 - da)) >> 8);
    const std::uint32_t dr = ((((d >> 16) & 0xFF) * da) >> 8);
    const std::uint32_t dg = ((((d >> 8) & 0xFF) * da) >> 8);
    const std::uint32_t db = (((d & 0xFF) * da) >> 8);
    // Dividing by n turns the premultiplied sum back into a straight colour. Over an empty pixel
    // with a = 128 and r8 = 64, n is 128 and r becomes 128.
    const std::uint32_t r = ((r8 * 256 + keep * dr) / n) & 0xFF;
    const std::uint32_t g = ((g8 * 256 + keep * dg) / n) & 0xFF;
    const std::uint32_t b = ((b8 * 256 + keep * db) / n) & 0xFF;
    return ((n - 1) << 24) | (r << 16) | (g << 8) | b;
}

struct NormalPlain {
    // The kernel set's span for 32-bit source bits, when it has one.
    kernels::RotatedNormalSpan span = nullptr;
    void operator()(std::uint32_t& d, const Sample& s) const
    {
        if (s.coverage == 0)
            return;
        const Sums c = ColorSums(s, s.w);
        d = CompositeNormal(d, s.coverage, c.r >> 8, c.g >> 8, c.b >> 8);
    }
    // Returns true when the kernel has drawn the whole run, and false, with nothing written, when
    // the pixels still have to go through operator().
    template <class Texels>
    bool Span(std::uint32_t* dst, int count, const Texels& texels, const rotated::Plan& plan, std::int32_t u,
              std::int32_t v, std::int32_t du, std::int32_t dv) const
    {
        // The test is made at compile time because the bits member used below belongs to this
        // texel type; other types compile straight to the false return.
        if constexpr (std::is_same_v<Texels, blend::BitsTexels>) {
            if (span != nullptr) {
                span(dst, count, texels.bits + plan.origin, static_cast<std::ptrdiff_t>(plan.stride), u, v, du, dv);
                return true;
            }
        }
        return false;
    }
};

struct NormalTinted {
    std::uint32_t cr, cg, cb, ca;
    void operator()(std::uint32_t& d, const Sample& s) const
    {
        std::uint32_t w[4];
        // TintWeights gives both the tinted coverage and the weights w. The colour sums must use
        // w, not s.w, so that colour and coverage carry the same tint alpha.
        const std::uint32_t a = rotated::TintWeights(s, ca, w);
        if (a == 0)
            return;
        const Sums c = ColorSums(s, w);
        // Adding 1 makes a channel of 255 a factor of 256, which leaves the colour unchanged. Red
        // is multiplied before its low bits are dropped, green and blue after, so they can round
        // differently: a sum of 511 with channel 128 gives 1 in red but 0 in green.
        const std::uint32_t r8 = (c.r * (cr + 1)) >> 16;
        const std::uint32_t g8 = ((c.g >> 8) * (cg + 1)) >> 8;
        const std::uint32_t b8 = ((c.b >> 8) * (cb + 1)) >> 8;
        d = CompositeNormal(d, a, r8, g8, b8);
    }
};

// Adds to the colour channels and keeps the destination alpha. The sums index kClampTable
// directly, up to 510 when both parts are 255, so r, g and b must be 8-bit values.
inline std::uint32_t AddSaturated(std::uint32_t d, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (d & 0xFF000000u) | (std::uint32_t{kClampTable[((d >> 16) & 0xFF) + r]} << 16) |
           (std::uint32_t{kClampTable[((d >> 8) & 0xFF) + g]} << 8) | kClampTable[(d & 0xFF) + b];
}

struct AdditivePlain {
    void operator()(std::uint32_t& d, const Sample& s) const
    {
        if (s.coverage == 0)
            return;
        const Sums c = ColorSums(s, s.w);
        d = AddSaturated(d, c.r >> 8, c.g >> 8, c.b >> 8);
    }
};

// kr, kg and kb already contain the tint's alpha, so coverage serves only to skip empty samples.
struct AdditiveTinted {
    std::uint32_t kr, kg, kb;
    void operator()(std::uint32_t& d, const Sample& s) const
    {
        if (s.coverage == 0)
            return;
        const Sums c = ColorSums(s, s.w);
        // These factors get no added 1, so even a factor of 255 darkens slightly: 255 * 255 >> 8
        // is 254.
        d = AddSaturated(d, ((c.r >> 8) * kr) >> 8, (c.g * kg) >> 16, (c.b * kb) >> 16);
    }
};

}  // namespace

// Finds the upright box around the turned rectangle and cuts it to clip. On false, box is left
// unwritten.
bool MemoryImage::ClipRotatedRect(const float& x, const float& y, const Rect& srcRect, const Rect& clip, double angle,
                                  DoubleRect& box, float centerX, float centerY)
{
    const float theta = static_cast<float>(angle);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const float w = static_cast<float>(srcRect.width);
    const float h = static_cast<float>(srcRect.height);
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    float minX = 10000000.0f, minY = 10000000.0f, maxX = -10000000.0f, maxY = -10000000.0f;
    for (const auto& corner : corners) {
        const float u = corner[0] - centerX;
        const float v = corner[1] - centerY;
        // Turns about (centerX, centerY), anticlockwise for positive angles with y pointing down.
        // At a quarter turn about (0, 0), a 10 by 4 rectangle reaches from 0 to 4 in x and from
        // -10 to 0 in y, before x and y are added.
        const float px = u * c + centerX + v * s + x;
        const float py = v * c + centerY - u * s + y;
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    const DoubleRect clipped = DoubleRect(minX, minY, static_cast<double>(maxX) - minX, static_cast<double>(maxY) - minY)
                                   .Intersection(DoubleRect(clip.x, clip.y, clip.width, clip.height));
    // Written as a negation so that a NaN size is rejected too.
    if (!(clipped.width > 0 && clipped.height > 0))
        return false;
    box = clipped;
    return true;
}

// Checks the input, plans the covered area, then picks one pixel writer for the whole blit. Every
// early return comes before any pixel is written, and so skips MarkBitsChanged.
void MemoryImage::BlitRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                              const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    const blend::ResolvedSource resolved = blend::ResolveSource(source, srcRect);
    if (resolved.image == nullptr || !rotated::FiniteCall(angle, x, y, centerX, centerY))
        return;
    rotated::Plan plan;
    const Rect area = clip.Intersection(Rect(0, 0, GetWidth(), GetHeight()));
    if (!rotated::MakePlan(resolved, x, y, centerX, centerY, angle, area, plan))
        return;
    std::uint32_t* dst = GetBits();
    if (dst == nullptr)
        return;
    const blend::SourceTexels texels = blend::SourceTexels::Of(*plan.source);
    if (!texels.Usable())
        return;

    const bool white = IsOpaqueWhite(color);
    const std::uint32_t cr = blend::Channel(color.red), cg = blend::Channel(color.green);
    const std::uint32_t cb = blend::Channel(color.blue), ca = blend::Channel(color.alpha);
    const int width = GetWidth();
    // Rows are stepped in pixels, not bytes, and the product is formed in size_t so that it cannot
    // overflow an int.
    auto rowAt = [dst, width](int y) { return dst + static_cast<std::size_t>(y) * static_cast<std::size_t>(width); };
    // The type of from depends on how the source stores its pixels, so the row loop is compiled
    // for each pairing of texel type and writer, and neither choice is repeated per pixel.
    texels.Visit([&](const auto& from) {
        auto rows = [&](auto write) {
            rotated::RotateRows<std::uint32_t>(width, GetHeight(), rowAt, from, plan, angle, write);
        };
        if (drawMode == kDrawModeNormal) {
            if (white)
                rows(NormalPlain{kernels::Kernels().rotatedNormal});
            else
                rows(NormalTinted{cr, cg, cb, ca});
        } else if (white) {
            // Any mode other than kDrawModeNormal ends up additive.
            rows(AdditivePlain{});
        } else {
            // Folding alpha into the channels once saves a multiplication per pixel: red 200 with
            // alpha 128 gives 200 * 128 / 255 = 100.
            rows(AdditiveTinted{cr * ca / 255, cg * ca / 255, cb * ca / 255});
        }
    });
    MarkBitsChanged();
}

}  // namespace Lumo
