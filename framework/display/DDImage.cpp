// The surface image: its surface, the conversion between the memory bits and the surface,
// the colour key, and the routing of each primitive between the 3-D renderer, the surface
// and the memory image.
#include "framework/display/DDImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "framework/display/BlendMath.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/display/ImageHost.h"
#include "framework/display/SurfaceBlend.h"

namespace Lumo {

namespace {

// Gives the display of the process's image host, or null when there is no host. The default
// constructor passes the result on, so an image may live without a display; Check3D, CreateSurface
// and the destructor all test for that.
DDInterface* HostDisplay()
{
    const ImageHost* host = GetImageHost();
    return host != nullptr ? host->GetSurfaceDisplay() : nullptr;
}

// Converts 32-bit ARGB to the surface's layout, each channel keeping its top bits.
struct SurfaceConverter {
    explicit SurfaceConverter(const surface::Target& t) : r(t.r), g(t.g), b(t.b) {}
    std::uint32_t operator()(std::uint32_t c) const
    {
        return Part(c, 24, r) | Part(c, 16, g) | Part(c, 8, b);
    }
    // `top` is the bit just above the channel in the ARGB value: 24 for red, 16 for green, 8 for
    // blue. With 5-6-5 channels 0xFF804020 gives red 0x10, green 0x10 and blue 0x04, together
    // 0x8204. The mask removes the higher channels that the shift leaves in. Alpha is not carried
    // over.
    static std::uint32_t Part(std::uint32_t c, std::uint32_t top, const surface::Channel& ch)
    {
        // A channel the surface lacks gives 0. One wider than `top` would make the shift count
        // below wrap round, as it is unsigned.
        if (ch.bits == 0 || ch.bits > top)
            return 0;
        return ((c >> (top - ch.bits)) << ch.shift) & ch.mask;
    }
    surface::Channel r, g, b;
};

// The smallest value below `limit` that no entry of `used` holds; `limit` when all are used.
std::uint32_t SmallestFree(const std::vector<bool>& used, std::uint32_t limit)
{
    for (std::uint32_t v = 0; v < limit; ++v) {
        if (!used[v])
            return v;
    }
    return limit;
}

// The colour key of an image with transparent pixels, in the surface's layout: the first
// pixel that is not opaque gives it, unless a visible pixel turns into that value too; then
// the smallest value no visible pixel turns into. Every pixel that is not opaque becomes the
// key in `converted`. Nothing when every value is taken.
std::optional<std::uint32_t> KeyNoVisiblePixelUses(const std::uint32_t* pixels, std::vector<std::uint32_t>& converted,
                                                   std::uint32_t bitCount)
{
    const std::size_t count = converted.size();
    std::size_t firstClear = count;
    for (std::size_t i = 0; i < count && firstClear == count; ++i) {
        if ((pixels[i] >> 24) < 255)
            firstClear = i;
    }
    // Without a pixel that is not opaque the search starts from key 0.
    std::uint32_t key = firstClear < count ? converted[firstClear] : 0;
    bool clash = false;
    for (std::size_t i = 0; i < count && !clash; ++i)
        clash = (pixels[i] >> 24) == 255 && converted[i] == key;
    // If visible pixels convert to 0, 1 and 3 and the first clear one to 0, key 0 clashes and 2 is
    // taken. The table has one entry for each 16-bit value, or for each 24-bit colour on deeper
    // surfaces.
    if (clash) {
        const std::uint32_t limit = bitCount == 16 ? 0x10000u : 0x1000000u;
        std::vector<bool> used(limit, false);
        for (std::size_t i = 0; i < count; ++i) {
            // Partly transparent pixels mark their value too, though the last loop turns them into
            // the key. That costs at most some free values.
            if ((pixels[i] >> 24) != 0)
                used[converted[i] & (limit - 1)] = true;
        }
        key = SmallestFree(used, limit);
        if (key == limit)
            return std::nullopt;
    }
    // This runs after the key is settled, since the search above needs the values as they were
    // converted.
    for (std::size_t i = 0; i < count; ++i) {
        if ((pixels[i] >> 24) != 255)
            converted[i] = key;
    }
    return key;
}

// Writes the converted pixels, w by h, into the locked surface's rows.
void CopyConvertedRows(const surface::Target& t, const std::vector<std::uint32_t>& converted, int w, int h)
{
    for (int y = 0; y < h; ++y) {
        // `converted` is packed, w values to a row, while the surface's rows are found through
        // Row, so the two are stepped separately.
        const std::uint32_t* from = converted.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        if (t.bitCount == 16) {
            auto* row = t.Row<std::uint16_t>(y);
            for (int x = 0; x < w; ++x)
                row[x] = static_cast<std::uint16_t>(from[x]);
        } else {
            std::copy(from, from + w, t.Row<std::uint32_t>(y));
        }
    }
}

// Clamps a double coordinate to a range where int arithmetic stays safe.
int SafeInt(double v)
{
    constexpr double kLimit = 1 << 29;
    // Written as a negated comparison so that NaN, which compares false with everything, also ends
    // here instead of reaching the cast. Two clamped values differ by at most 2^30, so a width
    // such as right - left + 1 still fits an int.
    if (!(v > -kLimit))
        return -(1 << 29);
    if (!(v < kLimit))
        return 1 << 29;
    return static_cast<int>(v);
}

}  // namespace

// --- Construction ---------------------------------------------------------------------------

DDImage::DDImage(DDInterface* owner) : MemoryImage(GetImageHost()), display(owner) { ResetFields(); }

DDImage::DDImage() : DDImage(HostDisplay()) {}

// Run by the constructor. It enters the image in the display's list, and the destructor's
// RemoveDDImage is the counterpart.
void DDImage::ResetFields()
{
    surface.reset();
    if (display != nullptr)
        display->AddDDImage(this);
    foreignSurface = false;
    noSoftwareDraw = false;
    videoMemory = false;
    keyByFirstPixel = false;
    wantsSurface = false;
    lockCount = 0;
}

DDImage::~DDImage()
{
    // SetSurface copies the pointer, so someone else may still hold this surface. An open lock is
    // closed first, or it would outlast the image.
    if (surface && lockCount > 0)
        surface->Unlock();
    surface.reset();
    if (display != nullptr)
        display->RemoveDDImage(this);
}

// True just for the display's screen image while 3-D mode is on. The drawing methods ask this
// first and then use `display` without another null test, which the true result allows.
bool DDImage::Check3D() const { return display != nullptr && display->is3D && display->screenImage == this; }

bool DDImage::Check3DImage(const Image* image)
{
    const auto* dd = dynamic_cast<const DDImage*>(image);
    return dd != nullptr && dd->Check3D();
}

// --- The surface ------------------------------------------------------------------------------

DDSurface* DDImage::GetSurface()
{
    // The surface is made on first demand. The result stays null when CreateSurface refuses, for
    // example for an image with translucent pixels, so callers must test it.
    if (!surface)
        CreateSurface();
    return surface.get();
}

// Locks nest: the outermost one locks the surface and fills `lockedDesc`, the inner ones just
// count. Each successful call needs its UnlockSurface; a failed one leaves the count alone and
// must not be paired. The screen image in 3-D mode is refused.
bool DDImage::LockSurface()
{
    if (Check3D())
        return false;
    if (lockCount == 0) {
        lockedDesc = SurfaceDesc();
        DDSurface* s = GetSurface();
        if (s == nullptr || Failed(s->Lock(lockedDesc)))
            return false;
    }
    ++lockCount;
    return true;
}

bool DDImage::UnlockSurface()
{
    if (Check3D() || lockCount <= 0)
        return false;
    // The surface is let go when the outermost lock ends; until then `lockedDesc` stays valid for
    // the outer holder.
    --lockCount;
    if (lockCount == 0 && surface)
        surface->Unlock();
    return true;
}

// Takes over a surface made elsewhere, and the image takes its size. `foreignSurface` makes
// MarkBitsChanged write into it, and makes the deleting and discarding methods leave it alone.
// Locks on the old surface end here however deeply they nest, so an UnlockSurface still owed for
// one returns false.
void DDImage::SetSurface(const SurfacePtr& newSurface)
{
    if (surface && lockCount > 0)
        surface->Unlock();
    lockCount = 0;
    foreignSurface = true;
    surface = newSurface;
    // Memory copies of another size must not outlive the change.
    DeleteMemoryCopies();
    if (surface)
        SetSize(surface->GetWidth(), surface->GetHeight());
    noSoftwareDraw = false;
}

void DDImage::ReleaseSurface()
{
    if (!surface)
        return;
    // With no colour table, bits or texture data the surface may hold the last copy of the
    // picture, so it is read back while it can still be locked.
    if (colorTable_ == nullptr && bits_ == nullptr && textureData_ == nullptr)
        GetBits();
    if (lockCount > 0)
        surface->Unlock();
    lockCount = 0;
    surface.reset();
}

// Needed whenever the surface becomes the newest copy: GetBits prefers existing bits to the
// surface, so stale ones would hide what was drawn.
void DDImage::DeleteMemoryCopies()
{
    FreeBits();
    FreeDisplayFormatBits();
    FreeRunTables();
    FreePaletteForm();
}

void DDImage::PlaceInVideoMemory(bool inVideoMemory)
{
    if (inVideoMemory == videoMemory)
        return;
    // No surface is made here. The picture is brought into memory and the old surface released;
    // the next CreateSurface reads the flag and asks for the other kind of memory.
    videoMemory = inVideoMemory;
    GetBits();
    ReleaseSurface();
}

// Builds the surface from the memory pixels, with a colour key if the image has transparency. On
// false the image has no surface and goes on in memory: translucent pixels, no display, a failed
// creation or lock, or no free key value.
bool DDImage::CreateSurface()
{
    if (surface)
        return true;
    MemoryImage::ScanAlphaClasses();
    if (hasTranslucency_)
        return false;
    // Set before the steps that can fail, so the wish is kept: ApplyDeferredOptions and
    // DiscardBits try again later.
    wantsSurface = true;
    if (colorTable_ != nullptr)
        GetBits();
    if (display == nullptr)
        return false;

    SurfaceDesc desc;
    desc.flags = kDescCaps | kDescHeight | kDescWidth;
    desc.caps = videoMemory ? kCapsVideoMemory : kCapsSystemMemory;
    desc.width = GetWidth();
    desc.height = GetHeight();

    std::lock_guard<CriticalSection> guard(display->lock);
    if (Failed(display->CreateSurface(desc, surface)))
        return false;
    // `surface` is already set here, so the GetSurface inside LockSurface returns it and does not
    // come back into this method.
    if (!LockSurface()) {
        surface.reset();
        return false;
    }
    const surface::Target t = surface::Target::FromDesc(lockedDesc);
    const SurfaceConverter convert(t);
    // Bits dropped earlier are rebuilt from the store that stands in for them.
    const std::uint32_t* pixels = bits_ ? bits_.get() : MemoryImage::GetBits();
    const int w = GetWidth();
    const int h = GetHeight();
    const std::size_t count = PixelCount();
    const bool transparent = hasTransparency_;
    bool keyed = false;
    std::uint32_t key = 0;

    if (pixels != nullptr && t.Drawable()) {
        // Everything in the surface's layout first; the key is looked for among these values.
        std::vector<std::uint32_t> converted(count);
        for (std::size_t i = 0; i < count; ++i)
            converted[i] = convert(pixels[i]);
        // The key has to be known before the rows are copied, because the search rewrites the
        // clear pixels in `converted`.
        if (transparent && !keyByFirstPixel) {
            const std::optional<std::uint32_t> found = KeyNoVisiblePixelUses(pixels, converted, t.bitCount);
            if (!found) {
                // No free colour for the key: stay in memory.
                UnlockSurface();
                surface.reset();
                return false;
            }
            key = *found;
            keyed = true;
        } else if (transparent) {
            // Here the top-left pixel gives the key and no pixel is rewritten, so any other pixel
            // that converts to the same value counts as transparent too, even an opaque one.
            key = count > 0 ? converted[0] : 0;
            keyed = true;
        }
        CopyConvertedRows(t, converted, w, h);
    }
    if (keyed)
        surface->SetColorKey(key);
    UnlockSurface();
    return true;
}

void DDImage::SetColorKeyFromFirstPixel()
{
    // CreateSurface stands first because, when it has to make the surface, it also scans the alpha
    // classes that the test of `hasTransparency_` reads.
    if (!CreateSurface() || noSoftwareDraw || !hasTransparency_ || !keyByFirstPixel)
        return;
    if (display == nullptr || !display->primarySurface)
        return;
    // The primary's depth decides how many bytes of the first pixel are read: two at 16 bits, four
    // otherwise. The value is taken as stored, so it is already in the surface's layout and needs
    // no conversion.
    const std::uint32_t depth = display->primarySurface->GetSurfaceDesc().pixelFormat.bitCount;
    if (depth != 16 && depth != 24 && depth != 32)
        return;
    if (!LockSurface())
        return;
    // The surface's bytes are copied out, not read through a pointer of another type.
    if (depth == 16) {
        std::uint16_t first = 0;
        std::memcpy(&first, lockedDesc.bits, sizeof first);
        surface->SetColorKey(first);
    } else {
        std::uint32_t first = 0;
        std::memcpy(&first, lockedDesc.bits, sizeof first);
        surface->SetColorKey(first);
    }
    UnlockSurface();
}

// --- Pixel stores -----------------------------------------------------------------------------

std::uint32_t* DDImage::GetBits()
{
    // Bits already in memory win over the surface, so code that draws on the surface must drop
    // them first (DrawOnSurface does). Without bits the surface is read back and the result kept
    // in `bits_`. Null when software drawing is barred, or when the surface's format or the
    // allocation fails.
    if (bits_)
        return bits_.get();
    if (!surface)
        return MemoryImage::GetBits();
    if (noSoftwareDraw)
        return nullptr;
    if (!LockSurface()) {
        // A surface that cannot be read (a lost one): the display-format copy, when there
        // is one, still holds the picture.
        return displayFormatBits_ ? MemoryImage::GetBits() : nullptr;
    }
    const surface::Target t = surface::Target::FromDesc(lockedDesc);
    const int w = GetWidth();
    const int h = GetHeight();
    if (!t.Drawable() || !AllocateBits(PixelCount())) {
        UnlockSurface();
        return nullptr;
    }
    // Moves a channel up to 8 bits by shifting, with zeros in the low bits: white from a 5-6-5
    // surface comes back as 248, 252, 248. A trip through a 16-bit surface therefore loses the low
    // bits for good.
    auto channel = [](std::uint32_t p, const surface::Channel& c) {
        return c.bits == 0 ? 0u : (((p >> c.shift) << (8 - std::min<std::uint32_t>(c.bits, 8))) & 0xFF);
    };
    const bool keepAlpha = lockedDesc.pixelFormat.alphaMask == 0xFF000000u;
    // The pixels of the colour key are the image's transparent ones: they come back as
    // transparent black, so the picture keeps its transparency when it returns to memory.
    const std::uint32_t colourMask = t.r.mask | t.g.mask | t.b.mask;
    const std::optional<std::uint32_t> key = surface->GetColorKey();
    for (int y = 0; y < h; ++y) {
        std::uint32_t* out = bits_.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = t.bitCount == 16 ? t.Row<std::uint16_t>(y)[x] : t.Row<std::uint32_t>(y)[x];
            // Just the colour bits are compared, so alpha or unused bits in the pixel or the key
            // cannot prevent a match.
            if (key && (p & colourMask) == (*key & colourMask)) {
                out[x] = 0;
                continue;
            }
            // Alpha is taken from the surface if its alpha mask is the top byte of a 32-bit pixel.
            // Otherwise the pixel is made opaque, as its top bits need not mean alpha.
            const std::uint32_t alpha = (t.bitCount == 32 && keepAlpha) ? (p & 0xFF000000u) : 0xFF000000u;
            out[x] = alpha | (channel(p, t.r) << 16) | (channel(p, t.g) << 8) | channel(p, t.b);
        }
    }
    UnlockSurface();
    return bits_.get();
}

