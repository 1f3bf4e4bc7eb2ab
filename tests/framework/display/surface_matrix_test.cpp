// Matrix blits, triangle blits, coverage spans and the palette form of surface images:
// the 3-D screen hands them to the renderer, surfaces get them drawn in their own pixel
// format, and images with alpha of their own keep drawing in memory.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "display_test_support.h"
#include "image_test_support.h"
#include "framework/display/Graphics.h"
#include "framework/display/Matrix3.h"
#include "framework/raster/TriVertex.h"
#include "framework/raster/TriangleDrawTable.h"
#include "framework/raster/TriangleTypes.h"
#include "foundation/game_random.h"

using namespace Lumo;
using displaytest::DisplayRig;
using displaytest::LayoutOf;
using displaytest::Layouts;
using displaytest::PixelLayout;

namespace {

using U32 = std::uint32_t;
using Pixels = std::vector<U32>;

using imagetest::kWhite;

// A renderer with a device that records the draws of the screen.
class RecordingRenderer : public D3DInterface {
public:
    // One record for each BlitThroughMatrix call. The recorder fills it by position, so the fields
    // must stay in the order used by the push_back there.
    struct Transformed {
        Image* source;
        Rect clip;
        Color color;
        int drawMode;
        Rect srcRect;
        Matrix3 matrix;
        bool bilinear;
        float x, y;
        bool center;
    };
    // Only the first vertex of the first triangle is kept, as a copy, because the array itself
    // belongs to the caller. That is enough to show whether the vertices were moved on the way to
    // the renderer.
    struct Triangles {
        int count;
        Color color;
        int drawMode;
        Image* texture;
        float x, y;
        bool bilinear;
        float uOffset, vOffset, uScale, vScale;
        TriVertex first;
    };
    // Holds sizes and pixels by value instead of the image pointer, so a test can still look at
    // them after the caller's image has gone.
    struct Plain {
        int width, height;
        Pixels pixels;  // the source's pixels at the time of the call
        float x, y;
        Rect srcRect;
        Color color;
        int drawMode;
    };

    bool Init(DDInterface*) override { return true; }
    bool HasDevice() const override { return true; }
    bool Present() override { return true; }
    // Answers false for every image, so a test that finds the screen treated as 3-D knows the
    // answer did not come from here.
    bool IsRenderTarget(const Image*) const override { return false; }
    bool BlitThroughMatrix(Image* source, const Rect& clip, const Color& color, int drawMode, const Rect& srcRect,
                        const Matrix3& matrix, bool bilinear, float x, float y, bool center) override
    {
        transformed.push_back({source, clip, color, drawMode, srcRect, matrix, bilinear, x, y, center});
        return true;
    }
    bool DrawTrianglesTex(const TriVertex (*triangles)[3], int count, const Color& color, int drawMode, Image* texture,
                          float x, float y, bool bilinear, float uOffset, float vOffset, float uScale,
                          float vScale) override
    {
        // With a count of zero there is no first vertex to read, so an empty one is stored
        // instead.
        triangles_.push_back({count, color, drawMode, texture, x, y, bilinear, uOffset, vOffset, uScale, vScale,
                              count > 0 ? triangles[0][0] : TriVertex{}});
        // The call is recorded even when there is no texture, so a test that counts records also
        // notices a call that should not have been made.
        return texture != nullptr;
    }
    bool BlitPlain(Image* source, float x, float y, const Rect& srcRect, const Color& color, int drawMode,
                   bool) override
    {
        Plain call{source->GetWidth(), source->GetHeight(), {}, x, y, srcRect, color, drawMode};
        // Only a memory image has bits to copy. For another kind of image the pixel list stays
        // empty while the rest of the call is still recorded.
        if (auto* memory = dynamic_cast<MemoryImage*>(source)) {
            const U32* bits = memory->GetBits();
            // The copy takes width times height values and so relies on rows without padding. The
            // factors are widened first, so the product is not formed in int.
            call.pixels.assign(bits, bits + static_cast<std::size_t>(call.width) * static_cast<std::size_t>(call.height));
        }
        plain.push_back(call);
        return true;
    }
    bool ReadBackTextureBits(MemoryImage*) override { return false; }

