// Start-up of the application: its steps in order, the data folder and the demo file, the
// working folder, the main archive, the single-instance lock with the activation of the first
// instance, the full-screen rule, sound and music, the built hand cursors, and the fatal
// results of the steps that cannot go on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/BuiltInCursors.h"
#include "platform/cursor.h"
#include "platform/folders.h"
#include "platform/headless/headless_control.h"
#include "platform/message_pump.h"
#include "platform/settings.h"
#include "platform/single_instance.h"
#include "platform/threads.h"
#include "platform/video.h"
#include "startup_test_support.h"

namespace apptest {
namespace {

// Writes every start-up step it sees into a shared log.
class StepsApp : public TestApp {
public:
    explicit StepsApp(std::vector<std::string>& log) : log_(log) {}

    void OnBeforeLoadSettings() override { log_.push_back("before load settings"); }
    void LoadSettings() override
    {
        log_.push_back("load settings");
        TestApp::LoadSettings();
    }
    void ParseCommandLine() override { log_.push_back("parse command line"); }
    bool HandleWorkingDirectory(const std::string& folder) override
    {
        log_.push_back("working folder " + folder);
        workingFolderWhenAsked = platform::current_directory();
        return keepWorkingFolder;
    }
    void OnInitWindows() override
    {
        log_.push_back("init windows");
        cursorsAtInitWindows = handCursor != 0 && draggingCursor != 0;
        invisibleAtInitWindows = invisibleWindow != 0;
    }
    void CreateMainWindow() override
    {
        log_.push_back("create main window");
        TestApp::CreateMainWindow();
    }
    std::unique_ptr<Lumo::MusicInterface> CreateMusicInterface(platform::WindowId owner) override
    {
        log_.push_back("music interface");
        return TestApp::CreateMusicInterface(owner);
    }
    void OnInitFinished() override
    {
        log_.push_back("init finished");
        initializedAtFinish = initialized;
    }
    void OnAlreadyRunning() override
    {
        log_.push_back("already running");
        TestApp::OnAlreadyRunning();
    }

    bool keepWorkingFolder = false;
    std::string workingFolderWhenAsked;
    bool cursorsAtInitWindows = false;
    bool invisibleAtInitWindows = false;
    bool initializedAtFinish = true;

private:
    std::vector<std::string>& log_;
};

// Counts activation requests that reach a lock held by the test.
class ActivationCounter {
public:
    std::function<void()> Callback()
    {
        return [this] {
            std::lock_guard<std::mutex> lock(mutex_);
            ++count_;
            changed_.notify_all();
        };
    }
    // The bound only keeps a broken build from hanging; nothing is measured.
    bool WaitFor(int expected)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return count_ >= expected; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

class StartupTest : public StartupFixture {
protected:
    StepsApp& MakeStepsApp()
    {
        app_ = std::make_unique<StepsApp>(media_.events);
        app_->settingsFile = SettingsFile();
        app_->changeDirTo = folders_.temp.path();
        app_->commandLineParsed = true;
        app_->pendingDisplay->clock = &clock_;
        return static_cast<StepsApp&>(*app_);
    }
    std::string DataHome() const { return folders_.temp.path() + "/data"; }

