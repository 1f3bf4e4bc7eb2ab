// The input queue: messages the window procedure queued are taken out one at a time
// between updates, recorded into a demo when one is recorded, and then (unless a demo plays
// back) handed to the widget manager or applied to the window state.
#include <cstdint>
#include <deque>

#include "framework/display/AppDisplay.h"
#include "framework/app/AppKeyMessages.h"
#include "framework/app/LumoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/clock.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"

namespace Lumo {

namespace msg = platform::msg;

namespace {

// A browser that took the focus counts as opened after this long; one that never took it
// as failed after the longer time. Only judged inside an uninterrupted run of timer
// messages of at least kUrlJudgeRunMs.
constexpr std::uint32_t kUrlOpenedMs = 8000;
constexpr std::uint32_t kUrlFailedMs = 12000;
constexpr std::uint32_t kUrlJudgeRunMs = 5000;
// A gap longer than this between timer messages starts a new run.
constexpr std::uint32_t kTimerRunGapMs = 500;

bool IsMouseMessage(std::uint32_t code) { return code >= msg::MouseMove && code <= msg::MButtonUp; }

}  // namespace

bool LumoAppBase::HandleQueuedMessages(bool single)
{
    while (!deferredMessages.empty()) {
        const platform::Message message = deferredMessages.front();
        deferredMessages.pop_front();

        // Key codes beyond the widget manager's key table name no key; they are dropped
        // rather than recorded or looked up.
        const bool ignored = (IsKeyMessage(message.code) && message.wparam >= WidgetManager::kKeyTableSize) ||
                             (DroppingPresses() && IsPressMessage(message.code));
        if (!ignored) {
            if (recordingDemo && !shutdown)
                RecordDemoMessage(message);
            // An open demo dialog takes the real input during playback.
            if (!playingDemo || demoDialogOpen)
                HandleDeferredMessage(message);
        }
        if (message.code == msg::Close && message.window != 0 &&
            (message.window == mainWindow || message.window == invisibleWindow)) {
            demoEnded = true;
            Shutdown();
        }
        if (single)
            break;
    }
    return !deferredMessages.empty();
}

void LumoAppBase::DropPressesThroughNextUpdate()
{
    droppingPresses = true;
    droppingPressesSince = updateCount;
}

void LumoAppBase::DropQueuedPresses()
{
    std::erase_if(deferredMessages, [](const platform::Message& message) { return IsPressMessage(message.code); });
}

void LumoAppBase::EndDroppedPresses()
{
    if (!droppingPresses || updateCount == droppingPressesSince)
        return;
    // What waits now reached the program before the player could have seen the new screen.
    if (!playingDemo)
        DropQueuedPresses();
    droppingPresses = false;
}

void LumoAppBase::HandleDeferredMessage(const platform::Message& message)
{
    const int key = static_cast<int>(message.wparam);
    switch (message.code) {
        case msg::KeyDown:
        case msg::SysKeyDown:
            lastUserInputTick = lastTimerTick;
            if (message.code == msg::SysKeyDown && key == platform::vk::Return && !forcedFullScreen &&
                !forcedWindowed) {
                SetWindowedMode(!windowed);
                // The Alt key's release went to the old window.
                ClearKeyStates();
                return;
            }
            if (key == platform::vk::letter('D') && widgetManager->keysHeld[platform::vk::Control] &&
                widgetManager->keysHeld[platform::vk::Menu]) {
                debugKeysEnabled = !debugKeysEnabled;
            }
            if (!(debugKeysEnabled && OnDebugKeyDown(key)))
                widgetManager->OnKeyDown(key);
            return;
        case msg::KeyUp:
        case msg::SysKeyUp:
            lastUserInputTick = lastTimerTick;
            widgetManager->OnKeyUp(key);
            return;
        case msg::Char:
            lastUserInputTick = lastTimerTick;
            widgetManager->OnChar(static_cast<wchar_t>(message.wparam & 0xFFFFu));
            return;
        case msg::Move:
            if (message.window == mainWindow && windowed && platform::is_window_visible(mainWindow) &&
                !platform::is_window_minimized(mainWindow) && !platform::is_window_maximized(mainWindow)) {
                const platform::Point origin = platform::window_position(mainWindow);
                const platform::FrameInsets frame = platform::window_frame(mainWindow);
                preferredX = origin.x - frame.left;
                preferredY = origin.y - frame.top;
            }
            return;
        case msg::Size: {
            const bool nowMinimized = message.wparam == platform::size_kind::Minimized;
            if (message.window == mainWindow && !shutdown) {
                if (nowMinimized != minimized) {
                    minimized = nowMinimized;
                    if (!minimized) {
                        if (muteOnFocusLoss)
                            Unmute(true);
                        widgetManager->MarkTreeDirty();
                    } else if (muteOnFocusLoss) {
                        Mute(true);
                    }
                }
                UpdateFocusState();
            }
            // Maximising the window means full screen.
            if (message.wparam == platform::size_kind::Maximized)
                SetWindowedMode(false);
            return;
        }
        case msg::SysColorChange:
        case msg::DisplayChange:
            widgetManager->SystemColorsChangedTree();
            widgetManager->MarkTreeDirty();
            return;
        case msg::ActivateApp:
            if (message.window == mainWindow && !windowHidden && !shutdown) {
                UpdateFocusState();
                if (active && !windowed)
                    widgetManager->MarkTreeDirty();
                // The browser took the focus: the page has opened.
                if (urlPending && !active)
                    OnUrlOpened(pendingUrl);
            }
            return;
        case msg::Timer:
            HandleTimerMessage(message);
            return;
        case msg::MouseWheel:
            widgetManager->OnMouseWheel(
                static_cast<std::int8_t>(platform::wheel_delta(message.wparam) / platform::wheel_delta_per_notch));
            return;
        default:
            if (IsMouseMessage(message.code))
                HandleMouseMessage(message);
            return;
    }
}

void LumoAppBase::HandleTimerMessage(const platform::Message& message)
{
    if (windowHidden || !running)
        return;
    const std::uint32_t now = platform::tick_count();
    if (now - lastTimerTick > kTimerRunGapMs)
        timerRunStart = now;
    lastTimerTick = now;

    if (urlPending && now - timerRunStart > kUrlJudgeRunMs) {
        const std::uint32_t waited = now - urlOpenTick;
        if (waited > kUrlOpenedMs && !active)
            OnUrlOpened(pendingUrl);
        else if (waited > kUrlFailedMs && active)
            OnUrlOpenFailed(pendingUrl);
    }

    const platform::Point drawn = RealMouseDrawnPos(message.window);
    const bool inside = IsRealMouseOverDrawing(message.window, drawn);
    if (inside == mouseInWindow)
        return;
    if (recordingDemo)
        RecordDemoMouseCrossing(inside);
    if (!inside) {
        int x = drawn.x;
        int y = drawn.y;
        widgetManager->MapMouseToWidget(x, y);
        widgetManager->OnMouseExit(x, y);
    }
    mouseInWindow = inside;
    ApplyCursor();
}

platform::Point LumoAppBase::RealMouseDrawnPos(platform::WindowId window) const
{
    const platform::Point screen = platform::cursor_position();
    const platform::Point origin = window != 0 ? platform::window_position(window) : platform::Point{};
    return platform::drawn_point(window, platform::Point{screen.x - origin.x, screen.y - origin.y});
}

bool LumoAppBase::IsRealMouseOverDrawing(platform::WindowId window, platform::Point drawn) const
{
    const int clientWidth = display != nullptr ? display->GetDisplayWidth() : width;
    const int clientHeight = display != nullptr ? display->GetDisplayHeight() : height;
    const platform::Rect client{0, 0, clientWidth, clientHeight};
    return platform::window_under_cursor() == window && client.contains(drawn);
}

void LumoAppBase::HandleMouseMessage(const platform::Message& message)
{
    if (windowHidden)
        return;
    int x = platform::point_x(message.lparam);
    int y = platform::point_y(message.lparam);
    widgetManager->MapMouseToWidget(x, y);
    if (recordingDemo) {
        x = ClampDemoCoordinate(x);
        y = ClampDemoCoordinate(y);
    }

    lastUserInputTick = lastTimerTick;
    widgetManager->OnMouseMove(x, y);
    if (!mouseInWindow) {
        if (recordingDemo)
            RecordDemoMouseCrossing(true);
        mouseInWindow = true;
        ApplyCursor();
    }

    // A press captures the mouse; the capture ends with the release of the last button.
    const auto press = [&](int count) {
        platform::set_mouse_capture(message.window);
        widgetManager->OnMouseDown(x, y, count);
    };
    const auto release = [&](std::int32_t bit, int count) {
        if ((widgetManager->heldButtons & ~bit) == 0)
            platform::release_mouse_capture();
        widgetManager->OnMouseUp(x, y, count);
    };
    switch (message.code) {
        case msg::LButtonDown: press(1); break;
        case msg::LButtonDblClk: press(2); break;
        case msg::RButtonDown: press(-1); break;
        case msg::RButtonDblClk: press(-2); break;
        case msg::MButtonDown: press(3); break;
        case msg::LButtonUp: release(kLeftButtonBit, 1); break;
        case msg::RButtonUp: release(kRightButtonBit, -1); break;
        case msg::MButtonUp: release(kMiddleButtonBit, 3); break;
        default: break;
    }
}

}  // namespace Lumo