// While a surface exists the alpha flags keep their last values; drawing onto the surface does not
// set off a new scan. They are worked out again once the surface is gone.
void DDImage::ScanAlphaClasses()
{
    if (surface)
        return;
    MemoryImage::ScanAlphaClasses();
}

// Call this after changing the memory bits. They are then the newest copy, so a surface of the
// image's own is dropped and rebuilt at the next CreateSurface, while one from SetSurface is
// overwritten in place.
void DDImage::MarkBitsChanged()
{
    MemoryImage::MarkBitsChanged();
    if (!surface)
        return;
    if (foreignSurface) {
        // A surface of the display stays: the new pixels go into it.
        if (bits_ && LockSurface()) {
            const surface::Target t = surface::Target::FromDesc(lockedDesc);
            const SurfaceConverter convert(t);
            // The image and the surface may differ in size: the smaller width and height bound the
            // copy, while the source rows still step by the image's full width.
            const int w = std::min(GetWidth(), t.width);
            for (int y = 0; y < std::min(GetHeight(), t.height); ++y) {
                const std::uint32_t* from = bits_.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(GetWidth());
                if (t.bitCount == 16) {
                    auto* row = t.Row<std::uint16_t>(y);
                    for (int x = 0; x < w; ++x)
                        row[x] = static_cast<std::uint16_t>(convert(from[x]));
                } else if (t.bitCount == 32) {
                    auto* row = t.Row<std::uint32_t>(y);
                    for (int x = 0; x < w; ++x)
                        row[x] = convert(from[x]);
                }
            }
            UnlockSurface();
            // The surface now has the new pixels, so it becomes the one copy and later reads go to
            // it. If the lock failed, the memory bits stay.
            DeleteMemoryCopies();
        }
        return;
    }
    // The surface is dropped directly and not through ReleaseSurface, whose read-back could bring
    // the outdated pixels into memory.
    if (lockCount > 0)
        surface->Unlock();
    lockCount = 0;
    surface.reset();
}

