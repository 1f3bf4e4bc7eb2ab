// The fixed-step loop: real time accumulates, and every frameTime milliseconds of it (at
// an update multiplier of 1) one update of the widget tree runs. Updates that fall behind
// catch up in a row, at most ten before a draw is forced once loading has completed, and
// the accumulator never holds more than 200 ms, so a long stall costs at most 20 catch-up
// updates. The tree is drawn when something changed, also while the window is minimised or
// hidden, and a frame is presented when something was drawn and at least once a second.
//
// Where the loop has nothing to do until the next update it waits on the platform's
// message queue, once, until the update is due: input and posted messages end the wait
// early, the window's timer does not (it is taken with the next pump), so an idle program
// wakes once an update. Stopped before the desktop's screen saver, it waits for input or its
// next look at the saver, once a second.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/display/AppDisplay.h"
#include "framework/base/FormatString.h"
#include "framework/app/LumoAppBase.h"
#include "framework/media/MusicInterface.h"
#include "framework/base/PrecisionTimer.h"
#include "framework/media/SoundManager.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/message_pump.h"
#include "platform/screen_saver.h"
#include "platform/video.h"
#include "platform/window.h"

namespace Lumo {

namespace {

// The exit code of a playback that found its demo invalid: that of a start-up refusing one.
constexpr int kInvalidDemoExitCode = 1;
constexpr double kMaxAccumulatedMs = 200.0;
// The screen-saver state is looked at this often, the frame is presented at least this often,
// a demo's fast-forward presents this often, and an inactive program retries a failed display
// this often.
constexpr std::uint32_t kOnceASecondMs = 1000;
// The desktop's screen-saver settings are read again this often; the program stops this long
// before the saver's timeout.
constexpr std::uint32_t kScreenSaverSettingsMs = 10000;
constexpr int kScreenSaverLeadSeconds = 2;
// While a loading thread runs, each present is followed by a pause of this plus the
// draw's own duration (at least kMinLoadingDrawMs).
constexpr std::uint32_t kLoadingDrawPauseMs = 35;
constexpr std::uint32_t kMinLoadingDrawMs = 15;
constexpr int kMaxLoadingYieldMs = 250;
// Consumed per vsynced update besides the step itself.
constexpr float kVSyncSlack = 0.2f;
// A one-second batch of updates that finishes this fast runs ahead of real time.
constexpr std::uint32_t kVSyncBatchMinMs = 800;
constexpr int kVSyncBrokenBatches = 3;

// The loop paces itself by the time that goes on, also while a demo's clock has the program's
// time stand still between updates.
std::uint32_t Now() { return platform::pace_tick_count(); }

bool NotBefore(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) >= 0; }

}  // namespace

// --- The loop ------------------------------------------------------------------------------------

void LumoAppBase::Run()
{
    if (shutdown)
        return;
    LaunchCursorThread();
    if (autoStartLoadingThread)
        LaunchLoadingThread();

    if (mainWindow != 0) {
        platform::show_window(mainWindow);
        platform::activate_window(mainWindow);
    }

    const std::uint32_t start = Now();
    running = true;
    lastUserInputTick = start;
    lastTimerTick = start;

    RunMainLoop();
    ProcessDeleteQueue();
    running = false;
    JoinLoadingThread();

    const double seconds = static_cast<double>(Now() - start) / 1000.0;
    platform::debug_output(FormatToString("Seconds       = %g\r\n", seconds));
    platform::debug_output(FormatToString("Sleep Count   = %d\r\n", sleepCount));
    platform::debug_output(FormatToString("Update Count  = %d\r\n", updateCount));
    platform::debug_output(FormatToString("Draw Count    = %d\r\n", drawCount.load()));
    platform::debug_output(FormatToString("Draw Time     = %d\r\n", drawTime));
    platform::debug_output(FormatToString("Screen Blt    = %d\r\n", screenBltTime));
    // In 64 bits: after a long run the draw count times 1000 no longer fits in an int.
    const long long presentMs = static_cast<long long>(drawTime) + screenBltTime;
    if (presentMs > 0)
        platform::debug_output(
            FormatToString("Avg FPS       = %lld\r\n", static_cast<long long>(drawCount.load()) * 1000 / presentMs));

    OnRunFinished();
    SaveSettings();
    if (demoFoundInvalid)
        ExitProgram(kInvalidDemoExitCode);
}

void LumoAppBase::RunMainLoop()
{
    while (!shutdown) {
        if (leaveUpdateLoop)
            leaveUpdateLoop = false;
        RunOneUpdate();
    }
}