    FakeMedia media_;
    ScopedMedia scopedMedia_{&media_};
};

TEST_F(StartupTest, StepsRunInOrder)
{
    StepsApp& app = MakeStepsApp();
    app.commandLineParsed = false;
    app.registryKey = "Tovek\\Harvora";
    media_.events.clear();
    app.Initialize();

    const std::vector<std::string> expected = {
        "before load settings",
        "load settings",
        "parse command line",
        "working folder " + folders_.temp.path(),
        "add archive main.pak",
        "init windows",
        "create main window",
        "create sound manager",
        "music interface",
        "create music player",
        "init finished",
    };
    EXPECT_EQ(media_.events, expected);
    EXPECT_TRUE(app.initialized);
    EXPECT_FALSE(app.initializedAtFinish) << "initialized is set after the last hook";
    EXPECT_EQ(app.primaryThreadId, platform::current_thread_id());
    EXPECT_TRUE(app.settingsLoaded);
    // The cursors and the invisible window exist before the program's windows are made.
    EXPECT_TRUE(app.cursorsAtInitWindows);
    EXPECT_TRUE(app.invisibleAtInitWindows);
    EXPECT_EQ(platform::window_user_data(app.invisibleWindow), &app);
    EXPECT_NE(app.mainWindow, 0u);
    // Seeded from the clock.
    EXPECT_EQ(app.randomSeed, static_cast<std::uint32_t>(kStartMs));
    EXPECT_EQ(app.activationMessage, platform::register_window_message("NotifyProduct"));
    ASSERT_NE(app.mutex, nullptr);
    EXPECT_TRUE(app.mutex->held());
    EXPECT_EQ(app.mutex->lock_path(), folders_.temp.path() + "/run/ProductMutex.lock");
    // The working folder changed after the program was asked.
    EXPECT_NE(app.workingFolderWhenAsked, folders_.temp.path());
    EXPECT_EQ(platform::current_directory(), folders_.temp.path());
    // The run is marked as in progress until a normal end.
    EXPECT_EQ(platform::SettingsStore(SettingsFile()).get_dword("SOFTWARE\\Tovek\\Harvora", "InProgress"), 1u);
}

TEST_F(StartupTest, TheProgramMayKeepTheWorkingFolder)
{
    StepsApp& app = MakeStepsApp();
    app.keepWorkingFolder = true;
    const std::string before = platform::current_directory();
    app.Initialize();
    EXPECT_EQ(platform::current_directory(), before);
}

TEST_F(StartupTest, TheDataFolderAndTheDemoFileLieUnderTheUsersDataFolder)
{
    const struct {
        const char* company;
        const char* product;
        const char* demoFile;
        std::string folder;  // below the user's data folder
        std::string demo;    // "" : the demo file stays as it was
    } cases[] = {
        {"Tovek", "Harvora", "lumoapp.dmo", "\\Tovek\\Harvora\\", "\\Tovek\\Harvora\\lumoapp.dmo"},
        {"", "Product", "lumoapp.dmo", "\\Product\\", "\\Product\\lumoapp.dmo"},
        {"Tovek", "Harvora", "/var/demos/run.dmo", "\\Tovek\\Harvora\\", ""},
        {"Tovek", "Harvora", "C:\\demos\\run.dmo", "\\Tovek\\Harvora\\", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.company) + "/" + c.product + " " + c.demoFile);
        StepsApp& app = MakeStepsApp();
        app.companyName = c.company;
        app.productName = c.product;
        app.demoFileName = c.demoFile;
        app.Initialize();
        EXPECT_EQ(Lumo::GetAppDataFolder(), DataHome() + c.folder);
        EXPECT_TRUE(platform::is_directory(Lumo::GetAppDataFolder()));
        EXPECT_EQ(app.demoFileName, c.demo.empty() ? std::string(c.demoFile) : DataHome() + c.demo);
        app_.reset();
        Lumo::SetAppDataFolder("");
    }
}

TEST_F(StartupTest, NothingStartsAfterShutdown)
{
    StepsApp& app = MakeStepsApp();
    app.Shutdown();
    media_.events.clear();
    app.Initialize();
    EXPECT_EQ(app.primaryThreadId, platform::current_thread_id());
    EXPECT_TRUE(media_.events.empty());
    EXPECT_FALSE(app.initialized);
    EXPECT_EQ(app.mainWindow, 0u);
    EXPECT_EQ(app.invisibleWindow, 0u);
}

TEST_F(StartupTest, ADrawingAreaAsLargeAsTheDesktopStartsFullScreen)
{
    // The headless desktop's work area is 1024 x 728.
    const struct {
        int width;
        int height;
        bool windowed;
        bool fullScreen;  // expected: full screen was forced
    } cases[] = {
        {800, 600, true, false},  {1024, 600, true, true}, {800, 728, true, true},
        {1023, 727, true, false}, {800, 600, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        StepsApp& app = MakeStepsApp();
        app.width = c.width;
        app.height = c.height;
        app.windowed = c.windowed;
        app.Initialize();
        EXPECT_EQ(app.forcedFullScreen, c.fullScreen);
        EXPECT_EQ(app.windowed, c.windowed && !c.fullScreen);
        EXPECT_EQ(app.Display()->initWindowed.front(), c.windowed && !c.fullScreen);
    }
}

TEST_F(StartupTest, SoundAndMusicFollowTheSoundSwitches)
{
    const struct {
        bool noSound;
        bool useFmod;
        bool mediaHasMusic;
        bool silentMusic;  // expected: the silent player
    } cases[] = {
        {false, false, true, false},
        {false, true, true, false},
        {true, false, true, true},
        {false, false, false, true},  // no player in the media library: silent, never fatal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.noSound) + std::to_string(c.useFmod) + std::to_string(c.mediaHasMusic));
        StepsApp& app = MakeStepsApp();
        app.noSound = c.noSound;
        app.useFmod = c.useFmod;
        media_.musicPlayer = c.mediaHasMusic;
        media_.soundOwners.clear();
        media_.soundFmod.clear();
        media_.musicOwners.clear();
        app.Initialize();

        // Without sound the mixer gets no window; the media library has none here, so the
        // program runs without a sound manager.
        ASSERT_EQ(media_.soundOwners.size(), 1u);
        EXPECT_EQ(media_.soundOwners[0], c.noSound ? 0u : app.mainWindow.load());
        EXPECT_EQ(media_.soundFmod[0], c.useFmod);
        EXPECT_EQ(app.soundManager, nullptr);
        ASSERT_NE(app.musicInterface, nullptr);
        EXPECT_EQ(dynamic_cast<RecordingMusic*>(app.musicInterface.get()) == nullptr, c.silentMusic);
        if (!c.noSound) {
            ASSERT_EQ(media_.musicOwners.size(), 1u);
            EXPECT_EQ(media_.musicOwners[0], app.invisibleWindow);
        } else {
            EXPECT_TRUE(media_.musicOwners.empty());
        }
        // Volumes still work without players.
        app.SetSfxVolume(0.3);
        app.PlaySample(4);
        EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.3);
    }
}

TEST_F(StartupTest, AMuteSavedByTheUserSilencesTheMusicFromTheStart)
{
    {
        platform::SettingsStore store(SettingsFile());
        ASSERT_TRUE(store.set_dword("SOFTWARE\\Tovek\\Harvora", "Muted", 1));
        ASSERT_TRUE(store.set_dword("SOFTWARE\\Tovek\\Harvora", "MusicVolume", 40));
    }
    StepsApp& app = MakeStepsApp();
    app.registryKey = "Tovek\\Harvora";
    media_.musicPlayer = true;
    app.Initialize();
    auto* music = dynamic_cast<RecordingMusic*>(app.musicInterface.get());
    ASSERT_NE(music, nullptr);
    ASSERT_FALSE(music->volumes.empty());
    EXPECT_EQ(music->volumes.back(), 0.0);
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.4);
    EXPECT_EQ(app.muteCount - app.autoMuteCount, 1);
    // Once the window has the focus and the user unmutes, the saved volume plays.
    platform::show_window(app.mainWindow);
    platform::activate_window(app.mainWindow);
    Pump();
    while (app.HandleQueuedMessages(false)) {
    }
    ASSERT_TRUE(app.hasFocus);
    app.Unmute(false);
    EXPECT_FALSE(app.IsMuted());
    EXPECT_DOUBLE_EQ(music->volumes.back(), 0.4);
}

TEST_F(StartupTest, ScreenSaverModeAllowsSeveralInstancesAndHidesTheCursor)
{
    platform::SingleInstance first;
    ASSERT_EQ(first.acquire("ProductMutex", nullptr), platform::SingleInstance::Status::First);
    StepsApp& app = MakeStepsApp();
    app.screenSaverMode = true;
    app.Initialize();
    EXPECT_TRUE(app.initialized);
    EXPECT_FALSE(app.onlyOneInstance);
    EXPECT_FALSE(app.mutex->held());
    EXPECT_EQ(app.GetCursor(), Lumo::WidgetHost::kCursorNone);
    // The hook still ran, and let the second instance go on.
    EXPECT_NE(std::find(media_.events.begin(), media_.events.end(), "already running"), media_.events.end());
}

TEST_F(StartupTest, AnActivationRequestBringsTheRunningWindowToTheFront)
{
    StepsApp& app = MakeStepsApp();
    app.Initialize();
    platform::show_window(app.mainWindow);
    platform::minimize_window(app.mainWindow);
    Pump();
    ASSERT_TRUE(platform::is_window_minimized(app.mainWindow));

    // What a second start of the program sends.
    ASSERT_TRUE(platform::request_activation(app.SingleInstanceName()));
    // The request arrives on the lock's own thread and is posted to the window.
    for (int i = 0; i < 30000 && platform::is_window_minimized(app.mainWindow); ++i) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(platform::is_window_minimized(app.mainWindow));
    EXPECT_EQ(platform::active_window(), app.mainWindow.load());
}

TEST_F(StartupTest, WithoutAWindowSystemStartUpStartsOneAndTheEndStopsIt)
{
    platform::stop_video();
    ScopedEnvironment headless("HARVORA_HEADLESS", "1");
    StepsApp& app = MakeStepsApp();
    app.Initialize();
    EXPECT_TRUE(platform::video_started());
    EXPECT_TRUE(platform::running_headless());
    EXPECT_NE(app.mainWindow, 0u);
    app_.reset();
    EXPECT_FALSE(platform::video_started());
    // (The fixture's own end stops nothing more.)
}

TEST_F(StartupTest, StartUpMakesTheBuiltHandCursors)
{
    StepsApp& app = MakeStepsApp();
    app.Initialize();
    ASSERT_NE(app.handCursor, 0u);
    ASSERT_NE(app.draggingCursor, 0u);
    EXPECT_NE(app.handCursor, app.draggingCursor);
    // The window system got the pictures with their hotspots.
    const auto hand = platform::headless::cursor_info(app.handCursor);
    const auto dragging = platform::headless::cursor_info(app.draggingCursor);
    ASSERT_TRUE(hand && dragging);
    EXPECT_FALSE(hand->system);
    EXPECT_EQ(hand->hotspot, (platform::Point{11, 4}));
    EXPECT_EQ(hand->argb, Lumo::HandCursorPicture().argb);
    EXPECT_EQ(dragging->hotspot, (platform::Point{15, 10}));
    EXPECT_EQ(dragging->argb, Lumo::DraggingCursorPicture().argb);
    app.mouseInWindow = true;
    const struct {
        int number;
        platform::CursorId cursor;
    } cases[] = {
        {1, app.handCursor},
        {2, app.draggingCursor},
        {0, platform::system_cursor(platform::SystemCursor::Arrow)},
        {11, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        app.SetCursor(c.number);
        EXPECT_EQ(platform::current_cursor(), c.cursor);
    }
}

TEST(BuiltInCursors, HandsAreOutlinedWhiteWithTheirHotspots)
{
    const struct {
        const char* name;
        Lumo::CursorPicture picture;
        platform::Point hotspot;
    } cases[] = {
        {"hand", Lumo::HandCursorPicture(), {11, 4}},
        {"dragging", Lumo::DraggingCursorPicture(), {15, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Lumo::CursorPicture& p = c.picture;
        ASSERT_EQ(p.width, 32);
        ASSERT_EQ(p.height, 32);
        ASSERT_EQ(p.argb.size(), 32u * 32u);
        EXPECT_EQ(p.hotspot, c.hotspot);
        const auto at = [&](int x, int y) { return p.argb[static_cast<std::size_t>(y * 32 + x)]; };
        int white = 0;
        int black = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const std::uint32_t pixel = at(x, y);
                ASSERT_TRUE(pixel == 0 || pixel == 0xFF000000u || pixel == 0xFFFFFFFFu) << x << "," << y;
                white += pixel == 0xFFFFFFFFu;
                black += pixel == 0xFF000000u;
                // Every white pixel is enclosed: no white pixel touches a transparent one.
                if (pixel == 0xFFFFFFFFu) {
                    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                        EXPECT_NE(at(x + dx, y + dy), 0u) << x << "," << y;
                }
            }
        }
        EXPECT_GT(white, 150);
        EXPECT_GT(black, 60);
        EXPECT_EQ(at(c.hotspot.x, c.hotspot.y), 0xFF000000u) << "the hotspot lies on the outline";
    }

    // The hand's hotspot is the fingertip: the top of the picture, with the finger below it.
    const Lumo::CursorPicture hand = Lumo::HandCursorPicture();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 32; ++x)
            EXPECT_EQ(hand.argb[static_cast<std::size_t>(y * 32 + x)], 0u);
    }
    EXPECT_EQ(hand.argb[static_cast<std::size_t>(6 * 32 + 11)], 0xFFFFFFFFu);
    // The dragging hand's hotspot lies between two raised fingers, above the palm.
    const Lumo::CursorPicture dragging = Lumo::DraggingCursorPicture();
    EXPECT_EQ(dragging.argb[static_cast<std::size_t>(10 * 32 + 14)], 0xFFFFFFFFu);
    EXPECT_EQ(dragging.argb[static_cast<std::size_t>(10 * 32 + 16)], 0xFFFFFFFFu);
    EXPECT_EQ(dragging.argb[static_cast<std::size_t>(20 * 32 + 15)], 0xFFFFFFFFu);
}

