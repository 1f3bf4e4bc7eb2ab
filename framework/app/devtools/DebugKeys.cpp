/*
 * Finds the developer action for a key in a constant table and runs it on the application. The
 * lookup passes over rows whose modifier is not held and stops at the first that fits. The actions
 * keep no state of their own: they read and change the application, the widget manager and the
 * profiler.
 */
#include "framework/app/devtools/DebugKeys.h"

#include "framework/app/LumoAppBase.h"
#include "framework/app/devtools/ModValReload.h"
#include "framework/base/FormatString.h"
#include "framework/base/PerfProfiler.h"
#include "framework/base/PrecisionTimer.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/virtual_keys.h"

namespace Lumo {

namespace {

namespace vk = platform::vk;

constexpr double kSlowMotion = 0.25;

// The tuning values of the source are read again. (No sound confirms it: the system sound
// the key once played has nothing standing in for it here.) A refused reload showed a box
// of its own, which took the key releases: every key counts as up again.
void ReloadTuningValues(LumoAppBase& app)
{
    if (!ReloadModValues())
        app.widgetManager->keysHeld.fill(false);
}

// The profiler's own running state decides which half runs. Frame timing is reset before measuring
// begins and again after the report box.
void ToggleProfiler(LumoAppBase& app)
{
    if (!PerfProfiler::IsRunning()) {
        app.ResetFrameTiming();
        PerfProfiler::Begin();
        return;
    }
    PerfProfiler::End();
    app.ShowMessageBox(PerfProfiler::GetReport(), "Perf Results", 0);
    app.ResetFrameTiming();
}

// The whole tree is drawn again, and a shown overlay measures afresh from now.
void RestartFpsOverlay(LumoAppBase& app)
{
    app.widgetManager->MarkTreeDirty();
    if (!app.showFps)
        return;
    // The timer and the frame count start over together, so that both cover the same span.
    StatisticsTimer().Start();
    app.fpsOverlayFrames = 0;
    app.fpsOverlayValue = 0;
    app.fpsOverlayReset = true;
}

void CycleFpsMode(LumoAppBase& app)
{
    app.showFps = true;
    // The mode goes 0, 1, 0: from 1 the sum reaches 2 and wraps.
    app.fpsMode = app.fpsMode + 1 >= 2 ? 0 : app.fpsMode + 1;
    RestartFpsOverlay(app);
}

void ToggleFps(LumoAppBase& app)
{
    app.showFps = !app.showFps;
    RestartFpsOverlay(app);
}

void Toggle3D(LumoAppBase& app)
{
    app.Set3DMode(!app.Is3DAccelerated(), true);
    // The mode is read back after the switch, so the box tells what is in force, not what was
    // asked for.
    app.ShowMessageBox(FormatToString("3D-Mode: %s", app.Is3DAccelerated() ? "ON" : "OFF"), "Mode Switch", 0);
}

void ShowVideoStats(LumoAppBase& app) { app.ShowVideoStats(); }

// Comparing doubles for equality works here, since 0.25 is exact in binary and is the very value
// assigned. A multiplier other than 0.25 goes to slow motion first.
void ToggleSlowMotion(LumoAppBase& app) { app.updateMultiplier = app.updateMultiplier == kSlowMotion ? 1.0 : kSlowMotion; }

void RunFreely(LumoAppBase& app)
{
    app.stepMode = kStepRunning;
    app.ResetFrameTiming();
}

void StepOnce(LumoAppBase& app) { app.stepMode = kStepOnce; }

void DumpImages(LumoAppBase& app) { app.DumpImages(); }

void SaveScreenshot(LumoAppBase& app) { app.SaveScreenshot(); }

using Needs = DebugKey::Needs;

// Rows with a modifier must stand before the plain row of the same key, because Needs::Nothing
// fits whatever is held. With the plain F3 row first, Shift+F3 would never reach CycleFpsMode.
constexpr DebugKey kDebugKeys[] = {
    {'R', Needs::Alt, ReloadTuningValues, false, "reload the tuning values"},
    {vk::F2, Needs::Nothing, ToggleProfiler, false, "start the profiler, or end it and show its report"},
    {vk::F3, Needs::Shift, CycleFpsMode, false, "show the overlay, next overlay kind"},
    {vk::F3, Needs::Nothing, ToggleFps, false, "overlay on or off"},
    {vk::F8, Needs::Shift, Toggle3D, true, "3-D renderer on or off"},
    {vk::F8, Needs::Nothing, ShowVideoStats, true, "video statistics"},
    {vk::F10, Needs::Ctrl, ToggleSlowMotion, true, "slow motion on or off"},
    {vk::F10, Needs::Shift, RunFreely, true, "leave single-stepping"},
    {vk::F10, Needs::Nothing, StepOnce, true, "one update and one draw, then stop"},
    {vk::F11, Needs::Shift, DumpImages, true, "dump every image in memory"},
    {vk::F11, Needs::Nothing, SaveScreenshot, true, "screenshot"},
};

}  // namespace

std::span<const DebugKey> DebugKeyTable() { return kDebugKeys; }

bool LumoAppBase::OnDebugKeyDown(int key)
{
    const auto held = [this](int code) { return widgetManager->keysHeld[static_cast<std::size_t>(code)]; };
    for (const DebugKey& row : kDebugKeys) {
        if (row.key != key)
            continue;
        const bool fits = row.needs == Needs::Nothing || (row.needs == Needs::Alt && held(vk::Menu)) ||
                          (row.needs == Needs::Shift && held(vk::Shift)) ||
                          (row.needs == Needs::Ctrl && held(vk::Control));
        if (!fits)
            continue;
        row.action(*this);
        // False does not mean that nothing ran: F2 toggles the profiler and still returns false,
        // so the key goes on.
        return row.taken;
    }
    return false;
}

}  // namespace Lumo