bool LumoAppBase::RunOneUpdate()
{
    for (;;) {
        bool updated = false;
        if (!UpdateStep(&updated))
            return false;
        if (updated)
            return true;
    }
}

bool LumoAppBase::UpdateStep(bool* updated)
{
    if (updated != nullptr)
        *updated = false;
    if (leaveUpdateLoop)
        return false;
    if (updateState == kUpdateStateFinished)
        updateState = kUpdateStatePump;
    ++updateDepth;

    if (updateState == kUpdateStatePump) {
        platform::Message message;
        while (!shutdown && platform::peek_message(message))
            platform::dispatch_message(message);
        EndDroppedPresses();
        StepDemoPlayback();
        if (!HandleQueuedMessages(true))
            updateState = kUpdateStateFirstStep;
    } else {
        switch (stepMode) {
            case kStepRunning: {
                const int before = updateCount;
                ProcessFrame(false);
                if (updated != nullptr)
                    *updated = updateCount != before;
                if (sleepRequestMs_ > 0)
                    WaitForInput(sleepRequestMs_);
                break;
            }
            case kStepStopped:
                WaitForInput(static_cast<std::uint32_t>(std::max(frameTime, 1)));
                updateState = kUpdateStateFinished;
                break;
            case kStepOnce:
                stepMode = kStepStopped;
                TryUpdate();
                UpdateFraction(1.0f);
                DrawFrame();
                break;
            default:
                break;
        }
    }

    --updateDepth;
    return true;
}

void LumoAppBase::WaitForInput(std::uint32_t milliseconds)
{
    ++sleepCount;
    // The window's timer falls due every update step, out of step with the loop's own
    // schedule: it waits for the pump after this wait instead of waking it once more.
    if (platform::video_started())
        platform::wait_message(milliseconds, platform::WaitFor::UntimedMessage);
    else
        platform::sleep_ms(milliseconds);
}

bool LumoAppBase::ProcessFrame(bool allowSleep)
{
    sleepRequestMs_ = 0;
    if (shutdownRequested)
        Shutdown();
    EndInvalidDemoPlayback();

    const FrameTiming timing = CurrentFrameTiming();
    if (FastForwardDemo(timing.perUpdate))
        return true;

    const std::uint32_t t = Now();
    std::uint32_t slept = 0;

    if (!timing.halted) {
        if (!timing.vsynced)
            UpdateTimeAccumulator();

        bool stepped = false;
        if (updateState == kUpdateStateFirstStep) {
            stepped = RunDueUpdate(timing, t);
        } else if (updateState == kUpdateStateSecondStep) {
            FinishUpdate(timing);
            stepped = true;
        }
        if (!stepped && !DrawOrRest(timing, allowSleep, slept))
            return false;
    } else {
        // Nothing is due, but the step ends so that the next one takes the window messages:
        // left in its timing state the loop would never see a close or the resuming key.
        updateState = kUpdateStateFinished;
    }

    if (loadingInProgress && !YieldToLoadingThread(allowSleep, timing.halted, t, slept))
        return false;

    ProcessDeleteQueue();
    // Nothing runs while halted until input (a key that resumes) arrives.
    if (timing.halted && sleepRequestMs_ == 0)
        sleepRequestMs_ = static_cast<std::uint32_t>(std::max(frameTime, 1));
    // Nor while the desktop's screen saver is due, until input arrives or the next look at
    // the saver (the first draw more than a second after the last look).
    if (screenSaverActive && sleepRequestMs_ == 0)
        sleepRequestMs_ = UntilScreenSaverCheck();
    return true;
}

std::uint32_t LumoAppBase::UntilScreenSaverCheck() const
{
    const std::uint32_t since = Now() - screenSaverCheckMark_;
    return since <= kOnceASecondMs ? kOnceASecondMs + 1 - since : 1;
}

LumoAppBase::FrameTiming LumoAppBase::CurrentFrameTiming() const
{
    FrameTiming timing;
    timing.vsynced = !playingDemo && vsyncUpdates && !lastDrawWasEmpty && !vsyncBroken &&
                     (!physicallyWindowed || (waitForVSync && !softVSyncWait));
    timing.halted = paused || updateMultiplier <= 0.0;
    // (The step is only used while the multiplier is positive.)
    if (vsyncUpdates && refreshRate > 0) {
        timing.perUpdate = static_cast<float>(1000.0 / (static_cast<double>(frameTime) * refreshRate));
        if (updateMultiplier > 0.0)
            timing.stepMs = (1000.0 / refreshRate) / updateMultiplier;
    } else if (updateMultiplier > 0.0) {
        timing.stepMs = frameTime / updateMultiplier;
    }
    return timing;
}