using StartupDeathTest = StartupTest;

TEST_F(StartupDeathTest, ASecondInstanceWakesTheFirstAndEnds)
{
    // The second instance runs in a fresh process that repeats this test up to the statement
    // below; it finds this process's runtime folder (and so its lock) through a variable
    // that only this process sets.
    constexpr const char* kFirstRuntime = "HARVORA_TEST_FIRST_INSTANCE_RUNTIME";
    const bool firstProcess = std::getenv(kFirstRuntime) == nullptr;
    if (firstProcess)
        ::setenv(kFirstRuntime, (folders_.temp.path() + "/run").c_str(), 1);

    ActivationCounter activations;
    platform::SingleInstance first;
    ASSERT_EQ(first.acquire("ProductMutex", activations.Callback()), platform::SingleInstance::Status::First);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::getenv(kFirstRuntime));
            StepsApp& app = MakeStepsApp();
            app.Initialize();
            std::fprintf(stderr, "still running\n");
            std::exit(7);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(activations.WaitFor(1));
    if (firstProcess)
        ::unsetenv(kFirstRuntime);
}

TEST_F(StartupDeathTest, ADemoThatCannotBeLoadedEndsStartUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StepsApp& app = MakeStepsApp();
            app.playingDemo = true;
            app.demoFileName = "/nowhere/missing.dmo";
            app.Initialize();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "FATAL ERROR\n.*missing.dmo");
}

