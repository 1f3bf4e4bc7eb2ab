/*
 * Keeps a picture's pixels in several interchangeable forms: 32-bit ARGB words, a colour table
 * with one index byte per pixel, premultiplied display-format entries, or a texture held by the
 * 3-D renderer. GetBits rebuilds the ARGB words from whichever other form exists, so the forms can
 * be dropped to save memory. Display entries and run-length tables are built on request and cached
 * until MarkBitsChanged throws them away, so it must follow a change of pixels. The alpha flags
 * are refreshed later, by ScanAlphaClasses. ApplyDeferredOptions carries out the wished-for
 * palette conversion and discarding of bits.
 */
#include "framework/display/MemoryImage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/display/D3DInterface.h"
#include "framework/display/ImageHost.h"
#include "framework/display/ImageLimits.h"
#include "framework/display/RowKernels.h"

namespace Lumo {

namespace {

template <class T>
std::unique_ptr<T[]> AllocateArray(std::size_t count)
{
    // Running out of memory gives null instead of an exception, and the elements are left
    // uninitialised, so callers must check and then fill the array.
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

template <class T>
std::unique_ptr<T[]> CopyArray(const T* source, std::size_t count)
{
    if (source == nullptr)
        return nullptr;
    auto copy = AllocateArray<T>(count);
    if (copy)
        std::memcpy(copy.get(), source, count * sizeof(T));
    return copy;
}

// Premultiplies one ARGB pixel and lays it out by the display's masks.
struct DisplayConverter {
    // Each "down" shift leaves a channel's top bits at bit 0: for 5 bits of red it is 24 - 5 = 19,
    // taking bits 19 to 23 to 0 to 4. Capping the bit counts and masking the shifts keeps every
    // shift amount below 32.
    explicit DisplayConverter(const NativeDisplay& d)
        : rMask(d.rMask), gMask(d.gMask), bMask(d.bMask), rDown(24 - std::min<std::uint32_t>(d.rBits, 24)),
          gDown(16 - std::min<std::uint32_t>(d.gBits, 16)), bDown(8 - std::min<std::uint32_t>(d.bBits, 8)),
          rShift(d.rShift & 31), gShift(d.gShift & 31), bShift(d.bShift & 31)
    {
    }
    std::uint32_t operator()(std::uint32_t p) const
    {
        const std::uint32_t a = p >> 24;
        // Scaling by alpha + 1 and dividing by 256 leaves opaque pixels unchanged. With alpha 127
        // a red of 200 becomes 200 * 128 / 256 = 100.
        const std::uint32_t f = a + 1;
        const std::uint32_t r = (((((p & 0xFF0000) * f) >> 8) >> rDown) << rShift) & rMask;
        const std::uint32_t g = (((((p & 0x00FF00) * f) >> 8) >> gDown) << gShift) & gMask;
        const std::uint32_t b = (((((p & 0x0000FF) * f) >> 8) >> bDown) << bShift) & bMask;
        // Alpha goes into the top byte whatever the masks are; GetBits and GetAlphaRunLengths read
        // it back from there.
        return r | g | b | (a << 24);
    }
    // The layout of 8-8-8 surfaces in ARGB order, which a row kernel converts.
    bool ArgbOrder() const
    {
        return rMask == 0xFF0000 && gMask == 0xFF00 && bMask == 0xFF && rDown == 16 && rShift == 16 && gDown == 8 &&
               gShift == 8 && bDown == 0 && bShift == 0;
    }
    std::uint32_t rMask, gMask, bMask, rDown, gDown, bDown, rShift, gShift, bShift;
};

// Undoes the premultiplication of one display-format entry.
std::uint32_t UnpremultiplyChannel(std::uint32_t v, std::uint32_t d, std::uint32_t mask, std::uint32_t shift,
                                   std::uint32_t bits)
{
    // `d` is alpha + 1 and so never 0. In an 8-8-8 layout a red of 100 with alpha 127 comes back
    // as 100 * 256 / 128 = 200; bits lost to rounding when premultiplying do not return.
    const std::uint32_t down = std::min<std::uint32_t>(shift + bits, 31);
    return ((((((v & mask) * 256) / d) & mask) * 256) >> down) & 0xFF;
}

// Run-length bytes of a width x height table from a class per pixel index: each byte counts
// the pixels from it to the end of its run of one class (at most 255); runs end with the row.
template <class ClassOf>
void BuildRunTable(std::uint8_t* out, int width, int height, ClassOf classOf)
{
    for (int y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        int run = 0;
        int nextClass = -1;
        // Going from right to left, each pixel only extends the run already counted after it:
        // classes 1, 1, 0 give 2, 1, 1. A run of 300 starts with 255, and the byte 255 pixels
        // further on holds the remaining 45.
        for (int x = width - 1; x >= 0; --x) {
            const std::size_t at = row + static_cast<std::size_t>(x);
            const int c = classOf(at);
            run = (c == nextClass) ? run + 1 : 1;
            nextClass = c;
            out[at] = static_cast<std::uint8_t>(run < 255 ? run : 255);
        }
    }
}

// Class 0 is fully transparent, 1 opaque and 2 anything between.
inline int AlphaClass(std::uint32_t alpha) { return alpha == 0 ? 0 : (alpha == 255 ? 1 : 2); }

}  // namespace

// --- Construction -----------------------------------------------------------------------

MemoryImage::MemoryImage() : MemoryImage(GetImageHost()) {}

MemoryImage::MemoryImage(ImageHost* host) : host_(host)
{
    if (host_ != nullptr)
        host_->AddMemoryImage(this);
}

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other), changeCount_(other.changeCount_), flags3D_(other.flags3D_), alphaForced_(other.alphaForced_),
      hasTransparency_(other.hasTransparency_), hasTranslucency_(other.hasTranslucency_),
      drawFromBits_(other.drawFromBits_), wantsDiscard_(other.wantsDiscard_), wantsPalette_(other.wantsPalette_),
      displayFormat_(other.displayFormat_), displayFormatIsPalette_(other.displayFormatIsPalette_),
      alphaRescanNeeded_(other.alphaRescanNeeded_), host_(other.host_)
{
    const std::size_t count = PixelCount();
    auto& source = const_cast<MemoryImage&>(other);
    // A source with neither ARGB words nor a palette has them built for the copy and freed again
    // afterwards, so it ends up in the form it had.
    const bool builtForCopy = other.bits_ == nullptr && other.colorTable_ == nullptr;
    if (builtForCopy)
        source.GetBits();
    if (other.bits_) {
        // The extra element is the guard word behind the last pixel.
        bits_ = CopyArray(other.bits_.get(), count + 1);
    }
    colorTable_ = CopyArray(other.colorTable_.get(), 256);
    paletteIndices_ = CopyArray(other.paletteIndices_.get(), count);
    // Display entries of a palette image are one per colour, not one per pixel, so the length to
    // copy depends on the flag.
    displayFormatBits_ = CopyArray(other.displayFormatBits_.get(), other.displayFormatIsPalette_ ? 256 : count);
    alphaRunLengths_ = CopyArray(other.alphaRunLengths_.get(), count);
    nonBlackRunLengths_ = CopyArray(other.nonBlackRunLengths_.get(), count);
    if (builtForCopy)
        source.FreeBits();
    if (host_ != nullptr)
        host_->AddMemoryImage(this);
}

MemoryImage::~MemoryImage()
{
    // The host must forget the address before the object is gone.
    if (host_ != nullptr)
        host_->RemoveMemoryImage(this);
}

bool MemoryImage::AllocateBits(std::size_t pixelCount)
{
    // A size no image may have (a link rectangle taken as the size, say) gets no pixels:
    // its count is not a number of pixels that can be held.
    if (!IsImageSizeAllowed(GetWidth(), GetHeight()) || pixelCount > kMaxImagePixels) {
        bits_.reset();
        return false;
    }
    bits_ = AllocateArray<std::uint32_t>(pixelCount + 1);
    if (!bits_)
        return false;
    bits_[pixelCount] = kBitsGuardWord;
    return true;
}

// --- Pixel access -----------------------------------------------------------------------

std::uint32_t* MemoryImage::GetBits()
{
    // ARGB words that exist win over the other forms. Otherwise the sources are tried in order:
    // palette, display entries, texture, and last a zeroed picture.
    if (bits_)
        return bits_.get();
    const std::size_t count = PixelCount();
    if (!AllocateBits(count))
        return nullptr;
    std::uint32_t* bits = bits_.get();

    if (colorTable_ && paletteIndices_) {
        const std::uint32_t* table = colorTable_.get();
        const std::uint8_t* indices = paletteIndices_.get();
        for (std::size_t i = 0; i < count; ++i)
            bits[i] = table[indices[i]];
        // The caller gets a writable pointer, so the palette form and its display entries are
        // dropped; they would no longer match once pixels are written.
        FreePaletteForm();
        FreeDisplayFormatBits();
        return bits;
    }
    // Display entries made from a palette are only 256 colours and cannot give back pixels without
    // the indices.
    if (displayFormatBits_ && !displayFormatIsPalette_) {
        const NativeDisplay& f = displayFormat_;
        const std::uint32_t* source = displayFormatBits_.get();
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t v = source[i];
            const std::uint32_t a = v >> 24;
            const std::uint32_t d = a + 1;
            bits[i] = (UnpremultiplyChannel(v, d, f.rMask, f.rShift, f.rBits) << 16) |
                      (UnpremultiplyChannel(v, d, f.gMask, f.gShift, f.gBits) << 8) |
                      UnpremultiplyChannel(v, d, f.bMask, f.bShift, f.bBits) | (a << 24);
        }
        return bits;
    }
    // The buffer is already allocated when the renderer is asked to read back the texture; a
    // failed read falls through to the zero fill.
    if (textureData_ != nullptr && host_ != nullptr) {
        if (D3DInterface* renderer = host_->Get3DInterface(); renderer != nullptr && renderer->ReadBackTextureBits(this))
            return bits_.get();
    }
    // With no source left the picture is transparent black, and the fill is needed because the
    // allocation is uninitialised.
    std::fill(bits, bits + count, 0u);
    return bits;
}

