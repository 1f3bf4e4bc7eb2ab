// The Graphics drawing context: state, translation, scale, clipping and routing to the
// destination's primitives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "blend_reference.h"
#include "framework/display/CursorDrawer.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/Transform2D.h"
#include "framework/raster/TriVertex.h"
#include "image_test_support.h"

using namespace Lumo;
using imagetest::MakeImage;
using imagetest::Pixels;

namespace {

// One recorded call. The recorder fills it by position in braces, so the order of the members
// matters: adding or moving one can shift values silently into another field where the types allow
// it.
struct Call {
    std::string op;
    Image* source = nullptr;
    // For fills, outlines and stretches `a` is the destination rectangle; for whole-pixel blits it
    // holds x and y with a size of 0, and for triangles its x holds the count. `b` is the source
    // rectangle and `clip` the one handed to the blit, left empty where the primitive takes none.
    Rect a, b, clip;
    Color color;
    int mode = 0;
    // For a line, x and y are its first end and cx and cy its second; for a rotated blit cx and cy
    // are the point it turns about.
    float x = 0, y = 0, cx = 0, cy = 0;
    double angle = 0;
    // Nearest sampling for the stretches, bilinear filtering for the matrix and triangle blits.
    bool flag = false;
};

// A destination that records every primitive call.
class RecordingImage : public Image {
public:
    RecordingImage(int w, int h) { SetSize(w, h); }
    void FillRect(const Rect& r, const Color& c, int mode) override { calls.push_back({"FillRect", nullptr, r, {}, {}, c, mode}); }
    void DrawRect(const Rect& r, const Color& c, int mode) override { calls.push_back({"DrawRect", nullptr, r, {}, {}, c, mode}); }
    void DrawLine(double x1, double y1, double x2, double y2, const Color& c, int mode) override
    {
        Call call{"DrawLine", nullptr, {}, {}, {}, c, mode};
        call.x = static_cast<float>(x1);
        call.y = static_cast<float>(y1);
        call.cx = static_cast<float>(x2);
        call.cy = static_cast<float>(y2);
        calls.push_back(call);
    }
    void BlitImage(Image* s, int x, int y, const Rect& src, const Color& c, int mode) override
    {
        calls.push_back({"BlitImage", s, Rect(x, y, 0, 0), src, {}, c, mode});
    }
    void BlitMirrored(Image* s, int x, int y, const Rect& src, const Color& c, int mode) override
    {
        calls.push_back({"BlitMirrored", s, Rect(x, y, 0, 0), src, {}, c, mode});
    }
    void BlitImageF(Image* s, float x, float y, const Rect& src, const Rect& clip, const Color& c, int mode) override
    {
        Call call{"BlitImageF", s, {}, src, clip, c, mode};
        call.x = x;
        call.y = y;
        calls.push_back(call);
    }
    void BlitRotated(Image* s, float x, float y, const Rect& src, const Rect& clip, const Color& c, int mode, double angle,
                     float cx, float cy) override
    {
        Call call{"BlitRotated", s, {}, src, clip, c, mode, x, y, cx, cy, angle};
        calls.push_back(call);
    }
    void BlitStretched(Image* s, const Rect& dest, const Rect& src, const Rect& clip, const Color& c, int mode,
                       bool nearest) override
    {
        Call call{"BlitStretched", s, dest, src, clip, c, mode};
        call.flag = nearest;
        calls.push_back(call);
    }
    void BlitStretchedMirrored(Image* s, const Rect& dest, const Rect& src, const Rect& clip, const Color& c, int mode,
                               bool nearest) override
    {
        Call call{"BlitStretchedMirrored", s, dest, src, clip, c, mode};
        call.flag = nearest;
        calls.push_back(call);
    }
    void BlitMatrix(Image* s, float x, float y, const Matrix3& m, const Rect& clip, const Color& c, int mode,
                    const Rect& src, bool bilinear) override
    {
        Call call{"BlitMatrix", s, {}, src, clip, c, mode, x, y};
        call.flag = bilinear;
        call.angle = m[2];
        calls.push_back(call);
    }
    void BlitTriangles(Image* t, const TriVertex (*)[3], int count, const Rect& clip, const Color& c, int mode, float x,
                       float y, bool bilinear) override
    {
        // The vertices are neither read nor stored, which is what lets a test pass a null vertex
        // array together with a count.
        Call call{"BlitTriangles", t, Rect(count, 0, 0, 0), {}, clip, c, mode, x, y};
        call.flag = bilinear;
        calls.push_back(call);
    }
    // In the order made. Tests clear it between steps, so an index counts the draws since the last
    // clear.
    std::vector<Call> calls;
};

class Sized : public Image {
public:
    Sized(int w, int h) { SetSize(w, h); }
};

}  // namespace

