#include "tests/support/demo_run.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <iterator>
#include <thread>

#include "framework/app/demo/DemoFile.h"
#include "framework/base/AppDataFolders.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/headless/headless_control.h"
#include "platform/presentation.h"
#include "platform/video.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace test_support {

namespace {

namespace fs = std::filesystem;

// A tick count far from 0 (0 means "not measured yet" to the loop's timing).
constexpr std::uint64_t kClockStartUs = 5'000'000'000ull;

class Harness final : public DemoRunObserver {
public:
    Harness(const DemoScript* script, int maxUpdates, int frameEvery)
        : script_(script), maxUpdates_(maxUpdates), frameEvery_(frameEvery < 1 ? 1 : frameEvery) {}

    void AfterUpdate(Lumo::LumoAppBase& app) override
    {
        const int update = app.updateCount;
        outcome.updates = update;
        if (update % frameEvery_ == 0 && DrawFrame(app))
            outcome.frameChecksums[update] = FrameChecksum(frame_.argb);
        if (script_ != nullptr) {
            if (script_->input)
                script_->input(app, update);
            if (update == script_->endUpdate || update >= maxUpdates_)
                Inject(app, platform::RawClose{});
        } else if (update >= maxUpdates_) {
            app.Shutdown();
        }
    }

    void BeforeShutdown(Lumo::LumoAppBase& app) override { DrawFrame(app); }

    void BeforeFrame(Lumo::LumoAppBase& app) override
    {
        // A run that stops advancing (a playback waiting for a loading thread that never
        // ends, say) is ended after a while of real time, and the outcome says so.
        const auto now = std::chrono::steady_clock::now();
        if (app.updateCount != lastUpdate_) {
            lastUpdate_ = app.updateCount;
            lastProgress_ = now;
        } else if (now - lastProgress_ > kStallLimit && !app.shutdown) {
            outcome.stalled = true;
            app.Shutdown();
        }
        // The recording starts once the loading thread is done, so that loading completes at
        // the same update in every recording (the clock is manual, the thread is not).
        if (script_ != nullptr)
            while (app.loadingThreadStarted && !app.loadingThreadDone && !app.shutdown)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The demo ended without closing the program: the run is over.
        if (app.playingDemo && app.demoExhausted && !app.shutdown)
            app.Shutdown();
    }

    // The last frame read goes into the outcome, as RGB.
    void KeepLastFrame()
    {
        if (!haveFrame_)
            return;
        outcome.lastFrame = std::move(frame_.argb);
        std::uint32_t* pixel = outcome.lastFrame.data();
        for (std::uint32_t* const end = pixel + outcome.lastFrame.size(); pixel != end; ++pixel)
            *pixel &= 0xFFFFFFu;
        haveFrame_ = false;
    }

    DemoOutcome outcome;

private:
    // The whole tree drawn anew, so that the frame does not depend on when the loop drew last,
    // and read into the same frame each time (only the last one is kept); false when nothing
    // was drawn.
    bool DrawFrame(Lumo::LumoAppBase& app)
    {
        if (!app.loadingCompleted || app.widgetManager == nullptr || app.mainWindow == 0)
            return false;
        app.widgetManager->MarkTreeDirty();
        app.widgetManager->DrawWidgetTree();
        app.RedrawScreen(nullptr);
        if (!platform::last_presented_frame(app.mainWindow, frame_))
            return false;
        outcome.lastFrameWidth = frame_.width;
        outcome.lastFrameHeight = frame_.height;
        haveFrame_ = true;
        return true;
    }

    static constexpr std::chrono::seconds kStallLimit{30};
    const DemoScript* script_;
    int maxUpdates_;
    int frameEvery_;
    int lastUpdate_ = -1;
    std::chrono::steady_clock::time_point lastProgress_ = std::chrono::steady_clock::now();
    platform::Frame frame_;
    bool haveFrame_ = false;
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Snapshot(const fs::path& root, const std::string& folder, std::map<std::string, std::string>& files)
{
    std::error_code error;
    const fs::path base = root / folder;
    if (!fs::is_directory(base, error))
        return;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base, error)) {
        if (entry.is_regular_file(error))
            files[folder + "/" + fs::relative(entry.path(), base, error).generic_string()] = ReadAll(entry.path());
    }
}

