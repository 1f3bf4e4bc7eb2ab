// Shutdown and the end of the application: the work is done once, on the main thread; the
// worker threads end before anything they use is freed; the destructor releases what the
// application owns in its order and gives back the single-instance lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/cursor.h"
#include "platform/settings.h"
#include "platform/single_instance.h"
#include "platform/threads.h"
#include "startup_test_support.h"

namespace apptest {
namespace {

// Counts the settings written.
class CountingApp : public TestApp {
public:
    explicit CountingApp(std::vector<std::string>* log = nullptr) : log_(log) {}
    bool WriteRegistryValue(const std::string& name, std::uint32_t type, const void* data,
                            std::uint32_t length) override
    {
        if (log_ != nullptr)
            log_->push_back("write " + name);
        return TestApp::WriteRegistryValue(name, type, data, length);
    }
    bool ReadRegistryValue(const std::string& name, std::uint32_t& type, void* data, std::uint32_t& length) override
    {
        if (log_ != nullptr)
            log_->push_back("read " + name);
        return TestApp::ReadRegistryValue(name, type, data, length);
    }
    void OnBeforeShutdown() override
    {
        TestApp::OnBeforeShutdown();
        if (onBeforeShutdown)
            onBeforeShutdown();
    }
    std::function<void()> onBeforeShutdown;

private:
    std::vector<std::string>* log_;
};

class ShutdownTest : public StartupFixture {
protected:
    CountingApp& MakeCountingApp()
    {
        app_ = std::make_unique<CountingApp>(&media_.events);
        app_->settingsFile = SettingsFile();
        app_->registryKey = "Tovek\\Harvora";
        app_->changeDirTo = folders_.temp.path();
        app_->commandLineParsed = true;
        app_->pendingDisplay->clock = &clock_;
        auto music = std::make_unique<RecordingMusic>();
        music_ = music.get();
        app_->musicInterface = std::move(music);
        return static_cast<CountingApp&>(*app_);
    }
    int Count(const std::string& event) const
    {
        return static_cast<int>(std::count(media_.events.begin(), media_.events.end(), event));
    }