TEST(Graphics, NullDestinationDrawsNowhere)
{
    Graphics g(nullptr);
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 0, 0));
    EXPECT_NE(g.GetDestImage(), nullptr);
    Sized image(4, 4);
    g.FillRect(0, 0, 5, 5);
    g.DrawRect(0, 0, 5, 5);
    g.DrawLine(0, 0, 5, 5);
    g.DrawImage(&image, 0, 0);
    g.DrawImageRotatedF(&image, 1, 1, 0.5, 0, 0);
    g.DrawImageBox(Rect(0, 0, 30, 30), &image);
    EXPECT_FALSE(g.destIs3D);
}

TEST(Graphics, StateStack)
{
    RecordingImage first(20, 20), second(10, 10);
    Graphics g(&first);
    g.PopState();  // empty stack: nothing changes
    EXPECT_EQ(g.GetDestImage(), &first);
    g.Translate(3, 4);
    g.SetColor(Color(1, 2, 3));
    // Given relative to the translation: (0, 0, 5, 5) moved by (3, 4) is (3, 4, 5, 5) in the
    // destination.
    g.ClipRect(0, 0, 5, 5);
    g.PushState();
    // Assigned straight into the member, to see that PopState brings back the destination along
    // with the translation, colour, mode and clip.
    g.destImage = &second;
    g.Translate(10, 10);
    g.SetColor(Color(9, 9, 9));
    // By now the translation is (13, 14), so this asks for (-87, -86, 1000, 1000), which holds the
    // present clip entirely and must leave it as it was.
    g.ClipRect(-100, -100, 1000, 1000);  // the clip can only shrink
    EXPECT_EQ(g.GetClipRect(), Rect(3, 4, 5, 5));
    g.SetDrawMode(1);
    g.PopState();
    EXPECT_EQ(g.GetDestImage(), &first);
    EXPECT_FLOAT_EQ(g.transX, 3);
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3));
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_EQ(g.GetClipRect(), Rect(3, 4, 5, 5));

    Graphics copy(g);
    EXPECT_EQ(copy.GetClipRect(), g.GetClipRect());
    copy.PopState();  // the copy has no saved states of its own
    EXPECT_FLOAT_EQ(copy.transX, 3);
    std::unique_ptr<Graphics> heap(g.CreateCopy());
    EXPECT_EQ(heap->GetDestImage(), &first);
}

TEST(Graphics, TranslationTruncatesTowardZero)
{
    // 0.7 and -0.5 both have to become 0: rounding to nearest would move the first to 1, rounding
    // down would move the second to -1.
    for (const float t : {0.7f, -0.5f, 0.0f}) {
        RecordingImage image(10, 10);
        Graphics g(&image);
        g.transX = t;
        g.FillRect(0, 0, 2, 2);
        ASSERT_EQ(image.calls.size(), 1u);
        EXPECT_EQ(image.calls[0].a, Rect(0, 0, 2, 2)) << t;
    }
    RecordingImage image(10, 10);
    Graphics g(&image);
    g.SetColor(Color(1, 1, 1, 0));
    g.FillRect(0, 0, 2, 2);
    g.DrawRect(0, 0, 2, 2);
    EXPECT_TRUE(image.calls.empty());  // alpha 0: nothing
}