    std::vector<Transformed> transformed;
    std::vector<Triangles> triangles_;
    std::vector<Plain> plain;
};

// A display running the recording renderer.
struct ThreeDRig {
    // The display settings ask for 3-D before any test calls Start, and the recorder is already in
    // place by then. Tests must still call Start themselves and check its result.
    ThreeDRig() : rig(platform::PixelFormat::xrgb8888(), 64, 48)
    {
        auto owned = std::make_unique<RecordingRenderer>();
        // The raw pointer has to be taken before the move, since owned is empty afterwards. It
        // does not own the recorder, so it may be used only while the display keeps it.
        renderer = owned.get();
        rig.ReplaceDisplay(std::move(owned));
        rig.host.settings.want3D = true;
    }
    DisplayRig rig;
    RecordingRenderer* renderer = nullptr;
};

// Fills the global table of triangle drawing functions for each test and puts the earlier contents
// back afterwards, so that the tests here do not change what other suites in the same program find
// in it.
class SurfaceMatrix : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy must be taken before the table is filled, or TearDown would restore the new
        // entries instead of the old ones.
        saved_ = gTriangleDrawTable;
        InitTriangleDrawTable();
    }
    void TearDown() override { gTriangleDrawTable = saved_; }

private:
    std::array<TriangleDrawFn, 128> saved_{};
};

// Makes repeatable noise: the same seed gives the same pixels on each run, so a failing index can
// be reproduced. Without the opaque flag the alpha byte is noise too, which makes the blits blend;
// with it the alpha is forced to 255.
Pixels Art(int count, U32 seed, bool opaque)
{
    Pixels p(static_cast<std::size_t>(count));
    tovek::GameRandom random(seed);
    for (auto& v : p) {
        // The generator is stepped first and its state is read afterwards, so the return value of
        // next is not needed.
        random.next();
        const U32 x = random.state();
        // The shift and the multiplication spread the state over all 32 bits. The product wraps
        // around, which is well defined for unsigned values.
        v = (x ^ (x >> 13)) * 2654435761u;
        if (opaque)
            v |= 0xFF000000u;
    }
    return p;
}

// Reads raw values in the surface's own layout, not ARGB colours. Pixel (x, y) ends up at index y
// * width + x, the same order the expected buffers use.
Pixels SurfacePixels(DDImage& image)
{
    Pixels out;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            out.push_back(DisplayRig::SurfacePixel(image, x, y));
    return out;
}

// The surface's pixels as a packed buffer of its own pixel size, row after row.
template <class Pixel>
std::vector<Pixel> PackedCopy(const Pixels& raw)
{
    // Each value is narrowed to the pixel type. Nothing is lost for 16-bit layouts as long as the
    // caller has masked the values to the layout's colour bits first.
    return std::vector<Pixel>(raw.begin(), raw.end());
}

// Only meaningful for ordered layouts: any 32-bit layout gets the same code here, whatever the
// order of its channels. The callers skip the others before they ask.
int FormatCodeOf(const PixelLayout& f)
{
    if (f.bpp == 32)
        return kFormatCodeRgb888;
    // The green mask tells the 16-bit layouts apart: 0x07E0 is six bits of green, so 5-6-5, and
    // any other mask is taken as 5-5-5.
    return f.m[1] == 0x07E0 ? kFormatCodeRgb565 : kFormatCodeRgb555;
}

// --- The 3-D screen -----------------------------------------------------------------------------

