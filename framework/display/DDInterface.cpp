// Start, stop and frame presentation of the display.
#include "framework/display/DDInterface.h"

#include <algorithm>
#include <mutex>

#include "framework/base/Diagnostics.h"
#include "framework/base/FormatString.h"
#include "framework/display/CursorDrawer.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/Graphics.h"
#include "platform/clock.h"
#include "platform/presentation.h"
#include "platform/window.h"

namespace Lumo {

// Blits read this to decide whether the packed rules fit; false selects the general ones. It is
// set again when the pixel format is read and whenever a surface is made while a primary exists.
std::atomic<bool> RGBOrderedDisplay{false};

namespace {

// The longest a scan-line wait may spin before the split is given up for this frame, in the
// time that goes on (pace_tick_count: a demo's clock stands still between updates).
constexpr std::uint32_t kScanLineWaitLimitMs = 200;
// Frames in a row whose scan-line wait failed before the display stops trying.
constexpr int kVsyncFailureLimit = 3;

// Lowest set bit and number of bits from there to the highest set bit.
void ChannelLayout(std::uint32_t mask, std::uint32_t& shift, std::uint32_t& bits)
{
    // An empty mask leaves shift and bits as they were; without the check the loop below would
    // shift past the mask's width, which C++ does not define.
    if (mask == 0)
        return;
    shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    bits = 0;
    // The mask 0x07E0 gives shift 5 and leaves 0x3F, which is non-zero for i from 0 to 5, so bits
    // ends at 6. Unset bits inside the mask count as well.
    for (std::uint32_t i = 0; i < 32 && shift + i < 32; ++i) {
        if ((mask >> (shift + i)) != 0)
            bits = i + 1;
    }
}

// Maps the sum of two channel values to the value to store, capped at the channel's maximum. Five
// bits give 63 entries, 0 to 62, and entry 40 holds 31.
std::vector<int> AddTable(std::uint32_t bits)
{
    const int max = static_cast<int>((1u << std::min<std::uint32_t>(bits, 16)) - 1);
    std::vector<int> table(static_cast<std::size_t>(2 * max + 1));
    for (int i = 0; i <= 2 * max; ++i)
        table[static_cast<std::size_t>(i)] = std::min(i, max);
    return table;
}

SurfaceDesc OffscreenDesc(int width, int height, std::uint32_t memory)
{
    SurfaceDesc desc;
    desc.flags = kDescCaps | kDescHeight | kDescWidth;
    desc.caps = kCapsOffscreenPlain | memory;
    desc.width = width;
    desc.height = height;
    return desc;
}

}  // namespace

// Owns the renderer but not the client, which must outlive the calls made through it. The display
// itself is built later, by Init.
DDInterface::DDInterface(DisplayClient* displayClient, std::unique_ptr<D3DInterface> renderer)
    : client(displayClient), d3d(std::move(renderer))
{
    const DisplaySettings settings = Settings();
    cursorAreaWidth = settings.cursorAreaWidth;
    cursorAreaHeight = settings.cursorAreaHeight;
}

DDInterface::~DDInterface()
{
    rAddTable.clear();
    gAddTable.clear();
    bAddTable.clear();
    // Runs while the renderer still exists, because it calls the renderer's own cleanup first.
    Cleanup();
    d3d.reset();
    cursorDrawer.reset();
    errorString.clear();
    // Images that outlive the display keep their pixels and forget it.
    std::lock_guard<CriticalSection> guard(lock);
    for (DDImage* image : ddImages)
        image->display = nullptr;
    ddImages.clear();
}

std::string DDInterface::ResultName(int code) { return DisplayResultName(code); }

// Returns true on failure, so a caller leaves when it holds. The failed step and the result's name
// go into errorString; a success leaves an older text there.
bool DDInterface::CheckDDResult(HRESULT hr, const char* what)
{
    if (!Failed(hr))
        return false;
    errorString = FormatToString("%s: %s", what, DirectXErrorName(hr).c_str());
    return true;
}

bool DDInterface::Choose3D()
{
    is3D = Settings().want3D;
    return true;
}

// --- Start ------------------------------------------------------------------------------------

int DDInterface::Init(platform::WindowId window, bool windowedMode)
{
    // Cleanup, CreateSurface and RecreateScreenImage take this lock again on the same thread, so
    // it must be one that a thread can hold more than once.
    std::lock_guard<CriticalSection> guard(lock);
    // Stays false until the last step. A start that fails part of the way leaves what it has made
    // for the next Cleanup, and Redraw refuses to run meanwhile.
    initialized = false;
    Cleanup();
    Choose3D();
    ownerThread_ = std::this_thread::get_id();

    // In 3-D mode no device is made and this stays DD_OK; the later steps test directDraw for
    // that. A failure is reported further down, once the sizes are filled in.
    HRESULT created = DD_OK;
    if (!is3D)
        created = DrawDevice::Create(directDraw);
    if (client != nullptr)
        client->On3DModeChosen();

    // Read after the client's callback, so that settings it changes there count.
    const DisplaySettings settings = Settings();
    hwnd = window;
    width = settings.width;
    height = settings.height;
    aspect.ReduceRatio(width, height);
    const platform::Size desktop = platform::desktop_size();
    desktopWidth = desktop.width;
    desktopHeight = desktop.height;
    desktopAspect.ReduceRatio(desktopWidth, desktopHeight);
    displayWidth = width;
    displayHeight = height;
    displayAspect = aspect;
    presentationRect = Rect(0, 0, width, height);
    fullScreenBits = settings.fullScreenBits;
    windowed = windowedMode;
    cursorSaved = false;
    DebugPrint(L"Application requests %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(width),
               static_cast<unsigned long>(height), aspect.numerator, aspect.denominator);
    if (CheckDDResult(created, "DirectDrawCreate"))
        return kDisplayCreateFail;

    // From here the order matters: the primary made here supplies the pixel format, the format
    // supplies the add tables' sizes, and the renderer starts last, when the sizes, format and
    // screen image exist.
    const int started = windowed ? InitWindowed(window) : InitFullScreen(window);
    if (started != kDisplayOk)
        return started;

    DebugPrint(L"Draw buffer is       %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(width),
               static_cast<unsigned long>(height), aspect.numerator, aspect.denominator);
    ReadRefreshRate();
    if (!is3D) {
        const int areas = CreateCursorAreas();
        if (areas != kDisplayOk)
            return areas;
    }
    const int format = ReadPixelFormat();
    if (format != kDisplayOk)
        return format;
    BuildAddTables();
    RecreateScreenImage(videoMemoryScreen);

    if (is3D) {
        if (d3d == nullptr || !d3d->Init(this)) {
            errorString = "3D init error: " + (d3d != nullptr ? d3d->GetLastErrorText() : std::string("no renderer"));
            return kDisplay3DFail;
        }
    }
    initialized = true;
    return kDisplayOk;
}

int DDInterface::InitWindowed(platform::WindowId window)
{
    // Aspect correction runs before the surfaces are made, because it can change the width the
    // draw surface is created with.
    if (client != nullptr) {
        const DisplaySettings settings = Settings();
        DebugPrint(L"Hack aspect is                   [%2d:%2d]\n", settings.aspectRatio.numerator,
                   settings.aspectRatio.denominator);
        ApplyAspectCorrection(window, settings);
    }
    DebugPrint(L"Window is            %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(displayWidth),
               static_cast<unsigned long>(displayHeight), displayAspect.numerator, displayAspect.denominator);
    if (!directDraw)
        return kDisplayOk;

    directDraw->SetCooperativeLevel(window, kLevelNormal);
    SurfaceDesc primary;
    primary.flags = kDescCaps;
    primary.caps = kCapsPrimary;
    HRESULT hr = CreateSurface(primary, primarySurface);
    // CreateSurface gives this result when the primary has neither 16 nor 32 bits, which is
    // reported as a wrong colour depth rather than a failed surface.
    if (hr == DDERR_INVALIDPIXELFORMAT)
        return kDisplayInvalidColorDepth;
    if (CheckDDResult(hr, "CreateSurface Windowed Primary"))
        return kDisplaySurfaceFail;
    // The frame is drawn where the window system can show it without a copy, when it can.
    hr = CreateSurface(OffscreenDesc(width, height, kCapsSystemMemory | kCapsShownInWindow), drawSurface);
    if (CheckDDResult(hr, "CreateSurface Windowed DrawSurface"))
        return kDisplaySurfaceFail;
    // The clipper: the primary is shown in (and clipped to) the window.
    primarySurface->SetWindow(window);
    return kDisplayOk;
}

// Widens the window to the wanted aspect ratio while the height stays. It then either enlarges the
// drawing area to match or centres it.
void DDInterface::ApplyAspectCorrection(platform::WindowId window, const DisplaySettings& settings)
{
    if (!settings.aspectCorrection)
        return;
    const std::int64_t n = settings.aspectRatio.numerator;
    const std::int64_t d = settings.aspectRatio.denominator;
    if (n <= 0 || d <= 0 || aspect.denominator == 0)
        return;
    const std::int64_t an = aspect.numerator;
    const std::int64_t ad = aspect.denominator;
    // Corrects only when the application's ratio is narrower than the wanted one: 4:3 against 16:9
    // gives 4 * 9 / 3 = 12, less than 16. The other way round neither test holds and nothing
    // changes.
    if (!(an * d / ad < n || an < n * ad / d))
        return;
    aspectCorrected = true;
    displayWidth = static_cast<int>(std::int64_t{height} * n / d);
    displayHeight = height;
    displayAspect.numerator = static_cast<std::int32_t>(n);
    displayAspect.denominator = static_cast<std::int32_t>(d);

    // Grow the window around its client area; the corner does not leave the desktop.
    const platform::Point origin = platform::window_position(window);
    // Half of the growth goes to either side: a width of 640 widened to 853 moves the corner 106
    // to the left.
    platform::Point moved{origin.x - (displayWidth - width) / 2, origin.y - (displayHeight - height) / 2};
    const platform::FrameInsets frame = platform::window_frame(window);
    // The frame's corner is what must stay at 0 or above: with a left frame of 8, an x of -10
    // becomes -18, then 0, then 8.
    moved.x = std::max(moved.x - frame.left, 0) + frame.left;
    moved.y = std::max(moved.y - frame.top, 0) + frame.top;
    platform::set_client_size(window, platform::Size{displayWidth, displayHeight});
    platform::set_window_position(window, moved);

    // With stretching, the drawing area takes the wide size. Without it the picture keeps its
    // width and is centred, 106 in from the left for 640 in 853.
    if (settings.aspectStretch) {
        width = displayWidth;
        height = displayHeight;
        aspect = displayAspect;
        presentationRect = Rect(0, 0, displayWidth, displayHeight);
    } else {
        presentationRect = Rect((displayWidth - width) / 2, 0, width, height);
    }
}

int DDInterface::InitFullScreen(platform::WindowId window)
{
    DebugPrint(L"Desktop is           %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(desktopWidth),
               static_cast<unsigned long>(desktopHeight), desktopAspect.numerator, desktopAspect.denominator);
    DebugPrint(L"Display is           %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(displayWidth),
               static_cast<unsigned long>(displayHeight), displayAspect.numerator, displayAspect.denominator);
    if (directDraw) {
        // The exclusive level has to come before the mode change, and the mode before the primary,
        // whose format follows it.
        if (CheckDDResult(directDraw->SetCooperativeLevel(window, kLevelFullScreen | kLevelExclusive),
                          "SetCooperativeLevel FullScreen"))
            return kDisplayExclusiveFail;
        if (CheckDDResult(directDraw->SetDisplayMode(displayWidth, displayHeight, fullScreenBits),
                          "SetDisplayMode FullScreen"))
            return kDisplayModeChangeFail;
        SurfaceDesc primary;
        primary.flags = kDescCaps | kDescBackBufferCount;
        primary.caps = kCapsPrimary | kCapsFlip | kCapsComplex;
        primary.backBufferCount = 1;
        if (CheckDDResult(CreateSurface(primary, primarySurface), "CreateSurface FullScreen Primary"))
            return kDisplaySurfaceFail;
        secondarySurface = primarySurface->GetAttachedBackBuffer();
        // DDERR_NOTFOUND is a failure code, so CheckDDResult is called here for the text it
        // stores, and the test holds whenever the back buffer is missing.
        if (!secondarySurface && CheckDDResult(DDERR_NOTFOUND, "GetAttachedSurface"))
            return kDisplaySurfaceFail;
    }
    // Blackens the areas beside a picture narrower than the display, which the frames do not
    // cover. ClearSurface skips null, as in 3-D mode.
    if (aspectCorrected) {
        ClearSurface(primarySurface.get());
        ClearSurface(secondarySurface.get());
    }
    if (directDraw) {
        if (CheckDDResult(CreateSurface(OffscreenDesc(width, height, kCapsSystemMemory), drawSurface),
                          "CreateSurface FullScreen DrawSurface"))
            return kDisplaySurfaceFail;
        primarySurface->SetWindow(window);
        // Frames are then copied to the primary and not flipped, so the surface the window system
        // draws on is brought to the front.
        if (!Settings().fullScreenPageFlip)
            directDraw->FlipToGDISurface();
    }
    return kDisplayOk;
}

void DDInterface::ReadRefreshRate()
{
    // The rate ends between 60 and 100 whatever the monitor reports, and the client is told when
    // it had to be forced. In 3-D mode nothing is asked and the earlier value is checked.
    bool broken = false;
    if (directDraw) {
        std::uint32_t hertz = 0;
        if (Failed(directDraw->GetMonitorFrequency(hertz)) || hertz < 60) {
            broken = true;
            hertz = 60;
        }
        refreshRate = hertz;
    }
    if (refreshRate < 60) {
        broken = true;
        refreshRate = 60;
    } else if (refreshRate > 100) {
        broken = true;
        refreshRate = 100;
    }
    if (broken && client != nullptr)
        client->OnVSyncBroken();
    // The division truncates: 60 gives 16 and 100 gives 10. The limits above rule out a zero rate.
    millisPerFrame = 1000 / refreshRate;
}

int DDInterface::CreateCursorAreas()
{
    const SurfaceDesc desc = OffscreenDesc(cursorAreaWidth, cursorAreaHeight, kCapsSystemMemory);
    if (CheckDDResult(CreateSurface(desc, oldCursorArea), "CreateSurface OldCursorArea"))
        return kDisplaySurfaceFail;
    if (CheckDDResult(CreateSurface(desc, newCursorArea), "CreateSurface NewCursorArea"))
        return kDisplaySurfaceFail;
    oldCursorAreaImage = new DDImage(this);
    oldCursorAreaImage->SetSurface(oldCursorArea);
    // With no alpha flagged, blits onto the area go to its surface and not to a memory copy.
    oldCursorAreaImage->ForceAlphaFlags(false, false);
    newCursorAreaImage = new DDImage(this);
    newCursorAreaImage->SetSurface(newCursorArea);
    newCursorAreaImage->ForceAlphaFlags(false, false);
    return kDisplayOk;
}

int DDInterface::ReadPixelFormat()
{
    if (!is3D && primarySurface) {
        const SurfaceDesc desc = primarySurface->GetSurfaceDesc();
        const std::uint32_t bits = desc.pixelFormat.bitCount;
        if (bits != 16 && bits != 32)
            return kDisplayInvalidColorDepth;
        bitsPerPixel = bits;
        rMask = desc.pixelFormat.rMask;
        gMask = desc.pixelFormat.gMask;
        bMask = desc.pixelFormat.bMask;
    } else {
        bitsPerPixel = 32;
        rMask = 0x00FF0000;
        gMask = 0x0000FF00;
        bMask = 0x000000FF;
    }
    ChannelLayout(rMask, rShift, rBits);
    ChannelLayout(gMask, gShift, gBits);
    ChannelLayout(bMask, bShift, bBits);
    RGBOrderedDisplay = bMask < gMask && gMask < rMask;
    return kDisplayOk;
}

void DDInterface::BuildAddTables()
{
    rAddTable = AddTable(rBits);
    gAddTable = AddTable(gBits);
    bAddTable = AddTable(bBits);
}

// --- Stop -------------------------------------------------------------------------------------

void DDInterface::Cleanup()
{
    // Takes things down in order of dependence: the renderer, the images, the surfaces they wrap,
    // then the device. Pointers are nulled on the way, so a second run finds nothing to free.
    std::lock_guard<CriticalSection> guard(lock);
    initialized = false;
    if (d3d != nullptr)
        d3d->Cleanup();
    delete oldCursorAreaImage;
    oldCursorAreaImage = nullptr;
    delete newCursorAreaImage;
    newCursorAreaImage = nullptr;
    oldCursorArea.reset();
    newCursorArea.reset();
    delete screenImage;
    screenImage = nullptr;
    drawSurface.reset();
    secondarySurface.reset();
    primarySurface.reset();
    if (directDraw) {
        directDraw->SetCooperativeLevel(hwnd, kLevelNormal);
        directDraw.reset();
    }
    cursorSaved = false;
    primaryStale = false;
}

// --- Surfaces ---------------------------------------------------------------------------------

HRESULT DDInterface::CreateSurface(const SurfaceDesc& desc, SurfacePtr& out)
{
    std::lock_guard<CriticalSection> guard(lock);
    // Emptied first, so a failure leaves no old surface behind. For a primary made anew this also
    // lets go of the reference to the former one before its replacement is created.
    out.reset();
    if (!directDraw)
        return DDERR_NOTINITIALIZED;
    const HRESULT hr = directDraw->CreateSurface(desc, out);
    if (Failed(hr))
        return hr;
    // The primary just made is checked by the same test as every later surface.
    const DDSurface* primary = (desc.caps & kCapsPrimary) != 0 ? out.get() : primarySurface.get();
    if (primary == nullptr)
        return hr;
    const SurfaceDesc format = primary->GetSurfaceDesc();
    RGBOrderedDisplay = format.pixelFormat.bMask < format.pixelFormat.gMask &&
                        format.pixelFormat.gMask < format.pixelFormat.rMask;
    if (format.pixelFormat.bitCount != 16 && format.pixelFormat.bitCount != 32) {
        out.reset();
        return DDERR_INVALIDPIXELFORMAT;
    }
    return hr;
}

void DDInterface::ClearSurface(DDSurface* target)
{
    if (target == nullptr)
        return;
    SurfaceDesc desc;
    if (Failed(target->Lock(desc)))
        return;
    // Clears the visible pixels row by row and leaves the padding up to the pitch alone: 640
    // pixels of 16 bits are 1280 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(desc.pixelFormat.bitCount / 8) *
                                 static_cast<std::size_t>(desc.width);
    for (int y = 0; y < desc.height; ++y)
        std::fill_n(desc.bits + static_cast<std::ptrdiff_t>(y) * desc.pitch, rowBytes, std::uint8_t{0});
    target->Unlock();
}

void DDInterface::RecreateScreenImage(bool videoMemory)
{
    std::lock_guard<CriticalSection> guard(lock);
    videoMemoryScreen = videoMemory;
    // In 3-D mode the image is given no surface, and noSoftwareDraw tells software blits to leave
    // it alone.
    if (is3D) {
        delete screenImage;
        screenImage = new DDImage(this);
        screenImage->CreateEmpty(width, height);
        screenImage->noSoftwareDraw = true;
        screenImage->videoMemory = true;
        screenImage->ForceAlphaFlags(false, false);
        return;
    }
    // A full-screen start already has a back buffer here. In a window one is made in video memory,
    // and a failure falls back to the draw surface.
    if (!secondarySurface && videoMemoryScreen) {
        if (Failed(CreateSurface(OffscreenDesc(width, height, kCapsVideoMemory), secondarySurface))) {
            secondarySurface.reset();
            videoMemoryScreen = false;
        }
    }
    delete screenImage;
    screenImage = new DDImage(this);
    const SurfacePtr& wrapped = videoMemoryScreen ? secondarySurface : drawSurface;
    if (wrapped)
        screenImage->SetSurface(wrapped);
    else
        screenImage->CreateEmpty(width, height);
    screenImage->noSoftwareDraw = videoMemoryScreen;
    screenImage->videoMemory = videoMemoryScreen;
    screenImage->ForceAlphaFlags(false, false);
}

void DDInterface::AddDDImage(DDImage* image)
{
    std::lock_guard<CriticalSection> guard(lock);
    // The set holds images that are not owned; the destructor walks it to clear their display
    // pointers, so an image has to be taken out before it dies.
    ddImages.insert(image);
}

void DDInterface::RemoveDDImage(DDImage* image)
{
    std::lock_guard<CriticalSection> guard(lock);
    ddImages.erase(image);
}

void DDInterface::Remove3DData(MemoryImage* image)
{
    if (d3d != nullptr)
        d3d->RemoveTextureData(image);
}

// --- The application's view -----------------------------------------------------------------

bool DDInterface::LockScreenImage(Image* image)
{
    auto* target = dynamic_cast<DDImage*>(image);
    // Refuses images of another kind and images without a surface. A lock that succeeds needs a
    // matching UnlockScreenImage.
    return target != nullptr && target->surface != nullptr && target->LockSurface();
}

void DDInterface::UnlockScreenImage(Image* image)
{
    if (auto* target = dynamic_cast<DDImage*>(image))
        target->UnlockSurface();
}

void DDInterface::SetCursorAreaSize(int areaWidth, int areaHeight)
{
    // Stored for later: the areas keep their size until CreateCursorAreas runs in the next Init.
    cursorAreaWidth = areaWidth;
    cursorAreaHeight = areaHeight;
}

bool DDInterface::FlipToSystemSurface()
{
    return !windowed && directDraw && Succeeded(directDraw->FlipToGDISurface());
}

void DDInterface::RestoreDisplayMode()
{
    if (directDraw)
        directDraw->RestoreDisplayMode();
}

const NativeDisplay* DDInterface::GetNativeDisplay() const { return bitsPerPixel != 0 ? this : nullptr; }

D3DInterface* DDInterface::Get3DInterface() const { return is3D && d3d != nullptr && d3d->HasDevice() ? d3d.get() : nullptr; }

// --- Frames -----------------------------------------------------------------------------------

bool DDInterface::PresentPrimary(const DDSurface* frame, const Rect* changed)
{
    // Reports success without showing anything on another thread or without a primary, so such a
    // call is not taken for a lost surface.
    if (std::this_thread::get_id() != ownerThread_ || !primarySurface)
        return true;
    const DisplaySettings settings = Settings();
    const bool vsync = settings.waitForVSync && !settings.softVSyncWait;
    if (vsync != presentVsync_) {
        platform::set_present_vsync(vsync);
        presentVsync_ = vsync;
    }
    return frame != nullptr ? frame->PresentInWindowOf(*primarySurface, changed) : primarySurface->Present();
}

// The primary is needed between frames only by the software cursor, which moves on it, and by
// the tear-avoiding split; without them a frame of the draw surface's size reaches the window
// without a copy into the primary, when it lands unscaled where it was drawn.
bool DDInterface::CanPresentDrawSurface(const Rect& dest, const Rect& src) const
{
    return !videoMemoryScreen && !cursorDrawer && primarySurface && drawSurface && !aspectCorrected && dest == src &&
           primarySurface->GetWidth() == width && primarySurface->GetHeight() == height;
}

bool DDInterface::Redraw(const Rect* area)
{
    std::lock_guard<CriticalSection> guard(lock);
    if (!initialized)
        return false;
    inRedraw = true;

    if (is3D && d3d != nullptr && d3d->HasDevice()) {
        // An error text from the renderer ends 3-D mode: this frame fails and later calls take the
        // surface path below.
        if (!d3d->GetLastErrorText().empty()) {
            inRedraw = false;
            is3D = false;
            return false;
        }
        if (cursorDrawer && screenImage != nullptr) {
            Graphics g(screenImage);
            cursorDrawer->DrawCursor(&g, cursorX, cursorY);
        }
        return d3d->Present();
    }

    Rect dest = presentationRect;
    Rect src(0, 0, width, height);
    // A part of the frame is usable only while source and destination coordinates agree, which
    // aspect correction breaks; then the whole frame is drawn.
    if (area != nullptr && !aspectCorrected) {
        dest = *area;
        src = *area;
    }
    // The primary is the client area: its origin is (0, 0) in client coordinates.
    if (drawSurface) {
        SurfaceDesc desc;
        if (Succeeded(drawSurface->Lock(desc)))
            drawSurface->Unlock();
    }
    const bool ok = windowed ? RedrawWindowed(dest, src) : RedrawFullScreen(dest, src);
    inRedraw = false;
    return ok;
}

bool DDInterface::RedrawWindowed(const Rect& dest, const Rect& src)
{
    HRESULT result = DDERR_NOTINITIALIZED;
    const DisplaySettings settings = Settings();
    const bool vsyncWish = settings.waitForVSync && !settings.softVSyncWait;
    const Rect whole(0, 0, width, height);
    if (!vsyncWish && CanPresentDrawSurface(dest, src)) {
        if (drawSurface->IsLost() || primarySurface->IsLost())
            return !CheckDDResult(DDERR_SURFACELOST, "Redraw Windowed");
        const Rect part = dest.Intersection(whole);
        if (PresentPrimary(drawSurface.get(), part == whole ? nullptr : &part)) {
            // The window now shows pixels the primary does not have, so the next copy through the
            // primary must be complete.
            primaryStale = true;
            return true;
        }
        result = drawSurface->IsLost() || primarySurface->IsLost() ? DDERR_SURFACELOST : DDERR_GENERIC;
        return !CheckDDResult(result, "Redraw Windowed");
    }
    // A primary behind the window takes the whole frame, whatever part changed.
    const Rect& to = primaryStale && !aspectCorrected ? whole : dest;
    const Rect& from = primaryStale && !aspectCorrected ? whole : src;
    if (!videoMemoryScreen) {
        cursorDrawnX = cursorX.load();
        cursorDrawnY = cursorY.load();
        DrawCursorAt(drawSurface.get(), false);
        if (vsyncWish) {
            // SplitBlit leaves result alone when it gives up, and the frame is then copied in one
            // piece.
            if (!SplitBlit(to, from, result) && primarySurface)
                result = primarySurface->Blt(&to, drawSurface.get(), &from, kBltWait);
        } else if (primarySurface) {
            result = primarySurface->Blt(&to, drawSurface.get(), &from, kBltWait);
        }
        // The cursor was painted into the draw surface for the copy alone and is taken out again,
        // so it does not become part of the application's picture. The flag ends up set while the
        // primary still shows the cursor.
        if (cursorSaved) {
            RestoreCursorArea(drawSurface.get(), false);
            cursorSaved = true;
        }
    } else {
        cursorDrawnX = cursorX.load();
        cursorDrawnY = cursorY.load();
        DrawCursorAt(secondarySurface.get(), true);
        if (primarySurface)
            result = primarySurface->Blt(&to, secondarySurface.get(), &from, kBltWait);
    }
    if (Succeeded(result))
        primaryStale = false;
    if (Succeeded(result) && !PresentPrimary())
        result = primarySurface->IsLost() ? DDERR_SURFACELOST : DDERR_GENERIC;
    return !CheckDDResult(result, "Redraw Windowed");
}

// Copies the frame in two halves, timed by the display's beam, to avoid a visible tear. False
// means nothing was copied and the caller has to do it.
bool DDInterface::SplitBlit(const Rect& dest, const Rect& src, HRESULT& result)
{
    if (!primarySurface || !drawSurface)
        return false;
    // Once the limit is reached the wait is no longer tried, and nothing in this method lowers the
    // count again, so the caller's plain copy is used.
    bool failed = vsyncFailures >= kVsyncFailureLimit;
    const bool tried = !failed && scanLineQuery;
    // The halves split the height the program asked for, which aspect stretching may have
    // left below the drawing area's.
    const int requestedHeight = client != nullptr ? Settings().height : height;
    const int half = requestedHeight / 2;
    const int mid = dest.y + half;
    const int bottom = dest.y + requestedHeight;
    if (!failed && scanLineQuery) {
        // Wait until the beam has been seen above the middle of the frame and has passed it.
        const std::uint32_t screenHeight = static_cast<std::uint32_t>(std::max(desktopHeight, 0));
        bool seen = false;
        const std::uint32_t t0 = platform::pace_tick_count();
        for (;;) {
            std::uint32_t scan = 0x7FFFFFFF;
            const HRESULT hr = scanLineQuery(scan);
            if (Succeeded(hr)) {
                // With mid at 240, a reading of 100 sets seen and a later 250 ends the wait. A
                // first reading of 250 waits for the next pass, so the upper copy starts just
                // after the beam has left that half.
                if (mid - static_cast<std::int64_t>(scan) > 0 && scan < screenHeight)
                    seen = true;
                else if (seen)
                    break;
            } else if (hr == DDERR_VERTICALBLANKINPROGRESS) {
                // The vertical blank comes after the last line, so a beam seen above the middle
                // has passed it.
                if (seen)
                    break;
            } else {
                failed = true;
                break;
            }
            if (platform::pace_tick_count() - t0 >= kScanLineWaitLimitMs) {
                failed = true;
                break;
            }
        }
    }
    if (failed) {
        if (tried)
            ++vsyncFailures;
        return false;
    }
    vsyncFailures = 0;
    const Rect upperDest(dest.x, dest.y, dest.width, mid - dest.y);
    const Rect upperSrc(src.x, src.y, src.width, half - src.y);
    if (upperDest.height > 0 && upperSrc.height > 0)
        primarySurface->Blt(&upperDest, drawSurface.get(), &upperSrc, kBltWait);
    if (scanLineQuery) {
        // The lower half waits for the beam to wrap or to reach the bottom, bounded like the
        // first wait; failed reads are skipped.
        std::uint32_t remembered = 0;
        // With a remembered line of 250 and bottom at 480, the wait ends at 480 or on a smaller
        // reading such as 3, which means a new pass has begun.
        scanLineQuery(remembered);
        const std::uint32_t t0 = platform::pace_tick_count();
        while (platform::pace_tick_count() - t0 < kScanLineWaitLimitMs) {
            std::uint32_t scan = 0;
            if (Failed(scanLineQuery(scan)))
                continue;
            if (scan < remembered || static_cast<std::int64_t>(scan) >= bottom)
                break;
        }
    }
    // Takes whatever is left below the middle, so 481 lines split into 240 and 241.
    const Rect lowerDest(dest.x, mid, dest.width, dest.y + dest.height - mid);
    const Rect lowerSrc(src.x, half, src.width, src.y + src.height - half);
    result = DD_OK;
    if (lowerDest.height > 0 && lowerSrc.height > 0)
        result = primarySurface->Blt(&lowerDest, drawSurface.get(), &lowerSrc, kBltWait);
    return true;
}

bool DDInterface::RedrawFullScreen(const Rect& dest, const Rect& src)
{
    HRESULT result = DDERR_NOTINITIALIZED;
    const DisplaySettings settings = Settings();
    const bool popup = settings.systemPopupActive;
    const bool pageFlip = settings.fullScreenPageFlip;
    // While a system popup is up, or without page flipping, the draw surface is copied straight to
    // the primary and the back buffer is left out; this path paints no cursor.
    if (popup || !pageFlip) {
        if (primarySurface)
            result = primarySurface->Blt(&dest, drawSurface.get(), &src, kBltWait);
        if (Succeeded(result) && !PresentPrimary())
            result = primarySurface->IsLost() ? DDERR_SURFACELOST : DDERR_GENERIC;
        return !CheckDDResult(result, "Redraw FullScreen Blt");
    }
    // With the screen image in video memory the back buffer already holds the frame; otherwise it
    // is copied there first.
    if (!videoMemoryScreen && secondarySurface)
        secondarySurface->Blt(&dest, drawSurface.get(), &src, kBltWait);
    cursorDrawnX = cursorX.load();
    cursorDrawnY = cursorY.load();
    // The cursor goes on the back buffer before the flip, so both appear together.
    DrawCursorAt(secondarySurface.get(), true);
    if (primarySurface)
        result = primarySurface->Flip();
    if (Succeeded(result) && !PresentPrimary())
        result = primarySurface->IsLost() ? DDERR_SURFACELOST : DDERR_GENERIC;
    return !CheckDDResult(result, "Redraw FullScreen Flip");
}

}  // namespace Lumo
