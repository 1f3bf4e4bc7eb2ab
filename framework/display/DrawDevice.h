#pragma once
// The display's device: it makes the surfaces of the 2-D display on the platform's software
// surfaces, in the pixel format of the desktop (windowed) or of the display mode it set
// (full screen), holds the cooperative level and the mode, and answers the monitor's
// refresh rate. The primary surface is the window's client area; in full screen it has one
// back buffer to flip.
#include <cstdint>

#include "framework/base/ResultCodes.h"
#include "framework/display/DDSurface.h"
#include "platform/pixel_format.h"
#include "platform/window_messages.h"

namespace Lumo {

// Cooperative levels.
enum CooperativeLevel : std::uint32_t {
    kLevelFullScreen = 0x1,
    kLevelNormal = 0x8,
    kLevelExclusive = 0x10,
};

class DrawDevice {
public:
    // DDERR_NODIRECTDRAWHW when the window system is not running.
    static HRESULT Create(std::unique_ptr<DrawDevice>& out);

    // DDERR_INVALIDPARAMS for a window that does not exist or an unknown level.
    HRESULT SetCooperativeLevel(platform::WindowId window, std::uint32_t flags);
    // Full screen only: the mode's size and depth (16 or 32 bits; the desktop's own layout
    // when it has that depth, else 5-6-5 or X8R8G8B8). DDERR_NOEXCLUSIVEMODE without
    // exclusive access, DDERR_INVALIDMODE for another depth or a bad size.
    HRESULT SetDisplayMode(int width, int height, int bitsPerPixel);
    HRESULT RestoreDisplayMode();

    // Makes a surface from the description: a primary (shown in the cooperative window,
    // sized like its client area or the display mode, with a back buffer when the
    // description asks for a flipping chain) or an off-screen surface of the given size.
    // Every surface has the primary's pixel format.
    HRESULT CreateSurface(const SurfaceDesc& desc, SurfacePtr& out);

    // The refresh rate in hertz; DDERR_UNSUPPORTED when the platform does not know it.
    HRESULT GetMonitorFrequency(std::uint32_t& hertz) const;

    // Full screen: shows the desktop's surface (here: nothing to switch, the window stays).
    HRESULT FlipToGDISurface() const;

    // The format of the primary: the display mode's while one is set, else the desktop's.
    platform::PixelFormat GetPrimaryFormat() const;

    platform::WindowId GetWindow() const { return window_; }
    bool IsExclusive() const { return (level_ & kLevelExclusive) != 0; }
    bool HasDisplayMode() const { return modeSet_; }

private:
    DrawDevice() = default;

    platform::WindowId window_ = 0;
    std::uint32_t level_ = 0;
    bool modeSet_ = false;
    int modeWidth_ = 0;
    int modeHeight_ = 0;
    platform::PixelFormat modeFormat_;
};

}  // namespace Lumo