TEST_F(SurfaceMatrix, ScreenHandsMatrixBlitsToTheRenderer)
{
    ThreeDRig r;
    ASSERT_EQ(r.rig.Start(), kDisplayOk);
    DDImage* screen = r.rig.display->screenImage;
    ASSERT_TRUE(screen->Check3D());
    DDImage* atlas = r.rig.MakeFilled(32, 32, 0xFF102030);
    DDImage linked(r.rig.display);
    // The link covers columns 8 to 17 and rows 4 to 9 of the atlas.
    linked.LinkToAtlas(atlas, Rect(8, 4, 10, 6));

    Graphics g(screen);
    // The translation comes before the clip, so it moves both the clip and the draw position: the
    // clip (0, 0, 40, 30) becomes (3, 2, 40, 30), which still fits the 64 x 48 screen and is not
    // cut.
    g.Translate(3, 2);
    g.ClipRect(0, 0, 40, 30);
    g.SetTintImages(true);
    g.SetColor(Color(10, 20, 30, 40));
    g.SetDrawMode(kDrawModeAdditive);
    g.SetBilinearFilter(true);
    Matrix3 m;
    m.Rotate(0.25f);
    // The source rect is relative to the link: 8 + 1 = 9 and 4 + 2 = 6 give its corner in the
    // atlas. The position moves with the translation, 7.5 + 3 = 10.5 and 9.25 + 2 = 11.25.
    g.DrawImageMatrix(&linked, m, Rect(1, 2, 5, 3), 7.5f, 9.25f);

    ASSERT_EQ(r.renderer->transformed.size(), 1u);
    const auto& call = r.renderer->transformed[0];
    EXPECT_EQ(call.source, atlas) << "the atlas is drawn";
    EXPECT_EQ(call.srcRect, Rect(9, 6, 5, 3)) << "the link's offset is added";
    EXPECT_EQ(call.clip, Rect(3, 2, 40, 30));
    EXPECT_EQ(call.color, Color(10, 20, 30, 40));
    EXPECT_EQ(call.drawMode, kDrawModeAdditive);
    // The rotation arrives without the translation mixed in, because that travels in x and y.
    EXPECT_EQ(call.matrix.m, m.m);
    EXPECT_TRUE(call.bilinear);
    EXPECT_FLOAT_EQ(call.x, 10.5f);
    EXPECT_FLOAT_EQ(call.y, 11.25f);
    EXPECT_TRUE(call.center);
    // The mark is set on the atlas whose pixels are used, not on the linked image that was passed
    // in.
    EXPECT_TRUE(atlas->IsDrawn());
    EXPECT_FALSE(screen->HasBits()) << "nothing is drawn into a hidden copy of the screen";
}

// A drawing context knows the display's screen as the 3-D screen, whatever the renderer
// says of its own target, so float-placed transforms take the matrix way there.
TEST_F(SurfaceMatrix, DrawingContextKnowsTheScreenOfTheDisplay)
{
    ThreeDRig r;
    ASSERT_EQ(r.rig.Start(), kDisplayOk);
    DDImage* screen = r.rig.display->screenImage;
    DDImage* sprite = r.rig.MakeFilled(6, 4, 0xFF203040);
    Graphics g(screen);
    // The recorder denies being the target of any image, so this can only hold if the context asks
    // the display.
    EXPECT_TRUE(g.destIs3D);
    Transform2D t;
    t.Translate(1, 1);
    g.DrawImageTransformF(sprite, t, 20, 20);
    // One record in the matrix list and none in the plain list shows which of the two ways the
    // draw took.
    ASSERT_EQ(r.renderer->transformed.size(), 1u);
    EXPECT_EQ(r.renderer->transformed[0].source, sprite);
    EXPECT_TRUE(r.renderer->plain.empty());
    // Any other image of the display is not the 3-D screen.
    EXPECT_FALSE(Graphics(sprite).destIs3D);
    // The free function has to agree with the flag of the context for both images.
    EXPECT_TRUE(Check3DImage(screen));
    EXPECT_FALSE(Check3DImage(sprite));
}

