#pragma once
// A display surface: pixels in one of the display formats (a platform surface), with the
// source colour key, the capabilities it was made with, the back buffer of a flipping
// primary and, for a primary, the window it is shown in. Shared by whoever holds it (the
// display, an image wrapping one of the display's surfaces); the last holder frees it.
// Results are the display's result codes: locks and copies fail on a lost surface, copies
// also on a locked one.
#include <cstdint>
#include <memory>
#include <optional>

#include "framework/base/ResultCodes.h"
#include "framework/display/Rect.h"
#include "framework/display/SurfaceDesc.h"
#include "platform/surface.h"
#include "platform/window_messages.h"

namespace Lumo {

class DDSurface;
using SurfacePtr = std::shared_ptr<DDSurface>;

class DDSurface {
public:
    // Null for a size the platform refuses or an invalid format.
    static SurfacePtr Create(int width, int height, const platform::PixelFormat& format, std::uint32_t caps);
    // The same for frames of the window, in memory the window system shows where it can
    // (platform::Surface::create_for_window).
    static SurfacePtr CreateForWindow(platform::WindowId window, int width, int height,
                                      const platform::PixelFormat& format, std::uint32_t caps);

    DDSurface(const DDSurface&) = delete;
    DDSurface& operator=(const DDSurface&) = delete;

    int GetWidth() const { return pixels_->width(); }
    int GetHeight() const { return pixels_->height(); }
    std::uint32_t GetCaps() const { return caps_; }
    const platform::PixelFormat& GetFormat() const { return pixels_->format(); }
    // Size, caps and pixel format (no pitch nor pixels: those come with a lock).
    SurfaceDesc GetSurfaceDesc() const;

    // Locks the whole surface; locks nest. `desc` receives the first pixel, the pitch, the
    // size and the pixel format. DDERR_SURFACELOST while lost.
    HRESULT Lock(SurfaceDesc& desc);
    // DDERR_NOTLOCKED when not locked.
    HRESULT Unlock();

    // Copies `srcRect` of `source` (null: all of it) into `destRect` of this surface (null:
    // all of it). Equal sizes copy pixels, clipped to both surfaces; differing sizes sample
    // the nearest source pixel and need both rectangles inside their surfaces
    // (DDERR_INVALIDRECT otherwise). With kBltKeySource, source pixels equal to the source's
    // colour key are left out. The formats must match. A primary shown in a window is not
    // presented by this; Present() does that.
    HRESULT Blt(const Rect* destRect, DDSurface* source, const Rect* srcRect, std::uint32_t flags);

    // The source colour key (the same low and high value).
    void SetColorKey(std::uint32_t key) { colorKey_ = key; }
    void ClearColorKey() { colorKey_.reset(); }
    std::optional<std::uint32_t> GetColorKey() const { return colorKey_; }

    // A flipping primary's back buffer (null for other surfaces).
    SurfacePtr GetAttachedBackBuffer() const { return backBuffer_; }
    void AttachBackBuffer(SurfacePtr backBuffer) { backBuffer_ = std::move(backBuffer); }
    // Exchanges the pixels of this primary and its back buffer; DDERR_NOTFLIPPABLE without
    // one, DDERR_SURFACELOST when either is lost, DDERR_SURFACEBUSY when either is locked.
    HRESULT Flip();

    // The window that shows this surface (0: none).
    void SetWindow(platform::WindowId window) { window_ = window; }
    platform::WindowId GetWindow() const { return window_; }
    // Shows the surface in its window; false without a window or when the platform refuses.
    bool Present() const;
    // Shows this surface's pixels in the window of `shown` (a primary), which keeps its own;
    // `changed` may name the only part that differs from the frame the window shows.
    bool PresentInWindowOf(const DDSurface& shown, const Rect* changed = nullptr) const;

    // The lost state of the memory behind the surface.
    void MarkLost();
    bool IsLost() const { return pixels_->lost(); }
    HRESULT Restore();

    platform::Surface& Pixels() { return *pixels_; }
    const platform::Surface& Pixels() const { return *pixels_; }

private:
    DDSurface(std::unique_ptr<platform::Surface> pixels, std::uint32_t caps)
        : pixels_(std::move(pixels)), caps_(caps) {}
    HRESULT StretchBlt(const Rect& to, DDSurface& source, const Rect& from, std::optional<std::uint32_t> key);

    std::unique_ptr<platform::Surface> pixels_;
    std::uint32_t caps_;
    std::optional<std::uint32_t> colorKey_;
    SurfacePtr backBuffer_;
    platform::WindowId window_ = 0;
};

}  // namespace Lumo
