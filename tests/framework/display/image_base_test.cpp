// The Image base class, its animation record and its default primitives.
#include <gtest/gtest.h>

#include <vector>

#include "framework/display/AnimInfo.h"
#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "image_test_support.h"

using namespace Lumo;

namespace {
// An image whose FillRect only records its arguments.
class FillRecorder : public Image {
public:
    // Colour and draw mode are dropped, so tests can check only the rectangles and their order.
    void FillRect(const Rect& r, const Color&, int) override { fills.push_back(r); }
    std::vector<Rect> fills;
};
}  // namespace

// Compute reads the frame map and delay list and leaves its result in the same fields. In the
// second row, five cels with begin 10, end 20 and frame delay 3 last 10 + 3 + 3 + 3 + 20 = 39.
TEST(AnimInfo, ComputeTable)
{
    struct Case {
        const char* name;
        int type, frameDelay, cels, begin, end;
        std::vector<int> map, delays;
        int expectCount, expectTotal;
        std::vector<int> expectMap, expectDelays;
    };
    // Ping-pong over 4 cels shows both end cels once per pass: 6 frames of 2 make 12. A manifest
    // map sets the count itself, 3 entries of 5 making 15 although there are 8 cels. A short delay
    // list is filled up with the frame delay, 7 + 4 + 4 + 4 = 19, and a zero frame delay counts as
    // 1. Four times 2000000000 does not fit an int, so that total stops at 2147483647.
    const Case cases[] = {
        {"fresh", 0, 1, 0, 0, 0, {}, {}, 1, 1, {}, {}},
        {"begin and end delays", 3, 3, 5, 10, 20, {}, {}, 5, 39, {}, {10, 3, 3, 3, 20}},
        {"ping-pong 4", 2, 2, 4, 0, 0, {}, {}, 6, 12, {0, 1, 2, 3, 2, 1}, {}},
        {"ping-pong 2", 2, 1, 2, 0, 0, {}, {}, 2, 2, {0, 1}, {}},
        {"ping-pong 1", 2, 1, 1, 0, 0, {}, {}, 1, 1, {}, {}},
        {"manifest map", 3, 5, 8, 0, 0, {0, 0, 1}, {}, 3, 15, {0, 0, 1}, {}},
        {"short delays extended", 3, 4, 4, 0, 0, {}, {7}, 4, 19, {}, {7, 4, 4, 4}},
        {"long delays cut", 3, 4, 2, 0, 0, {}, {1, 2, 3, 4}, 2, 3, {}, {1, 2}},
        {"zero frame delay", 3, 0, 3, 0, 0, {}, {}, 3, 3, {}, {}},
        // Delays read from a damaged manifest: one pass lasts as long as a total can say.
        {"huge frame delay", 3, 2000000000, 4, 0, 0, {}, {}, 4, 2147483647, {}, {}},
        {"huge end delay", 3, 1, 3, 0, 2000000000, {}, {}, 3, 2000000002, {}, {1, 1, 2000000000}},
        {"huge delays", 3, 1, 2, 2000000000, 2000000000, {}, {}, 2, 2147483647, {}, {2000000000, 2000000000}},
    };
    for (const auto& c : cases) {
        AnimInfo info;
        info.animType = c.type;
        info.frameDelay = c.frameDelay;
        info.frameMap = c.map;
        info.perFrameDelay = c.delays;
        info.Compute(c.cels, c.begin, c.end);
        EXPECT_EQ(info.celCount, c.expectCount) << c.name;
        EXPECT_EQ(info.totalTime, c.expectTotal) << c.name;
        EXPECT_EQ(info.frameMap, c.expectMap) << c.name;
        EXPECT_EQ(info.perFrameDelay, c.expectDelays) << c.name;
    }
}

TEST(AnimInfo, SetFrameDelayReplaces)
{
    AnimInfo info;
    // Index 2 on an empty list grows it to three entries with the skipped ones 0; the later calls
    // overwrite in place.
    info.SetFrameDelay(2, 5);
    EXPECT_EQ(info.perFrameDelay, (std::vector<int>{0, 0, 5}));
    info.SetFrameDelay(2, 6);
    info.SetFrameDelay(0, 1);
    EXPECT_EQ(info.perFrameDelay, (std::vector<int>{1, 0, 6}));
}