TEST_F(SurfaceMatrix, ScreenHandsTexturedTrianglesToTheRenderer)
{
    ThreeDRig r;
    ASSERT_EQ(r.rig.Start(), kDisplayOk);
    DDImage* screen = r.rig.display->screenImage;
    DDImage* atlas = r.rig.MakeFilled(40, 20, 0xFF405060);
    DDImage linked(r.rig.display);
    linked.LinkToAtlas(atlas, Rect(10, 5, 20, 10));
    // The two triangles share the edge from (9, 2) to (1, 8) and together fill a box from (1, 2)
    // to (9, 8). Their texture coordinates run from 0 to 1 over the linked image, not over the
    // atlas.
    const TriVertex triangles[2][3] = {{{1, 2, 0, 0, 0}, {9, 2, 1, 0, 0}, {1, 8, 0, 1, 0}},
                                       {{9, 2, 1, 0, 0}, {9, 8, 1, 1, 0}, {1, 8, 0, 1, 0}}};
    screen->BlitTriangles(&linked, triangles, 2, Rect(0, 0, 10, 10), kWhite, kDrawModeNormal, 4.0f, 5.0f, true);
    ASSERT_EQ(r.renderer->triangles_.size(), 1u);
    const auto& call = r.renderer->triangles_[0];
    EXPECT_EQ(call.count, 2);
    EXPECT_EQ(call.texture, atlas);
    EXPECT_FLOAT_EQ(call.x, 4.0f);
    EXPECT_FLOAT_EQ(call.y, 5.0f);
    EXPECT_TRUE(call.bilinear);
    // The offsets and scales map the link's 0 to 1 onto its part of the atlas. Here u = 1 becomes
    // 0.25 + 1 * 0.5 = 0.75, which is column 30 of 40, the right edge of the link.
    EXPECT_FLOAT_EQ(call.uOffset, 10.0f / 40.0f);
    EXPECT_FLOAT_EQ(call.vOffset, 5.0f / 20.0f);
    EXPECT_FLOAT_EQ(call.uScale, 20.0f / 40.0f);
    EXPECT_FLOAT_EQ(call.vScale, 10.0f / 20.0f);
    EXPECT_FLOAT_EQ(call.first.x, 1.0f) << "the vertices go as given";
    EXPECT_TRUE(atlas->IsDrawn());

    // Without a texture nothing reaches the renderer and nothing is drawn.
    screen->BlitTriangles(nullptr, triangles, 2, Rect(0, 0, 10, 10), kWhite, kDrawModeNormal, 0, 0, false);
    // The count is still the one from the textured call above.
    EXPECT_EQ(r.renderer->triangles_.size(), 1u);
    EXPECT_FALSE(screen->HasBits());
}

