// Presenting surfaces headless: the kept frame, the read-back of the window, the letterbox.
#include "platform/presentation.h"

#include <gtest/gtest.h>

#include "platform/desktop_depth.h"
#include "tests/support/scoped_env.h"
#include "video_test_support.h"

namespace {

using namespace platform;

// Presents surfaces on the headless backend and checks the pixels that come back. There are two
// ways to read them: last_presented_frame gives the frame in its own size, read_window_pixels
// gives the client area with the frame scaled into it. Both work only while frames are kept, a
// setting that a start of the video takes from the environment and keep_presented_frames changes
// later. Pixels are compared as opaque ARGB whatever the format of the surface.
class Presenting : public platform_test::HeadlessVideoTest {};

// Paints red and green above blue and white, one quarter for each q. Halves round down: at 37 x 5
// the right quarters start at column 18 and are 18 wide, so column 36 stays unpainted, and so does
// row 4.
std::unique_ptr<Surface> quadrants(int width, int height, const PixelFormat& format) {
    auto s = Surface::create(width, height, format);
    const std::uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int q = 0; q < 4; ++q) {
        const Rect r{(q % 2) * width / 2, (q / 2) * height / 2, width / 2, height / 2};
        s->fill_rect(&r, pack_pixel(format, colours[q]));
    }
    return s;
}

TEST_F(Presenting, KeepsTheFrameAndCountsIt) {
    const WindowId window = make_window({64, 48});
    EXPECT_FALSE(last_presented_frame(window));
    EXPECT_FALSE(read_window_pixels(window));
    // A width whose rows are not a whole number of 16-byte blocks too; halving it leaves the
    // last column of each row unfilled (black).
    for (const Size size : {Size{64, 48}, Size{37, 5}}) {
        for (const PixelFormat format :
             {PixelFormat::rgb565(), PixelFormat::rgb555(), PixelFormat::xrgb8888(), PixelFormat::xbgr8888()}) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << ", " << format.bytes_per_pixel()
                                            << " bytes a pixel");
            auto s = quadrants(size.width, size.height, format);
            ASSERT_TRUE(present(window, *s));
            const auto frame = last_presented_frame(window);
            ASSERT_TRUE(frame);
            ASSERT_EQ(frame->width, size.width);
            ASSERT_EQ(frame->height, size.height);
            ASSERT_EQ(frame->argb.size(), static_cast<std::size_t>(size.width) * size.height);
            // The last painted column and row: 37 / 2 * 2 - 1 = 35 and 5 / 2 * 2 - 1 = 3, but 63
            // and 47 for the even size.
            const int right = size.width / 2 * 2 - 1;
            const int bottom = size.height / 2 * 2 - 1;
            // The colours use only empty or full channels, so they come back exactly even from the
            // 16-bit formats.
            EXPECT_EQ(frame->at(0, 0), 0xFFFF0000u);
            EXPECT_EQ(frame->at(right, 0), 0xFF00FF00u);
            EXPECT_EQ(frame->at(0, bottom), 0xFF0000FFu);
            EXPECT_EQ(frame->at(right, bottom), 0xFFFFFFFFu);
            if (size.width % 2 != 0) {
                EXPECT_EQ(frame->at(size.width - 1, 0), 0xFF000000u);
                EXPECT_EQ(frame->at(size.width - 1, size.height - 1), 0xFF000000u);
            }
        }
    }
    // Two sizes times four formats, all presented to one window, whose count goes on when the size
    // or format changes.
    EXPECT_EQ(presented_frame_count(window), 8u);
}

// Read into the caller's frame, as a long run reads every frame: the same pixels as the
// returned frame, in the memory the frame already had; without a frame to read it stays as it was.
TEST_F(Presenting, AFrameReadIntoTheCallersFrameUsesItsMemoryAgain) {
    const WindowId window = make_window({64, 48});
    const WindowId silent = make_window({64, 48});
    Frame into;
    // Room for the whole frame is reserved first, so the address taken on the next line stays
    // valid as long as the reads only fill the vector.
    into.argb.reserve(64 * 48);
    const std::uint32_t* memory = into.argb.data();
    EXPECT_FALSE(last_presented_frame(window, into));
    for (const PixelFormat format : {PixelFormat::xrgb8888(), PixelFormat::rgb565(), PixelFormat::xbgr8888()}) {
        SCOPED_TRACE(format.bytes_per_pixel());
        auto s = quadrants(64, 48, format);
        ASSERT_TRUE(present(window, *s));
        ASSERT_TRUE(last_presented_frame(window, into));
        const auto returned = last_presented_frame(window);
        ASSERT_TRUE(returned);
        EXPECT_EQ(into.width, 64);
        EXPECT_EQ(into.height, 48);
        EXPECT_EQ(into.argb, returned->argb);
        EXPECT_EQ(into.argb.data(), memory) << "no new memory";
    }
    const std::vector<std::uint32_t> before = into.argb;
    // Nothing was ever presented to this window, so the read fails, and a failed read must not
    // clear or resize the frame passed in.
    EXPECT_FALSE(last_presented_frame(silent, into));
    EXPECT_EQ(into.width, 64);
    EXPECT_EQ(into.argb, before);
}