bool MemoryImage::SetBits(const std::uint32_t* pixels, int width, int height, bool scanAlpha)
{
    // Passing the image's own buffer returns at once, without marking a change or looking at the
    // size. Code that edits pixels in place has to call MarkBitsChanged itself.
    if (pixels != nullptr && pixels == bits_.get())
        return true;
    if (!IsImageSizeAllowed(width, height))
        return false;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (pixels == nullptr && count > 0)
        return false;
    if (!bits_ || width != GetWidth() || height != GetHeight()) {
        // The new buffer is allocated before the old one is let go, so running out of memory
        // leaves the image as it was.
        auto fresh = AllocateArray<std::uint32_t>(count + 1);
        if (!fresh)
            return false;
        bits_ = std::move(fresh);
        SetSize(width, height);
    }
    FreePaletteForm();
    if (count > 0)
        std::memcpy(bits_.get(), pixels, count * sizeof(std::uint32_t));
    bits_[count] = kBitsGuardWord;
    MarkBitsChanged();
    // Without a scan here the rescan flag set by MarkBitsChanged stays up, and the next
    // ScanAlphaClasses does the work.
    if (scanAlpha)
        ScanAlphaClasses();
    return true;
}

// Sets the size without allocating pixels; they come into being, zeroed, when GetBits first finds
// no other form to rebuild them from.
bool MemoryImage::CreateEmpty(int width, int height)
{
    if (!IsImageSizeAllowed(width, height))
        return false;
    FreeBits();
    // Indices of the old size must not outlive it.
    FreePaletteForm();
    SetSize(width, height);
    hasTransparency_ = true;
    hasTranslucency_ = true;
    MarkBitsChanged();
    return true;
}