TEST_F(SurfaceMatrix, ScreenFillsCoverageSpansThroughATemporaryImage)
{
    ThreeDRig r;
    ASSERT_EQ(r.rig.Start(), kDisplayOk);
    DDImage* screen = r.rig.display->screenImage;
    // Coverage of a 6 x 3 area whose origin is (10, 20).
    std::vector<std::uint8_t> coverage(18);
    // The 18 values run from 0 to 17 * 15 = 255, so each pixel has a coverage of its own and a
    // shifted lookup shows up in the comparison.
    for (std::size_t i = 0; i < coverage.size(); ++i)
        coverage[i] = static_cast<std::uint8_t>(i * 15);
    // A span is given as row, first column and width. The three rows start at different columns,
    // so the box around them has to be worked out from all of them: the left edge comes from the
    // second span, and the right edge is column 14 in each.
    const Span spans[] = {{20, 12, 3}, {21, 11, 4}, {22, 13, 2}};
    const Color color(200, 100, 50, 255);
    screen->FillSpansWithCoverage(spans, 3, color, kDrawModeNormal, coverage.data(), 10, 20, 6, 3);

    ASSERT_EQ(r.renderer->plain.size(), 1u);
    const auto& call = r.renderer->plain[0];
    // The box of the spans: columns 11 to 14, rows 20 to 22.
    EXPECT_FLOAT_EQ(call.x, 11.0f);
    EXPECT_FLOAT_EQ(call.y, 20.0f);
    EXPECT_EQ(call.width, 4);
    EXPECT_EQ(call.height, 3);
    EXPECT_EQ(call.srcRect, Rect(0, 0, 4, 3));
    // The span colour is already in the pixels of the temporary image, so the blit itself must be
    // untinted.
    EXPECT_EQ(call.color, kWhite);
    EXPECT_EQ(call.drawMode, kDrawModeNormal);
    // The temporary image holds the spans filled as a memory image fills them.
    MemoryImage expected(nullptr);
    ASSERT_TRUE(expected.CreateEmpty(4, 3));
    // The same spans relative to the corner (11, 20) of their box: the first goes from row 20,
    // column 12 to row 0, column 1.
    const Span moved[] = {{0, 1, 3}, {1, 0, 4}, {2, 2, 2}};
    // The coverage origin moves by the same amount, 10 - 11 = -1 and 20 - 20 = 0, so each pixel
    // still reads the coverage value it had on the screen.
    expected.FillSpansWithCoverage(moved, 3, color, kDrawModeNormal, coverage.data(), -1, 0, 6, 3);
    const U32* want = expected.GetBits();
    ASSERT_EQ(call.pixels.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(call.pixels[i], want[i]) << i;
    // Pixel 1 of the first row is screen column 12, whose coverage is 2 * 15 = 30. It must hold
    // something, or the loop above could pass by comparing two blank images.
    EXPECT_NE(want[1], 0u);
    // The caller's spans stay as they were.
    EXPECT_EQ(spans[0].x, 12);
    EXPECT_EQ(spans[0].y, 20);
    EXPECT_FALSE(screen->HasBits());

    // With no spans there is no box, so no temporary image may reach the renderer.
    screen->FillSpansWithCoverage(spans, 0, color, kDrawModeNormal, coverage.data(), 10, 20, 6, 3);
    EXPECT_EQ(r.renderer->plain.size(), 1u);
}

// --- Surfaces -----------------------------------------------------------------------------------

// A matrix blit onto a surface image draws into the locked surface in the surface's own
// format: the same pixels as the rasteriser writes into a packed copy of the surface.
TEST_F(SurfaceMatrix, MatrixBlitDrawsInTheSurfaceFormat)
{
    struct Case {
        const char* name;
        float angle;
        bool bilinear;
        Color color;
    };
    // The scale applied below holds for each case, so even the unturned one has to resample. The
    // tinted case brings in a colour with an alpha below 255.
    const Case cases[] = {
        {"unturned", 0.0f, false, kWhite},
        {"turned filtered", 0.4f, true, kWhite},
        {"turned tinted", -1.1f, false, Color(120, 200, 40, 180)},
    };
    for (const auto& layout : Layouts()) {
        const PixelLayout f = LayoutOf(layout.format);
        if (!f.ordered)
            continue;  // the blue-first layout has no format code of its own (see below)
        DisplayRig rig(layout.format, 32, 24);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(layout.name) + " " + c.name);
            // The source keeps its noisy alpha, so the blit has to blend with the backdrop and
            // cannot pass by merely copying.
            DDImage* source = rig.MakeImage(9, 7, Art(63, 5, false));
            DDImage* target = rig.MakeFilled(20, 16, 0xFF000000);
            Pixels backdrop = Art(320, 11, true);
            // Bits outside the colour masks are cleared, so that raw values can be compared as
            // they are and a 16-bit copy loses nothing.
            for (auto& p : backdrop)
                p &= f.ColorMask();
            DisplayRig::WriteSurface(*target, backdrop);
            Matrix3 m;
            m.Rotate(c.angle);
            m.Scale(1.5f, 1.25f);
            // The clip leaves a border of the target on each side, so a write outside it shows up
            // as a difference from the backdrop.
            const Rect clip(2, 1, 15, 13);

            // What the rasteriser writes into a packed buffer with the surface's format code.
            MemoryImage painter(nullptr);
            if (f.bpp == 16) {
                auto want = PackedCopy<std::uint16_t>(backdrop);
                // The painter has no image of its own; it only lends its drawing routine and the
                // pixels go to the buffer passed in. The pitch is in bytes, 20 pixels of 2 bytes
                // each. The source rect leaves a one-texel margin inside the 9 x 7 image.
                painter.BlitMatrixOnBits(source, 10.0f, 8.0f, m, clip, c.color, kDrawModeNormal, Rect(1, 1, 7, 5),
                                         want.data(), 20 * 2, FormatCodeOf(f), c.bilinear);
                // The arguments must match those given to the painter exactly, or the comparison
                // below would mean nothing.
                target->BlitMatrix(source, 10.0f, 8.0f, m, clip, c.color, kDrawModeNormal, Rect(1, 1, 7, 5),
                                   c.bilinear);
                const Pixels got = SurfacePixels(*target);
                for (std::size_t i = 0; i < got.size(); ++i)
                    ASSERT_EQ(got[i], want[i]) << i;
                // Proves that something was drawn. Without it two untouched buffers would also
                // compare equal.
                EXPECT_NE(Pixels(want.begin(), want.end()), backdrop);
            } else {
                // In a 32-bit layout the backdrop already has the right pixel size, so a plain
                // copy serves and the pitch is 20 * 4 bytes.
                auto want = backdrop;
                painter.BlitMatrixOnBits(source, 10.0f, 8.0f, m, clip, c.color, kDrawModeNormal, Rect(1, 1, 7, 5),
                                         want.data(), 20 * 4, FormatCodeOf(f), c.bilinear);
                target->BlitMatrix(source, 10.0f, 8.0f, m, clip, c.color, kDrawModeNormal, Rect(1, 1, 7, 5),
                                   c.bilinear);
                const Pixels got = SurfacePixels(*target);
                for (std::size_t i = 0; i < got.size(); ++i)
                    ASSERT_EQ(got[i], want[i]) << i;
                EXPECT_NE(want, backdrop);
            }
            EXPECT_FALSE(target->HasBits()) << "the surface holds the only copy";
            EXPECT_NE(target->surface, nullptr);
        }
    }
}