bool LumoAppBase::FastForwardDemo(float perUpdate)
{
    // Demo fast-forward: updates back to back, one present per second of real time.
    if (!(playingDemo && !demoDialogOpen && (updateCount < fastForwardToUpdate || fastForwardToEnd)))
        return false;
    if (!demoMuted && !fastForwardStep) {
        demoMuted = true;
        Mute(true);
    }
    if (!fastForwardMarkSet_) {
        fastForwardMark_ = Now();
        fastForwardMarkSet_ = true;
    }
    // (A program that shut itself down in an update runs no further one.)
    while (playingDemo && !shutdown && (updateCount < fastForwardToUpdate || fastForwardToEnd)) {
        ResetFrameTiming();
        const int before = updateCount;
        if (TryUpdate())
            RunCatchUpUpdates(perUpdate, false);
        // Either way the step ends, so the next one takes the window messages and plays
        // the due demo records: a refused update would otherwise be refused forever, and
        // a long fast-forward would never answer its window.
        if (updateCount == before) {
            updateState = kUpdateStateFinished;
            return true;
        }
        if (Now() - fastForwardMark_ >= kOnceASecondMs || fastForwardStep) {
            fastForwardStep = false;
            fastForwardMark_ = Now();
            DrawFrame();
            updateState = kUpdateStateFinished;
            return true;
        }
    }
    if (demoMuted) {
        demoMuted = false;
        if (soundManager != nullptr)
            soundManager->StopAllSounds();
        Unmute(true);
    }
    return false;
}

void LumoAppBase::RunCatchUpUpdates(float perUpdate, bool countCatchUps)
{
    updateFraction += perUpdate - 1.0;
    ProcessDeleteQueue();
    while (updateFraction >= 1.0) {
        StepDemoPlayback();
        if (countCatchUps)
            ++catchUpCount;
        if (!TryUpdate())
            break;
        ProcessDeleteQueue();
        updateFraction -= 1.0;
    }
    UpdateFraction(perUpdate);
    ProcessDeleteQueue();
}

bool LumoAppBase::RunDueUpdate(const FrameTiming& timing, std::uint32_t now)
{
    ++catchUpCount;
    const int catchUpLimit = static_cast<int>(std::ceil(updateMultiplier * 10.0));
    if (catchUpCount >= catchUpLimit && loadingCompleted)
        return false;
    const bool due = timing.vsynced ? (!hasPendingDraw || timeAccumulator >= static_cast<int>(timing.stepMs * 0.75))
                                    : timeAccumulator >= timing.stepMs;
    if (!due)
        return false;
    if (!playingDemo && updateMultiplier == 1.0)
        CheckVSyncBatch(now);
    // A refused update ends the step like one that was not due, so the next step pumps
    // messages (and plays back demo records) again.
    bool stepped = false;
    if (TryUpdate()) {
        updateState = kUpdateStateSecondStep;
        stepped = true;
    }
    hasPendingDraw = true;
    return stepped;
}

void LumoAppBase::CheckVSyncBatch(std::uint32_t now)
{
    ++vsyncCheckUpdates;
    if (vsyncCheckUpdates < (frameTime + 999) / frameTime)
        return;
    if (now - vsyncCheckStart > kVSyncBatchMinMs) {
        vsyncBrokenCount = 0;
    } else if (++vsyncBrokenCount >= kVSyncBrokenBatches) {
        vsyncBroken = true;
    }
    vsyncCheckStart = now;
    vsyncCheckUpdates = 0;
}

void LumoAppBase::FinishUpdate(const FrameTiming& timing)
{
    updateState = kUpdateStateFinished;
    RunCatchUpUpdates(timing.perUpdate, true);
    if (timing.vsynced)
        timeAccumulator = std::max(timeAccumulator - timing.stepMs - static_cast<double>(kVSyncSlack), 0.0);
    else
        timeAccumulator -= timing.stepMs;
}