TEST(Image, DefaultsAndDrawNothing)
{
    Image image;
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetRows(), 1);
    EXPECT_EQ(image.GetCols(), 1);
    EXPECT_EQ(image.GetAnimInfo(), nullptr);
    EXPECT_EQ(image.GetPixel(0, 0), Color(0, 0, 0, 0));
    EXPECT_FALSE(image.FillPolygonAccelerated(nullptr, 0, nullptr, Color(), 0, 0, 0, false));
    // Without pixels a lock gives null bits, so callers have to test them before writing.
    EXPECT_EQ(image.LockRegion(Rect(0, 0, 1, 1), 0).bits, nullptr);
}

TEST(Image, DrawRectIsFourFills)
{
    FillRecorder image;
    // Width 10 and height 5 reach columns 2 to 12 and rows 3 to 8, both ends included. The sides
    // take rows 4 to 7, so no corner is filled twice.
    image.DrawRect(Rect(2, 3, 10, 5), Color(), 0);
    ASSERT_EQ(image.fills.size(), 4u);
    EXPECT_EQ(image.fills[0], Rect(2, 3, 11, 1));
    EXPECT_EQ(image.fills[1], Rect(2, 8, 11, 1));
    EXPECT_EQ(image.fills[2], Rect(2, 4, 1, 4));
    EXPECT_EQ(image.fills[3], Rect(12, 4, 1, 4));

    FillRecorder point;
    point.DrawRect(Rect(4, 4, 0, 0), Color(), 0);
    EXPECT_EQ(point.fills[0], Rect(4, 4, 1, 1));
    EXPECT_EQ(point.fills[1], Rect(4, 4, 1, 1));
    // The side height is height - 1, here -1, so a FillRect override has to cope with a negative
    // height.
    EXPECT_EQ(point.fills[2].height, -1);
}

TEST(Image, FillSpansIsOneFillPerSpan)
{
    FillRecorder image;
    // A span is row, column, width: {1, 2, 3} becomes a 3 x 1 rectangle at x 2, y 1.
    const Span spans[] = {{1, 2, 3}, {4, 5, 6}};
    image.FillSpans(spans, 2, Color(), 0);
    ASSERT_EQ(image.fills.size(), 2u);
    EXPECT_EQ(image.fills[0], Rect(2, 1, 3, 1));
    EXPECT_EQ(image.fills[1], Rect(5, 4, 6, 1));
}

TEST(Image, CopyIsUnlinkedDeepAndUndrawn)
{
    imagetest::RecordingHost host;
    imagetest::ScopedHost scoped(&host);
    MemoryImage atlas(nullptr);
    atlas.CreateEmpty(64, 64);
    {
        MemoryImage linked(nullptr);
        linked.SetFilePath("images/a.png");
        linked.SetRows(2);
        auto anim = std::make_unique<AnimInfo>();
        anim->frameDelay = 7;
        linked.SetAnimInfo(std::move(anim));
        linked.LinkToAtlas(&atlas, Rect(8, 8, 16, 12));
        linked.SetDrawn(true);
        EXPECT_EQ(linked.GetWidth(), 16);
        EXPECT_EQ(linked.GetHeight(), 12);

        // The plain Image takes the linked size but not the link, and gets its own AnimInfo, so it
        // stays usable without the atlas.
        const Image copy(linked);
        EXPECT_EQ(copy.GetAtlasImage(), nullptr);
        EXPECT_EQ(copy.GetWidth(), 16);
        EXPECT_EQ(copy.GetHeight(), 12);
        EXPECT_EQ(copy.GetFilePath(), "images/a.png");
        EXPECT_EQ(copy.GetRows(), 2);
        EXPECT_FALSE(copy.IsDrawn());
        ASSERT_NE(copy.GetAnimInfo(), nullptr);
        EXPECT_NE(copy.GetAnimInfo(), linked.GetAnimInfo());
        EXPECT_EQ(copy.GetAnimInfo()->frameDelay, 7);

        Image other;
        other.CopyAttributes(linked);
        EXPECT_EQ(other.GetRows(), 2);
        ASSERT_NE(other.GetAnimInfo(), nullptr);
        // Neither way of copying may release the source's link, which is still in use here.
        EXPECT_TRUE(host.releasedLinks.empty());
    }
    // Destroying the linked image released its use of the atlas; the copy had none.
    ASSERT_EQ(host.releasedLinks.size(), 1u);
    EXPECT_EQ(host.releasedLinks[0], &atlas);
}