// An unscaled, unturned opaque image lands on exactly its own pixels with its own colours.
TEST_F(SurfaceMatrix, IdentityMatrixCopiesOpaqueArtInEveryLayout)
{
    for (const auto& layout : Layouts()) {
        SCOPED_TRACE(layout.name);
        const PixelLayout f = LayoutOf(layout.format);
        DisplayRig rig(layout.format, 32, 24);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        // Opaque art takes blending out of the test, so each pixel has to come out as its own
        // colour converted to the layout.
        const Pixels art = Art(6 * 4, 3, true);
        DDImage* source = rig.MakeImage(6, 4, art);
        DDImage* target = rig.MakeFilled(16, 12, 0xFF000000);
        // Makes the surface before the blit, so that the draw starts from an image that already
        // has one.
        ASSERT_NE(target->GetSurface(), nullptr);
        // The source's centre (3, 2) lands on (x - 0.5, y - 0.5): its corners on (4.5, 3.5)
        // and (10.5, 7.5), so it covers 5..10 x 4..7 and samples the texel centres.
        target->BlitMatrix(source, 8.0f, 6.0f, Matrix3(), Rect(0, 0, 16, 12), kWhite, kDrawModeNormal,
                           Rect(0, 0, 6, 4), false);
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool inside = x >= 5 && x < 11 && y >= 4 && y < 8;
                // The offsets undo the placement: (5, 4) is art pixel 0 and (10, 7) is 3 * 6 + 5 =
                // 23. Outside the box the target is still black.
                const U32 argb = inside ? art[static_cast<std::size_t>((y - 4) * 6 + (x - 5))] : 0;
                const U32 colour = displaytest::Pack(layout.format, argb & 0xFFFFFF);
                // A layout the rasteriser cannot write leaves the picture in the memory bits.
                const U32 raw = target->surface != nullptr
                                    ? DisplayRig::SurfacePixel(*target, x, y)
                                    : displaytest::Pack(layout.format,
                                                        static_cast<U32>(target->GetPixel(x, y).ToInt()) & 0xFFFFFF);
                // The mask drops the bits that carry no colour, since their contents are not part
                // of what is tested.
                EXPECT_EQ(raw & f.ColorMask(), colour) << x << "," << y;
            }
        }
    }
}

TEST_F(SurfaceMatrix, TrianglesDrawInTheSurfaceFormat)
{
    for (const auto& layout : Layouts()) {
        const PixelLayout f = LayoutOf(layout.format);
        if (!f.ordered)
            continue;
        SCOPED_TRACE(layout.name);
        DisplayRig rig(layout.format, 32, 24);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        // The texture has noisy alpha, so the textured triangle blends with the backdrop.
        DDImage* texture = rig.MakeImage(8, 8, Art(64, 9, false));
        DDImage* target = rig.MakeFilled(16, 16, 0xFF000000);
        Pixels backdrop = Art(256, 4, true);
        for (auto& p : backdrop)
            p &= f.ColorMask();
        DisplayRig::WriteSurface(*target, backdrop);
        // One textured triangle and one with vertex colours only.
        const TriVertex triangles[2][3] = {{{0.5f, 1.0f, 0, 0, 0}, {12.0f, 2.0f, 1, 0, 0}, {3.0f, 13.5f, 0, 1, 0}},
                                           {{14.0f, 3.0f, 0, 0, 0xFF20C040}, {15.0f, 15.0f, 1, 1, 0x80FF0000},
                                            {4.0f, 14.0f, 0, 1, 0xC00000FF}}};
        MemoryImage painter(nullptr);
        // Both buffers are made, but only the one with the layout's pixel size is drawn into. They
        // must not be resized from here on, because the pointer below refers to their storage.
        Pixels want32 = backdrop;
        auto want16 = PackedCopy<std::uint16_t>(backdrop);
        void* wantBits = f.bpp == 16 ? static_cast<void*>(want16.data()) : static_cast<void*>(want32.data());
        // The pitch is 16 pixels times 2 or 4 bytes. The last four arguments are the texture
        // offsets and scales; 0, 0, 1, 1 use the whole texture, which is right because it is not
        // linked to an atlas.
        painter.BlitTrianglesOnBits(texture, triangles, 2, Rect(0, 0, 16, 16), kWhite, kDrawModeNormal, wantBits,
                                    16 * static_cast<int>(f.bpp / 8), FormatCodeOf(f), 1.0f, -0.5f, true, 0, 0, 1, 1);
        target->BlitTriangles(texture, triangles, 2, Rect(0, 0, 16, 16), kWhite, kDrawModeNormal, 1.0f, -0.5f, true);
        const Pixels got = SurfacePixels(*target);
        // The 16-bit result is widened again, so one comparison serves both pixel sizes.
        const Pixels want = f.bpp == 16 ? Pixels(want16.begin(), want16.end()) : want32;
        EXPECT_NE(want, backdrop);
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << i;
        EXPECT_FALSE(target->HasBits());
    }
}