bool DDImage::CreateEmpty(int newWidth, int newHeight)
{
    // A surface from SetSurface survives if the new size equals its own; otherwise the image lets
    // go of it and becomes an ordinary one. Nothing is read back, as the picture is being
    // replaced.
    if (foreignSurface && surface && (newWidth != surface->GetWidth() || newHeight != surface->GetHeight())) {
        if (lockCount > 0)
            surface->Unlock();
        lockCount = 0;
        surface.reset();
        foreignSurface = false;
    }
    return MemoryImage::CreateEmpty(newWidth, newHeight);
}

void DDImage::ApplyDeferredOptions()
{
    MemoryImage::ApplyDeferredOptions();
    // True once CreateSurface got past its translucency test, even if it then failed, so this is
    // where a surface that could not be made earlier gets another chance.
    if (wantsSurface)
        CreateSurface();
}

void DDImage::DeleteDisplayFormatData()
{
    if (foreignSurface)
        return;
    // The surface may hold the only copy of the picture: it is read back before it goes.
    if (surface && !bits_ && !paletteIndices_)
        GetBits();
    MemoryImage::DeleteDisplayFormatData();
    ReleaseSurface();
}

void DDImage::DeleteAllDerivedData()
{
    if (foreignSurface)
        return;
    // The base class goes first. ReleaseSurface then sees which stores are left and reads the
    // surface back if none of those it checks remains.
    MemoryImage::DeleteAllDerivedData();
    ReleaseSurface();
}

