// The developer keys: what each key does with which modifier, the numbered screenshots, the
// video statistics text and the image dump with its list, thumbnails and pictures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/app/devtools/DebugKeys.h"
#include "framework/app/devtools/ImageDump.h"
#include "framework/app/devtools/Screenshots.h"
#include "framework/app/devtools/VideoStats.h"
#include "framework/base/PerfProfiler.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/TexturePieces.h"
#include "framework/media/ImageLib.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/virtual_keys.h"
#include "platform/wall_clock.h"
#include "tests/framework/app/app_data_scope.h"
#include "tests/framework/app/app_test_support.h"
#include "tests/framework/app/fixed_time.h"
#include "tests/support/recorded_message_boxes.h"

namespace {

namespace vk = platform::vk;

// These are bits, so a table row can ask for several modifiers at once, as in kCtrl | kShift;
// Press tests each bit on its own.
enum Held : unsigned { kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4 };

class DebugKeysTest : public apptest::AppFixture {
protected:
    // The application's own handler (the test application records keys instead).
    bool Press(int key, unsigned held)
    {
        // The handler gets its modifiers from this table, not from an argument. The whole table is
        // cleared first, so a modifier of an earlier press cannot leak into this one. The pressed
        // key itself is not marked as held.
        auto& keys = app_->widgetManager->keysHeld;
        keys.fill(false);
        keys[vk::Shift] = (held & kShift) != 0;
        keys[vk::Control] = (held & kCtrl) != 0;
        keys[vk::Menu] = (held & kAlt) != 0;
        return app_->Lumo::LumoAppBase::OnDebugKeyDown(key);
    }

    std::vector<std::string> BoxTitles() const
    {
        std::vector<std::string> titles;
        for (const platform::MessageBoxRequest& box : platform::shown_message_boxes())
            titles.push_back(box.title);
        return titles;
    }