// Takes its options from the test instead of the process's command line.
class OptionsApp : public StepsApp {
public:
    using StepsApp::StepsApp;
    void ParseCommandLine() override
    {
        ParseCommandLineText(options);
        commandLineParsed = true;
    }
    std::string options;
};

// A numbered recording gives up the oldest numbered demo only once it is itself saved.
TEST_F(StartupTest, ANumberedRecordingDeletesTheOldestDemoOnlyAfterItIsSaved)
{
    // The demos lie in the program's data folder, which start-up makes under the user's one.
    folders_.temp.make_folder("data/Product");
    for (const char* name : {"lumoapp1.dmo", "lumoapp2.dmo", "lumoapp3.dmo"})
        folders_.temp.write(std::string("data/Product/") + name, "demo");
    auto owned = std::make_unique<OptionsApp>(media_.events);
    OptionsApp& app = *owned;
    app_ = std::move(owned);
    app.settingsFile = SettingsFile();
    app.changeDirTo = folders_.temp.path();
    app.pendingDisplay->clock = &clock_;
    app.options = "-recnum=2";
    app.Initialize();
    ASSERT_TRUE(app.recordingDemo);
    EXPECT_NE(app.demoFileName.find("lumoapp4.dmo"), std::string::npos) << app.demoFileName;
    for (const char* name : {"lumoapp1.dmo", "lumoapp2.dmo", "lumoapp3.dmo"})
        EXPECT_EQ(folders_.temp.read(std::string("data/Product/") + name), "demo") << name << " kept while recording";

    app_.reset();
    const std::string folder = DataHome() + "/Product/";
    EXPECT_FALSE(platform::exists(folder + "lumoapp1.dmo"));
    EXPECT_TRUE(platform::exists(folder + "lumoapp2.dmo"));
    EXPECT_TRUE(platform::exists(folder + "lumoapp3.dmo"));
    const std::string recorded = folders_.temp.read("data/Product/lumoapp4.dmo");
    ASSERT_GE(recorded.size(), 4u);
    EXPECT_EQ(recorded.substr(0, 4), std::string("\x78\xEF\xBE\x42"));
}

}  // namespace
}  // namespace apptest
