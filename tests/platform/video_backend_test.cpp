// Choosing the window system: explicit choices, the environment, restarting.
#include "platform/video.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/clipboard.h"
#include "platform/utf8.h"
#include "platform/window.h"

#include "tests/support/scoped_env.h"

namespace {

using namespace platform;

using test_support::ScopedEnv;

// Checks how the window system is chosen and what a stop leaves behind. Each fixture test begins
// and ends with the video stopped, so the order in which the tests run does not matter. A test
// either holds ScopedEnv objects to steer the automatic choice or names a backend outright in
// start_video. The conversion table at the end needs no video and so stands outside the fixture.
class BackendChoice : public ::testing::Test {
protected:
    void SetUp() override { stop_video(); }
    void TearDown() override { stop_video(); }
};

TEST_F(BackendChoice, EnvironmentTable) {
    struct Case {
        const char* headless;
        const char* display;
        const char* wayland;
        bool expected;
        bool forced;  // asked for by HARVORA_HEADLESS=1, not merely for want of a display
    };
    // Either display variable is enough to avoid headless, but 1 in the first column wins even
    // when :0 is present. Other texts, such as 0 and yes, do not force it. The last row has both
    // reasons at once and must still report forced.
    const Case cases[] = {
        {"1", ":0", nullptr, true, true},          {nullptr, ":0", nullptr, false, false},
        {nullptr, nullptr, "wayland-0", false, false}, {nullptr, nullptr, nullptr, true, false},
        {nullptr, "", "", true, false},            {"0", ":0", nullptr, false, false},
        {"yes", ":0", nullptr, false, false},      {"1", nullptr, nullptr, true, true},
    };
    for (const Case& c : cases) {
        // A null entry stands for an absent variable. The three objects live for one pass of the
        // loop, so no row sees the settings of the row before.
        ScopedEnv headless("HARVORA_HEADLESS", c.headless);
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(headless_requested_by_environment(), c.expected)
            << (c.headless ? c.headless : "-") << " " << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-");
        EXPECT_EQ(headless_forced_by_environment(), c.forced) << (c.headless ? c.headless : "-");
    }
}

TEST_F(BackendChoice, AutomaticChoiceWithoutADisplayIsHeadless) {
    ScopedEnv headless("HARVORA_HEADLESS", nullptr);
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    // This has to come before the next check: video_started only reports, while video_backend
    // starts the video and so turns the answer to true.
    EXPECT_FALSE(video_started());
    EXPECT_EQ(video_backend(), Backend::Headless) << "asking starts the automatic choice";
    EXPECT_TRUE(video_started());
    EXPECT_TRUE(running_headless());
}

TEST_F(BackendChoice, HeadlessVariableWins) {
    ScopedEnv headless("HARVORA_HEADLESS", "1");
    ScopedEnv display("DISPLAY", ":99");
    ASSERT_TRUE(start_video());
    EXPECT_EQ(video_backend(), Backend::Headless);
}

TEST_F(BackendChoice, SecondStartMustMatchTheRunningBackend) {
    ASSERT_TRUE(start_video(Backend::Headless));
    EXPECT_TRUE(start_video(Backend::Headless));
    // A start without an argument accepts whatever already runs. Naming the other backend is
    // refused, and the running one stays.
    EXPECT_TRUE(start_video());
    EXPECT_FALSE(start_video(Backend::Sdl));
    EXPECT_EQ(video_backend(), Backend::Headless);
}

TEST_F(BackendChoice, StopAndStartAgainGivesAFreshSystem) {
    ASSERT_TRUE(start_video(Backend::Headless));
    WindowDesc desc;
    const WindowId first = create_window(desc);
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(set_clipboard_text("kept?"));
    stop_video();
    stop_video();  // twice is harmless
    EXPECT_FALSE(video_started());
    ASSERT_TRUE(start_video(Backend::Headless));
    EXPECT_FALSE(window_exists(first));
    EXPECT_EQ(clipboard_text(), "");
    const WindowId second = create_window(desc);
    // The numbering goes on across a restart, so an id kept from before the stop cannot name a new
    // window by accident.
    EXPECT_GT(second, first) << "ids are not reused";
}

TEST_F(BackendChoice, Names) {
    EXPECT_STREQ(backend_name(Backend::Sdl), "sdl");
    EXPECT_STREQ(backend_name(Backend::Headless), "headless");
}

TEST_F(BackendChoice, ClipboardKeepsUtf8UpToTheFirstNul) {
    ASSERT_TRUE(start_video(Backend::Headless));
    EXPECT_EQ(clipboard_text(), "");
    // The literal is split before the e because a hex escape swallows every hex digit after it,
    // and e is one.
    ASSERT_TRUE(set_clipboard_text("Gr\xC3\xBC\xC3\x9F" "e"));
    EXPECT_EQ(clipboard_text(), "Gr\xC3\xBC\xC3\x9F" "e");
    // The length is given because a plain literal would end at the NUL. Five bytes go in and two
    // come back.
    ASSERT_TRUE(set_clipboard_text(std::string_view("ab\0cd", 5)));
    EXPECT_EQ(clipboard_text(), "ab");
}

TEST(Utf8, ConversionTable) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(utf16_to_utf8(c.utf16), c.utf8) << c.utf8;
    }
    // Malformed input: a lone continuation byte, a truncated sequence, an overlong '/', a
    // UTF-8-encoded surrogate, a value above U+10FFFF.
    EXPECT_EQ(utf8_to_utf16("a\x80" "b"), u"a\uFFFDb");
    // The number of replacements matters too: the two bytes of the cut-off sequence give one each,
    // while the three cases below give one for the whole sequence.
    EXPECT_EQ(utf8_to_utf16("\xE2\x82"), u"\uFFFD\uFFFD");
    EXPECT_EQ(utf8_to_utf16("\xC0\xAF"), u"\uFFFD");
    EXPECT_EQ(utf8_to_utf16("\xED\xA0\x80"), u"\uFFFD");
    EXPECT_EQ(utf8_to_utf16("\xF4\x90\x80\x80" "z"), u"\uFFFDz");
    const char16_t lone[] = {u'x', 0xD800, u'y'};
    EXPECT_EQ(utf16_to_utf8(std::u16string(lone, 3)), "x\xEF\xBF\xBDy");
}

}  // namespace