    test_support::RecordedMessageBoxes boxes_;
};

TEST_F(DebugKeysTest, EachKeyByItsModifiers)
{
    // One key press with its start state and outcome. before changes a fresh application, taken is
    // the handler's expected return value, check looks at the state afterwards and boxes is the
    // complete list of titles. A nullptr for before or check gives an empty std::function, which
    // the loop skips.
    struct Case {
        const char* name;
        int key;
        unsigned held;
        std::function<void(apptest::TestApp&)> before;
        bool taken;
        std::function<void(apptest::TestApp&)> check;
        std::vector<std::string> boxes;
    };
    using App = apptest::TestApp;
    // A false in taken does not mean that nothing happened: F3 toggles the overlay and Alt+R tries
    // a reload, yet both return false. The F10 and F8 rows all expect true.
    const Case cases[] = {
        {"F3 turns the overlay on and restarts its measurement", vk::F3, kNone,
         [](App& a) { a.fpsOverlayFrames = 9; a.fpsOverlayValue = 60; },
         false,
         [](App& a) {
             EXPECT_TRUE(a.showFps);
             EXPECT_EQ(a.fpsMode, 0);
             EXPECT_EQ(a.fpsOverlayFrames, 0);
             EXPECT_EQ(a.fpsOverlayValue, 0);
             EXPECT_TRUE(a.fpsOverlayReset);
         },
         {}},
        {"F3 turns a shown overlay off and leaves its figures", vk::F3, kNone,
         [](App& a) { a.showFps = true; a.fpsOverlayFrames = 9; },
         false, [](App& a) { EXPECT_FALSE(a.showFps); EXPECT_EQ(a.fpsOverlayFrames, 9); }, {}},
        {"Shift+F3 shows the next overlay kind", vk::F3, kShift, [](App& a) { a.fpsMode = 1; }, false,
         [](App& a) { EXPECT_TRUE(a.showFps); EXPECT_EQ(a.fpsMode, 0); }, {}},
        {"Ctrl+F10 at 2.0 is slow motion", vk::F10, kCtrl, [](App& a) { a.updateMultiplier = 2.0; }, true,
         [](App& a) { EXPECT_EQ(a.updateMultiplier, 0.25); }, {}},
        {"Ctrl+F10 at 0.25 is normal speed (Shift too)", vk::F10, kCtrl | kShift,
         [](App& a) { a.updateMultiplier = 0.25; a.stepMode = Lumo::kStepStopped; }, true,
         [](App& a) { EXPECT_EQ(a.updateMultiplier, 1.0); EXPECT_EQ(a.stepMode, Lumo::kStepStopped); }, {}},
        {"Shift+F10 runs again", vk::F10, kShift, [](App& a) { a.stepMode = Lumo::kStepStopped; }, true,
         [](App& a) { EXPECT_EQ(a.stepMode, Lumo::kStepRunning); }, {}},
        {"F10 steps once", vk::F10, kNone, nullptr, true, [](App& a) { EXPECT_EQ(a.stepMode, Lumo::kStepOnce); }, {}},
        {"F8 shows the video statistics", vk::F8, kNone, nullptr, true, nullptr, {"Video Stats"}},
        {"Shift+F8 switches 3-D on and says so", vk::F8, kShift, nullptr, true,
         [](App& a) {
             EXPECT_TRUE(a.Is3DAccelerated());
             EXPECT_TRUE(a.want3D);
             EXPECT_TRUE(a.mode3DChanged) << "the choice is stored at the end";
             EXPECT_EQ(platform::shown_message_boxes().back().text, "3D-Mode: ON");
         },
         {"Mode Switch"}},
        {"Shift+F8 whose 3-D start fails falls back to 2-D", vk::F8, kShift,
         [](App& a) { a.Display()->initResults = {Lumo::kDisplay3DFail}; }, true,
         [](App& a) {
             // The scripted start result is a failure, so the box has to name the mode in force
             // afterwards, not the one that was asked for.
             EXPECT_FALSE(a.Is3DAccelerated());
             EXPECT_EQ(platform::shown_message_boxes().back().text, "3D-Mode: OFF");
         },
         {"Mode Switch"}},
        {"Shift+F8 in 3-D switches it off", vk::F8, kShift, [](App& a) { a.Display()->is3D = true; }, true,
         [](App& a) {
             EXPECT_FALSE(a.Is3DAccelerated());
             EXPECT_EQ(platform::shown_message_boxes().back().text, "3D-Mode: OFF");
         },
         {"Mode Switch"}},
        {"Alt+R reloads; a refused reload forgets the held keys", 'R', kAlt | kShift, nullptr, false,
         [](App& a) {
             // Press marked Shift and Alt as held, so the handler itself must have cleared them;
             // in the next row, without Alt, Shift stays held. A failed ASSERT here leaves only
             // this lambda, and the table goes on.
             for (bool held : a.widgetManager->keysHeld)
                 ASSERT_FALSE(held);
         },
         {"MODVAL WARNING!"}},
        {"R alone is no developer key", 'R', kShift, nullptr, false,
         [](App& a) { EXPECT_TRUE(a.widgetManager->keysHeld[vk::Shift]); }, {}},
        {"other keys are not taken", 'Q', kCtrl | kAlt | kShift, nullptr, false, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App& app = MakeApp();
        // Cleared after MakeApp and before the press, so the titles compared below belong to this
        // press alone, not to an earlier row or to the start of the application.
        platform::clear_shown_message_boxes();
        if (c.before)
            c.before(app);
        EXPECT_EQ(Press(c.key, c.held), c.taken);
        if (c.check)
            c.check(app);
        EXPECT_EQ(BoxTitles(), c.boxes);
    }
}

TEST_F(DebugKeysTest, ShiftF3ThreeTimesFromTheFirstKind)
{
    apptest::TestApp& app = MakeApp();
    std::vector<int> modes;
    // The first press turns the overlay on and already moves from kind 0 to kind 1; the second
    // wraps from 1 back to 0.
    for (int i = 0; i < 3; ++i) {
        Press(vk::F3, kShift);
        EXPECT_TRUE(app.showFps);
        modes.push_back(app.fpsMode);
    }
    EXPECT_EQ(modes, (std::vector<int>{1, 0, 1}));
}

TEST_F(DebugKeysTest, F2StartsTheProfilerAndSecondPressShowsItsReport)
{
    MakeApp();
    // The report measures the processor's rate against the counter: let the counter move.
    clock_.set_auto_step_us(100);
    ASSERT_FALSE(Lumo::PerfProfiler::IsRunning());
    EXPECT_FALSE(Press(vk::F2, kNone));
    EXPECT_TRUE(Lumo::PerfProfiler::IsRunning());
    EXPECT_TRUE(BoxTitles().empty());
    EXPECT_FALSE(Press(vk::F2, kNone));
    EXPECT_FALSE(Lumo::PerfProfiler::IsRunning());
    // ASSERT rather than EXPECT, because back() on an empty list is undefined. Only the start of
    // the text is compared: rfind with position 0 finds the prefix at 0 or nothing, and the
    // figures after it depend on the measurement.
    ASSERT_EQ(BoxTitles(), std::vector<std::string>{"Perf Results"});
    EXPECT_EQ(platform::shown_message_boxes().back().text.rfind("Total Time: ", 0), 0u);
}

TEST_F(DebugKeysTest, EveryKeyOfTheTableHasAnAction)
{
    for (const Lumo::DebugKey& row : Lumo::DebugKeyTable()) {
        EXPECT_NE(row.action, nullptr) << row.description;
        EXPECT_NE(std::string(row.description), "");
    }
}

TEST(ScreenshotNumberTest, NextNumberFromTheNamesInTheFolder)
{
    // The result is the highest usable number plus one, not the first gap: 1 and 7 give 8.
    // 2147483648 does not fit an int and is ignored, which leaves 3 and gives 4. 2147483647 is
    // usable but has no successor, so the answer is 0. A plus sign and leading zeros are accepted.
    const struct {
        std::vector<std::string> names;
        int next;
    } cases[] = {
        {{}, 1},
        {{"image1.png", "image7.png", "image.png"}, 8},
        {{"image2147483648.png", "image3.png", "image99999999999999999999.png"}, 4},
        {{"image2147483647.png"}, 0},
        {{"image-5.png"}, 1},
        {{"image+9.png", "image07.png"}, 10},
        {{"image5.PNG", "Image50.png"}, 6},
        {{"image5x.png", "image 5.png", "image+-5.png", "image-.png", "image5.png.png", "image12"}, 1},
    };
    // For image5.PNG and Image50.png the answer 6 shows that the extension may differ in case
    // while the prefix may not. In the last row no name fits the pattern as a whole, so numbering
    // starts at 1.
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& name : c.names)
            joined += name + " ";
        EXPECT_EQ(Lumo::NextScreenshotNumber(c.names), c.next) << joined;
    }
}