void MemoryImage::ClearPixels()
{
    const std::size_t count = PixelCount();
    // Both other forms go first, so a later GetBits cannot bring the old picture back.
    FreePaletteForm();
    FreeDisplayFormatBits();
    if (!bits_ && !AllocateBits(count))
        return;
    std::fill(bits_.get(), bits_.get() + count, 0u);
    MarkBitsChanged();
}

Color MemoryImage::GetPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return Color(0);
    // Even this read may rebuild the ARGB words and thereby drop the palette form.
    const std::uint32_t* bits = GetBits();
    if (bits == nullptr)
        return Color(0);
    return Color(bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(GetWidth()) + static_cast<std::size_t>(x)]);
}

LockedRegion MemoryImage::LockRegion(const Rect& rect, int mode)
{
    LockedRegion region;
    region.rect = rect;
    region.mode = mode;
    // The sums are 64-bit, so a huge x plus width cannot wrap round and pass as inside. A
    // rectangle that sticks out is refused, not clipped.
    const bool inside = rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
                        std::int64_t{rect.x} + rect.width <= GetWidth() &&
                        std::int64_t{rect.y} + rect.height <= GetHeight();
    if (!inside)
        return region;
    std::uint32_t* bits = GetBits();
    if (bits == nullptr)
        return region;
    region.bits = bits + static_cast<std::size_t>(rect.y) * static_cast<std::size_t>(GetWidth()) +
                  static_cast<std::size_t>(rect.x);
    // The step between rows is that of the whole image, not of the rectangle: 400 bytes in an
    // image 100 wide, even for a region 10 wide.
    region.pitch = GetWidth() * 4;
    return region;
}

