// The drawing fingerprint: a drawing told twice the same way gives the same value, and any
// change of what a primitive paints (its kind, place, clip, tint, mode, source picture or the
// picture's pixels) gives another. A drawing that reads or opens the target is not told.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/display/DrawingFingerprint.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/raster/TriVertex.h"

using namespace Lumo;

namespace {

// Two pictures made in the same way, so swapping them in a drawing changes nothing but which
// picture is the source. One pair has to serve all drawings that are compared, because the source
// picture counts in the fingerprint.
struct TwoPictures {
    TwoPictures() {
        first.CreateEmpty(8, 8);
        second.CreateEmpty(8, 8);
    }
    MemoryImage first;
    MemoryImage second;
};

// Runs the drawing into a fresh target, so no value carries over from an earlier one. The check of
// Told() is an EXPECT, so a drawing that was not told fails the test but still returns a value.
std::uint64_t FingerprintOf(const std::function<void(Graphics&)>& draw) {
    DrawingFingerprint target;
    Graphics graphics(&target);
    graphics.Translate(DrawingFingerprint::kOrigin, DrawingFingerprint::kOrigin);
    draw(graphics);
    EXPECT_TRUE(target.Told());
    return target.Look().Value();
}

// A drawing of five primitives, each of whose values a case changes.
struct Drawing {
    Color colour{10, 20, 30, 200};
    int fillX = 1;
    int drawMode = kDrawModeNormal;
    bool pictureFirst = true;
    bool withTurn = true;
    double turn = 0.25;
    int stretchWidth = 16;
    int lineEndY = 10;
    // Draws the fill after the picture without changing a value of either, so the order alone
    // differs.
    bool fillAfterPicture = false;
};

void Draw(Graphics& g, const Drawing& d, TwoPictures& pictures) {
    g.SetColor(d.colour);
    g.SetDrawMode(d.drawMode);
    const auto fill = [&] { g.FillRect(d.fillX, 2, 3, 4); };
    if (!d.fillAfterPicture)
        fill();
    // Back to normal here, so drawMode reaches the fill alone. A fill drawn after the picture is
    // therefore in normal mode whatever drawMode says, which is why one case should not change
    // both.
    g.SetDrawMode(kDrawModeNormal);
    g.DrawImage(d.pictureFirst ? &pictures.first : &pictures.second, 5, 6);
    if (d.fillAfterPicture)
        fill();
    if (d.withTurn)
        g.DrawImageRotatedF(&pictures.first, 1.5f, 2.5f, d.turn, 4.0f, 4.0f);
    g.DrawImageStretched(&pictures.first, 0, 0, d.stretchWidth, 16);
    g.DrawLine(0, 0, 10, d.lineEndY);
}

TEST(DrawingFingerprint, TheSameDrawingIsToldAlikeAndEveryChangeApart) {
    TwoPictures pictures;
    const auto told = [&](const Drawing& drawing) {
        return FingerprintOf([&](Graphics& g) { Draw(g, drawing, pictures); });
    };
    const std::uint64_t reference = told(Drawing{});
    EXPECT_EQ(told(Drawing{}), reference);

    const struct {
        const char* name;
        std::function<void(Drawing&)> change;
    } changes[] = {
        {"a fill one pixel over", [](Drawing& d) { d.fillX = 2; }},
        {"another colour", [](Drawing& d) { d.colour = Color(10, 20, 31, 200); }},
        {"additive instead of normal", [](Drawing& d) { d.drawMode = kDrawModeAdditive; }},
        {"another picture", [](Drawing& d) { d.pictureFirst = false; }},
        {"a turn a little further", [](Drawing& d) { d.turn = 0.2501; }},
        {"a stretch a pixel wider", [](Drawing& d) { d.stretchWidth = 17; }},
        {"a line's end moved", [](Drawing& d) { d.lineEndY = 11; }},
        {"the same primitives in another order", [](Drawing& d) { d.fillAfterPicture = true; }},
        {"one primitive left out", [](Drawing& d) { d.withTurn = false; }},
    };
    for (const auto& c : changes) {
        // Starts from the defaults again, so the changes do not add up and each case differs from
        // the reference by one field.
        Drawing changed;
        c.change(changed);
        EXPECT_NE(told(changed), reference) << c.name;
    }
}

// Kept piece by piece, a drawing gives each primitive's box where it may paint, in the order
// drawn; only the piece that changed differs from the drawing before.
TEST(DrawingFingerprint, PiecesKeepEachPrimitivesBoxInOrder) {
    TwoPictures pictures;
    // Draws without the kOrigin shift of FingerprintOf, so the boxes come out in the drawing's own
    // coordinates.
    const auto pieces_of = [&](const Drawing& drawing) {
        std::vector<DrawnPiece> pieces;
        DrawingFingerprint target(&pieces);
        Graphics graphics(&target);
        Draw(graphics, drawing, pictures);
        return pieces;
    };
    const std::vector<DrawnPiece> before = pieces_of(Drawing{});
    // Stops here on a wrong count, since the lines below index the pieces: fill, picture, turned
    // picture, stretch, line.
    ASSERT_EQ(before.size(), 5u);
    EXPECT_EQ(before[0].box, Rect(1, 2, 3, 4)) << "the fill";
    EXPECT_EQ(before[1].box, Rect(5, 6, 8, 8)) << "the picture";
    EXPECT_EQ(before[3].box, Rect(-1, -1, 18, 18)) << "the stretch, a pixel around";
    const Rect turned = before[2].box;
    // Unturned, the 8 x 8 picture covers 1.5 to 9.5 across and 2.5 to 10.5 down, so the box must
    // reach at least from (1, 2) to (10, 11); it may be larger.
    EXPECT_TRUE(turned.x <= 1 && turned.y <= 2 && turned.x + turned.width >= 10 && turned.y + turned.height >= 11)
        << "the turned picture's box holds where it turns";
    Drawing moved;
    moved.fillX = 2;
    const std::vector<DrawnPiece> after = pieces_of(moved);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after[0], before[0]);
    EXPECT_EQ(after[0].box, Rect(2, 2, 3, 4));
    for (std::size_t i = 1; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << "piece " << i;
}

TEST(DrawingFingerprint, APictureDrawnAnewInPlaceIsToldApart) {
    MemoryImage picture;
    picture.CreateEmpty(4, 4);
    const auto draw = [&](Graphics& g) { g.DrawImage(&picture, 0, 0); };
    const std::uint64_t before = FingerprintOf(draw);
    // Index 5 is pixel (1, 1) of a picture 4 wide. The write goes straight to the bits, so
    // MarkBitsChanged follows it before the picture is drawn again.
    picture.GetBits()[5] = 0xFF112233u;
    picture.MarkBitsChanged();
    EXPECT_NE(FingerprintOf(draw), before);
}

TEST(DrawingFingerprint, TrianglesAreToldByEveryVertex) {
    MemoryImage texture;
    texture.CreateEmpty(4, 4);
    TriVertex triangle[1][3] = {{{0, 0, 0, 0, 0xFFFFFFFFu}, {4, 0, 1, 0, 0xFFFFFFFFu}, {0, 4, 0, 1, 0xFFFFFFFFu}}};
    // Captures the triangle by reference, so the edits below show in the next draw.
    const auto draw = [&](Graphics& g) { g.DrawTrianglesTex(&texture, triangle, 1); };
    const std::uint64_t before = FingerprintOf(draw);
    triangle[0][2].v = 0.5f;
    EXPECT_NE(FingerprintOf(draw), before);
    // With the old value back the old fingerprint returns too, so it follows the vertices and not
    // the number of draws.
    triangle[0][2].v = 1.0f;
    EXPECT_EQ(FingerprintOf(draw), before);
}

TEST(DrawingFingerprint, ADrawingThatReadsTheTargetIsNotTold) {
    DrawingFingerprint opened;
    LockedRegion region = opened.LockRegion(Rect(0, 0, 4, 4), 0);
    EXPECT_EQ(region.bits, nullptr) << "no pixels are handed out";
    EXPECT_FALSE(opened.Told());

    // A second target, since the first has already stopped being told and could not show what
    // GetPixel does.
    DrawingFingerprint read;
    (void)read.GetPixel(1, 1);
    EXPECT_FALSE(read.Told());
}

}  // namespace
