/*
 * Lets a test drive the whole application object without a desktop and then look at what it did.
 * MakeApp builds a TestApp, hands it the doubles and keeps plain pointers to the music and sound
 * ones, while the display waits in pendingDisplay until CreateMainWindow takes it through
 * CreateDisplay. A test sets results or callbacks in advance, runs the application, and reads the
 * counters and lists afterwards. Video must be started before a window is made, and the
 * application must be gone before video stops; SetUp and TearDown keep that order.
 */
#pragma once
// Test doubles for the application object: a display that keeps its frame in a memory
// image (and can show it in the window through a platform surface), recording music and
// sound players, a probe widget that records what reaches it, and an application subclass
// that counts its hooks. The fixture runs the headless window system on a manual clock.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/display/AppDisplay.h"
#include "framework/app/LumoAppBase.h"
#include "framework/media/MusicInterface.h"
#include "framework/media/SoundManager.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/NativeDisplay.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/clock.h"
#include "platform/message_pump.h"
#include "platform/presentation.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "platform/window.h"

namespace apptest {

class FakeDisplay : public Lumo::AppDisplay {
public:
    FakeDisplay(int drawWidth = 640, int drawHeight = 480) : drawWidth_(drawWidth), drawHeight_(drawHeight)
    {
        // 32 bits per pixel with red, green and blue in the three low bytes, the same layout as
        // the xrgb8888 surface that Present fills.
        native_.SetPixelFormat(32, 0x00FF0000, 0x0000FF00, 0x000000FF);
        presentation = Lumo::Rect(0, 0, drawWidth, drawHeight);
    }

    int Init(platform::WindowId window, bool windowed) override
    {
        ++initCalls;
        initWindows.push_back(window);
        initWindowed.push_back(windowed);
        int result = initResult;
        // Queued results are used up first, one per call: with one failure queued, the first Init
        // fails and the second returns initResult.
        if (!initResults.empty()) {
            result = initResults.front();
            initResults.pop_front();
        }
        // Only a successful Init makes a new frame and remembers the window. A failed one is still
        // recorded above but leaves the previous frame and window in place.
        if (result == Lumo::kDisplayOk) {
            screen_ = std::make_unique<Lumo::MemoryImage>();
            screen_->CreateEmpty(drawWidth_, drawHeight_);
            window_ = window;
        }
        return result;
    }

    bool Redraw(const Lumo::Rect* area) override
    {
        ++redrawCalls;
        // The rectangle is copied, because the caller's pointer need not outlive the call.
        redrawAreas.push_back(area != nullptr ? std::optional<Lumo::Rect>(*area) : std::nullopt);
        // Time passes before the result is chosen, so a failed Redraw costs as much as a good one.
        if (clock != nullptr && redrawMs > 0)
            clock->advance_ms(redrawMs);
        bool ok = redrawResult;
        if (!redrawResults.empty()) {
            ok = redrawResults.front();
            redrawResults.pop_front();
        }
        // Present reads the frame without a check of its own, so both the frame and the window
        // must exist here.
        if (ok && presentToWindow && screen_ != nullptr && window_ != 0)
            Present();
        return ok;
    }