void DDImage::DiscardBits()
{
    if (foreignSurface)
        return;
    wantsDiscard_ = true;
    // The scan comes before any store is dropped, since the flags decide later whether the image
    // may have a surface and where it is drawn.
    ScanAlphaClasses();
    ImageHost* host = GetHost();
    // With 3-D on, the picture moves from the surface into the bits first, so that the base class
    // finds it in memory when it decides what to discard.
    if (host != nullptr && host->Is3DAccelerated()) {
        if (surface) {
            GetBits();
            ReleaseSurface();
        }
        MemoryImage::DiscardBits();
        return;
    }
    // The surface now stands in for the picture, so the bits and the palette form can go, and
    // GetBits can read them back from it. If no surface can be made, the base class decides.
    if (wantsSurface && CreateSurface()) {
        FreeBits();
        FreePaletteForm();
        return;
    }
    MemoryImage::DiscardBits();
}

// --- Routing ------------------------------------------------------------------------------------

template <class Draw>
void DDImage::DrawOnSurface(Draw draw)
{
    // `draw` returns true when the surface holds the current picture, and the memory copies are
    // then out of date. On false they are kept, so a worker that changed pixels must not return
    // false.
    if (draw())
        DeleteMemoryCopies();
}

// True means the polygon is dealt with, even if there is no renderer or it drew nothing. False
// leaves the filling to the caller.
bool DDImage::FillPolygonAccelerated(const Point* points, int count, const Rect* clip, const Color& color,
                                     int drawMode, int tx, int ty, bool)
{
    if (!Check3D())
        return false;
    if (display->d3d != nullptr)
        display->d3d->FillConvexPolygon(points, count, clip, color, drawMode, tx, ty);
    return true;
}