TEST(Graphics, DrawRectInsideOrFallsBackToClippedFills)
{
    RecordingImage image(20, 20);
    Graphics g(&image);
    g.DrawRect(0, 0, 10, 10);
    ASSERT_EQ(image.calls.size(), 1u);
    EXPECT_EQ(image.calls[0].op, "DrawRect");
    EXPECT_EQ(image.calls[0].a, Rect(0, 0, 10, 10));

    image.calls.clear();
    // The outline reaches one pixel past its size, to column and row 10, so a clip 8 wide cuts off
    // the right edge. The rest comes as fills: the top and bottom rows cut from 11 to 8 pixels,
    // and a left column from row 1 to row 9, which leaves out the corners so that no pixel is
    // painted twice.
    g.ClipRect(0, 0, 8, 20);
    g.DrawRect(0, 0, 10, 10);
    ASSERT_EQ(image.calls.size(), 3u);  // the right edge lies outside the clip
    EXPECT_EQ(image.calls[0].a, Rect(0, 0, 8, 1));
    EXPECT_EQ(image.calls[1].a, Rect(0, 10, 8, 1));
    EXPECT_EQ(image.calls[2].a, Rect(0, 1, 1, 9));

    // On a real image the outline covers 11 x 11 pixels.
    auto real = MakeImage(12, 12, Pixels(144, 0xFF000000));
    Graphics r(real.get());
    r.SetColor(Color(255, 255, 255));
    r.DrawRect(0, 0, 10, 10);
    const Pixels out = imagetest::Snapshot(*real);
    int lit = 0;
    for (auto p : out)
        lit += p == 0xFFFFFFFFu;
    // An 11 x 11 outline has 4 * 11 - 4 = 40 pixels, its corners counted once.
    EXPECT_EQ(lit, 40);
    EXPECT_EQ(out[10 * 12 + 10], 0xFFFFFFFFu);
    EXPECT_EQ(out[11 * 12 + 11], 0xFF000000u);
}

TEST(Graphics, ClipLineTable)
{
    RecordingImage image(100, 100);
    Graphics g(&image);
    // Twenty pixels from 10 are 10 to 29, so 29 is the largest coordinate a clipped end may have.
    g.ClipRect(10, 10, 20, 20);
    struct Case {
        double x1, y1, x2, y2;
        bool inside;
        double ex1, ey1, ex2, ey2;
    };
    const Case cases[] = {
        {5, 0, 5, 50, false, 0, 0, 0, 0},        // vertical, left of the clip
        {0, 5, 50, 5, false, 0, 0, 0, 0},        // horizontal, above
        {0, 20, 50, 20, true, 10, 20, 29, 20},   // horizontal, through
        {15, 0, 15, 50, true, 15, 10, 15, 29},   // vertical, through
        {0, 0, 40, 40, true, 10, 10, 29, 29},    // diagonal
        {12, 12, 14, 18, true, 12, 12, 14, 18},  // inside
    };
    for (const auto& c : cases) {
        // ClipLine writes the cut ends back into its arguments, so it works on copies and the
        // table stays as it is. The ends of a line wholly outside are not compared.
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        ASSERT_EQ(g.ClipLine(x1, y1, x2, y2), c.inside) << c.x1 << "," << c.y1;
        if (c.inside) {
            EXPECT_DOUBLE_EQ(x1, c.ex1);
            EXPECT_DOUBLE_EQ(y1, c.ey1);
            EXPECT_DOUBLE_EQ(x2, c.ex2);
            EXPECT_DOUBLE_EQ(y2, c.ey2);
        }
    }
    // The table above ran untranslated. With the translation this line goes from (11, 2) to (16,
    // 52), so it passes the clip at both ends and y has to be cut to 10 or more and cy to 29 or
    // less.
    g.Translate(1, 2);
    g.DrawLine(10, 0, 15, 50);
    ASSERT_EQ(image.calls.size(), 1u);
    EXPECT_GE(image.calls[0].y, 10.0f);
    EXPECT_LE(image.calls[0].cy, 29.0f);
}