    // Null until Init has succeeded or the frame was recreated. Both replace the image, so a
    // pointer taken earlier must not be kept across them.
    Lumo::Image* GetScreenImage() override { return screen_.get(); }
    void RecreateScreenImage(bool videoMemory) override
    {
        recreatedWithVideoMemory.push_back(videoMemory);
        screen_ = std::make_unique<Lumo::MemoryImage>();
        screen_->CreateEmpty(drawWidth_, drawHeight_);
    }
    bool LockScreenImage(Lumo::Image*) override { return false; }
    void UnlockScreenImage(Lumo::Image*) override {}
    int GetWidth() const override { return drawWidth_; }
    int GetHeight() const override { return drawHeight_; }
    // Assumes equal borders on both sides: a presentation 480 wide at x 80 gives 480 + 2 * 80 =
    // 640.
    int GetDisplayWidth() const override { return presentation.width + 2 * presentation.x; }
    int GetDisplayHeight() const override { return presentation.height + 2 * presentation.y; }
    Lumo::Rect GetPresentationRect() const override { return presentation; }
    int GetRefreshRate() const override { return refreshRate; }
    // Whole milliseconds, rounded down: 60 Hz gives 16. refreshRate must not be 0, as it is the
    // divisor.
    int GetMillisPerFrame() const override { return 1000 / refreshRate; }
    bool Is3D() const override { return is3D; }
    void Set3D(bool on) override
    {
        is3D = on;
        set3DCalls.push_back(on);
    }
    std::string GetErrorString() const override { return errorString; }
    void SetCursorAreaSize(int areaWidth, int areaHeight) override
    {
        cursorAreaWidth = areaWidth;
        cursorAreaHeight = areaHeight;
    }
    bool SetCursorImage(Lumo::Image* image) override
    {
        // True is returned only for a change. The image starts as null, so setting null first
        // counts as no change.
        if (image == cursorImage)
            return false;
        cursorImage = image;
        return true;
    }
    bool FlipToSystemSurface() override
    {
        ++flipCalls;
        return true;
    }
    void RestoreDisplayMode() override { ++restoreModeCalls; }
    Lumo::CriticalSection& GetLock() override { return lock_; }
    const Lumo::NativeDisplay* GetNativeDisplay() const override { return &native_; }
    Lumo::D3DInterface* Get3DInterface() const override { return nullptr; }
    void Remove3DData(Lumo::MemoryImage*) override { ++remove3DCalls; }

    Lumo::MemoryImage* Screen() { return screen_.get(); }

    // Shows the frame in the window the way the real display does: a surface presented
    // by the platform.
    void Present()
    {
        auto surface = platform::Surface::create(drawWidth_, drawHeight_, platform::PixelFormat::xrgb8888());
        platform::LockedPixels pixels;
        if (!surface || !surface->lock(pixels))
            return;
        const std::uint32_t* bits = screen_->GetBits();
        for (int y = 0; y < drawHeight_; ++y) {
            // pitch counts bytes and may be larger than four times the width, so each row is found
            // by its byte offset and only then treated as 32-bit pixels.
            auto* row = reinterpret_cast<std::uint32_t*>(pixels.bits + static_cast<std::ptrdiff_t>(y) * pixels.pitch);
            // The mask clears the top byte, which this format does not use: 0xFFC82828 is written
            // as 0x00C82828.
            for (int x = 0; x < drawWidth_; ++x)
                row[x] = bits[static_cast<std::size_t>(y) * drawWidth_ + x] & 0x00FFFFFFu;
        }
        surface->unlock();
        platform::present(window_, *surface);
    }

    // Results of Init and Redraw, used in turn; the plain values once the queues are empty.
    int initResult = Lumo::kDisplayOk;
    std::deque<int> initResults;
    bool redrawResult = true;
    std::deque<bool> redrawResults;
    // Each Redraw advances this clock by redrawMs (the present takes time).
    platform::ManualClock* clock = nullptr;
    std::uint32_t redrawMs = 0;
    bool presentToWindow = false;

    Lumo::Rect presentation;
    int refreshRate = 60;
    bool is3D = false;
    std::string errorString;
    int initCalls = 0;
    std::vector<platform::WindowId> initWindows;
    std::vector<bool> initWindowed;
    int redrawCalls = 0;
    // The part of each present (none: the whole frame).
    std::vector<std::optional<Lumo::Rect>> redrawAreas;
    std::vector<bool> set3DCalls;
    std::vector<bool> recreatedWithVideoMemory;
    int cursorAreaWidth = 0;
    int cursorAreaHeight = 0;
    Lumo::Image* cursorImage = nullptr;
    int flipCalls = 0;
    int restoreModeCalls = 0;
    int remove3DCalls = 0;

private:
    int drawWidth_;
    int drawHeight_;
    std::unique_ptr<Lumo::MemoryImage> screen_;
    platform::WindowId window_ = 0;
    Lumo::NativeDisplay native_;
    Lumo::CriticalSection lock_;
};

class RecordingMusic : public Lumo::MusicInterface {
public:
    void SetVolume(double volume) override { volumes.push_back(volume); }
    void StopAllSongs() override { ++stopCalls; }
    void Update() override { ++updates; }

