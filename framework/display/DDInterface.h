#pragma once
// The framework's display. It opens the screen on the main window, windowed or full screen,
// either as a 2-D display (a device with a primary surface shown in the window, a draw
// surface every frame is drawn into and two cursor save areas for the software cursor) or
// through the 3-D renderer. Each frame the draw surface is copied to the primary (windowed)
// or to the back buffer that is then flipped (full screen), with the software cursor
// composed on top. It publishes the screen's pixel format (the NativeDisplay fields and the
// saturating add tables of the surface blitters), keeps the set of surface images and
// makes their surfaces. One recursive lock, `lock`, guards all of it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/display/AppDisplay.h"
#include "framework/base/CriticalSection.h"
#include "framework/base/IntRatio.h"
#include "framework/base/ResultCodes.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDSurface.h"
#include "framework/display/DisplayClient.h"
#include "framework/display/DrawDevice.h"
#include "framework/display/NativeDisplay.h"
#include "framework/display/Rect.h"

namespace Lumo {

class BaseCursorDrawer;

// True when the primary's red mask is above its green mask and its green mask above its blue
// mask (5-6-5, 5-5-5, X8R8G8B8); rewritten whenever the display makes a surface. The packed
// blit variants depend on it. Atomic because images may make surfaces on the loading thread
// while the main thread draws.
extern std::atomic<bool> RGBOrderedDisplay;

class DDInterface : public NativeDisplay, public AppDisplay {
public:
    // `client` gives the settings and takes the reports (none: the defaults of
    // DisplaySettings). `renderer` is the 3-D renderer the display starts in 3-D mode (none:
    // a 3-D start fails with kDisplay3DFail and the application goes on in 2-D).
    explicit DDInterface(DisplayClient* client, std::unique_ptr<D3DInterface> renderer = nullptr);
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;
    ~DDInterface() override;

    // --- Start and stop ---------------------------------------------------------------------
    int Init(platform::WindowId window, bool windowedMode) override;
    void Cleanup();
    bool Choose3D();
    static std::string ResultName(int code);
    // False for a result that is not negative; otherwise records "what: error name" in
    // errorString and returns true.
    bool CheckDDResult(HRESULT hr, const char* what);

    // --- Surfaces ---------------------------------------------------------------------------
    // A surface for the display or an image; refused with DDERR_INVALIDPIXELFORMAT while the
    // primary is neither 16 nor 32 bits per pixel, and with DDERR_NOTINITIALIZED without a
    // device (3-D mode, or before a start).
    HRESULT CreateSurface(const SurfaceDesc& desc, SurfacePtr& out);
    void ClearSurface(DDSurface* target);
    void RecreateScreenImage(bool videoMemory) override;
    DDImage* GetScreenImage() override { return screenImage; }
    void AddDDImage(DDImage* image);
    void RemoveDDImage(DDImage* image);
    void Remove3DData(MemoryImage* image) override;

    // --- Frames and the cursor -------------------------------------------------------------
    bool Redraw(const Rect* area) override;
    bool SetCursorDrawer(const std::shared_ptr<BaseCursorDrawer>& drawer);
    bool SetCursorImage(Image* image) override;
    // The cursor thread's move: composes the cursor on the primary at once unless a frame
    // is being presented (which draws it at the new place).
    void SetCursorPos(int x, int y) override;
    platform::Point GetCursorDrawnPos() const override { return platform::Point{cursorDrawnX, cursorDrawnY}; }
    void SetPendingCursorPos(int x, int y) override
    {
        cursorX = x;
        cursorY = y;
    }

    // Replaces the scan-line query of the tear-avoiding split (none by default: the split
    // copies both halves at once and presentation waits for the vertical blank). The
    // function fills the beam's line and returns DD_OK, DDERR_VERTICALBLANKINPROGRESS or a
    // failure.
    using ScanLineQuery = std::function<HRESULT(std::uint32_t& line)>;
    void SetScanLineQuery(ScanLineQuery query) { scanLineQuery = std::move(query); }

    // --- The application's view -------------------------------------------------------------
    bool LockScreenImage(Image* image) override;
    void UnlockScreenImage(Image* image) override;
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    int GetDisplayWidth() const override { return displayWidth; }
    int GetDisplayHeight() const override { return displayHeight; }
    Rect GetPresentationRect() const override { return presentationRect; }
    int GetRefreshRate() const override { return static_cast<int>(refreshRate); }
    int GetMillisPerFrame() const override { return static_cast<int>(millisPerFrame); }
    bool Is3D() const override { return is3D; }
    void Set3D(bool on) override { is3D = on; }
    std::string GetErrorString() const override { return errorString; }
    void SetCursorAreaSize(int areaWidth, int areaHeight) override;
    bool FlipToSystemSurface() override;
    void RestoreDisplayMode() override;
    CriticalSection& GetLock() override { return lock; }
    const NativeDisplay* GetNativeDisplay() const override;
    D3DInterface* Get3DInterface() const override;

