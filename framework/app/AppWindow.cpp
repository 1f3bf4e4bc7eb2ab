// The main window: framed and placed on the desktop in windowed mode, a borderless
// full-screen window otherwise; the start of the display on it, the screen-mode changes
// and the focus bookkeeping.
#include <algorithm>
#include <string>

#include "framework/display/AppDisplay.h"
#include "framework/app/LumoAppBase.h"
#include "framework/media/SoundManager.h"
#include "framework/base/StringUtils.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/message_pump.h"
#include "platform/screen_saver.h"
#include "platform/window.h"

namespace Lumo {

namespace {

// A remembered position keeps the window this far inside the work area.
constexpr int kWorkAreaMargin = 4;
// A framed window without a remembered position.
constexpr int kDefaultWindowPosition = 64;
// The centred window sits this far down the free vertical space.
constexpr double kVerticalPlacement = 0.382;

}  // namespace

// Replaces any earlier window, then starts the display on the new one. A failed start can come
// back here through SetWindowedMode and ChangeScreenMode; when that happens for the full-screen
// failure below, the inner call has already built the new window, and the rest of the outer call
// runs again on it.
void LumoAppBase::CreateMainWindow()
{
    if (mainWindow != 0) {
        const platform::WindowId old = mainWindow;
        // With the pointer cleared first, messages sent while the old window goes take the
        // fallback branch of LumoWindowProc and no longer reach this object.
        platform::set_window_user_data(old, nullptr);
        mainWindow = 0;
        platform::destroy_window(old);
        widgetManager->screenImage = nullptr;
    }

    // A demo plays in a framed window even when windowed is false; physicallyWindowed then tells
    // what was really built, and InitDisplay passes that to the display.
    if (playingDemo || windowed)
        CreateFramedWindow();
    else
        CreateFullScreenWindow();
    platform::set_window_user_data(mainWindow, this);

    // The display outlives its window: it is created once and only initialised again for later
    // windows, so the stored choice is read a single time.
    if (display == nullptr) {
        display = CreateDisplay();
        if (display != nullptr) {
            display->SetCursorAreaSize(cursorAreaWidth, cursorAreaHeight);
            // The stored choice is only remembered: the display starts with the wish for 3-D,
            // and a failed start falls back to 2-D.
            bool stored3D = false;
            // Without a stored value the display keeps the mode it was created with. A stored
            // false still leads to Set3D(want3D).
            if (ReadRegistryBoolean("Is3D", stored3D)) {
                if (stored3D)
                    registry3D = true;
                display->Set3D(want3D);
            }
        }
    }

    const int result = InitDisplay();
    if (windowed && result == kDisplayInvalidColorDepth) {
        if (forcedWindowed) {
            ShowErrorBoxW(GetTableText("PLEASE_SET_COLOR_DEPTH", L"Please set your desktop color depth to 16 bit."));
            ExitProgram(1);
        }
        // Set before the switch, because ChangeScreenMode then turns each wish for windowed mode
        // into full screen. A full-screen start that fails as well cannot bounce back to a window
        // and loop.
        forcedFullScreen = true;
        SetWindowedMode(false);
        return;
    }
    if (!windowed && (result == kDisplayExclusiveFail || result == kDisplayModeChangeFail)) {
        // The counterpart of forcedFullScreen: if the windowed start now fails over the colour
        // depth, the branch above ends the program instead of trying full screen again.
        forcedWindowed = true;
        SetWindowedMode(true);
    } else if (result == kDisplay3DFail || (result != kDisplayOk && display != nullptr && display->Is3D())) {
        // The renderer failed: the display restarts in 2-D, and the window still gets its
        // focus state and its update timer below (without the timer the mouse leaving the
        // window would never be noticed).
        Note3DStartFailed();
        // This starts the display a second time, in 2-D; if that fails too, Set3DMode reports it
        // as fatal.
        Set3DMode(false, true);
    } else if (result != kDisplayOk) {
        ShowFatalDisplayError(result);
    } else if (display != nullptr && display->Is3D()) {
        failed3DStart.clear();
    }

    // The new window may have gained or lost the foreground without a message reaching this
    // object, so the state is asked for. The two UpdateFocusState calls below cannot both act, as
    // the second finds hasFocus already up to date.
    const bool wasActive = active;
    active = mainWindow != 0 && platform::active_window() == mainWindow;
    minimizedBySize = false;
    if (minimized) {
        if (muteOnFocusLoss)
            Unmute(true);
        minimized = false;
        UpdateFocusState();
    }
    if (active != wasActive)
        UpdateFocusState();

    // InitDisplay dropped the images' display data and may have replaced the screen image, so both
    // are renewed and all widgets marked for drawing.
    ReapplyImageOptions();
    widgetManager->screenImage = display != nullptr ? display->GetScreenImage() : nullptr;
    widgetManager->MarkTreeDirty();

    platform::set_timer(mainWindow, kUpdateTimerId, static_cast<std::uint32_t>(frameTime));
    // Comes after the window is built, since ScreenSaverAllowed depends on physicallyWindowed.
    ApplyIdleActions();
}

// The window is created at a default place and moved afterwards, because its frame can only be
// measured once it exists.
void LumoAppBase::CreateFramedWindow()
{
    platform::WindowDesc desc;
    desc.title = WideToUtf8(title);
    desc.client = platform::Size{width, height};
    desc.style = platform::WindowStyle::Framed;
    desc.maximize_box = allowMaximize;
    desc.double_clicks = true;
    desc.position = platform::Point{kDefaultWindowPosition, kDefaultWindowPosition};
    desc.proc = &LumoAppBase::LumoWindowProc;
    mainWindow = platform::create_window(desc);
    physicallyWindowed = true;
    if (mainWindow == 0)
        return;

    // Positions are those of the outer window; the platform places client areas.
    const platform::FrameInsets frame = platform::window_frame(mainWindow);
    const int outerWidth = width + frame.left + frame.right;
    const int outerHeight = height + frame.top + frame.bottom;
    const platform::Rect work = platform::desktop_work_area();
    int x = kDefaultWindowPosition;
    int y = kDefaultWindowPosition;
    // -1 in preferredX alone means that no position is remembered. A 640 high window in a work
    // area 1040 high then gets 400 * 0.382, cut to 152 pixels, above it.
    if (preferredX == -1) {
        x = work.x + (work.width - outerWidth) / 2;
        y = work.y + static_cast<int>((work.height - outerHeight) * kVerticalPlacement);
    } else {
        // The near edges are applied first and the far edges last, so the far ones win for a
        // window larger than the work area. With a work area from 0 to 1920 and an outer width of
        // 816, a remembered 1500 would end at 2316 and becomes 1920 - 816 - 4 = 1100.
        x = std::max(preferredX, work.x + kWorkAreaMargin);
        y = std::max(preferredY, work.y + kWorkAreaMargin);
        if (x + outerWidth >= work.right() - kWorkAreaMargin)
            x = work.right() - outerWidth - kWorkAreaMargin;
        if (y + outerHeight >= work.bottom() - kWorkAreaMargin)
            y = work.bottom() - outerHeight - kWorkAreaMargin;
    }
    platform::set_window_position(mainWindow, platform::Point{x + frame.left, y + frame.top});
}

void LumoAppBase::CreateFullScreenWindow()
{
    platform::WindowDesc desc;
    desc.title = WideToUtf8(title);
    desc.client = platform::Size{width, height};
    desc.style = platform::WindowStyle::Borderless;
    desc.position = platform::Point{0, 0};
    desc.double_clicks = true;
    desc.proc = &LumoAppBase::LumoWindowProc;
    // The drawing is scaled over the desktop with bars beside it; the platform maps the mouse
    // back onto the drawing as in a framed window.
    desc.scalable = true;
    mainWindow = platform::create_window(desc);
    physicallyWindowed = false;
    if (mainWindow != 0)
        platform::set_fullscreen(mainWindow, true);
}

// Ends the program with code 1. The display may be null here, when CreateDisplay gave none; the
// message then carries just the name of the result.
void LumoAppBase::ShowFatalDisplayError(int result)
{
    std::wstring text = GetTableText("FAILED_INIT_DIRECTDRAW", L"Failed to initialize DirectDraw: ");
    text += WidenString(DisplayResultName(result));
    text += L" ";
    text += WidenString(display != nullptr ? display->GetErrorString() : std::string());
    ShowErrorBoxW(text);
    ExitProgram(1);
}

// Shared by CreateMainWindow and Set3DMode. On failure it returns before the drawing rectangle,
// the mouse mapping and OnAfterDisplayInit, which need a working display; the caller chooses the
// fallback.
int LumoAppBase::InitDisplay()
{
    OnBeforeDisplayInit();
    DeleteImagesDisplayData();
    if (display == nullptr)
        return kDisplayCreateFail;
    const int result = display->Init(mainWindow, physicallyWindowed);
    TakeDisplayRefreshRate();
    if (result != kDisplayOk)
        return result;
    const int drawWidth = display->GetWidth();
    const int drawHeight = display->GetHeight();
    // Centres the drawing in the application's area: 640 by 480 within 800 by 600 starts at 80,
    // 60.
    widgetDrawRect = Rect((width - drawWidth) / 2, (height - drawHeight) / 2, drawWidth, drawHeight);
    widgetManager->SetMouseRects(widgetDrawRect, display->GetPresentationRect());
    OnAfterDisplayInit();
    return kDisplayOk;
}

void LumoAppBase::TakeDisplayRefreshRate()
{
    if (display != nullptr)
        refreshRate = display->GetRefreshRate();
    if (recordingDemo)
        RecordDemoScreenMode();
}

// Does nothing when the display is already in the wanted mode. With restart false only the wish is
// set, and the caller must initialise the display itself, as ChangeScreenMode does through
// CreateMainWindow.
void LumoAppBase::Set3DMode(bool on, bool restart)
{
    if (display == nullptr || display->Is3D() == on)
        return;
    mode3DChanged = true;
    display->Set3D(on);
    want3D = on;
    if (!restart)
        return;
    const int result = InitDisplay();
    if (on && result != kDisplayOk) {
        // The 3-D renderer failed: fall back to 2-D.
        Note3DStartFailed();
        // The nested call passes false, so it cannot enter this branch again.
        Set3DMode(false, true);
        return;
    }
    if (on)
        failed3DStart.clear();
    if (result != kDisplayOk)
        ShowFatalDisplayError(result);
    ReapplyImageOptions();
    widgetManager->screenImage = display->GetScreenImage();
    widgetManager->MarkTreeDirty();
}

void LumoAppBase::Note3DStartFailed()
{
    const std::string text = display != nullptr ? display->GetErrorString() : std::string();
    // The text must not be empty, since an empty failed3DStart is how a good 3-D start is noted.
    failed3DStart = text.empty() ? std::string("3D init error") : text;
}

void LumoAppBase::ChangeScreenMode(bool toWindowed, bool use3D, bool force)
{
    if (forcedFullScreen)
        toWindowed = false;
    // When the window can stay, only the renderer changes, and it restarts at once. force rebuilds
    // the window even in the same mode.
    if (toWindowed == windowed && !force) {
        Set3DMode(use3D, true);
        return;
    }
    Set3DMode(use3D, false);
    // Must be set before CreateMainWindow, which picks the kind of window by it.
    windowed = toWindowed;
    CreateMainWindow();
    if (mainWindow == 0)
        return;
    platform::show_window(mainWindow);
    // While a web page opens the browser keeps the foreground.
    if (!urlPending)
        platform::activate_window(mainWindow);
    // windowed is passed rather than toWindowed, because CreateMainWindow may have fallen back to
    // the other mode.
    if (soundManager != nullptr)
        soundManager->SetOwnerWindow(mainWindow, windowed);
}

void LumoAppBase::SetWindowedMode(bool toWindowed) { ChangeScreenMode(toWindowed, Is3DAccelerated(), false); }

void LumoAppBase::ReapplyScreenMode() { ChangeScreenMode(windowed, Is3DAccelerated(), true); }

void LumoAppBase::UseVideoMemoryScreen(bool on)
{
    if (on == videoMemoryScreen)
        return;
    videoMemoryScreen = on;
    if (display == nullptr)
        return;
    display->RecreateScreenImage(on);
    // The old image may be gone after the recreation, so the widgets' pointer is renewed before
    // anything is drawn.
    widgetManager->screenImage = display->GetScreenImage();
    widgetManager->MarkTreeDirty();
}

void LumoAppBase::HideMainWindow()
{
    SetMusicVolume(0.0);
    if (mainWindow != 0)
        platform::hide_window(mainWindow);
    // From now on WindowProc leaves painting to the default handling and no longer applies the
    // cursor, which is why ApplyCursor is called here once more, after the flag is set.
    windowHidden = true;
    ApplyCursor();
}

bool LumoAppBase::IsMainWindowEnabled() { return !windowDisabled; }

void LumoAppBase::OnActivateRequest(platform::WParam wParam, platform::LParam)
{
    if (wParam != 0 || mainWindow == 0)
        return;
    if (platform::is_window_minimized(mainWindow))
        platform::restore_window(mainWindow);
    platform::activate_window(mainWindow);
}

bool LumoAppBase::SwallowSysChar(platform::WParam ch)
{
    // Only A to Z are lowered, so 'R' (82) becomes 'r' (114) and Alt+R works with or without
    // Shift. For this key and Alt+Enter WindowProc skips the default handling.
    const platform::WParam lower = (ch >= 'A' && ch <= 'Z') ? ch + ('a' - 'A') : ch;
    return lower == '\r' || lower == 'r';
}

// False lets QueueMessage go on with the key; true would drop it before it is queued.
bool LumoAppBase::InterceptKeyDown(int, bool, bool) { return false; }

// Focus means active and not minimised. Only a change is acted on, so repeated calls do not stack
// automatic mutes.
void LumoAppBase::UpdateFocusState()
{
    const bool newFocus = active && !minimized;
    if (newFocus == hasFocus)
        return;
    hasFocus = newFocus;
    if (hasFocus) {
        if (muteOnFocusLoss)
            Unmute(true);
        widgetManager->OnAppActivated();
        OnGotFocus();
    } else {
        if (muteOnFocusLoss)
            Mute(true);
        widgetManager->OnAppDeactivated();
        OnLostFocus();
        // The release of a button held now may go to another window, so capture and pressed widget
        // are let go here.
        platform::release_mouse_capture();
        widgetManager->ReleasePressedWidget();
    }
}

bool LumoAppBase::ScreenSaverAllowed() const { return loadingCompleted && physicallyWindowed; }

bool LumoAppBase::MonitorPowerSaveAllowed() const { return allowMonitorPowerSave && loadingCompleted; }

// Has to be called again whenever loading, the window kind or the power setting changes, as the
// platform is told the answers in advance.
void LumoAppBase::ApplyIdleActions()
{
    platform::IdleActions allowed;
    // A screen-saver run is the saver itself: its message filter refuses the desktop's.
    allowed.screen_saver = !screenSaverMode && ScreenSaverAllowed();
    allowed.monitor_power_save = MonitorPowerSaveAllowed();
    platform::allow_idle_actions(allowed);
}

// A key released while another window has the focus sends no key-up here and would otherwise seem
// held for good.
void LumoAppBase::ClearKeyStates()
{
    widgetManager->keysHeld.fill(false);
    ctrlDown = false;
    altDown = false;
}

}  // namespace Lumo