TEST_F(DebugKeysTest, F11WritesTheScreenAsTheNextNumberedPicture)
{
    apptest::ScopedAppDataFolder appData;
    appData.temp.write("_screenshots/image3.png", "old");
    appData.temp.write("_screenshots/image.png", "no number");
    apptest::TestApp& app = MakeApp();
    Lumo::MemoryImage* screen = app.Display()->Screen();
    screen->FillRect(Lumo::Rect(0, 0, 640, 480), Lumo::Color(10, 20, 30), 0);
    // A small rectangle away from the corner and with three different channel values, so swapped
    // axes or swapped colour channels would show.
    screen->FillRect(Lumo::Rect(5, 7, 3, 2), Lumo::Color(250, 128, 1), 0);

    EXPECT_TRUE(Press(vk::F11, kNone));
    const Lumo::ImagePtr shot = Lumo::LoadPngImage(appData.temp.file("_screenshots/image4.png"));
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->GetWidth(), 640);
    ASSERT_EQ(shot->GetHeight(), 480);
    const std::uint32_t* expected = screen->GetBits();
    EXPECT_TRUE(std::equal(expected, expected + 640 * 480, shot->GetBits()));
    // Pixel x 5, y 7 is index 7 * 640 + 5 = 4485. The colour 250, 128, 1 is FA, 80, 01 in
    // hexadecimal, under an alpha of FF.
    EXPECT_EQ(shot->GetBits()[7 * 640 + 5], 0xFFFA8001u);
    EXPECT_EQ(appData.temp.read("_screenshots/image3.png"), "old");

    EXPECT_TRUE(app.SaveScreenshot());
    EXPECT_TRUE(appData.temp.exists("_screenshots/image5.png"));
}

// A screenshot that cannot be written (a file stands where its folder should be) is reported
// on standard error with the path as the system writes it.
TEST_F(DebugKeysTest, AFailedScreenshotIsReported)
{
    apptest::ScopedAppDataFolder appData;
    appData.temp.write("_screenshots", "a file where the folder should be");
    apptest::TestApp& app = MakeApp();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.SaveScreenshot());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, app.productName + ": The screenshot could not be saved to " + appData.temp.path() +
                        "/_screenshots/image1.png\n");
}