void MemoryImage::UnlockRegion(LockedRegion& region)
{
    if (region.mode == kLockReadWrite || region.mode == kLockWriteOnly || region.mode == kLockWriteDiscard) {
        alphaRescanNeeded_ = true;
        ScanAlphaClasses();
    }
}

// --- Alpha classes ----------------------------------------------------------------------

void MemoryImage::ScanAlphaClasses()
{
    // Flags set by ForceAlphaFlags stay in force, since no later scan gets past this test.
    if (!alphaRescanNeeded_ || alphaForced_)
        return;
    const std::uint32_t* pixels = nullptr;
    std::size_t count = 0;
    if (bits_) {
        pixels = bits_.get();
        count = PixelCount();
    } else if (colorTable_) {
        // Scanning the 256 table entries stands in for scanning all pixels; it relies on
        // BuildPalette filling unused entries with a colour of the picture.
        pixels = colorTable_.get();
        count = 256;
    }
    if (pixels == nullptr) {
        hasTransparency_ = true;
        hasTranslucency_ = false;
    } else {
        bool transparent = false;
        bool translucent = false;
        kernels::AlphaClassesOf(pixels, count, transparent, translucent);
        hasTransparency_ = transparent;
        hasTranslucency_ = translucent;
    }
    alphaRescanNeeded_ = false;
}

void MemoryImage::ForceAlphaFlags(bool transparency, bool translucency)
{
    alphaForced_ = true;
    hasTransparency_ = transparency;
    hasTranslucency_ = translucency;
}

void MemoryImage::SetDrawFromBits(bool drawFromBits) { drawFromBits_ = drawFromBits; }

// --- Derived data -----------------------------------------------------------------------

bool MemoryImage::BuildDisplayFormatBits(const NativeDisplay& display, bool perPixel)
{
    const DisplayConverter convert(display);
    const bool fromPalette = colorTable_ && paletteIndices_;
    // A palette image normally needs only its 256 colours converted, with pixels still looked up
    // through the indices. `perPixel` asks for full-size entries that can outlive the palette.
    if (fromPalette && !perPixel) {
        auto out = AllocateArray<std::uint32_t>(256);
        if (!out)
            return false;
        for (std::size_t i = 0; i < 256; ++i)
            out[i] = convert(colorTable_[i]);
        displayFormatBits_ = std::move(out);
        displayFormatIsPalette_ = true;
    } else {
        const std::size_t count = PixelCount();
        // At least one element is allocated, so an image without pixels still gets a non-null
        // array that counts as built.
        auto out = AllocateArray<std::uint32_t>(count > 0 ? count : 1);
        if (!out)
            return false;
        if (fromPalette) {
            const std::uint32_t* table = colorTable_.get();
            const std::uint8_t* indices = paletteIndices_.get();
            for (std::size_t i = 0; i < count; ++i)
                out[i] = convert(table[indices[i]]);
        } else {
            const std::uint32_t* bits = GetBits();
            if (bits == nullptr)
                return false;
            if (convert.ArgbOrder()) {
                kernels::PremultiplyRow(out.get(), bits, count);
            } else {
                for (std::size_t i = 0; i < count; ++i)
                    out[i] = convert(bits[i]);
            }
        }
        // The new array replaces the old one only after everything succeeded, so a failure keeps
        // the previous entries.
        displayFormatBits_ = std::move(out);
        displayFormatIsPalette_ = false;
    }
    // The layout is stored with the entries because GetBits needs its masks and shifts to undo the
    // conversion.
    displayFormat_ = display;
    return true;
}

const std::uint32_t* MemoryImage::GetDisplayFormatBits(const NativeDisplay& display)
{
    // Cached entries are returned without comparing layouts, so when the display's layout changes
    // DeleteDisplayFormatData has to run first. Callers must also allow for entries that are a
    // 256-colour table.
    if (!displayFormatBits_)
        BuildDisplayFormatBits(display, false);
    return displayFormatBits_.get();
}