DemoOutcome Run(const DemoAppFactory& factory, const DemoScript* script, const DemoRunSettings& settings,
                const std::string& demoPath)
{
    std::optional<TempFolder> fresh;
    if (settings.userFolders.empty())
        fresh.emplace("demo-run");
    const fs::path rootPath(fresh ? fresh->path() : settings.userFolders);
    for (const char* folder : {"config", "data", "run"})
        fs::create_directories(rootPath / folder);
    ScopedEnv environment({{"XDG_CONFIG_HOME", (rootPath / "config").string()},
                           {"XDG_DATA_HOME", (rootPath / "data").string()},
                           {"XDG_RUNTIME_DIR", (rootPath / "run").string()}});
    const fs::path workingFolder = fs::current_path();
    platform::ManualClock clock(kClockStartUs);
    platform::ScopedClock scopedClock(clock);
    const bool videoHere = !platform::video_started();
    if (videoHere)
        platform::start_video(platform::Backend::Headless);
    Lumo::SetAppDataFolder("");

    Harness harness(script, settings.maxUpdates, settings.frameEvery);
    {
        std::unique_ptr<Lumo::LumoAppBase> app = factory(harness);
        fs::path appData = rootPath / "data";
        if (!app->companyName.empty())
            appData /= app->companyName;
        appData /= app->productName;
        fs::create_directories(appData);
        if (!settings.appDataTemplate.empty())
            fs::copy(settings.appDataTemplate, appData, fs::copy_options::recursive);

        bool runs = true;
        if (script == nullptr) {
            // A demo that cannot be played would end the process at start-up.
            const std::optional<std::vector<std::uint8_t>> bytes = platform::read_file(demoPath);
            Lumo::DemoFileContents contents;
            runs = bytes && Lumo::DecodeDemoFile(bytes->data(), bytes->size(), app->productVersion, contents) ==
                                Lumo::DemoFileStatus::Ok;
        }
        if (runs) {
            app->commandLineParsed = true;
            app->changeDirTo = rootPath.string();
            app->ParseCommandLineText("\"-demofile=" + demoPath + "\" " + (script != nullptr ? "-record" : "-play"));
            if (settings.start)
                settings.start(*app);
            else
                app->Initialize();
            if (script == nullptr)
                app->fastForwardToEnd = true;
            app->Run();
            if (settings.finish)
                settings.finish(*app);
            harness.outcome.demoExhausted = app->demoExhausted;
        }
    }
    harness.KeepLastFrame();
    Snapshot(rootPath, "config", harness.outcome.files);
    Snapshot(rootPath, "data", harness.outcome.files);

    fs::current_path(workingFolder);
    Lumo::SetAppDataFolder("");
    if (videoHere)
        platform::stop_video();
    return std::move(harness.outcome);
}

}  // namespace

DemoOutcome RecordDemoRun(const DemoAppFactory& factory, const DemoScript& script, const DemoRunSettings& settings,
                          const std::string& demoPath)
{
    return Run(factory, &script, settings, demoPath);
}

DemoOutcome PlayDemoRun(const DemoAppFactory& factory, const DemoRunSettings& settings, const std::string& demoPath)
{
    return Run(factory, nullptr, settings, demoPath);
}

void Inject(Lumo::LumoAppBase& app, const platform::RawEvent& event) { platform::headless::inject(app.mainWindow, event); }

void MoveMouse(Lumo::LumoAppBase& app, int x, int y) { Inject(app, platform::RawMouseMove{platform::Point{x, y}, {}}); }

void PressButton(Lumo::LumoAppBase& app, int x, int y, bool down, platform::MouseButton button)
{
    Inject(app, platform::RawMouseButton{button, down, platform::Point{x, y}, {}});
}

void Click(Lumo::LumoAppBase& app, int x, int y)
{
    MoveMouse(app, x, y);
    PressButton(app, x, y, true);
    PressButton(app, x, y, false);
}

void TypeKey(Lumo::LumoAppBase& app, std::uint8_t key, char character)
{
    Inject(app, platform::RawKey{key, true, {}, platform::KeyLocation::Standard});
    if (character != 0)
        Inject(app, platform::RawText{std::string(1, character), {}});
    Inject(app, platform::RawKey{key, false, {}, platform::KeyLocation::Standard});
}

void TurnWheel(Lumo::LumoAppBase& app, int notches, int x, int y)
{
    Inject(app, platform::RawMouseWheel{notches * 120, platform::Point{x, y}, {}});
}

std::uint32_t FrameChecksum(const std::vector<std::uint32_t>& pixels)
{
    // FNV-1a over the blue, green and red bytes of each pixel. Written out over a plain
    // pointer: the test programs are built without optimisation, where a vector's iterators
    // and an inner loop cost more than the hash itself, on every frame of a long run.
    std::uint32_t hash = 2166136261u;
    const std::uint32_t* pixel = pixels.data();
    for (const std::uint32_t* const end = pixel + pixels.size(); pixel != end; ++pixel) {
        const std::uint32_t value = *pixel;
        hash = (hash ^ (value & 0xFFu)) * 16777619u;
        hash = (hash ^ ((value >> 8) & 0xFFu)) * 16777619u;
        hash = (hash ^ ((value >> 16) & 0xFFu)) * 16777619u;
    }
    return hash;
}

}  // namespace test_support