TEST(Graphics, DrawImageClipsAndResolvesTheAtlas)
{
    RecordingImage image(20, 20);
    Graphics g(&image);
    MemoryImage atlas(nullptr);
    atlas.CreateEmpty(64, 64);
    MemoryImage sprite(nullptr);
    // The sprite stands for the 10 x 6 part of the atlas at (16, 8), so a draw of it must name the
    // atlas as source and shift the source rectangle by that corner.
    sprite.LinkToAtlas(&atlas, Rect(16, 8, 10, 6));
    // Set before the translation, so this clip is in destination pixels. The sprite then lands at
    // (-3, 1) and loses 5 columns on the left and 1 row at the top: it starts at (2, 2), and 5 x 5
    // of its 10 x 6 remain.
    g.ClipRect(2, 2, 16, 16);
    g.Translate(-3, 1);
    g.DrawImage(&sprite, 0, 0);
    ASSERT_EQ(image.calls.size(), 1u);
    const Call& c = image.calls[0];
    EXPECT_EQ(c.op, "BlitImage");
    EXPECT_EQ(c.source, static_cast<Image*>(&atlas));
    EXPECT_EQ(c.a.x, 2);
    EXPECT_EQ(c.a.y, 2);
    EXPECT_EQ(c.b, Rect(16 + 5, 8 + 1, 5, 5));
    EXPECT_EQ(c.color, Color(255, 255, 255, 255));  // not tinting: opaque white

    image.calls.clear();
    g.SetTintImages(true);
    g.SetColor(Color(10, 20, 30, 40));
    g.DrawImage(&sprite, 100, 100);  // wholly clipped
    EXPECT_TRUE(image.calls.empty());
    g.DrawImage(&sprite, 5, 5);
    ASSERT_EQ(image.calls.size(), 1u);
    EXPECT_EQ(image.calls[0].color, Color(10, 20, 30, 40));
}

TEST(Graphics, ScaledRegionBecomesStretch)
{
    RecordingImage image(100, 100);
    Graphics g(&image);
    Sized src(5, 5);
    // Position and size are both doubled: 3 becomes 6 and 5 becomes 10. A plain blit takes no
    // destination size, so the scaled draw goes out as a stretch.
    g.scaleX = g.scaleY = 2;
    g.SetNearestStretch(true);
    g.DrawImageRegion(&src, 3, 3, Rect(0, 0, 5, 5));
    ASSERT_EQ(image.calls.size(), 1u);
    EXPECT_EQ(image.calls[0].op, "BlitStretched");
    EXPECT_EQ(image.calls[0].a, Rect(6, 6, 10, 10));
    EXPECT_TRUE(image.calls[0].flag);

    image.calls.clear();
    // Scaling is about this origin: 10 + (3 - 10) * 2 = -4 across, while y still scales about 0
    // and gives 6.
    g.scaleOrigX = 10;
    g.DrawImage(&src, 3, 3);
    EXPECT_EQ(image.calls[0].a, Rect(-4, 6, 10, 10));

    image.calls.clear();
    // Columns and rows 1 to 5 are asked of an image that ends at 4. Such a region is refused
    // whole, not cut to fit.
    g.DrawImageRegion(&src, 0, 0, Rect(1, 1, 5, 5));  // past the image's edge
    EXPECT_TRUE(image.calls.empty());
}

TEST(Graphics, MirroredAndStretchedDraws)
{
    RecordingImage image(20, 20);
    Graphics g(&image);
    Sized src(8, 4);
    g.ClipRect(3, 0, 20, 20);
    // Three of the eight columns fall left of the clip. Mirrored, those show the source's columns
    // 7, 6 and 5, so the source rectangle keeps its x of 0 and shrinks to a width of 5.
    g.DrawImageMirrored(&src, 0, 0, Rect(0, 0, 8, 4), true);
    ASSERT_EQ(image.calls.size(), 1u);
    EXPECT_EQ(image.calls[0].op, "BlitMirrored");
    EXPECT_EQ(image.calls[0].a.x, 3);
    // Cut on the left of the destination: the source loses its right-hand columns.
    EXPECT_EQ(image.calls[0].b, Rect(0, 0, 5, 4));

    image.calls.clear();
    // Source and destination have the same size here, so the mirrored blit without stretching is
    // chosen. Doubling the destination brings the stretching one, and turning the mirror flag off
    // the plain stretch.
    g.DrawImageStretchedMirrored(&src, Rect(4, 4, 8, 4), Rect(0, 0, 8, 4), true);
    EXPECT_EQ(image.calls[0].op, "BlitMirrored");
    g.DrawImageStretchedMirrored(&src, Rect(4, 4, 16, 8), Rect(0, 0, 8, 4), true);
    EXPECT_EQ(image.calls[1].op, "BlitStretchedMirrored");
    EXPECT_EQ(image.calls[1].a, Rect(4, 4, 16, 8));
    g.DrawImageStretchedMirrored(&src, Rect(4, 4, 16, 8), Rect(0, 0, 8, 4), false);
    EXPECT_EQ(image.calls[2].op, "BlitStretched");
    // The destination is passed on uncut, though it starts left of the clip at 3 and runs past the
    // 20 x 20 image: a stretch gets the clip as an argument instead.
    g.DrawImageStretched(&src, 1, 2, 30, 40);
    EXPECT_EQ(image.calls[3].a, Rect(1, 2, 30, 40));
    EXPECT_EQ(image.calls[3].b, Rect(0, 0, 8, 4));
}