bool LumoAppBase::DrawOrRest(const FrameTiming& timing, bool allowSleep, std::uint32_t& slept)
{
    updateState = kUpdateStateFinished;
    catchUpCount = 0;
    if (hasPendingDraw) {
        DrawFrame();
        return true;
    }
    // The rest is waited in whole milliseconds, rounded up: a step of 16.67 ms (updates tied
    // to a 60 Hz refresh) rounded down would wake the loop before the update is due, for a
    // second wait of the last fraction.
    const double rest = timing.stepMs - timeAccumulator;
    const int ms = rest > 0.0 ? static_cast<int>(std::ceil(rest)) : 0;
    if (ms <= 0)
        return true;
    if (!allowSleep) {
        sleepRequestMs_ = static_cast<std::uint32_t>(ms);
        return false;
    }
    WaitForInput(static_cast<std::uint32_t>(ms));
    slept = static_cast<std::uint32_t>(ms);
    return true;
}

bool LumoAppBase::YieldToLoadingThread(bool allowSleep, bool halted, std::uint32_t start, std::uint32_t slept)
{
    // The main thread gives the loading thread about twice the time it used itself.
    const int worked = static_cast<int>(Now() - start - slept);
    const int extra = std::min(worked * 2 - static_cast<int>(slept), kMaxLoadingYieldMs);
    if (extra < 0)
        return true;
    if (!allowSleep) {
        // While halted nothing is due before input arrives.
        sleepRequestMs_ = static_cast<std::uint32_t>(halted ? std::max(extra, frameTime) : extra);
        return false;
    }
    WaitForInput(static_cast<std::uint32_t>(extra));
    return true;
}

void LumoAppBase::UpdateTimeAccumulator()
{
    const std::uint32_t now = Now();
    if (lastTimeCheck != 0) {
        const std::uint32_t elapsed = now - lastTimeCheck;
        timeAccumulator = std::min(timeAccumulator + static_cast<double>(elapsed), kMaxAccumulatedMs);
    }
    lastTimeCheck = now;
}

void LumoAppBase::ResetFrameTiming()
{
    lastTimeCheck = Now();
    timeAccumulator = 0.0;
}

bool LumoAppBase::TryUpdate()
{
    if (screenSaverActive)
        return false;
    if (playingDemo) {
        // A demo dialog holds the playback; the program is drawn meanwhile.
        if (demoDialogOpen)
            return false;
        if (loadingThreadDone && !loadingCompleted && demoLoadingDone) {
            loadingCompleted = true;
            platform::set_current_thread_priority(platform::ThreadPriority::Normal);
            loadingInProgress = false;
            OnLoadingFinished();
            ApplyIdleActions();
        }
        if (loadingCompleted != demoLoadingDone || ReadDemoRecordHeader())
            return false;
        UpdateOnce();
        return true;
    }
    if (loadingThreadDone && !loadingCompleted) {
        platform::set_current_thread_priority(platform::ThreadPriority::Normal);
        loadingCompleted = true;
        loadingInProgress = false;
        OnLoadingFinished();
        ApplyIdleActions();
        if (recordingDemo)
            RecordDemoLoadingCompleted();
    }
    UpdateOnce();
    return true;
}

void LumoAppBase::UpdateOnce()
{
    ++updateCount;
    StepDemoUpdate();
    if (!minimized && widgetManager->UpdateAllWidgets())
        ++changedUpdateCount;
    if (musicInterface != nullptr)
        musicInterface->Update();
    CleanSharedImages();
}

void LumoAppBase::UpdateFraction(float fraction)
{
    if (vsyncUpdates && !minimized)
        widgetManager->UpdateAllWidgetsPartial(fraction);
}

// --- Drawing ---------------------------------------------------------------------------------

