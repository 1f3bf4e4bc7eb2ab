// Shared image references and the routing of draws to the 3-D renderer.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/display/D3DInterface.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/SharedImageRef.h"
#include "framework/display/DDImage.h"
#include "framework/display/Transform2D.h"
#include "image_test_support.h"

using namespace Lumo;

// An entry's count follows the life of its references: the constructor and the copy each add one,
// and the closing brace destroys both. The dirty flag of the host is set once the last holder has
// gone, and not while one remains.
TEST(SharedImageRef, CountsAndCleaningFlag)
{
    imagetest::RecordingHost host;
    imagetest::ScopedHost scoped(&host);
    DDImage image(nullptr);
    // The count starts at 0 because the references do the counting. An entry made with 1 would
    // never get back to 0 here.
    SharedImage entry{&image, 0};
    {
        SharedImageRef a(&entry);
        EXPECT_EQ(entry.refCount, 1);
        SharedImageRef b(a);
        EXPECT_EQ(entry.refCount, 2);
        EXPECT_EQ(b.GetImage(), &image);
        EXPECT_EQ(b.GetDDImage(), &image);
        EXPECT_EQ(static_cast<MemoryImage*>(a), &image);
        EXPECT_FALSE(host.sharedDirty);
    }
    EXPECT_EQ(entry.refCount, 0);
    EXPECT_TRUE(host.sharedDirty);

    // Reset by hand, so the check below sees only what releasing a reference without an entry
    // does.
    host.sharedDirty = false;
    SharedImageRef empty;
    empty.Release();
    EXPECT_FALSE(host.sharedDirty);
    EXPECT_EQ(empty.GetImage(), nullptr);
}

// A reference can hold a bare image or a counted entry, and the two behave differently on copying:
// `copy` ends up null although `plain` still yields `glyphs`.
TEST(SharedImageRef, PlainImagesAndAssignment)
{
    imagetest::RecordingHost host;
    imagetest::ScopedHost scoped(&host);
    MemoryImage glyphs(nullptr);
    DDImage shared(nullptr);
    SharedImage entry{&shared, 0};

    SharedImageRef plain;
    plain = &glyphs;
    EXPECT_EQ(plain.GetImage(), &glyphs);
    EXPECT_EQ(plain.GetDDImage(), nullptr);

    SharedImageRef copy;
    copy = plain;  // only an entry is taken over
    EXPECT_EQ(copy.GetImage(), nullptr);

    SharedImageRef holder;
    holder = &entry;
    EXPECT_EQ(entry.refCount, 1);
    // The alias puts one object on both sides of the assignment. Dropping the old entry before
    // taking the new one would bring the count to 0 on the way and set the dirty flag, which is
    // checked three lines on.
    const SharedImageRef& same = holder;
    holder = same;  // self-assignment keeps the entry
    EXPECT_EQ(entry.refCount, 1);
    EXPECT_EQ(holder.GetImage(), &shared);
    EXPECT_FALSE(host.sharedDirty);
    // The cast picks the entry form of the assignment; a bare nullptr does not say which pointer
    // type is meant.
    holder = static_cast<SharedImage*>(nullptr);
    EXPECT_EQ(entry.refCount, 0);
    EXPECT_TRUE(host.sharedDirty);
    EXPECT_EQ(holder.GetImage(), nullptr);
}

// Entries outlive their references: a clean removes an entry only when its count is 0, and letting
// go of the last reference does not remove it by itself.
TEST(SharedImageRef, HostMapLifecycle)
{
    imagetest::RecordingHost host;
    imagetest::ScopedHost scoped(&host);
    bool created = false;
    {
        SharedImageRef first = host.AcquireSharedImage("IMAGES\\A.PNG", "", &created);
        EXPECT_TRUE(created);
        SharedImageRef second = host.AcquireSharedImage("IMAGES\\A.PNG", "", &created);
        EXPECT_FALSE(created);
        // The second request for the same name gets the same entry and reports `created` as false,
        // so both references count on one object.
        EXPECT_EQ(first.GetEntry(), second.GetEntry());
        EXPECT_EQ(first.GetEntry()->refCount, 2);
        host.CleanSharedImages();
        EXPECT_EQ(host.shared.size(), 1u);
    }
    EXPECT_EQ(host.shared.size(), 1u);  // survives until the next clean
    host.CleanSharedImages();
    EXPECT_TRUE(host.shared.empty());
}

namespace {

// Stands in for a drawing target and counts which of the three blit paths a draw arrives at; no
// pixels are touched.
class Screen : public Image {
public:
    Screen() { SetSize(100, 100); }
    void BlitMatrix(Image*, float, float, const Matrix3&, const Rect&, const Color&, int, const Rect&, bool) override
    {
        ++matrixDraws;
    }
    void BlitImageF(Image*, float, float, const Rect&, const Rect&, const Color&, int) override { ++floatDraws; }
    void BlitImage(Image*, int, int, const Rect&, const Color&, int) override { ++plainDraws; }
    int matrixDraws = 0, floatDraws = 0, plainDraws = 0;
};

// Member order matters: `scoped` takes the address of `host`, so `host` comes first. Destruction
// runs backwards, so `screen` goes while `scoped` still exists.
struct ThreeD : ::testing::Test {
    ThreeD() : scoped(&host)
    {
        host.accelerated = true;
        host.renderer = &renderer;
        renderer.screen = &screen;
    }
    imagetest::RecordingHost host;
    imagetest::RecordingRenderer renderer;
    imagetest::ScopedHost scoped;
    Screen screen;
};

}  // namespace

