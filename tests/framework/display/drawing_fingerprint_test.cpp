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

struct TwoPictures {
    TwoPictures() {
        first.CreateEmpty(8, 8);
        second.CreateEmpty(8, 8);
    }
    MemoryImage first;
    MemoryImage second;
};

std::uint64_t FingerprintOf(const std::function<void(Graphics&)>& draw) {
    DrawingFingerprint target;
    Graphics graphics(&target);
    graphics.Translate(DrawingFingerprint::kOrigin, DrawingFingerprint::kOrigin);
    draw(graphics);
    EXPECT_TRUE(target.Told());
    return target.Look().Value();
}

TEST(DrawingFingerprint, TheSameDrawingIsToldAlikeAndEveryChangeApart) {
    TwoPictures pictures;
    const auto base = [&](Graphics& g) {
        g.SetColor(Color(10, 20, 30, 200));
        g.FillRect(1, 2, 3, 4);
        g.DrawImage(&pictures.first, 5, 6);
        g.DrawImageRotatedF(&pictures.first, 1.5f, 2.5f, 0.25, 4.0f, 4.0f);
        g.DrawImageStretched(&pictures.first, 0, 0, 16, 16);
        g.DrawLine(0, 0, 10, 10);
    };
    const std::uint64_t reference = FingerprintOf(base);
    EXPECT_EQ(FingerprintOf(base), reference);

    struct Case {
        std::string name;
        std::function<void(Graphics&)> draw;
    };
    const std::vector<Case> changes = {
        {"a fill one pixel over",
         [&](Graphics& g) {
             g.SetColor(Color(10, 20, 30, 200));
             g.FillRect(2, 2, 3, 4);
             g.DrawImage(&pictures.first, 5, 6);
             g.DrawImageRotatedF(&pictures.first, 1.5f, 2.5f, 0.25, 4.0f, 4.0f);
             g.DrawImageStretched(&pictures.first, 0, 0, 16, 16);
             g.DrawLine(0, 0, 10, 10);
         }},
        {"another colour",
         [&](Graphics& g) {
             g.SetColor(Color(10, 20, 31, 200));
             g.FillRect(1, 2, 3, 4);
             g.DrawImage(&pictures.first, 5, 6);
             g.DrawImageRotatedF(&pictures.first, 1.5f, 2.5f, 0.25, 4.0f, 4.0f);
             g.DrawImageStretched(&pictures.first, 0, 0, 16, 16);
             g.DrawLine(0, 0, 10, 10);
         }},
        {"another picture",
         [&](Graphics& g) {
             g.SetColor(Color(10, 20, 30, 200));
             g.FillRect(1, 2, 3, 4);
             g.DrawImage(&pictures.second, 5, 6);
             g.DrawImageRotatedF(&pictures.first, 1.5f, 2.5f, 0.25, 4.0f, 4.0f);
             g.DrawImageStretched(&pictures.first, 0, 0, 16, 16);
             g.DrawLine(0, 0, 10, 10);
         }},
        {"a turn a little further",
         [&](Graphics& g) {
             g.SetColor(Color(10, 20, 30, 200));
             g.FillRect(1, 2, 3, 4);
             g.DrawImage(&pictures.first, 5, 6);
             g.DrawImageRotatedF(&pictures.first, 1.5f, 2.5f, 0.2501, 4.0f, 4.0f);
             g.DrawImageStretched(&pictures.first, 0, 0, 16, 16);
             g.DrawLine(0, 0, 10, 10);
         }},
        {"a stretch a pixel wider",
         [&](Graphics& g) {
             g.SetColor(Color(10, 20, 30, 200));
             g.FillRect(1, 2, 3, 4);
             g.DrawImage(&pictures.first, 5, 6);
             g.DrawImageRotatedF(&pictures.first, 1.5f, 2.5f, 0.25, 4.0f, 4.0f);
             g.DrawImageStretched(&pictures.first, 0, 0, 17, 16);
             g.DrawLine(0, 0, 10, 10);
         }},
        {"a line's end moved",
         [&](Graphics& g) {
             g.SetColor(Color(10, 20, 30, 200));
             g.FillRect(1, 2, 3, 4);
             g.DrawImage(&pictures.first, 5, 6);
             g.DrawImageRotatedF(&pictures.first, 1.5f, 2.5f, 0.25, 4.0f, 4.0f);
             g.DrawImageStretched(&pictures.first, 0, 0, 16, 16);
             g.DrawLine(0, 0, 10, 11);
         }},
        {"the same primitives in another order",
         [&](Graphics& g) {
             g.SetColor(Color(10, 20, 30, 200));
             g.DrawImage(&pictures.first, 5, 6);
             g.FillRect(1, 2, 3, 4);
             g.DrawImageRotatedF(&pictures.first, 1.5f, 2.5f, 0.25, 4.0f, 4.0f);
             g.DrawImageStretched(&pictures.first, 0, 0, 16, 16);
             g.DrawLine(0, 0, 10, 10);
         }},
        {"one primitive left out",
         [&](Graphics& g) {
             g.SetColor(Color(10, 20, 30, 200));
             g.FillRect(1, 2, 3, 4);
             g.DrawImage(&pictures.first, 5, 6);
             g.DrawImageStretched(&pictures.first, 0, 0, 16, 16);
             g.DrawLine(0, 0, 10, 10);
         }},
        {"additive instead of normal",
         [&](Graphics& g) {
             g.SetColor(Color(10, 20, 30, 200));
             g.SetDrawMode(kDrawModeAdditive);
             g.FillRect(1, 2, 3, 4);
             g.SetDrawMode(kDrawModeNormal);
             g.DrawImage(&pictures.first, 5, 6);
             g.DrawImageRotatedF(&pictures.first, 1.5f, 2.5f, 0.25, 4.0f, 4.0f);
             g.DrawImageStretched(&pictures.first, 0, 0, 16, 16);
             g.DrawLine(0, 0, 10, 10);
         }},
    };
    for (const Case& change : changes)
        EXPECT_NE(FingerprintOf(change.draw), reference) << change.name;
}