// The blue-first 32-bit layout has no format code of the rasteriser: the image is drawn
// in memory with red and blue in their places and written back.
TEST_F(SurfaceMatrix, BlueFirstSurfaceKeepsItsColours)
{
    DisplayRig rig(platform::PixelFormat::xbgr8888(), 32, 24);
    ASSERT_EQ(rig.Start(), kDisplayOk);
    // Pure red makes a mix-up of the channels plain: exchanged with blue it would read back as (0,
    // 0, 255).
    DDImage* source = rig.MakeFilled(4, 4, 0xFFFF0000);  // opaque red
    DDImage* target = rig.MakeFilled(8, 8, 0xFF000000);
    // The surface exists before the draw, so the result has to agree with the layout of a real
    // surface and not only with memory bits.
    ASSERT_NE(target->GetSurface(), nullptr);
    target->BlitMatrix(source, 4.5f, 4.5f, Matrix3(), Rect(0, 0, 8, 8), kWhite, kDrawModeNormal, Rect(0, 0, 4, 4),
                       false);
    // The centre (2, 2) of the source lands on (4, 4), so the image covers 2 to 5 in both
    // directions. Pixel (3, 3) is inside it and (0, 0) is not.
    EXPECT_EQ(target->GetPixel(3, 3), Color(255, 0, 0, 255));
    EXPECT_EQ(target->GetPixel(0, 0), Color(0, 0, 0, 255));
}

// Images with alpha of their own cannot have a surface and keep drawing in memory.
TEST_F(SurfaceMatrix, ImagesWithAlphaDrawInMemory)
{
    DisplayRig rig(platform::PixelFormat::rgb565(), 32, 24);
    ASSERT_EQ(rig.Start(), kDisplayOk);
    DDImage* source = rig.MakeFilled(4, 4, 0xFF00FF00);
    // All pixels but the first are fully clear, so the alpha of the image carries information that
    // an rgb565 surface could not hold.
    Pixels clear(64, 0x00000000);
    clear[0] = 0xFF000000;
    DDImage* target = rig.MakeImage(8, 8, clear);
    target->BlitMatrix(source, 4.5f, 4.5f, Matrix3(), Rect(0, 0, 8, 8), kWhite, kDrawModeNormal, Rect(0, 0, 4, 4),
                       false);
    EXPECT_EQ(target->surface, nullptr);
    EXPECT_EQ(target->GetBits()[3 * 8 + 3], 0xFF00FF00u) << "drawn in 8-8-8-8 with the image's own alpha";
    // Pixel 7 is the end of the first row, outside the drawn square, and has to stay clear instead
    // of turning opaque black.
    EXPECT_EQ(target->GetBits()[7], 0u);
}