TEST_F(Presenting, RefusesLockedLostAndUnknown) {
    const WindowId window = make_window({16, 16});
    auto s = Surface::create(16, 16, PixelFormat::xrgb8888());
    LockedPixels px;
    s->lock(px);
    // A lock makes the surface unfit to present until unlock, and a loss does the same until
    // restore. Each state is ended before the next is tried, so each refusal has one cause.
    EXPECT_FALSE(present(window, *s));
    s->unlock();
    s->mark_lost();
    EXPECT_FALSE(present(window, *s));
    s->restore();
    EXPECT_FALSE(present(4242, *s));
    EXPECT_TRUE(present(window, *s));
    // Only the last call counts; the three refused ones leave the number alone.
    EXPECT_EQ(presented_frame_count(window), 1u);
}

TEST_F(Presenting, WindowShowsTheFrameLetterboxed) {
    // A 4 x 2 frame in a 10 x 10 client: scaled to 10 x 5, centred with bars of 2 and 3 rows.
    const WindowId window = make_window({10, 10});
    auto s = Surface::create(4, 2, PixelFormat::xrgb8888());
    // The scale is the smaller of 10 / 4 and 10 / 2, so 2.5, and each half of 2 columns becomes 5.
    const Rect left{0, 0, 2, 2};
    const Rect right{2, 0, 2, 2};
    s->fill_rect(&left, 0xFF0000);
    s->fill_rect(&right, 0x0000FF);
    ASSERT_TRUE(present(window, *s));
    const auto shown = read_window_pixels(window);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->width, 10);
    ASSERT_EQ(shown->height, 10);
    std::string rows;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const std::uint32_t p = shown->at(x, y);
            // A question mark stands for any other colour, so blending where red meets blue would
            // show up in the picture.
            rows += p == 0xFF000000u ? '.' : p == 0xFFFF0000u ? 'R' : p == 0xFF0000FFu ? 'B' : '?';
        }
        rows += '\n';
    }
    EXPECT_EQ(rows,
              "..........\n"
              "..........\n"
              "RRRRRBBBBB\n"
              "RRRRRBBBBB\n"
              "RRRRRBBBBB\n"
              "RRRRRBBBBB\n"
              "RRRRRBBBBB\n"
              "..........\n"
              "..........\n"
              "..........\n");
}

TEST_F(Presenting, FullScreenScalesToTheDesktop) {
    const WindowId window = make_window({800, 600});
    auto s = quadrants(800, 600, desktop_format());
    // The surface and the desktop are both 4:3. The scale is 1.28 in each direction, no bars are
    // needed, and the corners of the desktop show the corners of the frame.
    set_fullscreen(window, true);
    ASSERT_TRUE(present(window, *s));
    const auto shown = read_window_pixels(window);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width, 1024);
    EXPECT_EQ(shown->height, 768);
    EXPECT_EQ(shown->at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(shown->at(1023, 767), 0xFFFFFFFFu);
}

TEST_F(Presenting, ChangedPartsAreTheOnlyPartsTakenIn) {
    const WindowId window = make_window({64, 48});
    for (const PixelFormat format : {PixelFormat::rgb565(), PixelFormat::xrgb8888()}) {
        auto s = quadrants(64, 48, format);
        ASSERT_TRUE(present(window, *s));
        // The whole surface turns grey, but only two parts are said to have changed (one
        // reaching past the surface, clipped), and one part lies outside altogether.
        s->fill_rect(nullptr, pack_pixel(format, 0x808080));
        const Rect changed[] = {{5, 6, 3, 2}, {60, 40, 10, 10}, {100, 100, 5, 5}};
        ASSERT_TRUE(present(window, *s, changed));
        const auto frame = last_presented_frame(window);
        ASSERT_TRUE(frame);
        // The expected grey takes the same way through the format as the painted one, because 565
        // cannot hold 0x80 in every channel exactly.
        const std::uint32_t grey = unpack_pixel(format, pack_pixel(format, 0x808080));
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                // The second part is written as it is after clipping: 64 - 60 = 4 columns and 48 -
                // 40 = 8 rows.
                const bool in_part = Rect{5, 6, 3, 2}.contains({x, y}) || Rect{60, 40, 4, 8}.contains({x, y});
                // Outside the parts the quarters of the first present must still be there,
                // although the surface itself is grey all over by now.
                const std::uint32_t before = x < 32 ? (y < 24 ? 0xFFFF0000u : 0xFF0000FFu)
                                                    : (y < 24 ? 0xFF00FF00u : 0xFFFFFFFFu);
                ASSERT_EQ(frame->at(x, y), in_part ? grey : before) << x << "," << y;
            }
        }
        // A surface of another size or format is taken whole whatever the parts say.
        auto other = quadrants(32, 24, format == PixelFormat::rgb565() ? PixelFormat::xrgb8888() : PixelFormat::rgb565());
        // Only the first pixel is named, yet the check below looks at the opposite corner, which
        // is white only if the whole surface was taken.
        const Rect tiny[] = {{0, 0, 1, 1}};
        ASSERT_TRUE(present(window, *other, tiny));
        EXPECT_EQ(last_presented_frame(window)->at(31, 23), 0xFFFFFFFFu);
    }
}