const std::uint8_t* MemoryImage::GetAlphaRunLengths()
{
    ScanAlphaClasses();
    if (alphaRunLengths_)
        return alphaRunLengths_.get();
    const int width = GetWidth();
    const int height = GetHeight();
    const std::size_t count = PixelCount();
    auto table = AllocateArray<std::uint8_t>(count > 0 ? count : 1);
    if (!table)
        return nullptr;

    const std::uint32_t* colors = nullptr;
    const std::uint8_t* indices = nullptr;
    const std::uint32_t* pixels = nullptr;
    // Alpha is read from whatever form is at hand, since display entries keep it in their top byte
    // too; only without them are the ARGB words fetched or rebuilt.
    if (colorTable_ && paletteIndices_) {
        colors = colorTable_.get();
        indices = paletteIndices_.get();
    } else if (displayFormatBits_ && !displayFormatIsPalette_) {
        pixels = displayFormatBits_.get();
    } else {
        pixels = GetBits();
        if (pixels == nullptr)
            return nullptr;
    }
    if (indices != nullptr)
        BuildRunTable(table.get(), width, height, [&](std::size_t i) { return AlphaClass(colors[indices[i]] >> 24); });
    else
        BuildRunTable(table.get(), width, height, [&](std::size_t i) { return AlphaClass(pixels[i] >> 24); });
    alphaRunLengths_ = std::move(table);
    return alphaRunLengths_.get();
}

const std::uint8_t* MemoryImage::GetNonBlackRunLengths(const NativeDisplay& display)
{
    if (nonBlackRunLengths_)
        return nonBlackRunLengths_.get();
    const std::uint32_t* entries = GetDisplayFormatBits(display);
    if (entries == nullptr)
        return nullptr;
    const bool throughIndices = displayFormatIsPalette_;
    if (throughIndices && !paletteIndices_)
        return nullptr;
    const int width = GetWidth();
    const int height = GetHeight();
    const std::size_t count = PixelCount();
    auto table = AllocateArray<std::uint8_t>(count > 0 ? count : 1);
    if (!table)
        return nullptr;
    const std::uint8_t* indices = paletteIndices_.get();
    // Black is judged after conversion, on the low 24 bits alone, so a pixel whose colour
    // premultiplies to zero counts as black whatever its alpha.
    if (throughIndices)
        BuildRunTable(table.get(), width, height,
                      [&](std::size_t i) { return (entries[indices[i]] & 0xFFFFFF) != 0 ? 1 : 0; });
    else
        BuildRunTable(table.get(), width, height, [&](std::size_t i) { return (entries[i] & 0xFFFFFF) != 0 ? 1 : 0; });
    nonBlackRunLengths_ = std::move(table);
    return nonBlackRunLengths_.get();
}

// Leaves the palette form alone, so code that replaces the ARGB words has to free it as well, as
// SetBits and ClearPixels do.
void MemoryImage::MarkBitsChanged()
{
    alphaRescanNeeded_ = true;
    ++changeCount_;
    FreeDisplayFormatBits();
    FreeRunTables();
}

void MemoryImage::DeleteDerivedData()
{
    // Display entries may be the only copy of the picture, so the pixels are recovered before
    // those entries are freed.
    if (!bits_ && !paletteIndices_)
        GetBits();
    FreeDisplayFormatBits();
    FreeRunTables();
}

void MemoryImage::DeleteDisplayFormatData()
{
    // Pixels held only in display format or in a texture come back first; an image with no
    // pixels anywhere stays without (its next GetBits makes zeroed ones, when it is drawn into).
    if (!bits_ && !paletteIndices_ && (displayFormatBits_ || textureData_ != nullptr))
        GetBits();
    FreeDisplayFormatBits();
    // The alpha run table stays, because alpha classes do not depend on the display's layout.
    nonBlackRunLengths_.reset();
}

void MemoryImage::Delete3DData()
{
    if (host_ != nullptr)
        host_->Remove3DData(this);
}

void MemoryImage::DeleteAllDerivedData()
{
    // The order matters: DeleteDerivedData may have to read the pixels back from the texture that
    // Delete3DData then drops.
    DeleteDerivedData();
    Delete3DData();
}

