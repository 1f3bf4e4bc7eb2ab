// AVX2 build of the unmodulated bilinear spans. Each lane is one pixel: its sample reads the
// 2 x 2 block half a texel up and left of its position, texels whose index (as an unsigned
// number) is not below the texel count read as transparent black, then:
//   store   the sample, opaque;
//   blend   alpha 8 or less keeps the pixel, 240 or more stores the sample opaque; between
//           them, over 8-8-8 pixels s + ((d * (255 - a)) >> 8) per channel, over opaque
//           8-8-8-8 pixels the composite of lanes::OverOpaque, over other 8-8-8-8 pixels
//           the per-pixel composite with its division.
#include "framework/raster/BilinearSpans.h"

#include <atomic>

#include "framework/raster/Avx2Lanes.h"
#include "framework/raster/PixelFormats.h"

namespace Lumo::raster {

namespace {

std::atomic<bool>& Enabled()
{
    static std::atomic<bool> enabled{ProcessorHasAvx2()};
    return enabled;
}

#if defined(HARVORA_AVX2_LANES)

using lanes::Splat;
using lanes::V;

// index < limit for unsigned 32-bit lanes.
LUMO_AVX2 inline V Below(V index, V limit)
{
    const V bias = Splat(0x80000000u);
    return _mm256_cmpgt_epi32(_mm256_xor_si256(limit, bias), _mm256_xor_si256(index, bias));
}

LUMO_AVX2 inline V Texels(const std::uint32_t* bits, V index, V size, V active)
{
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(bits), index,
                                       _mm256_and_si256(active, Below(index, size)), 4);
}

// The samples of the lanes in `active`: colour premultiplied, coverage in the top byte.
LUMO_AVX2 inline V Samples(const TextureView& t, V u, V v, V active)
{
    const V su = _mm256_sub_epi32(u, Splat(0x8000));
    const V sv = _mm256_sub_epi32(v, Splat(0x8000));
    const V width = Splat(t.width);
    const V size = Splat(t.size);
    const V index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(sv, 16), width), _mm256_srai_epi32(su, 16));
    const V below = _mm256_add_epi32(index, width);
    const V one = Splat(1);
    const lanes::Block block{Texels(t.bits, index, size, active),
                             Texels(t.bits, _mm256_add_epi32(index, one), size, active),
                             Texels(t.bits, below, size, active),
                             Texels(t.bits, _mm256_add_epi32(below, one), size, active)};
    const lanes::Sample s = lanes::Weigh(block, lanes::OddFraction(su), lanes::OddFraction(sv));
    return _mm256_or_si256(s.colour, _mm256_slli_epi32(s.coverage, 24));
}

// d scaled by 255 - a per channel, (dc * (255 - a)) >> 8, in its places.
LUMO_AVX2 inline V ScaledRgb(V d, V a)
{
    const V w = _mm256_sub_epi32(Splat(255), a);
    const V pair = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(d, Splat(0x00FF00FF)),
                                                        _mm256_or_si256(w, _mm256_slli_epi32(w, 16))),
                                     8);
    const V green = _mm256_and_si256(_mm256_mullo_epi16(_mm256_srli_epi16(d, 8), w), Splat(0xFF00));
    return _mm256_or_si256(pair, green);
}

template <BilinearSpanKind kKind>
LUMO_AVX2 void Span(std::uint32_t* pixel, std::int32_t count, std::uint32_t u0, std::uint32_t v0, std::uint32_t du,
                    std::uint32_t dv, const TextureView& t)
{
    lanes::EachEight(count, u0, v0, du, dv, [&](int i, V u, V v, V active, bool full) LUMO_AVX2 {
        auto* at = reinterpret_cast<int*>(pixel + i);
        const V c = Samples(t, u, v, active);
        const V opaque = Splat(0xFF000000u);
        if constexpr (kKind == BilinearSpanKind::kStore) {
            if (full)
                _mm256_storeu_si256(reinterpret_cast<V*>(at), _mm256_or_si256(c, opaque));
            else
                _mm256_maskstore_epi32(at, active, _mm256_or_si256(c, opaque));
            return;
        }
        const V d = full ? _mm256_loadu_si256(reinterpret_cast<const V*>(at)) : _mm256_maskload_epi32(at, active);
        const V a = _mm256_srli_epi32(c, 24);
        const V skip = _mm256_cmpgt_epi32(Splat(9), a);
        const V store = _mm256_cmpgt_epi32(a, Splat(239));
        V blended;
        bool divide = false;
        if constexpr (kKind == BilinearSpanKind::kBlendRgb) {
            blended = _mm256_or_si256(_mm256_add_epi32(c, ScaledRgb(d, a)), opaque);
        } else {
            blended = lanes::OverOpaque(d, _mm256_andnot_si256(opaque, c), a);
            const V blendLanes = _mm256_andnot_si256(_mm256_or_si256(skip, store), active);
            const V underTranslucent = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_and_si256(d, opaque), opaque), blendLanes);
            divide = !_mm256_testz_si256(underTranslucent, underTranslucent);
        }
        const V result = _mm256_blendv_epi8(_mm256_blendv_epi8(blended, _mm256_or_si256(c, opaque), store), d, skip);
        if (full)
            _mm256_storeu_si256(reinterpret_cast<V*>(at), result);
        else
            _mm256_maskstore_epi32(at, active, result);
        if (divide) {
            // Over pixels with alpha the composite divides by the combined coverage: those
            // lanes again, one by one, from the samples and the pixels as they were.
            alignas(32) std::uint32_t samples[8];
            alignas(32) std::uint32_t before[8];
            _mm256_store_si256(reinterpret_cast<V*>(samples), c);
            _mm256_store_si256(reinterpret_cast<V*>(before), d);
            const int lanesIn = full ? 8 : count - i;
            for (int k = 0; k < lanesIn; ++k) {
                const std::uint32_t a8 = samples[k] >> 24;
                if (a8 > 8 && a8 < 240 && (before[k] >> 24) != 255) {
                    std::uint32_t& p = pixel[i + k];
                    p = before[k];
                    FormatArgb8888::BlendTexel<true>(p, samples[k], a8);
                }
            }
        }
    });
}

#endif

}  // namespace

bool BilinearSpansEnabled() { return Enabled().load(std::memory_order_relaxed); }

bool EnableBilinearSpans(bool on)
{
    if (on && !ProcessorHasAvx2())
        return false;
    Enabled().store(on, std::memory_order_relaxed);
    return true;
}

void DrawBilinearSpan([[maybe_unused]] BilinearSpanKind kind, [[maybe_unused]] std::uint32_t* pixel,
                      [[maybe_unused]] std::int32_t count, [[maybe_unused]] std::uint32_t u,
                      [[maybe_unused]] std::uint32_t v, [[maybe_unused]] std::uint32_t du,
                      [[maybe_unused]] std::uint32_t dv, [[maybe_unused]] const TextureView& texture)
{
#if defined(HARVORA_AVX2_LANES)
    switch (kind) {
    case BilinearSpanKind::kStore:
        Span<BilinearSpanKind::kStore>(pixel, count, u, v, du, dv, texture);
        break;
    case BilinearSpanKind::kBlendArgb:
        Span<BilinearSpanKind::kBlendArgb>(pixel, count, u, v, du, dv, texture);
        break;
    case BilinearSpanKind::kBlendRgb:
        Span<BilinearSpanKind::kBlendRgb>(pixel, count, u, v, du, dv, texture);
        break;
    }
#endif
}

}  // namespace Lumo::raster
