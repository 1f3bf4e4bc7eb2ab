// The window procedure of the main and the invisible window. It answers painting, the
// cursor, focus bookkeeping, the screen-saver and power requests and a second instance's
// activation request at once; every input and window-state message is queued for the main
// loop instead of being handled here.
#include "framework/base/FormatString.h"
#include "framework/app/AppKeyMessages.h"
#include "framework/app/LumoAppBase.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/message_pump.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"

namespace Lumo {

namespace msg = platform::msg;
using platform::LParam;
using platform::LResult;
using platform::WindowId;
using platform::WParam;

namespace {

// Names the messages WindowProc passes on before its own switch. ActivateApp is queued as well but
// is missing here, because WindowProc must update active first.
bool IsQueuedMessage(std::uint32_t message)
{
    switch (message) {
        case msg::Move:
        case msg::Size:
        case msg::Close:
        case msg::SysColorChange:
        case msg::DisplayChange:
        case msg::KeyDown:
        case msg::KeyUp:
        case msg::Char:
        case msg::SysKeyDown:
        case msg::SysKeyUp:
        case msg::Timer:
        case msg::MouseMove:
        case msg::LButtonDown:
        case msg::LButtonUp:
        case msg::LButtonDblClk:
        case msg::RButtonDown:
        case msg::RButtonUp:
        case msg::RButtonDblClk:
        case msg::MButtonDown:
        case msg::MButtonUp:
        case msg::MouseWheel:
            return true;
        default:
            return false;
    }
}

LResult DefaultWindowProc(WindowId window, std::uint32_t message, WParam wParam, LParam lParam)
{
    return platform::default_window_proc(window, message, wParam, lParam);
}

}  // namespace

// In screen-saver mode the filter sees every message first, through gApplication, so it also works
// while the window has no application stored. Otherwise the pointer stored with the window decides
// who answers.
LResult LumoAppBase::LumoWindowProc(WindowId window, std::uint32_t message, WParam wParam, LParam lParam)
{
    if (gApplication != nullptr && gApplication->screenSaverMode) {
        LResult result = 0;
        if (gApplication->ScreenSaverMessageFilter(window, message, wParam, lParam, result))
            return result;
    }

    // Null until CreateMainWindow stores the application, and again once it clears the pointer
    // before destroying the window.
    auto* app = static_cast<LumoAppBase*>(platform::window_user_data(window));
    if (app != nullptr)
        return app->WindowProc(window, message, wParam, lParam);

    // Before the application is stored, and while the window goes.
    switch (message) {
        case msg::Destroy:
            platform::debug_output(FormatToString("DESTROYED HWND: %d\r\n", static_cast<int>(window)));
            return DefaultWindowProc(window, message, wParam, lParam);
        // Claims both as handled, so the default handling neither erases the background nor sets a
        // cursor.
        case msg::EraseBackground:
        case msg::SetCursor:
            return 1;
        default:
            return DefaultWindowProc(window, message, wParam, lParam);
    }
}

LResult LumoAppBase::DefaultProcessing(WindowId window, std::uint32_t message, WParam wParam, LParam lParam)
{
    return DefaultWindowProc(window, message, wParam, lParam);
}

LResult LumoAppBase::WindowProc(WindowId window, std::uint32_t message, WParam wParam, LParam lParam)
{
    if (IsQueuedMessage(message))
        return QueueMessage(window, message, wParam, lParam);

    switch (message) {
        case msg::Destroy:
            platform::debug_output(FormatToString("DESTROYED HWND: %d\r\n", static_cast<int>(window)));
            return DefaultProcessing(window, message, wParam, lParam);
        case msg::Enable:
            // IsMainWindowEnabled answers from this flag, and QueryOpen below uses it to refuse
            // restoring a disabled window.
            windowDisabled = wParam == 0;
            return DefaultProcessing(window, message, wParam, lParam);
        case msg::Paint:
            if (initialized && !windowHidden) {
                if (running)
                    RedrawScreen(nullptr);
                return 0;
            }
            return DefaultProcessing(window, message, wParam, lParam);
        case msg::QueryOpen:
            if (!IsMainWindowEnabled())
                return 0;  // stays minimised
            return DefaultProcessing(window, message, wParam, lParam);
        case msg::EraseBackground:
            return 1;
        case msg::EndSession:
            Shutdown();
            return DefaultProcessing(window, message, wParam, lParam);
        case msg::ActivateApp:
            // Updated at once, ahead of the queued message, so that code running before the main
            // loop gets there sees the right state. The invisible window does not count, and
            // during a demo real focus changes leave active alone.
            if (!playingDemo && window == mainWindow)
                active = wParam != 0;
            return QueueMessage(window, message, wParam, lParam);
        case msg::SetCursor:
            if (!windowHidden)
                ApplyCursor();
            return 1;
        case msg::NcLButtonDown: {
            // A caption drag runs inside the default handling; its time is not caught up.
            const LResult result = DefaultProcessing(window, message, wParam, lParam);
            // Must follow the default handling, which returns only when the drag is over; reset
            // any earlier, the frame timing would still include the drag.
            ResetFrameTiming();
            return result;
        }
        case msg::SysChar:
            if (SwallowSysChar(wParam))
                return 0;
            return DefaultProcessing(window, message, wParam, lParam);
        case msg::SysCommand: {
            // The system uses the low four bits of the command for itself, so they are masked off
            // before comparing: 0xF143 becomes 0xF140.
            const WParam command = wParam & 0xFFF0u;
            if (command == platform::syscommand::MonitorPower) {
                // Noted even when the request is refused below; ScreenSaverMessageFilter hands the
                // time to the filter.
                lastMonitorPowerTick = platform::tick_count();
                if (!MonitorPowerSaveAllowed())
                    return 0;
            } else if (command == platform::syscommand::ScreenSave) {
                // Answering 0 without the default handling is what refuses the request.
                if (!ScreenSaverAllowed())
                    return 0;
            }
            return DefaultProcessing(window, message, wParam, lParam);
        }
        default:
            // The number is held in a variable and so cannot be a case label. Zero means there is
            // no such message, and the check keeps message 0 from matching it.
            if (activationMessage != 0 && message == activationMessage && window == mainWindow) {
                OnActivateRequest(wParam, lParam);
                return 0;
            }
            return DefaultProcessing(window, message, wParam, lParam);
    }
}

// Tracks the modifier keys, offers key presses to the hook, feeds the demo controls and then
// queues the message for the main loop. Most messages also get their default handling at once, so
// being queued does not hold that back.
LResult LumoAppBase::QueueMessage(WindowId window, std::uint32_t message, WParam wParam, LParam lParam)
{
    // A system box runs its own message loop meanwhile; nothing waits for the game then.
    if (systemPopupActive)
        return DefaultProcessing(window, message, wParam, lParam);

    // Control and Alt are updated before the hook is asked, so it sees the state including this
    // very key. System keys count too, because keys pressed with Alt arrive as those.
    if (IsKeyMessage(message)) {
        const bool down = message == msg::KeyDown || message == msg::SysKeyDown;
        if (wParam == platform::vk::Control)
            ctrlDown = down;
        else if (wParam == platform::vk::Menu)
            altDown = down;
        if (down && InterceptKeyDown(static_cast<int>(wParam), ctrlDown, altDown))
            return 0;
    }

    // Recorded input replaces the real input: real keys only steer the playback.
    if (playingDemo) {
        // The key is not used up here: it still goes through the queueing below.
        if (message == msg::Char)
            HandleDemoPlaybackKey(wParam);
        else if (message == msg::KeyDown)
            OnDebugKeyDown(static_cast<int>(wParam));
    }

    bool queue = true;
    if (!deferredMessages.empty()) {
        // Once a Close waits, nothing more is added, so it stays the last message. Timers merge
        // only when adjacent: Timer, Timer leaves one, but Timer, MouseMove, Timer leaves both,
        // keeping their order with the input.
        const std::uint32_t last = deferredMessages.back().code;
        if (last == msg::Close) {
            queue = false;
        } else if (message == msg::Timer && last == msg::Timer) {
            queue = false;
        } else if (message == msg::SysColorChange || message == msg::DisplayChange) {
            // The whole queue is searched, and either kind stands for both: a waiting
            // SysColorChange also makes a new DisplayChange needless.
            for (const platform::Message& waiting : deferredMessages) {
                if (waiting.code == msg::SysColorChange || waiting.code == msg::DisplayChange) {
                    queue = false;
                    break;
                }
            }
        }
    }
    // A message left out here still gets its immediate handling in the switch below.
    if (queue)
        deferredMessages.push_back(platform::Message{window, message, wParam, lParam});

    switch (message) {
        case msg::Size:
            // Any other kind of size change clears the flag again.
            minimizedBySize = wParam == platform::size_kind::Minimized;
            return DefaultProcessing(window, message, wParam, lParam);
        case msg::SysKeyDown:
            // Alt+F4 closes through the default handling; other system keys stop here.
            if (wParam == platform::vk::F4)
                return DefaultProcessing(window, message, wParam, lParam);
            // The key is already in the queue; this only keeps it from the default handling.
            return 0;
        case msg::Close:
            // The queued message ends the program.
            OnCloseRequested();
            // The default handling would destroy the window right away, before the main loop
            // reaches the queued Close.
            return 0;
        default:
            return DefaultProcessing(window, message, wParam, lParam);
    }
}

// Returns true when the filter has answered the message, with the answer in result; LumoWindowProc
// goes on as usual otherwise. The context is built anew for each message, and its two times come
// from the same tick counter, so they can be compared.
bool LumoAppBase::ScreenSaverMessageFilter(platform::WindowId window, std::uint32_t message, platform::WParam wParam,
                                           platform::LParam lParam, platform::LResult& result)
{
    ScreenSaverFilter::Context context;
    context.applicationExists = true;
    context.mainWindow = mainWindow;
    context.lastMonitorPowerTick = lastMonitorPowerTick;
    context.now = platform::tick_count();
    return screenSaverFilter.Filter(context, window, message, wParam, lParam, result);
}

}  // namespace Lumo