TEST_F(DebugKeysTest, NoScreenshotWithoutADisplayOrAnApplicationDataFolder)
{
    apptest::TestApp& app = MakeApp();
    Lumo::SetAppDataFolder("");
    EXPECT_FALSE(app.SaveScreenshot());
    // A relative name is looked up in the working directory, where a picture would land if its
    // path were built with no folder in front.
    EXPECT_FALSE(platform::exists("_screenshots"));

    // From here a data folder is set again, so the second refusal can only come from the
    // application made without a display.
    apptest::ScopedAppDataFolder appData;
    apptest::TestApp& bare = MakeApp(false);
    EXPECT_FALSE(bare.SaveScreenshot());
    EXPECT_FALSE(appData.temp.exists("_screenshots/image1.png"));
}

TEST(VideoStatsTest, TheReportText)
{
    Lumo::VideoStats stats;
    stats.is3D = true;
    stats.images = 12;
    stats.sounds = 3;
    // The report shows used memory over total: 64 MB less 16 MB free is 48 MB, or 49,152 of 65,536
    // KB.
    stats.videoTotal = 64ull << 20;
    stats.videoFree = 16ull << 20;
    stats.textureBytes = 5ull << 30;
    stats.formatImages = {2, 1, 0, 0};
    // Kilobytes are rounded down: 2048 + 1023 = 3071 bytes are shown as 2 KB. The first entry is
    // 5,242,880 KB less 2 KB, a byte count too large for 32 bits.
    stats.formatBytes = {(5ull << 30) - 2048, 2048 + 1023, 0, 0};
    EXPECT_EQ(Lumo::FormatVideoStats(stats),
              "3D-Mode is On (3D is Recommended on this system)\r\n\r\n"
              "Num Images: 12\r\n"
              "Num Sounds: 3\r\n"
              "Video Memory: 49,152/65,536 KB\r\n"
              "Texture Memory: 5,242,880 KB\r\n"
              "A8R8G8B8: 2 - 5,242,878 KB\r\n"
              "A4R4G4B4: 1 - 2 KB\r\n"
              "R5G6B5: 0 - 0 KB\r\n"
              "Palette8: 0 - 0 KB\r\n");
}

TEST_F(DebugKeysTest, VideoStatisticsCountImagesAndTheirTextures)
{
    apptest::TestApp& app = MakeApp(false);
    Lumo::MemoryImage plain;
    plain.CreateEmpty(8, 8);
    Lumo::MemoryImage textured;
    textured.CreateEmpty(4, 4);
    Lumo::TexturePieces pieces;
    // Only textured gets texture data, so plain raises the image count to 2 but appears in no
    // format line; the 3 * 1024 bytes come back as 3 KB in the R5G6B5 line.
    pieces.pixelFormat = Lumo::kTextureR5G6B5;
    pieces.textureMemory = 3 * 1024;
    textured.SetTextureData(&pieces);

    app.ShowVideoStats();
    // pieces is a local declared after textured and is destroyed before it, so the image has to
    // let go of the pointer first. This stands ahead of the ASSERT, which could leave the function
    // early.
    textured.SetTextureData(nullptr);
    ASSERT_EQ(BoxTitles(), std::vector<std::string>{"Video Stats"});
    EXPECT_EQ(platform::shown_message_boxes().back().text,
              "3D-Mode is Off (3D is Recommended on this system)\r\n\r\n"
              "Num Images: 2\r\nNum Sounds: 0\r\nVideo Memory: 0/0 KB\r\nTexture Memory: 3 KB\r\n"
              "A8R8G8B8: 0 - 0 KB\r\nA4R4G4B4: 0 - 0 KB\r\nR5G6B5: 1 - 3 KB\r\nPalette8: 0 - 0 KB\r\n");
}

