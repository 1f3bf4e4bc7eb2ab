// Matrix and triangle blits of MemoryImage through the software triangle rasteriser.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/raster/TriVertex.h"
#include "framework/raster/TriangleDrawTable.h"
#include "framework/raster/TriangleTypes.h"
#include "tests/framework/display/image_test_support.h"

namespace {

using imagetest::MakeFilled;
using imagetest::MakeImage;
using imagetest::Pixels;
using imagetest::RandomPixels;
using imagetest::Snapshot;
using Lumo::Color;
using Lumo::Matrix3;
using Lumo::MemoryImage;
using Lumo::Rect;
using Lumo::TriVertex;

using imagetest::kWhite;

class MatrixBlit : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = Lumo::gTriangleDrawTable;
        Lumo::InitTriangleDrawTable();
    }
    void TearDown() override { Lumo::gTriangleDrawTable = saved_; }

private:
    std::array<Lumo::TriangleDrawFn, 128> saved_{};
};

Pixels Opaque(Pixels pixels)
{
    for (auto& p : pixels) p |= 0xFF000000u;
    return pixels;
}

// At 0 degrees and whole-pixel placement the matrix blit covers exactly the pixels the
// plain blit covers and, for opaque art, writes the same values.
TEST_F(MatrixBlit, IdentityMatchesThePlainBlitOfOpaqueArt)
{
    struct Case {
        int w, h, x, y;
    };
    // The first is the matrix blit of a 10 x 10 image at (20, 20): corners at 14.5 and
    // 24.5, so it covers columns and rows 15 to 24.
    const Case cases[] = {{10, 10, 15, 15}, {7, 5, 3, 9}, {1, 1, 30, 2}, {16, 3, 12, 30}, {9, 12, 4, 4}};
    for (const Case& k : cases) {
        auto source = MakeImage(k.w, k.h, Opaque(RandomPixels(static_cast<std::size_t>(k.w * k.h), 7)));
        auto viaMatrix = MakeImage(40, 40, Opaque(RandomPixels(1600, 3)));
        auto viaPlain = MakeImage(40, 40, Opaque(RandomPixels(1600, 3)));
        // The centre of the source rectangle lands on (x - 0.5, y - 0.5): an image of even
        // width at x covers columns x - w / 2 to x + w / 2 - 1.
        const float cx = static_cast<float>(k.x) + static_cast<float>(k.w) / 2.0f;
        const float cy = static_cast<float>(k.y) + static_cast<float>(k.h) / 2.0f;
        viaMatrix->BlitMatrix(source.get(), cx, cy, Matrix3(), Rect(0, 0, 40, 40), kWhite, 0,
                              Rect(0, 0, k.w, k.h), false);
        viaPlain->BlitImage(source.get(), k.x, k.y, Rect(0, 0, k.w, k.h), kWhite, 0);
        EXPECT_EQ(Snapshot(*viaMatrix), Snapshot(*viaPlain)) << k.w << "x" << k.h << " at " << k.x << "," << k.y;
    }
}

TEST_F(MatrixBlit, TranslucentArtCoversTheSamePixelsAsThePlainBlit)
{
    auto source = MakeImage(12, 8, RandomPixels(96, 11, true));
    auto viaMatrix = MakeFilled(32, 32, 0xFF204060u);
    auto viaPlain = MakeFilled(32, 32, 0xFF204060u);
    viaMatrix->BlitMatrix(source.get(), 16.0f, 14.0f, Matrix3(), Rect(0, 0, 32, 32), kWhite, 0, Rect(0, 0, 12, 8),
                          true);
    viaPlain->BlitImage(source.get(), 10, 10, Rect(0, 0, 12, 8), kWhite, 0);
    const Pixels a = Snapshot(*viaMatrix), b = Snapshot(*viaPlain);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const bool insideSource = (i % 32) >= 10 && (i % 32) < 22 && (i / 32) >= 10 && (i / 32) < 18;
        if (!insideSource) {
            EXPECT_EQ(a[i], 0xFF204060u) << i;
            EXPECT_EQ(b[i], 0xFF204060u) << i;
        }
    }
}