// Coverage spans on a surface: the colour in the surface's layout, each pixel blended with
// t = ((coverage + 1) * alpha) >> 8; pixels outside the surface or the coverage are skipped.
TEST_F(SurfaceMatrix, CoverageSpansBlendInTheSurfaceLayout)
{
    for (const auto& layout : Layouts()) {
        SCOPED_TRACE(layout.name);
        const PixelLayout f = LayoutOf(layout.format);
        DisplayRig rig(layout.format, 32, 24);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        const int w = 12, h = 6;
        DDImage* target = rig.MakeFilled(w, h, 0xFF000000);
        Pixels backdrop = Art(w * h, 21, true);
        for (auto& p : backdrop)
            p &= f.ColorMask();
        DisplayRig::WriteSurface(*target, backdrop);
        // Coverage of 8 x 4 at (2, 1).
        std::vector<std::uint8_t> coverage(32);
        // The values wrap around in a byte, for instance 7 * 37 + 5 = 264 becomes 8, so
        // neighbouring pixels get very different coverage.
        for (std::size_t i = 0; i < coverage.size(); ++i)
            coverage[i] = static_cast<std::uint8_t>(i * 37 + 5);
        // The first and fourth spans lie wholly within the coverage. The second starts left of it,
        // so only columns 2 and 3 are drawn; the third runs past its right edge and the surface's,
        // leaving columns 8 and 9; the last is on a row below the surface.
        const Span spans[] = {{1, 2, 5}, {2, 0, 4}, {3, 8, 7}, {4, 3, 2}, {9, 2, 3}};
        const Color color(230, 90, 20, 200);
        // The additive mode is passed on purpose next to a reference that blends normally: the
        // mode must make no difference to coverage spans on a surface.
        target->FillSpansWithCoverage(spans, 5, color, kDrawModeAdditive, coverage.data(), 2, 1, 8, 4);

        U32 packed = 0;
        const U32 channels[3] = {230, 90, 20};
        // Scaling by the mask is not the same as dropping low bits. For a red mask of 0xF800, 230
        // gives 230 * 31 / 256 = 27, while 230 >> 3 would give 28.
        for (int i = 0; i < 3; ++i)
            packed |= ((channels[i] * f.m[i]) >> 8) & f.m[i];
        Pixels want = backdrop;
        for (const Span& s : spans) {
            for (int x = s.x; x < s.x + s.width; ++x) {
                const int cx = x - 2, cy = s.y - 1;
                if (x < 0 || x >= w || s.y < 0 || s.y >= h || cx < 0 || cx >= 8 || cy < 0 || cy >= 4)
                    continue;
                // Adding 1 lets full coverage reach the whole alpha: 255 gives 256 * 200 >> 8 =
                // 200. The first value, 5, gives 6 * 200 >> 8 = 4.
                const U32 t = ((coverage[static_cast<std::size_t>(cy * 8 + cx)] + 1u) * 200u) >> 8;
                U32& d = want[static_cast<std::size_t>(s.y * w + x)];
                U32 out = 0;
                for (int i = 0; i < 3; ++i)
                    out |= (((d & f.m[i]) * (256 - t) + (packed & f.m[i]) * t) >> 8) & f.m[i];
                d = out;
            }
        }
        EXPECT_NE(want, backdrop);
        const Pixels got = SurfacePixels(*target);
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << i;
        EXPECT_FALSE(target->HasBits());
    }
}

TEST_F(SurfaceMatrix, PaletteFormLetsTheSurfaceGo)
{
    DisplayRig rig(platform::PixelFormat::xrgb8888(), 32, 24);
    ASSERT_EQ(rig.Start(), kDisplayOk);
    Pixels art(48);
    // Only five colours occur, and the largest step, 4 * 0x302010 = 0xC08040, does not reach the
    // alpha byte.
    for (std::size_t i = 0; i < art.size(); ++i)
        art[i] = 0xFF000000u | static_cast<U32>((i % 5) * 0x302010);
    DDImage* image = rig.MakeImage(8, 6, art);
    // The surface has to exist first, or the check that the conversion released it would prove
    // nothing.
    ASSERT_TRUE(image->CreateSurface());
    ASSERT_TRUE(image->ConvertToPalette());
    EXPECT_EQ(image->surface, nullptr) << "the palette form holds the pixels now";
    EXPECT_NE(image->GetColorTable(), nullptr);
    // Reading the bits back must give the original colours, although the image is now kept as
    // indices and a table.
    const U32* bits = image->GetBits();
    for (std::size_t i = 0; i < art.size(); ++i)
        EXPECT_EQ(bits[i], art[i]) << i;

    // Too many colours: no palette form, the surface stays.
    DDImage* busy = rig.MakeImage(20, 20, Art(400, 2, true));
    ASSERT_TRUE(busy->CreateSurface());
    EXPECT_FALSE(busy->ConvertToPalette());
    // A refused conversion must leave the image as it was, so the surface may be released only
    // once the palette form exists.
    EXPECT_NE(busy->surface, nullptr);
}

}  // namespace