TEST(Graphics, FloatRotatedMatrixAndTriangleDraws)
{
    RecordingImage image(50, 50);
    Graphics g(&image);
    Sized src(6, 4);
    // The float draws keep the fractions, 2.25 + 1.5 = 3.75 and 3 - 0.25 = 2.75, where FillRect
    // cuts the translation to whole pixels.
    g.transX = 1.5f;
    g.transY = -0.25f;
    g.DrawImageF(&src, 2.25f, 3.0f);
    EXPECT_EQ(image.calls[0].op, "BlitImageF");
    EXPECT_FLOAT_EQ(image.calls[0].x, 3.75f);
    EXPECT_FLOAT_EQ(image.calls[0].y, 2.75f);
    const Rect part(1, 1, 2, 2);
    g.DrawImageRotatedF(&src, 1, 1, 0.5, 3, 2, &part);
    EXPECT_EQ(image.calls[1].op, "BlitRotated");
    EXPECT_EQ(image.calls[1].b, part);
    EXPECT_DOUBLE_EQ(image.calls[1].angle, 0.5);
    EXPECT_FLOAT_EQ(image.calls[1].cx, 3);
    g.DrawImageRotated(&src, 1, 1, 0.5, 3, 2);
    EXPECT_EQ(image.calls[2].b, Rect(0, 0, 6, 4));
    g.SetBilinearFilter(true);
    Matrix3 m;
    // The matrix's own shift stays in the matrix: the x handed to the blit is 10 + 1.5 = 11.5,
    // without the 7.
    m.Translate(7, 0);
    g.DrawImageMatrix(&src, m, part, 10, 10);
    EXPECT_EQ(image.calls[3].op, "BlitMatrix");
    EXPECT_FLOAT_EQ(image.calls[3].x, 11.5f);
    EXPECT_TRUE(image.calls[3].flag);
    // The translation is handed over beside the vertices as x and y, not added to them, so a null
    // array can pass through to the recorder, which looks at the count and the position.
    g.DrawTrianglesTex(&src, nullptr, 4);
    EXPECT_EQ(image.calls[4].op, "BlitTriangles");
    EXPECT_EQ(image.calls[4].a.x, 4);
    EXPECT_FLOAT_EQ(image.calls[4].x, 1.5f);
}

TEST(Graphics, TransformDrawsPickTheirBlit)
{
    Sized src(10, 6);
    struct Case {
        const char* name;
        std::function<void(Transform2D&)> build;
        bool floatPlacement;
        std::string op;
    };
    // The image is placed with its centre at the given point, and the shape of the transform picks
    // the blit. A flip across x has a mirrored blit to go to, with or without stretching, while a
    // flip in y goes through the full matrix. Float placement turns the plain blit into the float
    // one.
    const Case cases[] = {
        {"plain", [](Transform2D& t) { t.Translate(2, 3); }, false, "BlitImage"},
        {"plain float", [](Transform2D& t) { t.Translate(2, 3); }, true, "BlitImageF"},
        {"rotated", [](Transform2D& t) { t.RotateRad(0.3f); }, false, "BlitRotated"},
        {"mirrored", [](Transform2D& t) { t.Scale(-1, 1); }, false, "BlitMirrored"},
        {"scaled", [](Transform2D& t) { t.Scale(2, 2); }, true, "BlitStretched"},
        {"mirrored and scaled", [](Transform2D& t) { t.Scale(-1, 2); }, false, "BlitStretchedMirrored"},
        {"full matrix", [](Transform2D& t) { t.Scale(1, -1); }, false, "BlitMatrix"},
    };
    for (const auto& c : cases) {
        RecordingImage image(100, 100);
        Graphics g(&image);
        Transform2D t;
        c.build(t);
        if (c.floatPlacement)
            g.DrawImageTransformF(&src, t, 40, 40);
        else
            g.DrawImageTransform(&src, t, 40, 40);
        ASSERT_EQ(image.calls.size(), 1u) << c.name;
        EXPECT_EQ(image.calls[0].op, c.op) << c.name;
        if (c.op == "BlitImage") {
            EXPECT_EQ(image.calls[0].a.x, 37);  // 40 + 2 - 5 + 0.5, truncated
            EXPECT_EQ(image.calls[0].a.y, 40);
        }
        if (c.op == "BlitStretchedMirrored") {
            EXPECT_EQ(image.calls[0].a, Rect(35, 34, 10, 12));  // a positive width: the sprite stays visible
        }
        if (c.op == "BlitRotated") {
            EXPECT_FLOAT_EQ(image.calls[0].x, 35.0f);  // 40 - 5 + 0.5, truncated
            EXPECT_FLOAT_EQ(image.calls[0].cx, 5);
        }
    }
}