TEST(DrawingFingerprint, APictureDrawnAnewInPlaceIsToldApart) {
    MemoryImage picture;
    picture.CreateEmpty(4, 4);
    const auto draw = [&](Graphics& g) { g.DrawImage(&picture, 0, 0); };
    const std::uint64_t before = FingerprintOf(draw);
    picture.GetBits()[5] = 0xFF112233u;
    picture.MarkBitsChanged();
    EXPECT_NE(FingerprintOf(draw), before);
}

TEST(DrawingFingerprint, TrianglesAreToldByEveryVertex) {
    MemoryImage texture;
    texture.CreateEmpty(4, 4);
    TriVertex triangle[1][3] = {{{0, 0, 0, 0, 0xFFFFFFFFu}, {4, 0, 1, 0, 0xFFFFFFFFu}, {0, 4, 0, 1, 0xFFFFFFFFu}}};
    const auto draw = [&](Graphics& g) { g.DrawTrianglesTex(&texture, triangle, 1); };
    const std::uint64_t before = FingerprintOf(draw);
    triangle[0][2].v = 0.5f;
    EXPECT_NE(FingerprintOf(draw), before);
    triangle[0][2].v = 1.0f;
    EXPECT_EQ(FingerprintOf(draw), before);
}

TEST(DrawingFingerprint, ADrawingThatReadsTheTargetIsNotTold) {
    DrawingFingerprint opened;
    LockedRegion region = opened.LockRegion(Rect(0, 0, 4, 4), 0);
    EXPECT_EQ(region.bits, nullptr) << "no pixels are handed out";
    EXPECT_FALSE(opened.Told());

    DrawingFingerprint read;
    (void)read.GetPixel(1, 1);
    EXPECT_FALSE(read.Told());
}

}  // namespace