// Nearest sampling of a quarter or half turn about the centre moves every texel to the
// pixel the turn takes it to.
TEST_F(MatrixBlit, QuarterTurnsAboutTheCentre)
{
    const int w = 6, h = 4;
    const Pixels texels = Opaque(RandomPixels(24, 5));
    auto source = MakeImage(w, h, texels);
    for (int quarter = 1; quarter <= 3; ++quarter) {
        auto dest = MakeFilled(20, 20, 0xFF000000u);
        Matrix3 m;
        m.Rotate(static_cast<float>(quarter * M_PI / 2));
        dest->BlitMatrix(source.get(), 10.0f, 10.0f, m, Rect(0, 0, 20, 20), kWhite, 0, Rect(0, 0, w, h), false);
        const Pixels out = Snapshot(*dest);
        int covered = 0;
        for (int py = 0; py < 20; ++py) {
            for (int px = 0; px < 20; ++px) {
                // Back from the pixel centre to the source: undo the move by (9.5, 9.5)
                // and the turn, whose rows are (cos, sin) and (-sin, cos).
                const double a = quarter * M_PI / 2, c = std::round(std::cos(a)), s = std::round(std::sin(a));
                const double dx = px - 9.5, dy = py - 9.5;
                const double sx = c * dx - s * dy + w / 2.0, sy = s * dx + c * dy + h / 2.0;
                const uint32_t got = out[static_cast<std::size_t>(py * 20 + px)];
                if (sx > 0 && sx < w && sy > 0 && sy < h) {
                    ++covered;
                    EXPECT_EQ(got, texels[static_cast<std::size_t>(static_cast<int>(sy) * w + static_cast<int>(sx))])
                        << "quarter " << quarter << " pixel " << px << "," << py;
                } else {
                    EXPECT_EQ(got, 0xFF000000u) << "quarter " << quarter << " pixel " << px << "," << py;
                }
            }
        }
        EXPECT_EQ(covered, w * h);
    }
}

// Turned by a hair with its corners on whole pixels, the quad's top edge rises or falls a
// few 1/65536 of a pixel across its width: both of its triangles still draw.
TEST_F(MatrixBlit, TurnedByAHairStillDrawsBothHalves)
{
    auto source = MakeFilled(16, 16, 0xFF3366CCu);
    for (const float angle : {2.0e-5f, -2.0e-5f}) {
        auto dest = MakeFilled(40, 40, 0xFF000000u);
        Matrix3 m;
        m.Rotate(angle);
        // Centre at (20, 20): the corners lie on columns and rows 12 and 28.
        dest->BlitMatrix(source.get(), 20.5f, 20.5f, m, Rect(0, 0, 40, 40), kWhite, 0, Rect(0, 0, 16, 16), false);
        const Pixels out = Snapshot(*dest);
        for (int py = 0; py < 40; ++py) {
            for (int px = 0; px < 40; ++px) {
                const uint32_t got = out[static_cast<std::size_t>(py * 40 + px)];
                if (px >= 13 && px <= 26 && py >= 13 && py <= 26) {
                    ASSERT_EQ(got, 0xFF3366CCu) << "angle " << angle << " pixel " << px << "," << py;
                } else if (px < 11 || px > 28 || py < 11 || py > 28) {
                    ASSERT_EQ(got, 0xFF000000u) << "angle " << angle << " pixel " << px << "," << py;
                }
            }
        }
    }
}