bool LumoAppBase::DrawFrame()
{
    const auto emptyResult = [this] {
        hasPendingDraw = false;
        lastDrawWasEmpty = true;
        return false;
    };

    if (displayFailing) {
        RedrawScreen(nullptr);
        return emptyResult();
    }

    if (showFps)
        UpdateStatisticsOverlays();

    const std::uint32_t start = Now();
    if (!screenSaverCheckMarkSet_ || start - screenSaverCheckMark_ > kOnceASecondMs) {
        screenSaverCheckMarkSet_ = true;
        screenSaverCheckMark_ = start;
        UpdateScreenSaverInfo(start);
    }
    if (screenSaverActive)
        return emptyResult();

    drawing = true;
    // The statistics are drawn over the frame after the tree: only a whole redraw clears them.
    const bool drew = widgetManager->DrawWidgetTree(!showFps);
    drawing = false;
    // A drawing held back by the present throttle waits for the next drawing or the
    // once-a-second present, which then shows what it drew too.
    if (drew) {
        const bool partial = widgetManager->lastDrawPartial && (!unpresentedDraw_ || unpresentedPartial_);
        if (partial && unpresentedDraw_)
            unpresentedArea_ = unpresentedArea_.Union(widgetManager->lastDrawnArea);
        else if (partial)
            unpresentedArea_ = widgetManager->lastDrawnArea;
        unpresentedPartial_ = partial;
    }
    unpresentedDraw_ = unpresentedDraw_ || drew;

    // What was drawn is presented, and at least once a second the frame as it stands: that
    // keeps the screen and the cursor alive.
    const bool wantPresent = drew || start - lastDrawTick >= kOnceASecondMs || customCursorDirty;
    if (!(wantPresent && NotBefore(start, nextDrawTick)))
        return emptyResult();

    lastDrawWasEmpty = false;
    ++drawCount;
    const std::uint32_t mid = Now();
    drawTime += static_cast<int>(mid - start);

    if (showFps && widgetManager->screenImage != nullptr)
        DrawStatisticsOverlays();
    if (waitForVSync && physicallyWindowed && softVSyncWait && display != nullptr)
        WaitForSoftVSync();

    const std::uint32_t pre = Now();
    lastDrawTick = pre;
    // A frame drawn in part is shown in part (a cursor drawn over the frame shows whole).
    const bool presentPart = unpresentedDraw_ && unpresentedPartial_ && !customCursorDirty;
    RedrawScreen(presentPart ? &unpresentedArea_ : nullptr);
    UpdateTimeAccumulator();
    const std::uint32_t end = Now();
    screenBltTime += static_cast<int>(end - pre);
    unpresentedDraw_ = false;
    unpresentedPartial_ = false;

    if (loadingThreadStarted && !loadingThreadDone) {
        nextDrawTick += kLoadingDrawPauseMs + std::max(end - start, kMinLoadingDrawMs);
        if (NotBefore(end, nextDrawTick))
            nextDrawTick = end;
    } else {
        nextDrawTick = end;
    }

    hasPendingDraw = false;
    customCursorDirty = false;
    return true;
}

void LumoAppBase::UpdateStatisticsOverlays()
{
    if (fpsMode == 0)
        DrawFpsOverlay();
    else if (fpsMode == 1)
        DrawCoordsOverlay(widgetManager->mouseX, widgetManager->mouseY);
    if (playingDemo)
        DrawDemoTimeOverlay();
}

void LumoAppBase::DrawStatisticsOverlays()
{
    Graphics screen(widgetManager->screenImage);
    const int fpsHeight = fpsOverlayImage != nullptr ? fpsOverlayImage->GetHeight() : 0;
    if (fpsOverlayImage != nullptr)
        screen.DrawImage(fpsOverlayImage.get(), width - fpsOverlayImage->GetWidth() - 10, height - fpsHeight - 10);
    if (playingDemo && demoTimeOverlayImage != nullptr)
        screen.DrawImage(demoTimeOverlayImage.get(), width - demoTimeOverlayImage->GetWidth() - 10,
                         height - fpsHeight - demoTimeOverlayImage->GetHeight() - 15);
}

void LumoAppBase::WaitForSoftVSync()
{
    const std::uint32_t sinceLast = Now() - lastDrawTick;
    const auto period = static_cast<std::uint32_t>(std::max(display->GetMillisPerFrame(), 0));
    if (sinceLast < period)
        platform::sleep_ms(period - sinceLast);
}

void LumoAppBase::RedrawScreen(const Rect* area)
{
    if (drawing || shutdown || screenSaverActive)
        return;

    if (display != nullptr && display->Redraw(area)) {
        if (displayFailing) {
            displayFailing = false;
            lastDisplayRetry = 0;
        }
    } else {
        displayFailing = true;
        const std::uint32_t now = platform::tick_count();
        const bool shownMinimized = mainWindow != 0 && platform::is_window_minimized(mainWindow);
        const bool mayRetry = active || (now - lastDisplayRetry > kOnceASecondMs && physicallyWindowed);
        if (mayRetry && !shownMinimized && !minimized) {
            lastDisplayRetry = now;
            widgetManager->screenImage = nullptr;

            const platform::Rect workArea = platform::desktop_work_area();
            if (windowed && (width >= workArea.width || height >= workArea.height)) {
                if (!forcedWindowed) {
                    forcedFullScreen = true;
                    ChangeScreenMode(false, true, false);
                } else {
                    // Full screen failed before and the window cannot hold the drawing area:
                    // nothing can be shown, so the program ends, as a failure.
                    ShowErrorBoxW(
                        GetTableText("PLEASE_SET_COLOR_DEPTH", L"Please set your desktop color depth to 16 bit."));
                    Shutdown();
                    ExitProgram(1);
                }
                return;
            }

            const int result = InitDisplay();
            if (windowed && result == kDisplayInvalidColorDepth) {
                if (active) {
                    ChangeScreenMode(false, true, false);
                    forcedFullScreen = true;
                }
                return;
            }
            if (result != kDisplayOk)
                return;

            ReapplyImageOptions();
            widgetManager->screenImage = display->GetScreenImage();
            widgetManager->MarkTreeDirty();
        }
    }
    ++redrawCount;
}