TEST(ImageDumpTest, ThumbnailsSampleTheNearestPixel)
{
    std::vector<std::uint32_t> source(6);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<std::uint32_t>(i);  // row * 3 + column
    const std::vector<std::uint32_t> thumb = Lumo::MakeThumbnail(source.data(), 3, 2);
    ASSERT_EQ(thumb.size(), 64u * 64u);
    for (int i = 0; i < 64; ++i) {
        for (int j = 0; j < 64; ++j) {
            // The limits fit sampling at pixel centres. (j + 0.5) * 3 / 64 is 0.96 for j = 20 and
            // 1.008 for j = 21, then 1.99 for 42 and 2.04 for 43. For the rows, (i + 0.5) * 2 / 64
            // passes 1 between 31 and 32.
            const int column = j <= 20 ? 0 : j <= 42 ? 1 : 2;
            const int row = i <= 31 ? 0 : 1;
            ASSERT_EQ(thumb[static_cast<std::size_t>(i) * 64 + j], static_cast<std::uint32_t>(row * 3 + column))
                << j << "," << i;
        }
    }
}

TEST(ImageDumpTest, DateTextAsTheListHeadingShowsIt)
{
    // The arguments are year, month, day, weekday, hour, minute and second. A one-digit day is
    // padded with a space, hence the two spaces before the 5.
    platform::LocalTime time = apptest::MakeLocalTime(2026, 12, 5, 6, 9, 3, 27);
    EXPECT_EQ(Lumo::FormatDumpDate(time), "Sat Dec  5 09:03:27 2026");
    time.day = 25;
    time.month = 1;
    // 0 is Sunday, while months count from 1. The fields are set by hand, so the weekday must be
    // changed together with the date.
    time.weekday = 0;
    EXPECT_EQ(Lumo::FormatDumpDate(time), "Sun Jan 25 09:03:27 2026");
}

TEST_F(DebugKeysTest, ShiftF11DumpsEveryImageLargestFirst)
{
    apptest::ScopedAppDataFolder appData;
    // An old dump, with a link to a folder outside it whose file must survive.
    appData.temp.write("_dump/stale.txt", "old");
    const std::string outside = appData.temp.write("outside/keep.txt", "precious");
    ASSERT_EQ(::symlink(appData.temp.file("outside").c_str(), appData.temp.file("_dump/link").c_str()), 0);

    platform::ScopedFixedLocalTime fixed(apptest::MakeLocalTime(2026, 12, 5, 6, 9, 3, 27));

    apptest::TestApp& app = MakeApp(false);
    std::vector<std::uint32_t> opaque(16 * 16, 0xFF336699u);
    // Made first but smaller: 16 * 16 pixels of 4 bytes are 1,024 bytes. textured has 3 * 2 * 4 =
    // 24 bytes of pixels plus 1,234,543 of texture memory, 1,234,567 in all, so it must become
    // number 0000.
    Lumo::MemoryImage small;
    ASSERT_TRUE(small.SetBits(opaque.data(), 16, 16));
    const std::vector<std::uint32_t> tiny = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u,
                                             0xFF0000FFu, 0xFFFFFFFFu, 0xFF808080u};
    Lumo::MemoryImage textured;
    ASSERT_TRUE(textured.SetBits(tiny.data(), 3, 2));
    textured.SetFilePath("images\\tiny.png");
    // All pixels of tiny have alpha FF, so the Forced and HasTrans cells in its row come from this
    // call; the row of small, just as opaque, has neither.
    textured.ForceAlphaFlags(true, false);
    Lumo::TexturePieces pieces;
    pieces.pixelFormat = Lumo::kTextureA4R4G4B4;
    pieces.textureMemory = 1234543;
    textured.SetTextureData(&pieces);

    EXPECT_TRUE(Press(vk::F11, kShift));
    textured.SetTextureData(nullptr);

    // The total is 1,234,567 + 1,024 = 1,235,591 bytes, and the pixel column adds up to 24 + 1,024
    // = 1,048. A change to the markup, even to a line end, has to be repeated here.
    const std::string expected =
        "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>Sat Dec  5 09:03:27 2026\r\n</B></FONT><BR>\r\n"
        "Total Image Allocation: 1,235,591 bytes<BR><TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4><TR>\r\n"
        "<TD><A HREF=img0000.png><IMG SRC=thumb0000.jpg WIDTH=64 HEIGHT=64></A></TD>\r\n"
        "<TD ALIGN=RIGHT>3 x 2<BR>1,234,567 bytes</TD>\r\n"
        "<TD>mBits<BR>24</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n"
        "<TD>Texture<BR>A4R4G4B4<BR>1,234,543</TD>\r\n"
        "<TD>&nbsp;</TD>\r\n<TD>Forced</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>HasTrans</TD>\r\n"
        "<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n"
        "<TD>images\\tiny.png</TD>\r\n</TR>\r\n"
        "<TR>\r\n"
        "<TD><A HREF=img0001.png><IMG SRC=thumb0001.jpg WIDTH=64 HEIGHT=64></A></TD>\r\n"
        "<TD ALIGN=RIGHT>16 x 16<BR>1,024 bytes</TD>\r\n"
        "<TD>mBits<BR>1,024</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n"
        "<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n"
        "<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n"
        "<TD>&nbsp;</TD>\r\n</TR>\r\n"
        "<TD>Totals</TD>\r\n<TD>1,235,591</TD>\r\n<TD>1,048</TD>\r\n<TD>0</TD>\r\n<TD>0</TD>\r\n"
        "<TD>1,234,543</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n"
        "<TD>0</TD>\r\n<TD>0</TD>\r\n<TD>0</TD>\r\n<TD>&nbsp;</TD>\r\n"
        "</TABLE></CENTER></BODY></HTML>\r\n";
    EXPECT_EQ(appData.temp.read("_dump/imagelist.html"), expected);

    const Lumo::ImagePtr full = Lumo::LoadPngImage(appData.temp.file("_dump/img0000.png"));
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(full->GetWidth(), 3);
    // PNG keeps pixels exactly, so they can be compared; the JPEG thumbnail is lossy, and only its
    // size is checked.
    EXPECT_TRUE(std::equal(tiny.begin(), tiny.end(), full->GetBits()));
    const Lumo::ImagePtr thumb = Lumo::LoadJpegImage(appData.temp.file("_dump/thumb0001.jpg"));
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->GetWidth(), 64);
    EXPECT_EQ(thumb->GetHeight(), 64);
    EXPECT_TRUE(appData.temp.exists("_dump/img0001.png"));
    EXPECT_TRUE(appData.temp.exists("_dump/thumb0000.jpg"));

    EXPECT_FALSE(appData.temp.exists("_dump/stale.txt"));
    EXPECT_FALSE(appData.temp.exists("_dump/link"));
    EXPECT_EQ(appData.temp.read("outside/keep.txt"), "precious");
    // small and textured are the two; full and thumb are still alive here and are not counted.
    EXPECT_EQ(app.memoryImages.size(), 2u) << "the copies read for the pictures are gone";
}