TEST(Graphics, NinePartBoxOnARealImage)
{
    // 3 x 3 source: corners and middles of one pixel each.
    Pixels src(9);
    // Values 1 to 9 in reading order, so the digits in the picture below name the source pixel
    // that each place comes from.
    for (std::uint32_t i = 0; i < 9; ++i)
        src[i] = 0xFF000000u | (i + 1);
    auto source = MakeImage(3, 3, src);
    auto dest = MakeImage(7, 6, Pixels(42, 0xFF000000));
    Graphics g(dest.get());
    // The corners stay one pixel and the middles fill the rest: 5 - 2 = 3 across and 4 - 2 = 2
    // down.
    g.DrawImageBox(Rect(1, 1, 5, 4), source.get());
    const Pixels out = imagetest::Snapshot(*dest);
    const char* expected[] = {
        ".......",
        ".12223.",
        ".45556.",
        ".45556.",
        ".78889.",
        ".......",
    };
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 7; ++x) {
            const char e = expected[y][x];
            const std::uint32_t want = e == '.' ? 0xFF000000u : 0xFF000000u | static_cast<std::uint32_t>(e - '0');
            EXPECT_EQ(out[static_cast<std::size_t>(y * 7 + x)], want) << x << "," << y;
        }
    }

    // 2 x 2 source: corners of 0 x 0 and middles of 2 x 2 tiled and cut by the clip.
    auto two = MakeImage(2, 2, {0xFF0000A1, 0xFF0000A2, 0xFF0000A3, 0xFF0000A4});
    auto tiled = MakeImage(5, 3, Pixels(15, 0xFF000000));
    Graphics t(tiled.get());
    t.DrawImageBox(Rect(0, 0, 5, 3), two.get());
    const Pixels tiles = imagetest::Snapshot(*tiled);
    EXPECT_EQ(tiles, (Pixels{0xFF0000A1, 0xFF0000A2, 0xFF0000A1, 0xFF0000A2, 0xFF0000A1, 0xFF0000A3, 0xFF0000A4, 0xFF0000A3,
                             0xFF0000A4, 0xFF0000A3, 0xFF0000A1, 0xFF0000A2, 0xFF0000A1, 0xFF0000A2, 0xFF0000A1}));
}

TEST(Graphics, DrawImageOnARealImageMatchesTheBlit)
{
    const Pixels src = imagetest::RandomPixels(20, 4, true);
    auto source = MakeImage(5, 4, src);
    auto viaGraphics = MakeImage(10, 10, Pixels(100, 0xFF336699));
    auto direct = MakeImage(10, 10, Pixels(100, 0xFF336699));
    Graphics g(viaGraphics.get());
    g.Translate(2, 3);
    g.DrawImage(source.get(), 1, 1);
    direct->BlitImage(source.get(), 3, 4, Rect(0, 0, 5, 4), Color(255, 255, 255), 0);
    EXPECT_EQ(imagetest::Snapshot(*viaGraphics), imagetest::Snapshot(*direct));
}