// --- Deferred work of the loop -----------------------------------------------------------------

void LumoAppBase::UpdateScreenSaverInfo(std::uint32_t now)
{
    if (screenSaverMode)
        return;
    if (!physicallyWindowed) {
        // No saver starts over the full-screen window: a stop that began in a window ends when
        // the player switches to full screen, which would otherwise stay black and stopped.
        if (screenSaverActive) {
            screenSaverActive = false;
            widgetManager->MarkTreeDirty();
        }
        return;
    }
    const platform::ScreenSaverState desktop = platform::screen_saver_state();
    if (!screenSaverSettingsMarkSet_ || now - screenSaverSettingsMark_ >= kScreenSaverSettingsMs) {
        screenSaverSettingsMarkSet_ = true;
        screenSaverSettingsMark_ = now;
        screenSaverTimeoutMs = std::max(desktop.timeout_seconds - kScreenSaverLeadSeconds, 1) * 1000;
        screenSaverEnabled = desktop.timeout_seconds > 0;
        if (!screenSaverEnabled)
            screenSaverActive = false;
    }
    if (desktop.last_input_tick)
        lastUserInputTick = NotBefore(now, *desktop.last_input_tick) ? *desktop.last_input_tick : now;
    if (!screenSaverEnabled)
        return;
    const std::uint32_t idle = now - lastUserInputTick;
    const auto timeout = static_cast<std::uint32_t>(screenSaverTimeoutMs);
    if (screenSaverActive) {
        if (!desktop.running && idle < timeout) {
            screenSaverActive = false;
            widgetManager->MarkTreeDirty();
        }
    } else if (idle > timeout) {
        // The program stops two seconds before the desktop's saver would start.
        screenSaverActive = true;
    }
}

// --- Statistics overlay ----------------------------------------------------------------------

void LumoAppBase::DrawFpsOverlay()
{
    ++fpsOverlayFrames;
    PrecisionTimer& timer = StatisticsTimer();
    const double elapsed = timer.GetDuration();
    if (elapsed >= 1000.0 || fpsOverlayReset) {
        fpsOverlayValue =
            fpsOverlayReset ? 0 : static_cast<int>(static_cast<double>(fpsOverlayFrames) * 1000.0 / elapsed + 0.5);
        fpsOverlayReset = false;
        timer.Start();
        fpsOverlayFrames = 0;
        fpsOverlayText = FormatToString("FPS: %d", fpsOverlayValue);
        RenderOverlay(fpsOverlayImage, fpsOverlayFont, fpsOverlayText);
    } else if (fpsOverlayImage == nullptr) {
        fpsOverlayText = FormatToString("FPS: %d", fpsOverlayValue);
        RenderOverlay(fpsOverlayImage, fpsOverlayFont, fpsOverlayText);
    }
}

void LumoAppBase::DrawCoordsOverlay(int x, int y)
{
    fpsOverlayText = FormatToString("%d,%d", x, y);
    RenderOverlay(fpsOverlayImage, fpsOverlayFont, fpsOverlayText);
}

void LumoAppBase::DrawDemoTimeOverlay()
{
    const std::uint32_t now = Now();
    const double interval = updateMultiplier > 0.0 ? 1000.0 / updateMultiplier : 1000.0;
    if (demoTimeOverlayTickSet_ && static_cast<double>(now - demoTimeOverlayTick_) < interval)
        return;
    demoTimeOverlayTickSet_ = true;
    demoTimeOverlayTick_ = now;
    const int seconds = (demoLength - updateCount) * frameTime / 1000;
    demoTimeOverlayText = FormatToString("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    RenderOverlay(demoTimeOverlayImage, demoTimeOverlayFont, demoTimeOverlayText);
}

}  // namespace Lumo