// A present copies nothing for a read-back unless frames are kept; switched on, the next
// present keeps the whole frame, whatever parts it names.
TEST_F(Presenting, KeepsFramesOnlyWhenAsked) {
    {
        test_support::ScopedEnv env("HARVORA_KEEP_FRAMES", nullptr);
        // The fixture has already started the video with the old setting, so it must be started
        // anew while the override is in place. After the block the variable no longer matters.
        stop_video();
        ASSERT_TRUE(start_video(Backend::Headless));
    }
    EXPECT_FALSE(presented_frames_kept());
    const WindowId window = make_window({64, 48});
    auto s = quadrants(64, 48, PixelFormat::xrgb8888());
    ASSERT_TRUE(present(window, *s));
    ASSERT_TRUE(present(window, *s));
    // Presents are counted even when no copy of them is kept.
    EXPECT_EQ(presented_frame_count(window), 2u);
    EXPECT_FALSE(last_presented_frame(window));
    EXPECT_FALSE(read_window_pixels(window));

    keep_presented_frames(true);
    EXPECT_TRUE(presented_frames_kept());
    const Rect corner[] = {{0, 0, 1, 1}};
    ASSERT_TRUE(present(window, *s, corner));
    auto frame = last_presented_frame(window);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->at(63, 47), 0xFFFFFFFFu) << "the first kept frame is taken whole";
    ASSERT_TRUE(read_window_pixels(window));

    // Switched off again, the copy goes with the next present.
    keep_presented_frames(false);
    ASSERT_TRUE(present(window, *s));
    EXPECT_FALSE(last_presented_frame(window));
    // Two presents before keeping, one while it was on and one after it.
    EXPECT_EQ(presented_frame_count(window), 4u);
}

// The test programs run with HARVORA_KEEP_FRAMES=1, which a start of the video reads.
TEST(PresentingEnvironment, KeepingFollowsTheEnvironmentAtStart) {
    for (const char* value : {"1", "0", "yes"}) {
        SCOPED_TRACE(value);
        test_support::ScopedEnv env("HARVORA_KEEP_FRAMES", value);
        // The stop comes first because a start that finds the video running would not read the
        // variable again. The stop at the end of the pass does what a fixture would do.
        stop_video();
        ASSERT_TRUE(start_video(Backend::Headless));
        EXPECT_EQ(presented_frames_kept(), std::string(value) == "1");
        stop_video();
    }
}

TEST(Letterbox, Table) {
    struct Case {
        Size frame;
        Size client;
        Rect expected;
    };
    // The smaller scale wins and the spare room is halved. 800 x 600 in 1920 x 1080 scales by 1.8
    // to 1440 x 1080, leaving (1920 - 1440) / 2 = 240 on each side. One spare column, as in 321,
    // halves to 0 and so falls on the right. An empty frame or client gives an empty rectangle.
    const Case cases[] = {
        {{800, 600}, {800, 600}, {0, 0, 800, 600}},
        {{800, 600}, {1920, 1080}, {240, 0, 1440, 1080}},
        {{800, 600}, {1280, 1024}, {0, 32, 1280, 960}},
        {{800, 600}, {1066, 600}, {133, 0, 800, 600}},
        {{4, 2}, {10, 10}, {0, 2, 10, 5}},
        {{320, 240}, {321, 240}, {0, 0, 320, 240}},
        {{0, 240}, {320, 240}, {}},
        {{320, 240}, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(letterbox_rect(c.frame, c.client), c.expected)
            << c.frame.width << "x" << c.frame.height << " in " << c.client.width << "x" << c.client.height;
    }
}

TEST_F(Presenting, VsyncSettingIsKept) {
    // Waiting for the display is off until a program asks for it.
    EXPECT_FALSE(present_vsync());
    set_present_vsync(true);
    EXPECT_TRUE(present_vsync());
}

}  // namespace