void DDImage::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    if (Check3D()) {
        if (display->d3d != nullptr)
            display->d3d->FillRect(rect, color, drawMode);
        return;
    }
    ScanAlphaClasses();
    // Images with alpha of their own are drawn in memory, except those keyed by their first pixel,
    // which can live on a surface. While the display runs in 3-D, images other than the screen are
    // drawn in memory too.
    if (hasTranslucency_ || (hasTransparency_ && !keyByFirstPixel) || (display != nullptr && display->is3D)) {
        MemoryImage::FillRect(rect, color, drawMode);
        return;
    }
    DrawOnSurface([&] {
        switch (drawMode) {
            case kDrawModeNormal: return FillRectNormal(rect, color);
            case kDrawModeAdditive: return FillRectAdditive(rect, color);
            default: return surface != nullptr;  // draws nothing; the surface holds the pixels
        }
    });
}

// Shared first half of both line methods. False means the caller has nothing left to do: the line
// went to the renderer or to memory, or a coordinate is infinite or NaN. On the first two ways a
// smooth line is drawn as a plain one.
bool DDImage::LineForSurface(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (Check3D()) {
        if (display->d3d != nullptr)
            display->d3d->DrawLine(x1, y1, x2, y2, color, drawMode);
        return false;
    }
    ScanAlphaClasses();
    if (hasTranslucency_ || hasTransparency_ || (display != nullptr && display->is3D)) {
        MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
        return false;
    }
    return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (!LineForSurface(x1, y1, x2, y2, color, drawMode))
        return;
    // Lines along an axis become filled rectangles with both ends included: from x 2.7 to 5.2 the
    // ends cut to 2 and 5, giving a width of 4.
    if (y1 == y2) {
        const int left = SafeInt(std::trunc(std::min(x1, x2)));
        const int right = SafeInt(std::trunc(std::max(x1, x2)));
        FillRect(Rect(left, SafeInt(y1), right - left + 1, 1), color, drawMode);
        return;
    }
    if (x1 == x2) {
        const int top = SafeInt(std::trunc(std::min(y1, y2)));
        const int bottom = SafeInt(std::trunc(std::max(y1, y2)));
        FillRect(Rect(SafeInt(x1), top, 1, bottom - top + 1), color, drawMode);
        return;
    }
    DrawOnSurface([&] {
        if (drawMode == kDrawModeNormal)
            return DrawLineNormal(x1, y1, x2, y2, color);
        if (drawMode == kDrawModeAdditive)
            return DrawLineAdditive(x1, y1, x2, y2, color);
        return false;
    });
}

