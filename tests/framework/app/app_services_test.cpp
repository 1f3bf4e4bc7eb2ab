// Small services of the application: the clipboard as narrow and wide text, the product
// version of a program file, the file functions with and without an archive reader, and the
// message filter of a screen-saver run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <vector>

#include "framework/app/AppPakFiles.h"
#include "framework/app/ScreenSaverFilter.h"
#include "framework/media/PakFileFunctions.h"
#include "framework/media/PakWriter.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/message_pump.h"
#include "platform/window.h"
#include "tests/framework/app/app_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

namespace msg = platform::msg;

class AppServicesTest : public apptest::AppFixture {};

TEST_F(AppServicesTest, ClipboardTextIsNarrowHereAndUtf8AtTheDesktop)
{
    apptest::TestApp& app = MakeApp();
    // Narrow text is one byte per character: FC and DF become the UTF-8 pairs C3 BC and C3 9F on
    // the desktop. The literal is split before the e because \xDF followed by e would be read as
    // one longer hex escape.
    app.SetClipboardText("Gr\xFC\xDF" "e");
    EXPECT_EQ(platform::clipboard_text(), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(app.GetClipboardText(), "Gr\xFC\xDF" "e");
    EXPECT_EQ(app.GetClipboardTextW(), L"Gr\x00FC\x00DF" L"e");

    // Text the narrow form cannot hold: one '?' per character (a pair of surrogates is one).
    ASSERT_TRUE(platform::set_clipboard_text("\xE2\x82\xAC" "1 \xF0\x9F\x98\x80!"));
    EXPECT_EQ(app.GetClipboardText(), "?1 ?!");
    // The wide text keeps what the narrow one loses: U+1F600 arrives as the two units D83D and
    // DE00, even where wchar_t has 32 bits.
    EXPECT_EQ(app.GetClipboardTextW(), L"\x20AC" L"1 \xD83D\xDE00!");

    app.CopyToClipboard(L"\x0416wide");
    EXPECT_EQ(platform::clipboard_text(), "\xD0\x96wide");
}

TEST_F(AppServicesTest, PlaybackNeitherReadsNorWritesTheClipboard)
{
    apptest::TestApp& app = MakeApp();
    ASSERT_TRUE(platform::set_clipboard_text("the user's own"));
    app.playingDemo = true;
    app.SetClipboardText("from the run");
    app.CopyToClipboard(L"from the run");
    EXPECT_EQ(platform::clipboard_text(), "the user's own");
    // The desktop text is still there at this point, so an empty answer shows that the getter did
    // not pass it on.
    EXPECT_EQ(app.GetClipboardText(), "");
    EXPECT_EQ(app.GetClipboardTextW(), L"");
    app.playingDemo = false;
}

TEST_F(AppServicesTest, OnlyTheProgramsOwnFileHasAProductVersion)
{
    apptest::TestApp& app = MakeApp(false);
    test_support::TempFolder temp;
    const std::string self = platform::executable_path();
    const std::string link = temp.file("linked-program");
    // The link has another path but leads to the same file, so a plain comparison of path strings
    // would not recognise it.
    ASSERT_EQ(::symlink(self.c_str(), link.c_str()), 0);
    // MZ is the opening mark of a Windows executable; looking like a program is not enough to get
    // a version.
    const std::string other = temp.write("other.exe", "MZ");

    EXPECT_EQ(app.GetProductVersion(self), HARVORA_EXPECTED_VERSION);
    EXPECT_EQ(app.GetProductVersion(link), HARVORA_EXPECTED_VERSION);
    EXPECT_EQ(app.GetProductVersion(other), "");
    EXPECT_EQ(app.GetProductVersion(temp.file("missing.exe")), "");
    EXPECT_EQ(app.GetProductVersion(""), "");
    EXPECT_EQ(app.productVersion, HARVORA_EXPECTED_VERSION) << "the constructor reads its own";
}

TEST(AppPakFilesTest, WithoutAReaderFilesComeFromTheDisk)
{
    // A reader still registered would be asked as well, and the test would no longer show the
    // plain disk path.
    ASSERT_EQ(Lumo::LookupPakInterface(), nullptr);
    test_support::TempFolder temp;
    const std::string path = temp.write("plain.bin", "0123456789");

    EXPECT_EQ(Lumo::PakOpen(temp.file("missing.bin"), "rb"), nullptr);
    Lumo::PakFilePtr file = Lumo::PakOpen(path, "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->entry, nullptr);
    EXPECT_EQ(file->position, 0);
    EXPECT_EQ(Lumo::PakSeek(file.get(), 3, SEEK_SET), 0);
    char buffer[8] = {};
    // Size 2 and count 3 take six bytes from offset 3. The result counts elements, as fread does,
    // so it is 3 and not 6, and the position moves on to 9.
    EXPECT_EQ(Lumo::PakRead(buffer, 2, 3, file.get()), 3u);
    EXPECT_EQ(std::string(buffer, 6), "345678");
    EXPECT_EQ(Lumo::PakTell(file.get()), 9);
    EXPECT_EQ(Lumo::PakSeek(file.get(), -2, SEEK_END), 0);
    EXPECT_EQ(Lumo::PakRead(buffer, 4, 1, file.get()), 0u) << "only whole elements count";
    // release() empties the smart pointer first, so its destructor has nothing left to close after
    // this call.
    EXPECT_EQ(Lumo::PakClose(file.release()), 0);
}

TEST(AppPakFilesTest, APositionBeyondTheIntRangeIsAFailedTell)
{
    ASSERT_EQ(Lumo::LookupPakInterface(), nullptr);
    test_support::TempFolder temp;
    const std::string path = temp.file("sparse.bin");
    {
        platform::File file = platform::File::open(path, platform::Access::Write, platform::Disposition::CreateNew);
        ASSERT_TRUE(file.valid());
        // 3 GiB is 3221225472 bytes, above the largest 32-bit int, 2147483647. The ll suffix keeps
        // the shift itself from overflowing.
        ASSERT_TRUE(file.truncate(3ll << 30));  // 3 GiB, no blocks written
    }
    Lumo::PakFilePtr file = Lumo::PakOpen(path, "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Lumo::PakSeek(file.get(), 0, SEEK_END), 0);
    EXPECT_EQ(Lumo::PakTell(file.get()), -1);
    EXPECT_EQ(Lumo::PakSeek(file.get(), 12, SEEK_SET), 0);
    EXPECT_EQ(Lumo::PakTell(file.get()), 12);
    EXPECT_EQ(Lumo::PakClose(file.release()), 0);
}

TEST(AppPakFilesTest, WithAReaderArchiveFilesOpenToo)
{
    test_support::TempFolder temp;
    Lumo::PakWriter writer;
    ASSERT_TRUE(writer.AddFile("packed/inner.txt", {'a', 'b', 'c', 'd', 'e'}));
    const std::string archive = temp.file("test.pak");
    ASSERT_TRUE(writer.Write(archive));
    const std::string loose = temp.write("loose.txt", "xyz");

    {
        // The reader registers itself when built and is gone from the lookup when the block ends,
        // so its lifetime decides whether PakOpen sees the archive.
        Lumo::PakInterface reader;
        ASSERT_EQ(Lumo::LookupPakInterface(), &reader);
        ASSERT_TRUE(reader.AddArchive(archive));
        Lumo::PakFilePtr packed = Lumo::PakOpen("packed/inner.txt", "rb");
        ASSERT_NE(packed, nullptr);
        EXPECT_NE(packed->entry, nullptr);
        // Offsets count from the start of the packed file, not of the archive: from 1, four bytes
        // give bcde and the position 5.
        EXPECT_EQ(Lumo::PakSeek(packed.get(), 1, SEEK_SET), 0);
        char buffer[4] = {};
        EXPECT_EQ(Lumo::PakRead(buffer, 1, 4, packed.get()), 4u);
        EXPECT_EQ(std::string(buffer, 4), "bcde");
        EXPECT_EQ(Lumo::PakTell(packed.get()), 5);
        EXPECT_EQ(Lumo::PakClose(packed.release()), 0);

        // A path that is not in the archive falls back to the disk; the null entry tells the two
        // kinds apart.
        Lumo::PakFilePtr file = Lumo::PakOpen(loose, "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->entry, nullptr);
        EXPECT_EQ(Lumo::PakClose(file.release()), 0);
    }
    EXPECT_EQ(Lumo::LookupPakInterface(), nullptr);
    EXPECT_EQ(Lumo::PakOpen("packed/inner.txt", "rb"), nullptr) << "the archive went with its reader";
}

// The screen-saver filter on its own, message by message.
struct SaverStep {
    std::uint32_t message;
    platform::WParam wParam;
    platform::LParam lParam;
    bool handled;
    bool closingAfter;
};

void RunSaverSteps(Lumo::ScreenSaverFilter& filter, const Lumo::ScreenSaverFilter::Context& context,
                   platform::WindowId window, const std::vector<SaverStep>& steps)
{
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // 77 is a value the filter must overwrite: a handled message has to set the result to 0.
        // For an unhandled one the result is not looked at.
        platform::LResult result = 77;
        const bool handled =
            filter.Filter(context, window, steps[i].message, steps[i].wParam, steps[i].lParam, result);
        EXPECT_EQ(handled, steps[i].handled) << "step " << i;
        if (handled) {
            EXPECT_EQ(result, 0) << "step " << i;
        }
        EXPECT_EQ(filter.IsClosing(), steps[i].closingAfter) << "step " << i;
    }
}

class ScreenSaverFilterTest : public apptest::AppFixture {};

TEST_F(ScreenSaverFilterTest, MessageSequences)
{
    apptest::TestApp& app = MakeApp();
    const platform::WindowId window = app.mainWindow;
    Lumo::ScreenSaverFilter::Context context;
    context.applicationExists = true;
    context.mainWindow = window;
    context.now = 50'000;
    const platform::Point start = platform::cursor_position();
    // Moves are given relative to the current cursor position, so an offset of 0, 0 is no movement
    // at all.
    auto at = [&](int dx, int dy) { return platform::make_lparam(start.x + dx, start.y + dy); };
    namespace sc = platform::syscommand;

    struct Case {
        const char* name;
        // Measured against the fixed time of 50000: 49500 lies 500 ms back and still shields the
        // saver from deactivation and close messages, while 49000 lies 1000 ms back and no longer
        // does.
        std::uint32_t powerTick;
        std::vector<SaverStep> steps;
    };
    // In the first case only changes of position count. Offset 0 and the repeated 1 change
    // nothing; 1, 2 and 3 are the three swallowed moves, and 4 is the fourth. The message that
    // starts the closing is not handled itself: Filter returns false and turns to closing in the
    // same step.
    const Case cases[] = {
        {"three moves are swallowed, the fourth closes",
         0,
         {{msg::Create, 0, 0, false, false},
          {msg::MouseMove, 0, at(0, 0), true, false},
          {msg::MouseMove, 0, at(1, 0), true, false},
          {msg::MouseMove, 0, at(1, 0), true, false},
          {msg::MouseMove, 0, at(2, 0), true, false},
          {msg::MouseMove, 0, at(3, 0), true, false},
          {msg::MouseMove, 0, at(4, 0), false, true},
          {msg::KeyDown, 'A', 0, false, true}}},
        {"a key closes at once",
         0,
         {{msg::Create, 0, 0, false, false}, {msg::KeyDown, 'A', 0, false, true}}},
        {"refused system commands; others pass",
         0,
         {{msg::SysCommand, sc::ScreenSave, 0, true, false},
          {msg::SysCommand, sc::Close, 0, true, false},
          {msg::SysCommand, sc::NextWindow, 0, true, false},
          {msg::SysCommand, sc::PrevWindow, 0, true, false},
          {msg::SysCommand, sc::Minimize, 0, false, false},
          {msg::Timer, 1, 0, false, false},
          {msg::Activate, 1, 0, false, false},
          {msg::Activate, 0, 0, false, true}}},
        {"right after a monitor power-off only keys and clicks count",
         49'500,
         {{msg::Activate, 0, 0, false, false},
          {msg::ActivateApp, 0, 0, false, false},
          {msg::NcActivate, 0, 0, false, false},
          {msg::Close, 0, 0, false, false},
          {msg::RButtonDown, 0, 0, false, true}}},
        {"a second after a monitor power-off everything counts again",
         49'000,
         {{msg::ActivateApp, 0, 0, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh filter, since neither the count of moves nor the closing state
        // may carry over.
        Lumo::ScreenSaverFilter filter;
        context.lastMonitorPowerTick = c.powerTick;
        RunSaverSteps(filter, context, window, c.steps);
    }

    // Another window of the program does not close it.
    Lumo::ScreenSaverFilter other;
    RunSaverSteps(other, context, window + 1000, {{msg::KeyDown, 'A', 0, false, false}});
}

TEST_F(ScreenSaverFilterTest, TheProgramClosesAtTheFirstKey)
{
    apptest::TestApp& app = MakeApp(false);
    // The mode is set before the window exists, so the messages of its creation already meet a
    // saver run.
    app.screenSaverMode = true;
    app.CreateMainWindow();
    Pump();
    const int closesBefore = app.closeRequested;
    platform::send_message(app.mainWindow, msg::KeyDown, 'Q', 0);
    EXPECT_TRUE(app.screenSaverFilter.IsClosing());
    Pump();
    app.HandleQueuedMessages(false);
    // Checked after the platform messages and the application's queued ones have run: one key must
    // give exactly one request.
    EXPECT_EQ(app.closeRequested, closesBefore + 1);
}

}  // namespace
