#pragma once
// Runs an application headless through a recorded demo, for end-to-end tests:
//
//     auto factory = test_support::DemoRunFactory<MyApp>();
//     test_support::DemoScript script;
//     script.endUpdate = 400;                       // the window is closed after update 400
//     script.input = [](Lumo::LumoAppBase& app, int update) {
//         if (update == 120) test_support::Click(app, 50, 60);
//     };
//     auto recorded = test_support::RecordDemoRun(factory, script, settings, demoPath);
//     auto played = test_support::PlayDemoRun(factory, settings, demoPath);
//     EXPECT_EQ(played.frameChecksums, recorded.frameChecksums);
//
// Each run starts in a fresh folder that stands in for the user's configuration, data and
// runtime folders; the application-data folder is a fresh copy of a template folder. The
// headless window system runs on a manual clock, so the loop's timing is exact. Recording
// takes its input from the script (injected as raw input after the update the script names)
// and lets the loading thread finish before the first update; playback runs fast to the end
// of the demo. The demo is the program's own (-record, -play): it carries everything the
// playback needs, the time the program sees at each update among it. Only the harness draws
// (every frameEvery updates, the same in both runs, so keep it equal, and once more as the
// program is asked to shut down). The outcome is a checksum of the frame after every update
// (the whole widget tree drawn anew; updates before loading has completed stay out, their
// frames depend on the loading thread's timing), the last frame drawn (the one before the
// shutdown), and every file the run left in its folders.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/app/LumoAppBase.h"
#include "platform/raw_input.h"
#include "platform/threads.h"

namespace test_support {

// What the harness learns of the application it runs.
class DemoRunObserver {
public:
    virtual ~DemoRunObserver() = default;
    virtual void AfterUpdate(Lumo::LumoAppBase& app) = 0;
    virtual void BeforeFrame(Lumo::LumoAppBase& app) = 0;
    virtual void BeforeShutdown(Lumo::LumoAppBase& app) = 0;
};

// The application class under test with the harness's hooks.
template <class App>
class DemoRunApp : public App {
public:
    using App::App;
    void UpdateOnce() override
    {
        App::UpdateOnce();
        if (observer != nullptr)
            observer->AfterUpdate(*this);
    }
    void Shutdown() override
    {
        // (Another thread only asks; the main thread shuts down later.)
        if (observer != nullptr && !this->shutdown && platform::current_thread_id() == this->primaryThreadId)
            observer->BeforeShutdown(*this);
        App::Shutdown();
    }
    // Only the harness draws, after the updates it keeps frames of. The loop's own drawing
    // happens far less often in a playback that runs fast than in the recording, and drawing
    // may change what is drawn next (an animation that advances as it is drawn).
    bool DrawFrame() override
    {
        if (observer == nullptr)
            return App::DrawFrame();
        this->hasPendingDraw = false;
        return false;
    }
    bool ProcessFrame(bool allowSleep) override
    {
        if (observer != nullptr)
            observer->BeforeFrame(*this);
        return App::ProcessFrame(allowSleep);
    }
    DemoRunObserver* observer = nullptr;
};

// Makes a fresh application for one run; it must be a DemoRunApp.
using DemoAppFactory = std::function<std::unique_ptr<Lumo::LumoAppBase>(DemoRunObserver& observer)>;

template <class App>
DemoAppFactory DemoRunFactory()
{
    return [](DemoRunObserver& observer) -> std::unique_ptr<Lumo::LumoAppBase> {
        auto app = std::make_unique<DemoRunApp<App>>();
        app->observer = &observer;
        return app;
    };
}

struct DemoScript {
    // Called after every update of the recording run; injects input for the next one.
    std::function<void(Lumo::LumoAppBase& app, int update)> input;
    // The main window is closed after this update.
    int endUpdate = 100;
};

struct DemoRunSettings {
    // Copied fresh into the application-data folder before each run ("" leaves it empty).
    std::string appDataTemplate;
    // The folder that stands in for the user's configuration, data and runtime folders, kept
    // after the run with what the run left there; "" gives each run a fresh one that goes with
    // it. The framework finds the per-user data folder once per process, so the runs of one
    // process that start the program again all need the same folder.
    std::string userFolders;
    // A run that has not ended after this many updates is closed.
    int maxUpdates = 100000;
    // The whole tree is drawn and its frame kept (and checksummed) after every this many
    // updates only: a long run that looks at a few frames need not draw the others.
    int frameEvery = 1;
    // A program's own start-up in place of the application's Initialize, and its shutdown
    // after the main loop has returned (before the application goes).
    std::function<void(Lumo::LumoAppBase& app)> start;
    std::function<void(Lumo::LumoAppBase& app)> finish;
};

struct DemoOutcome {
    // Update number -> checksum of the frame after it.
    std::map<int, std::uint32_t> frameChecksums;
    int updates = 0;
    int lastFrameWidth = 0;
    int lastFrameHeight = 0;
    // The last frame drawn (the one as the program was asked to shut down), RGB, top row first.
    std::vector<std::uint32_t> lastFrame;
    // Relative path ("config/...", "data/...") -> contents, of every file the run left.
    std::map<std::string, std::string> files;
    // Playback reached the end of the demo.
    bool demoExhausted = false;
    // No update ran for 30 s of real time, so the run was ended.
    bool stalled = false;
};

DemoOutcome RecordDemoRun(const DemoAppFactory& factory, const DemoScript& script, const DemoRunSettings& settings,
                          const std::string& demoPath);
DemoOutcome PlayDemoRun(const DemoAppFactory& factory, const DemoRunSettings& settings, const std::string& demoPath);

// Input for the script, injected into the application's main window.
void Inject(Lumo::LumoAppBase& app, const platform::RawEvent& event);
void MoveMouse(Lumo::LumoAppBase& app, int x, int y);
void PressButton(Lumo::LumoAppBase& app, int x, int y, bool down, platform::MouseButton button = platform::MouseButton::Left);
void Click(Lumo::LumoAppBase& app, int x, int y);
// A key press and release; with a character, the text it types too.
void TypeKey(Lumo::LumoAppBase& app, std::uint8_t key, char character = 0);
void TurnWheel(Lumo::LumoAppBase& app, int notches, int x, int y);

// The checksum of 32-bit pixels (the top byte is ignored).
std::uint32_t FrameChecksum(const std::vector<std::uint32_t>& pixels);

}  // namespace test_support