TEST(CursorImageDrawer, CentresTheImage)
{
    RecordingImage screen(300, 300);
    Graphics g(&screen);
    Sized cursor(32, 31);
    CursorImageDrawer drawer(&cursor);
    // The image is moved back by half its size in whole numbers: 100 - 16 = 84, and 31 / 2 = 15
    // gives 85.
    drawer.DrawCursor(&g, 100, 100);
    ASSERT_EQ(screen.calls.size(), 1u);
    EXPECT_EQ(screen.calls[0].a.x, 84);
    EXPECT_EQ(screen.calls[0].a.y, 85);
    CursorImageDrawer none(nullptr);
    none.DrawCursor(&g, 100, 100);
    EXPECT_EQ(screen.calls.size(), 1u);
}

namespace {

// A draw into the Graphics of an image.
using RegionDraw = std::function<void(Graphics&)>;

// The draw with a region set changes nothing outside the region; inside it each pixel gets what
// the draw without the region gives it, or (`exact` false) the draw says that it may not.
void ExpectRegionKeepsTheWholeDrawsPixels(const RegionDraw& draw, bool exact, const Rect& region,
                                          const std::string& what)
{
    constexpr int kSize = 64;
    const Pixels background = imagetest::RandomPixels(kSize * kSize, 7);
    auto whole = MakeImage(kSize, kSize, background);
    auto part = MakeImage(kSize, kSize, background);
    {
        Graphics g(whole.get());
        draw(g);
    }
    bool inexact = false;
    {
        Graphics g(part.get());
        g.SetRegion(region);
        // The draw raises this flag through the pointer when it cannot promise the whole draw's
        // pixels, so the flag must outlive the Graphics.
        g.regionInexact = &inexact;
        draw(g);
    }
    // Checked both ways: an exact draw that raises the flag fails as much as an inexact one that
    // stays silent.
    EXPECT_EQ(inexact, !exact) << what;
    const Pixels expected = imagetest::Snapshot(*whole);
    const Pixels got = imagetest::Snapshot(*part);
    int wrong = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * kSize + x;
            // Half open: a region 1 wide holds one column, and one of width 0 holds no pixel, so
            // then the whole image must keep its background.
            const bool inside = x >= region.x && x < region.x + region.width && y >= region.y &&
                                y < region.y + region.height;
            if (inside && !exact)
                continue;
            const std::uint32_t want = inside ? expected[i] : background[i];
            if (got[i] != want && ++wrong <= 3)
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") " << std::hex << got[i] << " instead of "
                              << want << (inside ? " (inside)" : " (outside)");
        }
    }
}

}  // namespace

// A turned blit's rows are stepped from the edge of its box as clipped: in a region that holds
// the whole box, or misses it, it paints the whole draw's pixels; a region that cuts the box may
// not, and says so.
TEST(Graphics, ATurnedBlitIsExactInARegionThatHoldsOrMissesItsBox)
{
    auto texture = MakeImage(16, 16, imagetest::RandomPixels(16 * 16, 3, true));
    // The picture turns about its middle, at (28.5, 26.25). Its corners lie 8 * sqrt(2), about
    // 11.3, from there, so at any angle it stays within about 17 to 40 across and 14 to 38 down.
    // The regions below are placed around that.
    const auto turned = [&](Graphics& g) { g.DrawImageRotatedF(texture.get(), 20.5f, 18.25f, 0.7, 8, 8); };
    const auto clippedAndMoved = [&](Graphics& g) {
        // Set before the move, so it cuts at destination column 22. The middle then lies at (26.5,
        // 29.25) and the picture reaches further left than 22, so a region starting at 22 holds
        // the clipped box but not the unclipped one, and a region starting at 24 cuts it.
        g.ClipRect(22, 0, 64, 64);
        g.Translate(-2, 3);
        g.DrawImageRotatedF(texture.get(), 20.5f, 18.25f, 0.7, 8, 8);
    };
    const struct {
        const char* what;
        RegionDraw draw;
        Rect region;
        bool exact;
    } cases[] = {
        {"the whole image", turned, Rect(0, 0, 64, 64), true},
        {"a region around the box", turned, Rect(10, 8, 40, 40), true},
        {"a region beside the box", turned, Rect(45, 45, 10, 10), true},
        {"a region cutting the box", turned, Rect(10, 12, 20, 15), false},
        {"a region cutting the box's right edge", turned, Rect(0, 0, 30, 64), false},
        {"clipped: a region holding the clipped box", clippedAndMoved, Rect(22, 10, 30, 40), true},
        {"clipped: a region cutting the clipped box", clippedAndMoved, Rect(24, 10, 30, 40), false},
    };
    for (const auto& c : cases)
        ExpectRegionKeepsTheWholeDrawsPixels(c.draw, c.exact, c.region, c.what);
}