void DDImage::DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (!LineForSurface(x1, y1, x2, y2, color, drawMode))
        return;
    // A line along an axis has no steps to smooth. DrawLine repeats the routing test, which comes
    // out the same, and fills a rectangle.
    if (y1 == y2 || x1 == x2) {
        DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    DrawOnSurface([&] {
        if (drawMode == kDrawModeNormal)
            return DrawLineSmoothNormal(x1, y1, x2, y2, color);
        if (drawMode == kDrawModeAdditive)
            return DrawLineSmoothAdditive(x1, y1, x2, y2, color);
        return false;
    });
}

void DDImage::BlitImage(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    if (source == nullptr)
        return;
    const blend::ResolvedSource resolved = blend::ResolveSource(source, srcRect);
    blend::PlainClip c;
    // Clipping comes before the routing, so all three ways get a position and source rectangle
    // already cut to this image, and a blit wholly outside ends here.
    if (!blend::ClipPlainBlit(GetWidth(), GetHeight(), x, y, resolved.rect, resolved.bounds, false, c))
        return;
    const Rect clippedSource(c.sx, c.sy, c.width, c.height);
    if (Check3D()) {
        if (display->d3d != nullptr)
            display->d3d->BlitPlain(resolved.image, static_cast<float>(c.dx), static_cast<float>(c.dy), clippedSource,
                                    color, drawMode, false);
        return;
    }
    if (!BlitsOntoSurface()) {
        MemoryImage::BlitImage(resolved.image, c.dx, c.dy, clippedSource, color, drawMode);
        return;
    }
    DrawOnSurface([&] {
        switch (drawMode) {
            case kDrawModeNormal: return BlitNormal(resolved.image, c.dx, c.dy, clippedSource, color);
            case kDrawModeAdditive: return BlitAdditive(resolved.image, c.dx, c.dy, clippedSource, color);
            case kDrawModeMultiply: return BlitMultiply(resolved.image, c.dx, c.dy, clippedSource, color);
            default: return false;
        }
    });
}

