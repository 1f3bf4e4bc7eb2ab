/*
 * Keeps a window, a cooperative level and a display mode, and makes surfaces from them.
 * SetCooperativeLevel comes first, since a primary needs its window and SetDisplayMode needs its
 * exclusive level; a flipping primary needs both calls. The mode is only recorded here, as a size
 * and a pixel format that CreateSurface reads. Surfaces made earlier are not touched when it
 * changes.
 */
#include "framework/display/DrawDevice.h"

#include "platform/desktop_depth.h"
#include "platform/video.h"
#include "platform/window.h"

namespace Lumo {

HRESULT DrawDevice::Create(std::unique_ptr<DrawDevice>& out)
{
    out.reset();
    if (!platform::video_started())
        return DDERR_NODIRECTDRAWHW;
    out.reset(new DrawDevice());
    return DD_OK;
}

HRESULT DrawDevice::SetCooperativeLevel(platform::WindowId window, std::uint32_t flags)
{
    // The flags must match exactly: 0x8, or 0x1 and 0x10 together (0x11). Full screen without
    // exclusive is refused, and a refusal keeps the previous window and level.
    const bool normal = flags == kLevelNormal;
    const bool exclusive = flags == (kLevelFullScreen | kLevelExclusive);
    if ((!normal && !exclusive) || !platform::window_exists(window))
        return DDERR_INVALIDPARAMS;
    window_ = window;
    level_ = flags;
    // Dropping the mode sends GetPrimaryFormat back to the desktop's format; the stored mode size
    // is not read while modeSet_ is false.
    if (normal)
        modeSet_ = false;
    return DD_OK;
}

HRESULT DrawDevice::SetDisplayMode(int width, int height, int bitsPerPixel)
{
    if (!IsExclusive())
        return DDERR_NOEXCLUSIVEMODE;
    if (width < 1 || height < 1 || width > platform::Surface::max_dimension ||
        height > platform::Surface::max_dimension)
        return DDERR_INVALIDMODE;
    const platform::PixelFormat desktop = platform::desktop_format();
    // The desktop's layout is tried first: on a 32-bit desktop, 32 takes that very layout and 16
    // takes 5-6-5. An unknown depth returns before any field changes, so an earlier mode stays in
    // force.
    if (bitsPerPixel == desktop.bits_per_pixel)
        modeFormat_ = desktop;
    else if (bitsPerPixel == 16)
        modeFormat_ = platform::PixelFormat::rgb565();
    else if (bitsPerPixel == 32)
        modeFormat_ = platform::PixelFormat::xrgb8888();
    else
        return DDERR_INVALIDMODE;
    modeWidth_ = width;
    modeHeight_ = height;
    modeSet_ = true;
    return DD_OK;
}

HRESULT DrawDevice::RestoreDisplayMode()
{
    // The level stays exclusive, but a flipping chain needs SetDisplayMode again.
    modeSet_ = false;
    return DD_OK;
}

platform::PixelFormat DrawDevice::GetPrimaryFormat() const
{
    return modeSet_ ? modeFormat_ : platform::desktop_format();
}

HRESULT DrawDevice::CreateSurface(const SurfaceDesc& desc, SurfacePtr& out)
{
    out.reset();
    if ((desc.flags & kDescCaps) == 0)
        return DDERR_INVALIDPARAMS;
    const platform::PixelFormat format = GetPrimaryFormat();
    if ((desc.caps & kCapsPrimary) == 0) {
        if ((desc.flags & (kDescWidth | kDescHeight)) != (kDescWidth | kDescHeight))
            return DDERR_INVALIDPARAMS;
        // Without a cooperative window the request falls back to an ordinary off-screen surface.
        const bool forWindow = (desc.caps & kCapsShownInWindow) != 0 && window_ != 0;
        out = forWindow ? DDSurface::CreateForWindow(window_, desc.width, desc.height, format, desc.caps)
                        : DDSurface::Create(desc.width, desc.height, format, desc.caps);
        return out ? DD_OK : DDERR_INVALIDPARAMS;
    }

    // The window is checked again because it may have closed since SetCooperativeLevel.
    if (window_ == 0 || !platform::window_exists(window_))
        return DDERR_NOCOOPERATIVELEVELSET;
    const bool chain = (desc.caps & kCapsFlip) != 0;
    if (chain && !(modeSet_ && IsExclusive()))
        return DDERR_NOEXCLUSIVEMODE;
    // A primary takes its size from the mode or the client area; a width and height in `desc` are
    // ignored.
    int width = modeWidth_;
    int height = modeHeight_;
    if (!modeSet_) {
        const platform::Size client = platform::client_size(window_);
        width = client.width;
        height = client.height;
    }
    out = DDSurface::Create(width, height, format, desc.caps);
    if (!out)
        return DDERR_INVALIDPARAMS;
    if (chain) {
        if ((desc.flags & kDescBackBufferCount) == 0 || desc.backBufferCount != 1) {
            // The primary already exists here, so it is released to keep `out` null on failure.
            out.reset();
            return DDERR_INVALIDPARAMS;
        }
        // Same size and format as the primary, so Flip can swap the pixels without changing
        // either.
        SurfacePtr back = DDSurface::Create(width, height, format, kCapsBackBuffer | kCapsFlip | kCapsComplex);
        if (!back) {
            out.reset();
            return DDERR_OUTOFMEMORY;
        }
        out->AttachBackBuffer(std::move(back));
    }
    out->SetWindow(window_);
    return DD_OK;
}

HRESULT DrawDevice::GetMonitorFrequency(std::uint32_t& hertz) const
{
    const int rate = platform::display_refresh_rate();
    if (rate <= 0) {
        hertz = 0;
        return DDERR_UNSUPPORTED;
    }
    hertz = static_cast<std::uint32_t>(rate);
    return DD_OK;
}

HRESULT DrawDevice::FlipToGDISurface() const { return IsExclusive() ? DD_OK : DDERR_NOEXCLUSIVEMODE; }

}  // namespace Lumo