TEST(Graphics, ARegionKeepsEveryDrawInsideItWithTheWholeDrawsPixels)
{
    auto texture = MakeImage(16, 16, imagetest::RandomPixels(16 * 16, 3, true));
    auto opaque = MakeImage(16, 16, imagetest::RandomPixels(16 * 16, 5));
    const TriVertex quad[2][3] = {{{3.3f, 2.7f, 0.0f, 0.0f, 0}, {60.1f, 5.2f, 1.0f, 0.0f, 0}, {8.6f, 61.4f, 0.0f, 1.0f, 0}},
                                  {{60.1f, 5.2f, 1.0f, 0.0f, 0}, {57.9f, 58.8f, 1.0f, 1.0f, 0}, {8.6f, 61.4f, 0.0f, 1.0f, 0}}};
    const TriVertex shaded[1][3] = {
        {{-5.0f, 10.5f, 0, 0, 0x80FF0000u}, {70.0f, 20.25f, 0, 0, 0xFF00FF00u}, {30.5f, 70.0f, 0, 0, 0x400000FFu}}};
    Matrix3 turn;
    turn.Rotate(0.6f);
    turn.Scale(2.5f, 2.0f);
    // The two draws marked false, the line and the smooth stretch, must report themselves as
    // inexact in each region below, even in the one that covers the whole image. Their pixels
    // inside the region are then not compared.
    const struct {
        const char* what;
        bool exact;
        RegionDraw draw;
    } draws[] = {
        {"textured triangles", true, [&](Graphics& g) { g.DrawTrianglesTex(texture.get(), quad, 2); }},
        {"bilinear triangles, clipped and moved", true,
         [&](Graphics& g) {
             g.SetBilinearFilter(true);
             g.ClipRect(2, 1, 50, 58);
             g.Translate(1, -1);
             g.DrawTrianglesTex(opaque.get(), quad, 2);
         }},
        {"vertex colours past the edges", true, [&](Graphics& g) { g.DrawTrianglesTex(nullptr, shaded, 1); }},
        {"turned matrix blit", true, [&](Graphics& g) { g.DrawImageMatrix(texture.get(), turn, Rect(0, 0, 16, 16), 31.5f, 30.25f); }},
        {"blit at a fraction", true, [&](Graphics& g) { g.DrawImageF(texture.get(), 10.5f, 20.75f); }},
        {"nearest stretch", true,
         [&](Graphics& g) {
             g.SetNearestStretch(true);
             g.DrawImageStretched(texture.get(), 3, 5, 51, 37);
         }},
        {"line", false, [&](Graphics& g) { g.DrawLine(1, 2, 60, 50); }},
        {"sprite blit and fill", true,
         [&](Graphics& g) {
             g.DrawImage(texture.get(), 20, 17);
             g.SetColor(Color(10, 200, 30, 128));
             g.FillRect(5, 40, 50, 9);
         }},
        {"a cleared clip stays in the region (smooth stretch)", false,
         [&](Graphics& g) {
             // This narrow clip is gone after ClearClipRect, but the region must not go with it:
             // the stretch covers the whole image, so a lost region would show as wrong pixels
             // outside.
             g.ClipRect(0, 0, 10, 10);
             g.ClearClipRect();
             g.DrawImageStretched(opaque.get(), 0, 0, 64, 64);
         }},
    };
    const Rect regions[] = {Rect(10, 12, 20, 15), Rect(0, 0, 64, 64), Rect(40, 50, 24, 14), Rect(31, 0, 1, 64),
                            Rect(5, 30, 0, 10)};
    for (const auto& draw : draws) {
        for (const Rect& region : regions)
            ExpectRegionKeepsTheWholeDrawsPixels(draw.draw, draw.exact, region,
                                                 std::string(draw.what) + " in " + std::to_string(region.x) + "," +
                                                     std::to_string(region.y) + " " + std::to_string(region.width) +
                                                     "x" + std::to_string(region.height));
    }
}