    std::vector<double> volumes;
    int stopCalls = 0;
    int updates = 0;
};

// Remembers the last pan and the last way it was played. Stop and Free do nothing, so IsPlaying
// stays true once Play was called and the object remains readable for the test.
class RecordingSoundInstance : public Lumo::SoundInstance {
public:
    void SetPan(int newPan) override { pan = newPan; }
    bool Play(bool looping, bool autoRelease) override
    {
        played = true;
        playedLooping = looping;
        playedAutoRelease = autoRelease;
        return true;
    }
    void Free() override {}
    void SetVolumeFactor(double) override {}
    void SetPanOffset(int) override {}
    void ShiftPitch(double) override {}
    void SetVolume(double) override {}
    void Stop() override {}
    bool IsPlaying() override { return played; }
    bool IsFreed() override { return false; }
    double GetVolume() override { return 1.0; }
    int pan = 0;
    bool played = false;
    bool playedLooping = false;
    bool playedAutoRelease = false;
};

class RecordingSound : public Lumo::SoundManager {
public:
    void SetVolume(double volume) override { volumes.push_back(volume); }
    double GetMasterVolume() override { return masterVolume; }
    void SetMasterVolume(double volume) override { masterVolume = volume; }
    void SetOwnerWindow(platform::WindowId window, bool windowed) override
    {
        ownerWindows.push_back(window);
        ownerWindowed.push_back(windowed);
    }
    void StopAllSounds() override { ++stopCalls; }
    Lumo::SoundInstance* CreateSoundInstance(int soundId) override
    {
        // The id is recorded before the channel check, so a refused request shows up here without
        // an entry in instances.
        requestedIds.push_back(soundId);
        if (!channelFree)
            return nullptr;
        instances.push_back(std::make_unique<RecordingSoundInstance>());
        // The manager keeps ownership. Since the vector holds pointers, later growth does not move
        // the instances, and the returned pointer stays good until instances is cleared or the
        // manager goes.
        return instances.back().get();
    }
    int CountSounds() override { return 0; }
    bool IsReady() override { return true; }
    int LoadSoundByName(const std::string&) override { return -1; }
    bool LoadSoundFile(std::uint32_t, const std::string&) override { return false; }
    void FreeSound(int) override {}
    bool SetSoundVolumeFactor(int, double) override { return true; }
    bool SetSoundPanOffset(int, int) override { return true; }
    void FreeAllSounds() override {}
    void FreeAllInstances() override {}
    int FindFreeSoundId() override { return 0; }

    std::vector<double> volumes;
    double masterVolume = 0.5;
    std::vector<platform::WindowId> ownerWindows;
    std::vector<bool> ownerWindowed;
    int stopCalls = 0;
    bool channelFree = true;
    std::vector<int> requestedIds;
    std::vector<std::unique_ptr<RecordingSoundInstance>> instances;
};

// Records what reaches it; draws itself as a filled rectangle of its colour.
class ProbeWidget : public Lumo::Widget {
public:
    ProbeWidget(int px, int py, int w, int h, Lumo::Color fill = Lumo::Color(200, 40, 40)) : color(fill)
    {
        Resize(px, py, w, h);
    }
    ~ProbeWidget() override
    {
        // The flag belongs to the test and must outlive the widget. It is set before onDestroy
        // runs, so the callback already finds it true.
        if (destroyed != nullptr)
            *destroyed = true;
        if (onDestroy)
            onDestroy();
    }