TEST_F(MatrixBlit, AtlasSubImageSamplesOnlyItsRectangle)
{
    Pixels atlasPixels(16 * 8);
    for (int i = 0; i < 16 * 8; ++i) atlasPixels[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(i);
    auto atlas = MakeImage(16, 8, atlasPixels);
    MemoryImage linked(nullptr);
    linked.LinkToAtlas(atlas.get(), Rect(4, 2, 6, 5));
    auto dest = MakeFilled(20, 20, 0);
    dest->BlitMatrix(&linked, 8.0f, 7.5f, Matrix3(), Rect(0, 0, 20, 20), kWhite, 0, Rect(0, 0, 6, 5), false);
    EXPECT_TRUE(atlas->IsDrawn());
    const Pixels out = Snapshot(*dest);
    // Width 6 centred on 7.5 covers columns 5 to 10; height 5 centred on 7 rows 5 to 9.
    for (int py = 0; py < 20; ++py) {
        for (int px = 0; px < 20; ++px) {
            const bool inside = px >= 5 && px <= 10 && py >= 5 && py <= 9;
            const uint32_t expected =
                inside ? atlasPixels[static_cast<std::size_t>((py - 5 + 2) * 16 + (px - 5 + 4))] : 0u;
            EXPECT_EQ(out[static_cast<std::size_t>(py * 20 + px)], expected) << px << "," << py;
        }
    }
}

TEST_F(MatrixBlit, DestinationFormatFollowsItsForcedAlphaClasses)
{
    // A white texel of alpha 128 over transparent black: an image with its own alpha
    // composites (alpha 127, colour 254); one forced opaque ignores its alpha byte.
    auto source = MakeImage(2, 2, Pixels(4, 0x80FFFFFFu));
    auto withAlpha = MakeFilled(4, 4, 0);
    withAlpha->BlitMatrix(source.get(), 2.0f, 2.0f, Matrix3(), Rect(0, 0, 4, 4), kWhite, 0, Rect(0, 0, 2, 2), false);
    EXPECT_EQ(withAlpha->GetBits()[1 * 4 + 1], 0x7FFEFEFEu);

    auto forced = MakeFilled(4, 4, 0);
    forced->ForceAlphaFlags(false, false);
    forced->BlitMatrix(source.get(), 2.0f, 2.0f, Matrix3(), Rect(0, 0, 4, 4), kWhite, 0, Rect(0, 0, 2, 2), false);
    EXPECT_EQ(forced->GetBits()[1 * 4 + 1], 0xFF7F7F7Fu);
}

TEST_F(MatrixBlit, MarksChangesAndRefusesWhatItCannotDraw)
{
    auto source = MakeFilled(4, 4, 0xFF123456u);
    auto dest = MakeFilled(8, 8, 0xFF000000u);
    const int before = dest->GetChangeCount();
    dest->BlitMatrix(source.get(), 4.0f, 4.0f, Matrix3(), Rect(0, 0, 8, 8), kWhite, 0, Rect(0, 0, 4, 4), false);
    EXPECT_GT(dest->GetChangeCount(), before);
    EXPECT_TRUE(source->IsDrawn());
    EXPECT_EQ(dest->GetBits()[3 * 8 + 3], 0xFF123456u);

    // Another draw mode, a source that is no MemoryImage, or no source: nothing drawn.
    auto untouched = MakeFilled(8, 8, 0xFF000000u);
    Lumo::Image plain;
    untouched->BlitMatrix(source.get(), 4.0f, 4.0f, Matrix3(), Rect(0, 0, 8, 8), kWhite, 1, Rect(0, 0, 4, 4), false);
    untouched->BlitMatrix(&plain, 4.0f, 4.0f, Matrix3(), Rect(0, 0, 8, 8), kWhite, 0, Rect(0, 0, 4, 4), false);
    untouched->BlitMatrix(nullptr, 4.0f, 4.0f, Matrix3(), Rect(0, 0, 8, 8), kWhite, 0, Rect(0, 0, 4, 4), false);
    EXPECT_EQ(Snapshot(*untouched), Pixels(64, 0xFF000000u));
}

TEST_F(MatrixBlit, ClipReachingOutsideTheImageIsKeptInside)
{
    auto source = MakeFilled(64, 64, 0xFFFFFFFFu);
    auto dest = MakeFilled(8, 8, 0xFF000000u);
    // The source covers far more than the image; the clip claims more still.
    dest->BlitMatrix(source.get(), 4.0f, 4.0f, Matrix3(), Rect(-100, -100, 1000, 1000), kWhite, 0,
                     Rect(0, 0, 64, 64), false);
    const Pixels out = Snapshot(*dest);
    for (int i = 0; i < 64; ++i) {
        const bool lastColumnOrRow = i % 8 == 7 || i / 8 == 7;
        EXPECT_EQ(out[static_cast<std::size_t>(i)], lastColumnOrRow ? 0xFF000000u : 0xFFFFFFFFu) << i;
    }
}

TEST_F(MatrixBlit, SixteenBitBufferGetsPackedTexels)
{
    auto source = MakeImage(2, 1, Pixels{0xFFFF8000u, 0xFF00FF00u});
    std::vector<uint16_t> buffer(4 * 2, 0x1234);
    MemoryImage owner(nullptr);
    owner.BlitMatrixOnBits(source.get(), 2.0f, 1.0f, Matrix3(), Rect(0, 0, 4, 2), kWhite, 0, Rect(0, 0, 2, 1),
                           buffer.data(), 8, Lumo::kFormatCodeRgb565, false);
    EXPECT_EQ(buffer[1], (31 << 11) | (32 << 5));
    EXPECT_EQ(buffer[2], 63 << 5);
    EXPECT_EQ(buffer[0], 0x1234);
    EXPECT_EQ(buffer[5], 0x1234);
    // An unknown format code draws nothing.
    std::vector<uint16_t> other(4 * 2, 0x1234);
    owner.BlitMatrixOnBits(source.get(), 2.0f, 1.0f, Matrix3(), Rect(0, 0, 4, 2), kWhite, 0, Rect(0, 0, 2, 1),
                           other.data(), 8, 0x4444, false);
    EXPECT_EQ(other, std::vector<uint16_t>(8, 0x1234));
}

class TriangleBlit : public MatrixBlit {};

TEST_F(TriangleBlit, VertexColoursCountOnlyWhereATriangleHasOne)
{
    auto texture = MakeFilled(4, 4, 0xFFFFFFFFu);
    auto dest = MakeFilled(20, 10, 0xFF000000u);
    // Two triangles moved by (1, 0): the first without vertex colours, the second with
    // one vertex colour that is not 0 (and two of 0, which then mean transparent black).
    const TriVertex triangles[2][3] = {
        {{0, 0, 0, 0, 0}, {8, 0, 1, 0, 0}, {0, 8, 0, 1, 0}},
        {{10, 0, 0, 0, 0xFF808080u}, {18, 0, 1, 0, 0}, {10, 8, 0, 1, 0}},
    };
    dest->BlitTriangles(texture.get(), triangles, 2, Rect(0, 0, 20, 10), kWhite, 0, 1.0f, 0.0f, false);
    EXPECT_TRUE(texture->IsDrawn());
    const Pixels out = Snapshot(*dest);
    EXPECT_EQ(out[0], 0xFF000000u);         // moved right by one
    EXPECT_EQ(out[1], 0xFFFFFFFFu);         // plain texel
    EXPECT_EQ(out[2 * 20 + 3], 0xFFFFFFFFu);
    EXPECT_EQ(out[11], 0xFF7F7F7Fu);        // at the coloured vertex: 255 x 128 >> 8
    EXPECT_NE(out[2 * 20 + 13], 0xFFFFFFFFu);
}

TEST_F(TriangleBlit, LinkedTextureMapsItsWholeRangeIntoItsRectangle)
{
    Pixels atlasPixels(8 * 8, 0xFF0000FFu);
    for (int y = 2; y < 6; ++y) {
        for (int x = 4; x < 8; ++x) atlasPixels[static_cast<std::size_t>(y * 8 + x)] = 0xFF00FF00u;
    }
    auto atlas = MakeImage(8, 8, atlasPixels);
    MemoryImage linked(nullptr);
    linked.LinkToAtlas(atlas.get(), Rect(4, 2, 4, 4));
    auto dest = MakeFilled(16, 16, 0);
    const TriVertex quad[2][3] = {
        {{-0.5f, -0.5f, 0, 0, 0}, {15.5f, -0.5f, 1, 0, 0}, {-0.5f, 15.5f, 0, 1, 0}},
        {{15.5f, -0.5f, 1, 0, 0}, {15.5f, 15.5f, 1, 1, 0}, {-0.5f, 15.5f, 0, 1, 0}},
    };
    dest->BlitTriangles(&linked, quad, 2, Rect(0, 0, 16, 16), kWhite, 0, 0.0f, 0.0f, false);
    EXPECT_TRUE(atlas->IsDrawn());
    const Pixels out = Snapshot(*dest);
    for (int i = 0; i < 16 * 16; ++i) {
        if (i % 16 == 15 || i / 16 == 15) continue;  // the clip's last column and row
        ASSERT_EQ(out[static_cast<std::size_t>(i)], 0xFF00FF00u) << i;
    }
}

TEST_F(TriangleBlit, WithoutATextureVertexColoursStillDraw)
{
    auto dest = MakeFilled(10, 10, 0xFF000000u);
    Lumo::Image notAMemoryImage;
    const TriVertex triangle[1][3] = {{{0, 0, 0, 0, 0xFF204080u}, {9, 0, 0, 0, 0xFF204080u}, {0, 9, 0, 0, 0xFF204080u}}};
    dest->BlitTriangles(&notAMemoryImage, triangle, 1, Rect(0, 0, 10, 10), kWhite, 0, 0.0f, 0.0f, false);
    EXPECT_EQ(dest->GetBits()[0], 0xFF204080u);
    EXPECT_EQ(dest->GetBits()[9 * 10 + 9], 0xFF000000u);
}

}  // namespace
