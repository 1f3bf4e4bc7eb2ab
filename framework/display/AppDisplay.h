#pragma once
// The display as the application object drives it: started (and restarted) on the main
// window, it owns the screen image the widget tree draws into and presents that image in
// the window. The display proper implements this; tests use small fakes.
#include <string>

#include "framework/base/CriticalSection.h"
#include "framework/display/Rect.h"
#include "platform/geometry.h"
#include "platform/window_messages.h"

namespace Lumo {

class D3DInterface;
class Image;
class MemoryImage;
struct NativeDisplay;

// Results of AppDisplay::Init.
enum DisplayResult : int {
    kDisplayOk = 0,
    kDisplayFail = 1,               // a helper object (the clipper) could not be made
    kDisplayCreateFail = 2,         // the display object could not be made
    kDisplaySurfaceFail = 3,        // a surface could not be made
    kDisplayExclusiveFail = 4,      // full screen: exclusive access refused
    kDisplayModeChangeFail = 5,     // full screen: the mode could not be set
    kDisplayInvalidColorDepth = 6,  // the desktop's colour depth rules out windowed mode
    kDisplay3DFail = 7,             // the 3-D renderer could not start
};

// "RESULT_OK" ... "RESULT_INVALID_COLORDEPTH" for 0 to 6, "RESULT_UNKNOWN" for anything
// else (the 3-D failure included).
std::string DisplayResultName(int result);

class AppDisplay {
public:
    virtual ~AppDisplay() = default;

    // Starts the display on the window, windowed or full screen; a running display is
    // stopped first, so this is also the restart. One of DisplayResult.
    virtual int Init(platform::WindowId window, bool windowed) = 0;
    // Presents the screen image (the whole drawing area when `area` is null). False when
    // the frame could not be shown; the application then restarts the display.
    virtual bool Redraw(const Rect* area) = 0;

    // The image each frame is drawn into; replaced by every Init and RecreateScreenImage.
    virtual Image* GetScreenImage() = 0;
    virtual void RecreateScreenImage(bool videoMemory) = 0;
    // Brackets a whole redraw of the screen image: locks the surface behind it when it
    // has one. False when nothing was locked (no unlock follows then).
    virtual bool LockScreenImage(Image* screenImage) = 0;
    virtual void UnlockScreenImage(Image* screenImage) = 0;

    // Size of the drawing area (it may differ from the application's under aspect
    // correction), size of the client area that shows it, and where the drawing area
    // lies inside that client area.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetDisplayWidth() const = 0;
    virtual int GetDisplayHeight() const = 0;
    virtual Rect GetPresentationRect() const = 0;

    // Refresh rate in hertz and the frame period (1000 / rate, integer division).
    virtual int GetRefreshRate() const = 0;
    virtual int GetMillisPerFrame() const = 0;

    // The 3-D renderer wish: read and set before Init; Init may clear it.
    virtual bool Is3D() const = 0;
    virtual void Set3D(bool on) = 0;
    // Text of the last failure (empty when there was none).
    virtual std::string GetErrorString() const = 0;

    // Size of the software cursor's save areas, given right after construction.
    virtual void SetCursorAreaSize(int areaWidth, int areaHeight) = 0;
    // The software cursor image (null: the software cursor is off). False when nothing
    // changed.
    virtual bool SetCursorImage(Image* image) = 0;

    // The software cursor as the cursor thread moves it: where it was last drawn, the place
    // the next frame draws it at, and a move drawn at once (unless a frame is being
    // presented, which then draws it at the new place). These may be called from the cursor
    // thread. A display without a software cursor ignores them.
    virtual platform::Point GetCursorDrawnPos() const { return platform::Point{}; }
    virtual void SetPendingCursorPos(int, int) {}
    virtual void SetCursorPos(int, int) {}

    // Full screen only: shows the desktop's own surface so a system box can appear over
    // the game (false when there is nothing to flip), and gives the desktop its mode back
    // at shutdown.
    virtual bool FlipToSystemSurface() = 0;
    virtual void RestoreDisplayMode() = 0;

    // The display lock: guards the display, its images and the application's image sets.
    virtual CriticalSection& GetLock() = 0;
    // The pixel layout while started, else null; the 3-D renderer while it runs, else null.
    virtual const NativeDisplay* GetNativeDisplay() const = 0;
    virtual D3DInterface* Get3DInterface() const = 0;
    // Drops an image's 3-D texture data.
    virtual void Remove3DData(MemoryImage* image) = 0;
};

}  // namespace Lumo
