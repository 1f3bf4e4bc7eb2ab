/*
 * Puts result codes over a platform surface. Blt and Flip check for lost and locked surfaces
 * before they touch pixels; Blt then sends equal sizes to the platform's copy_rect and differing
 * ones to StretchBlt, which locks both surfaces and samples them itself. Flip exchanges only the
 * pixel owners, so caps, colour key and window stay with their DDSurface. Presenting is a separate
 * step that hands the current pixels to the platform for a window.
 */
#include "framework/display/DDSurface.h"

#include <cstring>
#include <span>

#include "platform/pixel_format.h"
#include "platform/presentation.h"

namespace Lumo {

namespace {

// The sums are taken in 64 bits so that they cannot wrap: x = 2147483647 with width 1 gives
// 2147483648, which is beyond any int width. Empty rectangles count as outside.
bool Inside(const Rect& r, int width, int height)
{
    return r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && std::int64_t{r.x} + r.width <= width &&
           std::int64_t{r.y} + r.height <= height;
}

}  // namespace

SurfacePtr DDSurface::Create(int width, int height, const platform::PixelFormat& format, std::uint32_t caps)
{
    auto pixels = platform::Surface::create(width, height, format);
    if (!pixels)
        return nullptr;
    // The constructor is private, so std::make_shared could not reach it.
    return SurfacePtr(new DDSurface(std::move(pixels), caps));
}

SurfacePtr DDSurface::CreateForWindow(platform::WindowId window, int width, int height,
                                      const platform::PixelFormat& format, std::uint32_t caps)
{
    auto pixels = platform::Surface::create_for_window(window, width, height, format);
    if (!pixels)
        return nullptr;
    return SurfacePtr(new DDSurface(std::move(pixels), caps));
}

SurfaceDesc DDSurface::GetSurfaceDesc() const
{
    SurfaceDesc desc;
    desc.flags = kDescCaps | kDescWidth | kDescHeight | kDescPixelFormat;
    desc.width = GetWidth();
    desc.height = GetHeight();
    desc.caps = caps_;
    const platform::PixelFormat& f = GetFormat();
    desc.pixelFormat.bitCount = static_cast<std::uint32_t>(f.bits_per_pixel);
    desc.pixelFormat.rMask = f.red_mask;
    desc.pixelFormat.gMask = f.green_mask;
    desc.pixelFormat.bMask = f.blue_mask;
    desc.pixelFormat.alphaMask = 0;
    return desc;
}

HRESULT DDSurface::Lock(SurfaceDesc& desc)
{
    platform::LockedPixels locked;
    if (!pixels_->lock(locked))
        return DDERR_SURFACELOST;
    // Overwrites the whole description, so the pitch flag, pointer and pitch must be set after it.
    // A failed lock has already returned and leaves `desc` as it was.
    desc = GetSurfaceDesc();
    desc.flags |= kDescPitch;
    desc.bits = locked.bits;
    desc.pitch = locked.pitch;
    return DD_OK;
}

HRESULT DDSurface::Unlock() { return pixels_->unlock() ? DD_OK : DDERR_NOTLOCKED; }

HRESULT DDSurface::Blt(const Rect* destRect, DDSurface* source, const Rect* srcRect, std::uint32_t flags)
{
    if (source == nullptr)
        return DDERR_INVALIDPARAMS;
    if (IsLost() || source->IsLost())
        return DDERR_SURFACELOST;
    if (pixels_->locked() || source->pixels_->locked())
        return DDERR_SURFACEBUSY;
    if (GetFormat() != source->GetFormat())
        return DDERR_INVALIDPIXELFORMAT;
    const Rect to = destRect != nullptr ? *destRect : Rect(0, 0, GetWidth(), GetHeight());
    const Rect from = srcRect != nullptr ? *srcRect : Rect(0, 0, source->GetWidth(), source->GetHeight());
    // Both copy paths rely on this check; StretchBlt divides by the destination's width and
    // height.
    if (to.width <= 0 || to.height <= 0 || from.width <= 0 || from.height <= 0)
        return DDERR_INVALIDRECT;
    std::optional<std::uint32_t> key;
    // With the flag set but no colour key on the source, `key` stays empty and every pixel is
    // copied.
    if ((flags & kBltKeySource) != 0)
        key = source->colorKey_;
    if (to.width != from.width || to.height != from.height)
        return StretchBlt(to, *source, from, key);
    const platform::Rect area{from.x, from.y, from.width, from.height};
    return pixels_->copy_rect(to.x, to.y, source->Pixels(), area, key) ? DD_OK : DDERR_GENERIC;
}

HRESULT DDSurface::StretchBlt(const Rect& to, DDSurface& source, const Rect& from, std::optional<std::uint32_t> key)
{
    // Nothing is clipped on this path: the loops below address raw memory from these rectangles.
    if (!Inside(to, GetWidth(), GetHeight()) || !Inside(from, source.GetWidth(), source.GetHeight()))
        return DDERR_INVALIDRECT;
    // Within one surface the rectangles could overlap, and a read might find pixels the loop had
    // already written.
    if (&source == this)
        return DDERR_UNSUPPORTED;
    platform::LockedPixels dst;
    platform::LockedPixels src;
    if (!pixels_->lock(dst))
        return DDERR_SURFACELOST;
    if (!source.pixels_->lock(src)) {
        // Without this the surface would stay locked, and later Blt and Flip calls would answer
        // DDERR_SURFACEBUSY.
        pixels_->unlock();
        return DDERR_SURFACELOST;
    }
    const int bytes = GetFormat().bytes_per_pixel();
    const std::uint32_t mask = GetFormat().color_mask();
    const bool keyed = key.has_value();
    // Key and pixel are both masked before they are compared, so bits outside the mask do not
    // count: with mask 0x00FFFFFF, pixel 0xFFFF00FF matches key 0x00FF00FF.
    const std::uint32_t keyValue = keyed ? (*key & mask) : 0;
    for (int y = 0; y < to.height; ++y) {
        // The division rounds down, so the last row stays inside `from`: 2 source rows over 4
        // target rows give 0, 0, 1, 1.
        const std::int64_t sy = from.y + std::int64_t{y} * from.height / to.height;
        const std::uint8_t* srcRow = src.bits + sy * src.pitch;
        std::uint8_t* dstRow = dst.bits + static_cast<std::int64_t>(to.y + y) * dst.pitch + std::int64_t{to.x} * bytes;
        for (int x = 0; x < to.width; ++x) {
            const std::int64_t sx = from.x + std::int64_t{x} * from.width / to.width;
            const std::uint32_t v = platform::read_pixel(srcRow + sx * bytes, bytes);
            if (!keyed || (v & mask) != keyValue)
                platform::write_pixel(dstRow + std::int64_t{x} * bytes, bytes, v);
        }
    }
    source.pixels_->unlock();
    pixels_->unlock();
    return DD_OK;
}

HRESULT DDSurface::Flip()
{
    if (!backBuffer_)
        return DDERR_NOTFLIPPABLE;
    if (IsLost() || backBuffer_->IsLost())
        return DDERR_SURFACELOST;
    if (pixels_->locked() || backBuffer_->pixels_->locked())
        return DDERR_SURFACEBUSY;
    // A reference taken from Pixels() before the flip follows the pixels and so belongs to the
    // other surface afterwards.
    std::swap(pixels_, backBuffer_->pixels_);
    return DD_OK;
}

bool DDSurface::Present() const { return PresentInWindowOf(*this); }

bool DDSurface::PresentInWindowOf(const DDSurface& shown, const Rect* changed) const
{
    // `shown` supplies only the window; the pixels come from this object. Present() passes the
    // surface itself.
    if (shown.window_ == 0)
        return false;
    if (changed == nullptr)
        return platform::present(shown.window_, *pixels_);
    const platform::Rect part{changed->x, changed->y, changed->width, changed->height};
    return platform::present(shown.window_, *pixels_, std::span<const platform::Rect>(&part, 1));
}

void DDSurface::MarkLost() { pixels_->mark_lost(); }

HRESULT DDSurface::Restore() { return pixels_->restore() ? DD_OK : DDERR_GENERIC; }

}  // namespace Lumo