    void Draw(Lumo::Graphics* graphics) override
    {
        ++draws;
        graphics->SetColor(color);
        graphics->FillRect(0, 0, width, height);
    }
    void OnMouseDown(int localX, int localY, int signedCount) override
    {
        // Recorded first, then the base class acts, and the callback comes last, so it sees what
        // the base class has already changed.
        downs.push_back({localX, localY, signedCount});
        Lumo::Widget::OnMouseDown(localX, localY, signedCount);
        if (onMouseDown)
            onMouseDown();
    }
    void OnMouseUp(int upX, int upY, int signedCount) override
    {
        ups.push_back({upX, upY, signedCount});
        Lumo::Widget::OnMouseUp(upX, upY, signedCount);
    }
    // This and the handlers down to SystemColorsChanged replace the base behaviour instead of
    // adding to it; the two mouse button handlers above do pass the call on.
    void OnKeyDown(int key) override { keysDown.push_back(key); }
    void OnKeyUp(int key) override { keysUp.push_back(key); }
    void OnChar(wchar_t ch) override { chars.push_back(ch); }
    void OnMouseWheel(int delta) override { wheel.push_back(delta); }
    void OnMouseEnter() override { ++enters; }
    void OnMouseLeave() override { ++leaves; }
    void SystemColorsChanged() override { ++colorChanges; }

    struct Click {
        int x;
        int y;
        int count;
    };
    Lumo::Color color;
    int draws = 0;
    std::vector<Click> downs;
    std::vector<Click> ups;
    std::vector<int> keysDown;
    std::vector<int> keysUp;
    std::vector<wchar_t> chars;
    std::vector<int> wheel;
    int enters = 0;
    int leaves = 0;
    int colorChanges = 0;
    bool* destroyed = nullptr;
    std::function<void()> onDestroy;
    std::function<void()> onMouseDown;
};

class TestApp : public Lumo::LumoAppBase {
public:
    // The display CreateMainWindow receives; the application owns it from then on.
    std::unique_ptr<FakeDisplay> pendingDisplay = std::make_unique<FakeDisplay>();

    std::unique_ptr<Lumo::AppDisplay> CreateDisplay() override
    {
        ++createDisplayCalls;
        // The display can be taken once. pendingDisplay is null from here on, and a second call
        // returns null unless the test has put a new one there.
        return std::move(pendingDisplay);
    }
    // The unchecked cast relies on CreateDisplay handing out FakeDisplay objects; without a
    // display the result is null.
    FakeDisplay* Display() { return static_cast<FakeDisplay*>(display.get()); }

    void UpdateOnce() override
    {
        Lumo::LumoAppBase::UpdateOnce();
        if (afterUpdate)
            afterUpdate();
    }
    bool DrawFrame() override
    {
        ++drawFrameCalls;
        return Lumo::LumoAppBase::DrawFrame();
    }
    void OnLoadingFinished() override
    {
        ++loadingFinished;
        // The thread id lets a test compare the thread of this hook with loadingThread, the one
        // that did the loading.
        loadingFinishedThread = platform::current_thread_id();
    }
    void LoadingThreadProc() override
    {
        // The base version is not called: loading consists of loadingWork alone, which must be set
        // before the loading starts.
        loadingThread = platform::current_thread_id();
        if (loadingWork)
            loadingWork();
    }
    void OnGotFocus() override { ++gotFocus; }
    void OnLostFocus() override { ++lostFocus; }
    void OnCloseRequested() override { ++closeRequested; }
    void OnBeforeShutdown() override { ++beforeShutdown; }
    void OnButtonPressed(int id) override { pressedButtons.push_back(id); }
    void OnButtonClicked(int id) override { clickedButtons.push_back(id); }
    bool InterceptKeyDown(int key, bool ctrl, bool alt) override
    {
        return intercept ? intercept(key, ctrl, alt) : false;
    }
    bool OnDebugKeyDown(int key) override
    {
        debugKeys.push_back(key);
        return consumeDebugKeys;
    }
    void OnUrlOpened(const std::string& url) override
    {
        openedUrls.push_back(url);
        Lumo::LumoAppBase::OnUrlOpened(url);
    }
    void OnUrlOpenFailed(const std::string& url) override
    {
        failedUrls.push_back(url);
        Lumo::LumoAppBase::OnUrlOpenFailed(url);
    }