void MemoryImage::DiscardBits()
{
    // The wish is recorded even when nothing can be freed yet, so ApplyDeferredOptions can try
    // again later.
    wantsDiscard_ = true;
    if (host_ != nullptr && host_->Is3DAccelerated()) {
        // Under the 3-D renderer the texture is what replaces the bits, so nothing is freed until
        // there is one.
        if (textureData_ != nullptr) {
            FreeBits();
            FreePaletteForm();
        }
        return;
    }
    if (!bits_ && !paletteIndices_)
        return;
    const NativeDisplay* display = host_ != nullptr ? host_->GetNativeDisplay() : nullptr;
    if (display == nullptr)
        return;  // nothing could stand in for the bits
    const bool dropPalette = textureData_ != nullptr;
    // When the palette form goes too, the display-format bits must cover every pixel.
    const bool needPerPixel = dropPalette && paletteIndices_;
    if (!displayFormatBits_ || (needPerPixel && displayFormatIsPalette_)) {
        // If the replacement cannot be built the bits stay, as they may be the only copy.
        if (!BuildDisplayFormatBits(*display, needPerPixel))
            return;
    }
    FreeBits();
    if (dropPalette)
        FreePaletteForm();
}

void MemoryImage::ApplyDeferredOptions()
{
    // The palette comes first: converting after a discard would make GetBits rebuild the words
    // just freed.
    if (wantsPalette_)
        ConvertToPalette();
    if (wantsDiscard_)
        DiscardBits();
}

bool MemoryImage::ConvertToPalette()
{
    // The alpha flags are brought up to date while the original pixels are still there.
    ScanAlphaClasses();
    if (colorTable_)
        return true;
    const std::uint32_t* bits = GetBits();
    if (bits == nullptr)
        return false;
    const std::size_t count = PixelCount();
    auto indices = AllocateArray<std::uint8_t>(count > 0 ? count : 1);
    auto table = AllocateArray<std::uint32_t>(256);
    if (!indices || !table || !BuildPalette(bits, GetWidth(), GetHeight(), indices.get(), table.get())) {
        // A picture that cannot be converted keeps its bits, and clearing the wish stops
        // ApplyDeferredOptions from repeating the search each time.
        wantsPalette_ = false;
        return false;
    }
    colorTable_ = std::move(table);
    paletteIndices_ = std::move(indices);
    FreeBits();
    FreeDisplayFormatBits();
    wantsPalette_ = true;
    return true;
}

// Gives each distinct colour an index in order of first appearance, without approximating, and
// fails at the 257th colour. Pixels 9, 5, 9, 7 give the table 9, 5, 7 and indices 0, 1, 0, 2,
// while `sorted` holds 5, 7, 9 and `sortedIndex` 1, 2, 0. After a failure the outputs are only
// partly written.
bool BuildPalette(const std::uint32_t* pixels, int width, int height, std::uint8_t* indices,
                  std::uint32_t* colorTable)
{
    const std::size_t count = static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
    std::uint32_t sorted[256];
    std::uint8_t sortedIndex[256];
    int colors = 0;
    if (count > 0) {
        colorTable[0] = pixels[0];
        sorted[0] = pixels[0];
        sortedIndex[0] = 0;
        indices[0] = 0;
        colors = 1;
    }
    for (std::size_t i = 1; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        // Pictures are mostly runs of one colour (a font's clear background): the index of
        // the pixel before needs no search.
        if (p == pixels[i - 1]) {
            indices[i] = indices[i - 1];
            continue;
        }
        int low = 0;
        int high = colors - 1;
        bool found = false;
        while (low <= high) {
            const int mid = (low + high) / 2;
            if (sorted[mid] == p) {
                indices[i] = sortedIndex[mid];
                found = true;
                break;
            }
            if (sorted[mid] < p)
                low = mid + 1;
            else
                high = mid - 1;
        }
        if (found)
            continue;
        if (colors == 256)
            return false;
        // A failed search leaves `low` at the place where the colour belongs. Both arrays must
        // shift together, or colours would be paired with the wrong indices.
        std::memmove(sorted + low + 1, sorted + low, static_cast<std::size_t>(colors - low) * sizeof(sorted[0]));
        std::memmove(sortedIndex + low + 1, sortedIndex + low, static_cast<std::size_t>(colors - low));
        sorted[low] = p;
        sortedIndex[low] = static_cast<std::uint8_t>(colors);
        colorTable[colors] = p;
        indices[i] = static_cast<std::uint8_t>(colors);
        ++colors;
    }
    // Unused entries repeat a real colour, so a scan of all 256 entries sees only the
    // picture's own alpha classes.
    const std::uint32_t filler = colors > 0 ? colorTable[0] : 0;
    for (int i = colors; i < 256; ++i)
        colorTable[i] = filler;
    return true;
}

}  // namespace Lumo
