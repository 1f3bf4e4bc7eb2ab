// Textured variants: sampling, modulation, blending and the store, per format.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "framework/raster/TriangleDrawTable.h"
#include "tests/framework/raster/raster_test_support.h"

namespace Lumo {
namespace {

using raster_test::Canvas;
using raster_test::DrawTableScope;
using raster_test::FixedVertex;
using raster_test::Texture;

using raster_test::kWhite;

// Draws a small triangle whose three vertices share the texture position (in texels)
// and the vertex colour, so the pixel (0, 0) sees exactly those values.
template <class Pixel>
Pixel DrawTexel(int entry, const Texture& texture, double u, double v, Pixel destination,
                TriSpanColor color = kWhite, uint32_t vertexColor = 0xFFFFFFFFu)
{
    Canvas<Pixel> canvas(2, 2, destination);
    const std::array<TriFixedVertex, 3> vertices{FixedVertex(0, 0, u, v, vertexColor),
                                                 FixedVertex(2, 0, u, v, vertexColor),
                                                 FixedVertex(0, 2, u, v, vertexColor)};
    const std::array<TriFixedVertex, 3> before = vertices;
    const TriTextureInfo info = texture.info();
    gTriangleDrawTable[static_cast<std::size_t>(entry)](vertices.data(), canvas.data(), canvas.pitch(), &info,
                                                        &color);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(vertices[i].alpha, before[i].alpha);
        EXPECT_EQ(vertices[i].u, before[i].u);
    }
    return canvas.at(0, 0);
}

// A texture of one texel repeated over 4 x 4, sampled at the centre of texel (1, 1).
Texture Flat(uint32_t texel) { return Texture(4, 4, texel); }
constexpr double kCentre = 1.5;


struct TexturedCase32 {
    int entry;
    uint32_t texel;
    uint32_t destination;
    uint32_t expected;
    TriSpanColor color = kWhite;
    uint32_t vertexColor = 0xFFFFFFFFu;
};

TEST(TexturedVariants, ArgbDestinationsCompositeWithTheirAlpha)
{
    DrawTableScope scope;
    const TexturedCase32 cases[] = {
        {16, 0x80112233u, 0x12345678u, 0xFF112233u},  // texel alpha ignored, stored opaque
        {24, 0x08FFFFFFu, 0xFF102030u, 0xFF102030u},  // alpha 8: skipped
        {24, 0x09FFFFFFu, 0xFF102030u, 0xFF162535u},
        {24, 0xEFFFFFFFu, 0xFF000000u, 0xFFEEEEEEu},
        {24, 0xF0808080u, 0x12345678u, 0xFF808080u},  // 240: stored, not premultiplied
        {24, 0x80FFFFFFu, 0xFF000000u, 0xFF7F7F7Fu},
        {24, 0x80FFFFFFu, 0x00000000u, 0x7FFEFEFEu},
        {18, 0xFF123456u, 0x00000000u, 0x00000000u, {0, 255, 255, 255}},
        {18, 0xFF123456u, 0xFF336699u, 0xFE326598u, {0, 255, 255, 255}},
        {18, 0x40FFFFFFu, 0xFF0000FFu, 0xFF7E007Fu, {128, 255, 0, 0}},
        {20, 0xFFFFFFFFu, 0x00000000u, 0xFF7F7F7Fu, kWhite, 0xFF808080u},
        {20, 0x00FFFFFFu, 0x12345678u, 0xFF7F7F7Fu, kWhite, 0xFF808080u},  // texel alpha ignored
        {22, 0xFFFFFFFFu, 0x12345678u, 0xFF3F3F3Fu, {255, 128, 128, 128}, 0xFF808080u},
        {28, 0x80FFFFFFu, 0xFF000000u, 0xFF3F3F3Fu, kWhite, 0xFF808080u},
        {30, 0x08FFFFFFu, 0x12345678u, 0x12345678u, {255, 255, 255, 255}, 0xFF808080u},
        {17, 0xFFFFFFFFu, 0x00000000u, 0xFFFDFDFDu},
        {25, 0xFFFFFFFFu, 0x00000000u, 0xFFFDFDFDu},
        {17, 0x80FFFFFFu, 0x12345678u, 0xFF7E7E7Eu},  // premultiplied colour, alpha 255
    };
    for (const TexturedCase32& k : cases) {
        EXPECT_EQ(DrawTexel<uint32_t>(k.entry, Flat(k.texel), kCentre, kCentre, k.destination, k.color,
                                      k.vertexColor),
                  k.expected)
            << "entry " << k.entry << " texel " << std::hex << k.texel;
    }
}

TEST(TexturedVariants, TexelsOutsideTheTextureReadAsTransparentBlack)
{
    DrawTableScope scope;
    const Texture texture = Flat(0xFFFFFFFFu);
    // u = width on the last row is one past the last texel.
    EXPECT_EQ(DrawTexel<uint32_t>(16, texture, 4.5, 3.5, 0x12345678u), 0xFF000000u);
    EXPECT_EQ(DrawTexel<uint32_t>(24, texture, 4.5, 3.5, 0x12345678u), 0x12345678u);
    EXPECT_EQ(DrawTexel<uint16_t>(80, texture, 4.5, 3.5, 0x1234), 0x0000);
    EXPECT_EQ(DrawTexel<uint16_t>(120, texture, 0.5, -0.5, 0x9234), 0x9234);  // row -1 wraps to a huge index
    // A column past the right edge reads the next row.
    Texture rows(2, 2, 0xFF000000u);
    rows.at(0, 1) = 0xFF00FF00u;
    EXPECT_EQ(DrawTexel<uint32_t>(16, rows, 2.5, 0.5, 0), 0xFF00FF00u);
}

TEST(TexturedVariants, BilinearSamplesWeighTexelsByAreaAndAlpha)
{
    DrawTableScope scope;
    // Column 0 of row 1 opaque white, column 1 transparent: at u = 1.0, v = 1.5 the
    // sample is half of it, premultiplied: alpha 127, colour 126.
    Texture texture(2, 2, 0u);
    texture.at(0, 1) = 0xFFFFFFFFu;
    EXPECT_EQ(DrawTexel<uint32_t>(25, texture, 1.0, 1.5, 0xFF000000u), 0xFF7E7E7Eu);

    // Two texels wide, row 0 white and row 1 black: at the right edge of row 0 the block's
    // right-hand texel is the first one of row 1.
    Texture striped(2, 2, 0xFF000000u);
    striped.at(0, 0) = 0xFFFFFFFFu;
    striped.at(1, 0) = 0xFFFFFFFFu;
    EXPECT_EQ(DrawTexel<uint32_t>(25, striped, 2.0, 0.5, 0xFF000000u), 0xFF7E7E7Eu);

    // Next to the last row the texels below read as 0 and the alpha falls.
    const Texture white = Flat(0xFFFFFFFFu);
    EXPECT_EQ(DrawTexel<uint32_t>(25, white, 1.5, 4.0, 0xFF000000u), 0xFF7E7E7Eu);
}

TEST(TexturedVariants, RgbDestinationsIgnoreTheirTopByte)
{
    DrawTableScope scope;
    const TexturedCase32 cases[] = {
        {56, 0x80FFFFFFu, 0x00000000u, 0xFF7F7F7Fu},
        {56, 0x80FFFFFFu, 0xFF000000u, 0xFF7F7F7Fu},
        {56, 0x80C08040u, 0x12345678u, 0xFF796A5Bu},
        {56, 0x80C08040u, 0x00345678u, 0xFF796A5Bu},
        {56, 0x80C08040u, 0xFF345678u, 0xFF796A5Bu},
        {56, 0x80C08040u, 0x00000000u, 0xFF604020u},
        {56, 0x80000000u, 0x00FFFFFFu, 0xFF7E7E7Eu},
        {56, 0x09000000u, 0x00FFFFFFu, 0xFFF5F5F5u},
        {56, 0xEF000000u, 0x00FFFFFFu, 0xFF0F0F0Fu},
        {56, 0xEFFFFFFFu, 0x00000000u, 0xFFEEEEEEu},
        {56, 0xF0FFFFFFu, 0x00000000u, 0xFFFFFFFFu},
        {56, 0x09FFFFFFu, 0x00000000u, 0xFF080808u},
        {56, 0x08FFFFFFu, 0x12345678u, 0x12345678u},
        {48, 0x00123456u, 0x00000000u, 0xFF123456u},
        {50, 0xFFFFFFFFu, 0x00FFFFFFu, 0xFFFEFEFEu, {0, 255, 255, 255}},
        {50, 0xFFFFFFFFu, 0x12345678u, 0xFF335577u, {0, 255, 255, 255}},
        {50, 0xFFFFFFFFu, 0x00000000u, 0xFF7E7E7Eu, {128, 255, 255, 255}},
        {50, 0xFFFFFFFFu, 0x00000000u, 0xFFFEFEFEu, {241, 255, 255, 255}},
        {50, 0xFFFFFFFFu, 0x00000000u, 0xFFEDEDEDu, {240, 255, 255, 255}},
        // Alpha 129 at a texel centre filters to alpha 128 and colour 64.
        {57, 0x81808080u, 0x00FFFFFFu, 0xFFBEBEBEu},
        {57, 0x81808080u, 0x00000000u, 0xFF404040u},
        {57, 0x81808080u, 0xAB000000u, 0xFF404040u},
    };
    for (const TexturedCase32& k : cases) {
        EXPECT_EQ(DrawTexel<uint32_t>(k.entry, Flat(k.texel), kCentre, kCentre, k.destination, k.color,
                                      k.vertexColor),
                  k.expected)
            << "entry " << k.entry << " texel " << std::hex << k.texel << " over " << k.destination;
    }
    // White over white loses a little whatever the alpha between 9 and 239.
    for (uint32_t alpha = 9; alpha <= 239; ++alpha) {
        ASSERT_EQ(DrawTexel<uint32_t>(56, Flat((alpha << 24) | 0xFFFFFFu), kCentre, kCentre, 0x00FFFFFFu),
                  0xFFFDFDFDu)
            << alpha;
    }
}

struct TexturedCase16 {
    int entry;
    uint32_t texel;
    uint16_t destination;
    uint16_t expected565;  // entry as given
    uint16_t expected555;  // entry + 32
    TriSpanColor color = kWhite;
    uint32_t vertexColor = 0xFFFFFFFFu;
};

TEST(TexturedVariants, SixteenBitDestinations)
{
    DrawTableScope scope;
    const TexturedCase16 cases[] = {
        {80, 0xFFFFFFFFu, 0x1234, raster_test::Rgb565(31, 63, 31), raster_test::Rgb555(31, 31, 31)},
        {80, 0x00808080u, 0x1234, raster_test::Rgb565(16, 32, 16), raster_test::Rgb555(16, 16, 16)},
        {80, 0xFF070707u, 0x1234, raster_test::Rgb565(0, 1, 0), raster_test::Rgb555(0, 0, 0)},
        {88, 0x08FFFFFFu, 0x1234, 0x1234, 0x1234},
        {88, 0x09FFFFFFu, 0x0000, raster_test::Rgb565(1, 2, 1), raster_test::Rgb555(1, 1, 1)},
        {88, 0x80FFFFFFu, 0x0000, raster_test::Rgb565(15, 31, 15), raster_test::Rgb555(15, 15, 15)},
        {88, 0x80FFFFFFu, 0xFFFF, raster_test::Rgb565(29, 60, 29), raster_test::Rgb555(29, 29, 29)},
        {88, 0x80000000u, 0xFFFF, raster_test::Rgb565(14, 29, 14), raster_test::Rgb555(14, 14, 14)},
        {88, 0xEFFFFFFFu, 0x0000, raster_test::Rgb565(29, 59, 29), raster_test::Rgb555(29, 29, 29)},
        {88, 0xF0FFFFFFu, 0x1234, raster_test::Rgb565(31, 63, 31), raster_test::Rgb555(31, 31, 31)},
        {88, 0xF0FFFFFFu, 0x8000, raster_test::Rgb565(31, 63, 31), raster_test::Rgb555(31, 31, 31)},
        {88, 0x05FFFFFFu, 0x8000, 0x8000, 0x8000},  // skipped: all sixteen bits kept
        {82, 0xFFFFFFFFu, 0xFFFF, raster_test::Rgb565(30, 61, 30), raster_test::Rgb555(30, 30, 30), {0, 255, 255, 255}},
        {82, 0xFFFFFFFFu, 0x0000, raster_test::Rgb565(15, 31, 15), raster_test::Rgb555(15, 15, 15), {128, 255, 255, 255}},
        {82, 0xFFFFFFFFu, 0x0000, raster_test::Rgb565(29, 59, 29), raster_test::Rgb555(29, 29, 29), {240, 255, 255, 255}},
        {82, 0xFFFFFFFFu, 0x0000, raster_test::Rgb565(29, 59, 29), raster_test::Rgb555(29, 29, 29), {239, 255, 255, 255}},
        {82, 0xFFFFFFFFu, 0x0000, raster_test::Rgb565(31, 63, 31), raster_test::Rgb555(31, 31, 31), {241, 255, 255, 255}},
        {86, 0xFFFFFFFFu, 0x0000, raster_test::Rgb565(15, 31, 15), raster_test::Rgb555(15, 15, 15), {128, 255, 255, 255}},
        {89, 0xFFFFFFFFu, 0x0000, raster_test::Rgb565(31, 63, 31), raster_test::Rgb555(31, 31, 31)},
        {84, 0xFFFFFFFFu, 0x0000, raster_test::Rgb565(15, 31, 15), raster_test::Rgb555(15, 15, 15), kWhite, 0x80FFFFFFu},
        {92, 0x80FFFFFFu, 0x0000, raster_test::Rgb565(7, 15, 7), raster_test::Rgb555(7, 7, 7), kWhite, 0x80FFFFFFu},
    };
    for (const TexturedCase16& k : cases) {
        const Texture texture = Flat(k.texel);
        EXPECT_EQ(DrawTexel<uint16_t>(k.entry, texture, kCentre, kCentre, k.destination, k.color, k.vertexColor),
                  k.expected565)
            << "entry " << k.entry << " texel " << std::hex << k.texel;
        EXPECT_EQ(DrawTexel<uint16_t>(k.entry + 32, texture, kCentre, kCentre, k.destination, k.color,
                                      k.vertexColor),
                  k.expected555)
            << "entry " << k.entry + 32 << " texel " << std::hex << k.texel;
    }
}

TEST(TexturedVariants, BilinearWithoutBlendDarkensTowardsTransparentTexels)
{
    DrawTableScope scope;
    // A transparent white texel beside an opaque one: the filtered colour keeps only the
    // opaque half, and without Blend it is stored as it is.
    Texture texture(2, 1, 0x00FFFFFFu);
    texture.at(0, 0) = 0xFFFFFFFFu;
    EXPECT_EQ(DrawTexel<uint32_t>(17, texture, 1.0, 0.5, 0x12345678u), 0xFF7E7E7Eu);
    EXPECT_EQ(DrawTexel<uint16_t>(81, texture, 1.0, 0.5, 0x1234), raster_test::Rgb565(15, 31, 15));
}

TEST(TexturedVariants, VertexChannelsJustBelowZeroCountAsZero)
{
    DrawTableScope scope;
    const Texture white = Flat(0xFFFFFFFFu);
    // Vertex alpha and red a little below 0 give factors of 0: the texel adds nothing and
    // the destination is only scaled, where a huge factor would paint it opaque.
    const TriSpanColor tint{255, 255, 255, 254};
    for (int entry : {20, 22}) {
        Canvas<uint32_t> canvas(2, 2, 0xFF808080u);
        std::array<TriFixedVertex, 3> v{FixedVertex(0, 0, kCentre, kCentre, 0xFFFFFFFFu),
                                        FixedVertex(2, 0, kCentre, kCentre, 0xFFFFFFFFu),
                                        FixedVertex(0, 2, kCentre, kCentre, 0xFFFFFFFFu)};
        for (TriFixedVertex& vertex : v) {
            vertex.alpha = -2;
            vertex.red = -1;
        }
        const TriTextureInfo info = white.info();
        gTriangleDrawTable[static_cast<std::size_t>(entry)](v.data(), canvas.data(), canvas.pitch(), &info, &tint);
        // a = 0 over opaque grey: coverage 255, each channel (128 x 255) >> 8 = 127.
        EXPECT_EQ(canvas.at(0, 0), 0xFE7F7F7Fu) << entry;
    }
}

}  // namespace
}  // namespace Lumo