bool DDImage::BlitsOntoSurface()
{
    ScanAlphaClasses();
    // The two cursor areas stay on their surfaces even in 3-D mode: the cursor code draws into
    // these images and then copies their surfaces, which would miss anything drawn in memory.
    const bool cursorArea = display != nullptr && (this == display->oldCursorAreaImage || this == display->newCursorAreaImage);
    return !(hasTranslucency_ || (hasTransparency_ && !keyByFirstPixel) ||
             (display != nullptr && display->is3D && !cursorArea));
}

void DDImage::BlitImageRun(Image* source, const BlitPiece* pieces, int count, const Color& color, int drawMode)
{
    // The pieces that go onto the surface share one lock of it; each blit's own lock then only
    // counts. (A copy between two surfaces lets the lock go around itself, as it does for a
    // blit inside a lock of the caller's.)
    const bool shared = count > 1 && source != nullptr && !Check3D() && surface != nullptr && BlitsOntoSurface() &&
                        LockSurface();
    Image::BlitImageRun(source, pieces, count, color, drawMode);
    // Unlocks just the lock taken above. Without the test, a run that did not lock could end a
    // lock the caller still holds.
    if (shared)
        UnlockSurface();
}

void DDImage::BlitMirrored(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    if (source == nullptr)
        return;
    const blend::ResolvedSource resolved = blend::ResolveSource(source, srcRect);
    if (Check3D()) {
        // Unlike BlitImage, nothing is clipped here; the position and the resolved rectangle go to
        // the renderer whole.
        if (display->d3d != nullptr)
            display->d3d->BlitFlipped(resolved.image, static_cast<float>(x), static_cast<float>(y), resolved.rect, color,
                                      drawMode, false);
        return;
    }
    ScanAlphaClasses();
    // An image with alpha of its own cannot have a surface: it is drawn in memory. The
    // workers resolve the link themselves, keeping to the linked rectangle.
    if (hasTranslucency_ || (hasTransparency_ && !keyByFirstPixel) || (display != nullptr && display->is3D)) {
        MemoryImage::BlitMirrored(source, x, y, srcRect, color, drawMode);
        return;
    }
    DrawOnSurface([&] {
        switch (drawMode) {
            case kDrawModeNormal: return BlitMirroredNormal(source, x, y, srcRect, color);
            case kDrawModeAdditive: return BlitMirroredAdditive(source, x, y, srcRect, color);
            case kDrawModeMultiply: return BlitMirroredMultiply(source, x, y, srcRect, color);
            default: return false;
        }
    });
}

void DDImage::BlitImageF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                         int drawMode)
{
    if (source == nullptr)
        return;
    // Outside the 3-D screen a fractional position is drawn as a rotation by angle 0.
    if (!Check3D()) {
        BlitRotated(source, x, y, srcRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
        return;
    }
    const blend::ResolvedSource resolved = blend::ResolveSource(source, srcRect);
    const DoubleRect dest(x, y, resolved.rect.width, resolved.rect.height);
    const DoubleRect visible = dest.Intersection(DoubleRect(clip.x, clip.y, clip.width, clip.height));
    D3DInterface* renderer = display->d3d.get();
    if (renderer == nullptr)
        return;
    // Equal sizes mean the clip cuts nothing, so the plain blit will do. A 10 by 10 image at x
    // 95.5 in a clip 100 wide keeps a width of 4.5 and takes the clipped way. With nothing visible
    // neither is called.
    if (visible.width == dest.width && visible.height == dest.height)
        renderer->BlitPlain(resolved.image, x, y, resolved.rect, color, drawMode, true);
    else if (visible.width > 0 && visible.height > 0)
        renderer->BlitClippedFloat(resolved.image, x, y, resolved.rect, clip, color, drawMode);
}

}  // namespace Lumo