// Images of one size are dumped in the order they were made, not by their addresses: the one
// made first stands at the higher address here.
TEST_F(DebugKeysTest, ImagesOfEqualSizeAreDumpedInTheOrderTheyWereMade)
{
    apptest::ScopedAppDataFolder appData;
    apptest::TestApp& app = MakeApp(false);
    // The array fixes the addresses while emplace decides when each image is made, so the order of
    // making can be turned against the order of addresses.
    std::optional<Lumo::MemoryImage> slots[2];
    slots[1].emplace();
    slots[0].emplace();
    const std::uint32_t made_first = 0xFF112233u;
    const std::uint32_t made_second = 0xFF445566u;
    // Both images are 4 x 4, so size cannot decide the order; one colour each makes the first
    // pixel enough to tell the files apart.
    const std::vector<std::uint32_t> first_pixels(4 * 4, made_first);
    const std::vector<std::uint32_t> second_pixels(4 * 4, made_second);
    ASSERT_TRUE(slots[1]->SetBits(first_pixels.data(), 4, 4));
    ASSERT_TRUE(slots[0]->SetBits(second_pixels.data(), 4, 4));
    ASSERT_TRUE(app.DumpImages());
    for (const auto& [file, colour] : {std::pair{"_dump/img0000.png", made_first}, std::pair{"_dump/img0001.png", made_second}}) {
        const Lumo::ImagePtr picture = Lumo::LoadPngImage(appData.temp.file(file));
        ASSERT_NE(picture, nullptr) << file;
        EXPECT_EQ(picture->GetBits()[0], colour) << file;
    }
}

TEST_F(DebugKeysTest, NoDumpWithoutAnApplicationDataFolder)
{
    apptest::TestApp& app = MakeApp(false);
    Lumo::SetAppDataFolder("");
    EXPECT_FALSE(app.DumpImages());
    EXPECT_FALSE(platform::exists("_dump"));
}

}  // namespace
