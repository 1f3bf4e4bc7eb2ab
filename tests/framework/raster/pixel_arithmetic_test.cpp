// The shortcuts the drawing variants take must give exactly what the plain formulas give.

#include <gtest/gtest.h>

#include <vector>

#include "framework/raster/PixelFormats.h"
#include "framework/raster/TextureSampling.h"
#include "tests/framework/raster/raster_test_support.h"

namespace Lumo {
namespace {

TEST(PixelArithmetic, DivisionByCoverageIsExact)
{
    // Starts at 1 because a division by 0 has no quotient to compare. The last divisor is 256
    // itself, so the reciprocal table must have an entry at that index.
    for (uint32_t d = 1; d <= 256; ++d) {
        const uint64_t reciprocal = raster::kCoverageReciprocals[d];
        for (uint32_t n = 0; n < (1u << 17); ++n) {
            ASSERT_EQ(raster::DivideByCoverage(n, reciprocal), n / d) << n << " / " << d;
        }
    }
}

TEST(PixelArithmetic, VectorBilinearSampleMatchesThePlainOne)
{
#if defined(__SSE2__)
    raster_test::Random random(0xB111);
    for (int n = 0; n < 200; ++n) {
        const int w = random.range(1, 9), h = random.range(1, 9);
        std::vector<uint32_t> texels(static_cast<std::size_t>(w * h));
        for (uint32_t& t : texels) {
            // A texel can be forced opaque and then cleared by the next step, in which case it
            // ends with alpha 0.
            t = random.bits32();
            if (random.range(0, 3) == 0) t |= 0xFF000000u;
            if (random.range(0, 3) == 0) t &= 0x00FFFFFFu;
        }
        // The third field is the number of texels in the whole image, not its height.
        const raster::TextureView view{texels.data(), static_cast<uint32_t>(w), static_cast<uint32_t>(w * h)};
        for (int k = 0; k < 400; ++k) {
            // Positions inside, on the edges and beyond them, with any fraction.
            const auto u = static_cast<uint32_t>(raster_test::Fx(random.real(-2.0, w + 2.0)));
            const auto v = static_cast<uint32_t>(raster_test::Fx(random.real(-2.0, h + 2.0)));
            // A position left of or above the image is negative and wraps when made unsigned: -0.5
            // becomes 0xFFFF8000. Both samplers must treat such values alike.
            ASSERT_EQ(raster::SampleBilinearVector(view, u, v), raster::SampleBilinearPortable(view, u, v))
                << w << "x" << h << " at " << u << "," << v;
        }
    }
    // Indices that wrap around the 32-bit range.
    const uint32_t texel = 0xFFFFFFFFu;
    const raster::TextureView one{&texel, 1, 1};
    // One texel further on, 0xFFFF8000 wraps round to 0x8000, and 0x7FFF8000 becomes 0x80008000,
    // which is negative if read as signed.
    for (uint32_t u : {0u, 0x8000u, 0xFFFF8000u, 0x7FFF8000u, 0x80008000u}) {
        for (uint32_t v : {0u, 0x8000u, 0xFFFF8000u, 0x7FFF8000u}) {
            ASSERT_EQ(raster::SampleBilinearVector(one, u, v), raster::SampleBilinearPortable(one, u, v));
        }
    }
#else
    GTEST_SKIP() << "no vector sampler on this machine";
#endif
}

}  // namespace
}  // namespace Lumo