    // --- State (readable by others) ---------------------------------------------------------
    DisplayClient* client;
    std::unique_ptr<D3DInterface> d3d;
    bool is3D = false;
    CriticalSection lock;
    // Read by the cursor thread without the lock.
    std::atomic<bool> inRedraw{false};
    std::unique_ptr<DrawDevice> directDraw;
    SurfacePtr primarySurface;
    SurfacePtr secondarySurface;
    SurfacePtr drawSurface;
    int width = 0;
    int height = 0;
    IntRatio aspect;
    int desktopWidth = 0;
    int desktopHeight = 0;
    IntRatio desktopAspect;
    bool aspectCorrected = false;
    int displayWidth = 0;
    int displayHeight = 0;
    IntRatio displayAspect;
    Rect presentationRect;
    int fullScreenBits = 0;
    std::uint32_t refreshRate = 60;
    std::uint32_t millisPerFrame = 1000 / 60;
    int vsyncFailures = 0;
    // Saturating add tables: entry i = min(i, channel maximum), 2 x maximum + 1 entries.
    std::vector<int> rAddTable;
    std::vector<int> gAddTable;
    std::vector<int> bAddTable;
    bool initialized = false;
    platform::WindowId hwnd = 0;
    bool windowed = true;
    DDImage* screenImage = nullptr;
    // By address: looked up, and walked only to let every image forget the display.
    std::set<DDImage*> ddImages;
    bool videoMemoryScreen = false;
    int cursorAreaWidth = 64;
    int cursorAreaHeight = 64;
    // Written by the cursor thread; the drawn position is read by it without the lock.
    std::atomic<int> cursorX{0};
    std::atomic<int> cursorY{0};
    std::atomic<int> cursorDrawnX{0};
    std::atomic<int> cursorDrawnY{0};
    std::shared_ptr<BaseCursorDrawer> cursorDrawer;
    bool cursorSaved = false;
    // Set while the window shows a frame presented straight from the draw surface: the
    // primary then lags behind the window and takes the whole frame again before it is used.
    bool primaryStale = false;
    SurfacePtr oldCursorArea;
    SurfacePtr newCursorArea;
    DDImage* oldCursorAreaImage = nullptr;
    DDImage* newCursorAreaImage = nullptr;
    std::string errorString;

private:
    DisplaySettings Settings() const { return client != nullptr ? client->GetDisplaySettings() : DisplaySettings{}; }
    int InitWindowed(platform::WindowId window);
    int InitFullScreen(platform::WindowId window);
    void ApplyAspectCorrection(platform::WindowId window, const DisplaySettings& settings);
    void ReadRefreshRate();
    int CreateCursorAreas();
    int ReadPixelFormat();
    void BuildAddTables();
    bool RedrawWindowed(const Rect& dest, const Rect& src);
    bool RedrawFullScreen(const Rect& dest, const Rect& src);
    // The tear-avoiding copy of the draw surface to the primary in two halves; false when
    // the scan-line wait failed (nothing was copied then).
    bool SplitBlit(const Rect& dest, const Rect& src, HRESULT& result);
    // Shows the primary, or `frame` in the primary's window (only its part `changed` when
    // that is given and the rest is shown already).
    bool PresentPrimary(const DDSurface* frame = nullptr, const Rect* changed = nullptr);
    // Whether a windowed frame may go from the draw surface straight to the window.
    bool CanPresentDrawSurface(const Rect& dest, const Rect& src) const;

    // The software cursor (see DDCursor.cpp).
    Rect CursorRect(int px, int py) const;
    void DrawCursorAt(DDSurface* target, bool screenCoordinates);
    void RestoreCursorArea(DDSurface* target, bool screenCoordinates);
    void MoveCursor(DDSurface* target, bool screenCoordinates, int x, int y);
    bool SaveCursorBackground(DDSurface* target, const Rect& rect, DDSurface* area);
    void DrawCursorInto(DDImage* image, int x, int y);

    ScanLineQuery scanLineQuery;
    // Presentation may only happen on the thread that started the display.
    std::thread::id ownerThread_;
    bool presentVsync_ = false;
};

}  // namespace Lumo