    platform::LResult DefaultProcessing(platform::WindowId window, std::uint32_t message, platform::WParam wParam,
                                        platform::LParam lParam) override
    {
        // The list tells which messages got as far as default processing; a message absent from it
        // was dealt with earlier or never arrived.
        defaultProcessed.push_back(message);
        return Lumo::LumoAppBase::DefaultProcessing(window, message, wParam, lParam);
    }

    std::vector<std::uint32_t> defaultProcessed;
    int createDisplayCalls = 0;
    int drawFrameCalls = 0;
    int loadingFinished = 0;
    std::uint32_t loadingFinishedThread = 0;
    std::uint32_t loadingThread = 0;
    std::function<void()> loadingWork;
    std::function<void()> afterUpdate;
    int gotFocus = 0;
    int lostFocus = 0;
    int closeRequested = 0;
    int beforeShutdown = 0;
    std::vector<int> pressedButtons;
    std::vector<int> clickedButtons;
    std::function<bool(int, bool, bool)> intercept;
    std::vector<int> debugKeys;
    bool consumeDebugKeys = false;
    std::vector<std::string> openedUrls;
    std::vector<std::string> failedUrls;
};

// Headless window system on a manual clock that starts far from 0 (a tick count of 0
// means "not measured yet" to the frame timing).
class AppFixture : public ::testing::Test {
protected:
    static constexpr std::uint64_t kStartMs = 5'000'000;

    // The clock is given microseconds: 5,000,000 ms become 5,000,000,000, which no longer fits 32
    // bits. clock_ is declared before scopedClock_ and so is built first and destroyed last.
    AppFixture() : clock_(kStartMs * 1000), scopedClock_(clock_) {}

    void SetUp() override { ASSERT_TRUE(platform::start_video(platform::Backend::Headless)); }

    void TearDown() override
    {
        // The application goes first, since its window belongs to the video system that is stopped
        // next.
        app_.reset();
        platform::stop_video();
    }

    // A fresh application with the fake display, music and sound attached; with
    // `withWindow` the main window is made and the display started on it.
    TestApp& MakeApp(bool withWindow = true)
    {
        // A second call replaces the application, so a reference returned earlier must not be used
        // any more. The new object is built before the old one is destroyed.
        app_ = std::make_unique<TestApp>();
        auto music = std::make_unique<RecordingMusic>();
        music_ = music.get();
        app_->musicInterface = std::move(music);
        auto sound = std::make_unique<RecordingSound>();
        sound_ = sound.get();
        app_->soundManager = std::move(sound);
        // This has to precede CreateMainWindow, which takes the display and leaves pendingDisplay
        // null. With withWindow false the test can still set up the display before it makes the
        // window itself.
        app_->pendingDisplay->clock = &clock_;
        if (withWindow)
            app_->CreateMainWindow();
        return *app_;
    }

    // Takes every waiting platform message through the window procedure.
    void Pump() { platform::pump_messages(); }

    platform::ManualClock clock_;
    platform::ScopedClock scopedClock_;
    std::unique_ptr<TestApp> app_;
    // Not owning: music_ and sound_ point to objects of the current application and are dead once
    // app_ is replaced or reset.
    RecordingMusic* music_ = nullptr;
    RecordingSound* sound_ = nullptr;
};

}  // namespace apptest