// Each condition is broken alone: another image, no image, acceleration off, no renderer.
// Acceleration is switched back on before the renderer is removed, so the last check fails for one
// reason only.
TEST_F(ThreeD, OnlyTheScreenOfARunningRendererIs3D)
{
    Screen other;
    EXPECT_TRUE(Check3DImage(&screen));
    EXPECT_FALSE(Check3DImage(&other));
    EXPECT_FALSE(Check3DImage(nullptr));
    host.accelerated = false;
    EXPECT_FALSE(Check3DImage(&screen));
    host.accelerated = true;
    host.renderer = nullptr;
    EXPECT_FALSE(Check3DImage(&screen));
}

TEST_F(ThreeD, FloatTransformDrawsOnTheScreenGoThroughTheMatrix)
{
    Image sprite;
    Graphics onScreen(&screen);
    EXPECT_TRUE(onScreen.destIs3D);
    Transform2D t;
    t.Translate(4, 4);
    onScreen.DrawImageTransformF(&sprite, t, 10, 10);
    EXPECT_EQ(screen.matrixDraws, 1);
    onScreen.DrawImageTransform(&sprite, t, 10, 10);  // integer placement keeps the plain path
    EXPECT_EQ(screen.matrixDraws, 1);

    // Same class and size as the fixture's screen, but not the image the renderer names, so the
    // float draw falls back to the ordinary float blit.
    Screen offscreen;
    Graphics elsewhere(&offscreen);
    EXPECT_FALSE(elsewhere.destIs3D);
    elsewhere.DrawImageTransformF(&sprite, t, 10, 10);
    EXPECT_EQ(offscreen.matrixDraws, 0);
    EXPECT_EQ(offscreen.floatDraws, 1);
}

TEST_F(ThreeD, StretchedBuildsItsMatrix)
{
    Image source;
    for (const bool mirror : {false, true}) {
        for (const bool nearest : {false, true}) {
            // Every pass reads entry 0, so the calls recorded by the pass before must go.
            renderer.transformed.clear();
            ASSERT_TRUE(renderer.BlitScaled(&source, Rect(10, 20, 40, 30), Rect(2, 3, 8, 6), Rect(0, 0, 99, 98),
                                              Color(1, 2, 3, 4), 1, nearest, mirror));
            ASSERT_EQ(renderer.transformed.size(), 1u);
            const auto& call = renderer.transformed[0];
            EXPECT_EQ(call.source, &source);
            EXPECT_EQ(call.clip, Rect(0, 0, 99, 98));
            EXPECT_EQ(call.color, Color(1, 2, 3, 4));
            EXPECT_EQ(call.drawMode, 1);
            EXPECT_EQ(call.srcRect, Rect(2, 3, 8, 6));
            EXPECT_EQ(call.bilinear, !nearest);
            // The position stays 0 because the matrix carries the whole placement.
            EXPECT_FLOAT_EQ(call.x, 0);
            EXPECT_FALSE(call.center);
            // The source rectangle's corners land on the destination's (flipped when mirrored).
            const FloatPoint topLeft = call.matrix.TransformPoint({0, 0});
            // Matrix coordinates count from the source rectangle's own corner, so its far corner
            // is (8, 6) and not (10, 9). Across, 8 * 40 / 8 + 10 = 50; mirrored, 0 goes to 50 and
            // 8 to 10.
            const FloatPoint bottomRight = call.matrix.TransformPoint({8, 6});
            EXPECT_FLOAT_EQ(topLeft.x, mirror ? 50 : 10);
            EXPECT_FLOAT_EQ(topLeft.y, 20);
            EXPECT_FLOAT_EQ(bottomRight.x, mirror ? 10 : 50);
            EXPECT_FLOAT_EQ(bottomRight.y, 50);
        }
    }
    // A source of width 0 has no horizontal scale, so the call returns false.
    EXPECT_FALSE(renderer.BlitScaled(&source, Rect(0, 0, 4, 4), Rect(0, 0, 0, 4), Rect(), Color(), 0, false, false));
}

// A quarter turn makes cos 0 and sin 1, up to rounding, hence the tolerances. The centre (5, 3)
// stays at (30 + 5, 40 + 3) = (35, 43), and the corner (0, 0) lands on (32, 48).
TEST_F(ThreeD, RotatedTurnsAboutItsCentre)
{
    Image source;
    ASSERT_TRUE(renderer.BlitTurned(&source, 30, 40, Rect(0, 0, 100, 100), Color(), 0, M_PI / 2, 5, 3, Rect(1, 1, 10, 6)));
    ASSERT_EQ(renderer.transformed.size(), 1u);
    const auto& call = renderer.transformed[0];
    EXPECT_TRUE(call.bilinear);
    EXPECT_EQ(call.srcRect, Rect(1, 1, 10, 6));
    const FloatPoint centre = call.matrix.TransformPoint({5, 3});
    EXPECT_NEAR(centre.x, 35, 1e-4);
    EXPECT_NEAR(centre.y, 43, 1e-4);
    // The same forward mapping as the software rotated blit: X = x + cx + (u - cx) cos + (v - cy) sin.
    const FloatPoint corner = call.matrix.TransformPoint({0, 0});
    EXPECT_NEAR(corner.x, 30 + 5 + (0 - 3), 1e-4);
    EXPECT_NEAR(corner.y, 40 + 3 - (0 - 5), 1e-4);
}