    FakeMedia media_;
    ScopedMedia scopedMedia_{&media_};
};

TEST_F(ShutdownTest, TheWorkIsDoneOnce)
{
    CountingApp& app = MakeCountingApp();
    app.Initialize();
    platform::show_window(app.mainWindow);
    media_.events.clear();
    for (int i = 0; i < 3; ++i)
        app.Shutdown();
    EXPECT_TRUE(app.shutdown);
    EXPECT_TRUE(app.leaveUpdateLoop);
    EXPECT_EQ(app.beforeShutdown, 1);
    EXPECT_EQ(music_->stopCalls, 1);
    EXPECT_FALSE(platform::is_window_visible(app.mainWindow));
    EXPECT_EQ(Count("write MusicVolume"), 1);
    EXPECT_EQ(Count("write InProgress"), 1);
    EXPECT_EQ(platform::SettingsStore(SettingsFile()).get_dword("SOFTWARE\\Tovek\\Harvora", "InProgress"), 0u);
    // Nothing runs any more.
    EXPECT_FALSE(app.UpdateStep(nullptr));
    app.Run();
    EXPECT_EQ(app.updateCount, 0);
}

TEST_F(ShutdownTest, SettingsAreSavedOnlyWhenTheyWereLoaded)
{
    CountingApp& app = MakeCountingApp();
    app.Shutdown();
    EXPECT_EQ(Count("write MusicVolume"), 0);
    EXPECT_FALSE(platform::exists(SettingsFile()));
}

TEST_F(ShutdownTest, AnotherThreadOnlyAsks)
{
    CountingApp& app = MakeCountingApp();
    app.Initialize();
    std::thread([&] { app.Shutdown(); }).join();
    EXPECT_TRUE(app.shutdownRequested);
    EXPECT_FALSE(app.shutdown);
    EXPECT_EQ(app.beforeShutdown, 0);
    app.ProcessFrame(false);
    EXPECT_TRUE(app.shutdown);
    EXPECT_EQ(app.beforeShutdown, 1);
}

TEST_F(ShutdownTest, PlaybackVolumesAndTheDesktopModeAreGivenBack)
{
    CountingApp& app = MakeCountingApp();
    app.muteOnFocusLoss = false;
    app.CreateMainWindow();
    app.playingDemo = true;
    app.savedMusicVolume = 0.3;
    app.savedSfxVolume = 0.2;
    app.physicallyWindowed = false;
    FakeDisplay* display = app.Display();
    app.Shutdown();
    EXPECT_DOUBLE_EQ(app.musicVolume, 0.3);
    EXPECT_DOUBLE_EQ(app.sfxVolume, 0.2);
    EXPECT_DOUBLE_EQ(music_->volumes.back(), 0.3);
    EXPECT_EQ(display->restoreModeCalls, 1);
}

TEST_F(ShutdownTest, ShutdownWaitsForTheCursorThread)
{
    CountingApp& app = MakeCountingApp();
    app.CreateMainWindow();
    app.LaunchCursorThread();
    EXPECT_TRUE(app.cursorThreadRunning);
    app.LaunchCursorThread();  // once only
    app.Shutdown();
    EXPECT_FALSE(app.cursorThreadRunning);
}

// Loading work that goes on after shutdown has begun and reads the display and the widget
// tree of the application (what a base destructor may free).
std::atomic<int> gReadsAfterShutdown{0};
std::atomic<bool> gLoadingEntered{false};

class LateLoadingApp : public TestApp {
public:
    void LoadingThreadProc() override
    {
        gLoadingEntered = true;
        while (!shutdown)
            std::this_thread::yield();
        // Spread over a while, so that a destructor that did not wait would free the display
        // in the middle of it.
        for (int i = 0; i < 200; ++i) {
            if (display != nullptr && widgetManager != nullptr && display->GetWidth() > 0)
                ++gReadsAfterShutdown;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(ShutdownTest, WorkerThreadsEndBeforeWhatTheyUseIsFreed)
{
    gReadsAfterShutdown = 0;
    gLoadingEntered = false;
    app_ = std::make_unique<LateLoadingApp>();
    app_->CreateMainWindow();
    app_->LaunchLoadingThread();
    app_->LaunchCursorThread();
    while (!gLoadingEntered)
        std::this_thread::yield();
    // The destructor shuts down, waits for both threads, and only then frees the display.
    app_.reset();
    EXPECT_EQ(gReadsAfterShutdown, 200);
}

TEST_F(ShutdownTest, TheEndReleasesWhatTheApplicationOwns)
{
    CountingApp& app = MakeCountingApp();
    app.Initialize();
    app.mode3DChanged = true;
    app.Display()->is3D = true;
    const platform::CursorId hand = app.handCursor;
    const platform::CursorId dragging = app.draggingCursor;
    Lumo::ResourceManager* resources = app.resourceManager;
    ASSERT_NE(resources, nullptr);
    media_.events.clear();
    app_.reset();

    // The resource manager goes with the tree; the archive reader goes last.
    const std::vector<std::string> expected = {"delete resource manager", "delete archive reader"};
    EXPECT_EQ(media_.events, expected);
    EXPECT_EQ(media_.deletedResourceManagers, std::vector<Lumo::ResourceManager*>{resources});
    // The renderer choice changed while the program ran: it is kept for the next start.
    EXPECT_EQ(platform::SettingsStore(SettingsFile()).get_dword("SOFTWARE\\Tovek\\Harvora", "Is3D"), 1u);
    // The built cursors are gone, the global pointer is cleared, the lock is free again.
    EXPECT_FALSE(platform::destroy_cursor(hand));
    EXPECT_FALSE(platform::destroy_cursor(dragging));
    EXPECT_EQ(Lumo::gApplication, nullptr);
    platform::SingleInstance next;
    EXPECT_EQ(next.acquire("ProductMutex", nullptr), platform::SingleInstance::Status::First);
}

}  // namespace
}  // namespace apptest
