/*
 * Turns an image into a grid of device textures, finds the texture for a span of pixels and reads
 * the texels back. RefreshTextures compares the recorded size, flags and change count with the
 * image and calls UploadTextures when they differ; that picks a format, lays out the grid if
 * needed and fills it piece by piece. A pixelFormat of 0 means there is nothing usable, so the
 * next refresh uploads again. Lookup and read-back rely on the grid of the last layout, with
 * pieces stored row by row.
 */
#include "framework/display/TexturePieces.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "framework/display/D3DInterface.h"
#include "framework/display/MemoryImage.h"

namespace Lumo {

namespace {

constexpr int kBestSizeCount = 2048;

bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p *= 2;
    return p;
}

// Entry i: a power of two that cuts a span of i pixels into pieces whose remainder is small
// (below 64) or itself a power of two, unless the next power of two wastes at most 64.
const std::array<int, kBestSizeCount>& BestTextureSizes()
{
    // Built once, on the first call; later calls share the same table.
    static const std::array<int, kBestSizeCount> table = [] {
        std::array<int, kBestSizeCount> t{};
        int c = 1;
        for (int i = 0; i < kBestSizeCount; ++i) {
            // One doubling is enough because i grows by 1, so c stays the smallest power of two
            // not below i.
            if (i > c)
                c *= 2;
            int d = c;
            if (c - i > 64) {
                d = c / 2;
                // Span 300: 512 would waste 212, and 256 leaves 44, so 256 is taken. Span 350: 256
                // and 128 both leave 94, so it falls to 64, which leaves 30. The loop ends at 64
                // at the latest, since a remainder of 64 is below 64, and d starts at 64 or more
                // here.
                while (i % d >= 64 && !IsPowerOfTwo(i % d))
                    d /= 2;
            }
            t[static_cast<std::size_t>(i)] = d;
        }
        return t;
    }();
    return table;
}

int BytesPerPixel(int format)
{
    switch (format) {
        case kTextureA8R8G8B8: return 4;
        case kTextureA4R4G4B4:
        case kTextureR5G6B5: return 2;
        case kTexturePalette8: return 1;
        default: return 0;
    }
}

// One texture row of `count` texels from `cw` source pixels (the last one repeated), each
// converted for the format. Format 8 copies the palette indices as they are.
template <class Texel, class Source, class Convert>
void FillRow(std::uint8_t* out, int cw, int count, Source source, Convert convert)
{
    // The index stops at cw - 1, so a count of cw + 1 repeats the edge pixel and never reads past
    // the block. cw must be at least 1. The bytes go through memcpy because the output pointer
    // promises no alignment for the texel type.
    for (int i = 0; i < count; ++i) {
        const Texel t = convert(source(std::min(i, cw - 1)));
        std::memcpy(out + sizeof(Texel) * static_cast<std::size_t>(i), &t, sizeof(Texel));
    }
}

template <class Source>
void ConvertRow(std::uint8_t* out, int cw, int count, int format, Source source, const std::uint8_t* indices)
{
    switch (format) {
        case kTextureA8R8G8B8: FillRow<std::uint32_t>(out, cw, count, source, [](std::uint32_t p) { return p; }); break;
        case kTextureA4R4G4B4: FillRow<std::uint16_t>(out, cw, count, source, ToA4R4G4B4); break;
        case kTextureR5G6B5: FillRow<std::uint16_t>(out, cw, count, source, ToR5G6B5); break;
        default:
            // The colour source is ignored here; without indices the row is filled with 0.
            FillRow<std::uint8_t>(out, cw, count, [indices](int i) { return indices != nullptr ? indices[i] : 0; },
                                  [](std::uint32_t index) { return static_cast<std::uint8_t>(index); });
            break;
    }
}

}  // namespace

// Spans outside the table are clamped, so anything above 2047 gets the size for 2047.
int BestTextureSize(int span) { return BestTextureSizes()[static_cast<std::size_t>(std::clamp(span, 0, kBestSizeCount - 1))]; }

std::uint16_t ToA4R4G4B4(std::uint32_t p)
{
    // Keeps the top four bits of each channel: 0xFF8040C0 becomes 0xF84C.
    return static_cast<std::uint16_t>(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) | ((p >> 8) & 0x00F0) |
                                      ((p >> 4) & 0x000F));
}

std::uint16_t ToR5G6B5(std::uint32_t p)
{
    // Drops alpha and keeps the top 5, 6 and 5 bits: 0xFF8040C0 becomes 0x8218.
    return static_cast<std::uint16_t>(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
}

std::uint32_t FromA4R4G4B4(std::uint16_t t)
{
    // The low four bits of each channel come back as 0: 0xF84C becomes 0xF08040C0.
    return ((t & 0xF000u) << 16) | ((t & 0x0F00u) << 12) | ((t & 0x00F0u) << 8) | ((t & 0x000Fu) << 4);
}

std::uint32_t FromR5G6B5(std::uint16_t t)
{
    // Alpha is set to 255 because the texel has none; the lost low colour bits come back as 0.
    return 0xFF000000u | ((t & 0xF800u) << 8) | ((t & 0x07E0u) << 5) | ((t & 0x001Fu) << 3);
}

void GetBestTextureDimensions(int& width, int& height, bool isEdge, bool usePowerOfTwo, std::uint32_t imageFlags)
{
    // This flag fixes the size at 64 x 64 and skips the device limits below.
    if (imageFlags & 2) {
        width = height = 64;
        return;
    }
    if (usePowerOfTwo) {
        // An edge span is rounded up so that one texture covers the whole remainder; the table
        // could choose a smaller size that needs a further piece.
        const bool nextPower = isEdge || (imageFlags & 1) != 0;
        auto fit = [nextPower](int v, int maximum) {
            if (v >= maximum)
                return maximum;
            return nextPower ? NextPowerOfTwo(v) : BestTextureSize(v);
        };
        width = fit(width, gMaxTextureWidth);
        height = fit(height, gMaxTextureHeight);
    }
    width = std::max(width, gMinTextureWidth);
    height = std::max(height, gMinTextureHeight);
    const long long aspect = gMaxTextureAspectRatio;
    // Doubles the shorter side until the ratio fits, as shrinking the longer one could leave
    // pixels uncovered. With a limit of 8, 1024 x 64 becomes 1024 x 128. The products are 64-bit
    // so that they cannot overflow.
    if (static_cast<long long>(height) * aspect < width) {
        while (static_cast<long long>(height) * aspect < width)
            height *= 2;
    } else {
        while (static_cast<long long>(width) * aspect < height)
            width *= 2;
    }
}

// Works out the grid without creating textures. With limits that do not interfere, a 300 x 200
// image gets 256 x 256 pieces in 2 columns and 1 row; the remainder of 44 makes the right column
// 64 wide, and maxTotalU is 300 / 256, about 1.17.
void TexturePieces::LayoutTexturePieces(const MemoryImage* image)
{
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    const std::uint32_t f = image->Get3DFlags();
    pieceWidth = w;
    pieceHeight = h;
    GetBestTextureDimensions(pieceWidth, pieceHeight, false, true, f);

    int rw = w % pieceWidth;
    int rh = pieceHeight;
    // No remainder means the last column is a full piece, not an empty one.
    if (rw == 0)
        rw = pieceWidth;
    else
        GetBestTextureDimensions(rw, rh, true, true, f);
    int bw = pieceWidth;
    int bh = h % pieceHeight;
    if (bh == 0)
        bh = pieceHeight;
    else
        GetBestTextureDimensions(bw, bh, true, true, f);
    // The corner combines the right column's width with the bottom row's height. That pair may
    // break the aspect limit although each passed with its own partner, so it is fitted again.
    int cw = rw;
    int ch = bh;
    GetBestTextureDimensions(cw, ch, true, true, f);

    columns = (w + pieceWidth - 1) / pieceWidth;
    rows = (h + pieceHeight - 1) / pieceHeight;
    // Clearing first destroys the old textures, so after the resize each piece starts with a null
    // one.
    pieces.clear();
    pieces.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (TexturePiece& piece : pieces) {
        piece.width = pieceWidth;
        piece.height = pieceHeight;
    }
    auto at = [this](int column, int row) -> TexturePiece& {
        return pieces[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column)];
    };
    for (int row = 0; row < rows; ++row) {
        at(columns - 1, row).width = rw;
        at(columns - 1, row).height = rh;
    }
    for (int column = 0; column < columns; ++column) {
        at(column, rows - 1).width = bw;
        at(column, rows - 1).height = bh;
    }
    // Both loops above also write the corner, so its own size has to come last.
    at(columns - 1, rows - 1).width = cw;
    at(columns - 1, rows - 1).height = ch;
    maxTotalU = static_cast<float>(w) / static_cast<float>(pieceWidth);
    maxTotalV = static_cast<float>(h) / static_cast<float>(pieceHeight);
}

void TexturePieces::RefreshTextures(MemoryImage* image, D3DInterface& renderer)
{
    if (pixelFormat != 0 && image->GetWidth() == width && image->GetHeight() == height &&
        image->GetChangeCount() == bitsChangeCount && image->Get3DFlags() == imageFlags)
        return;
    UploadTextures(image, renderer);
}

void TexturePieces::UploadTextures(MemoryImage* image, D3DInterface& renderer)
{
    image->DeleteDerivedData();
    // The scan comes before the format choice, which asks for translucency and transparency.
    image->ScanAlphaClasses();
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    if (w <= 0 || h <= 0) {
        // An image without pixels has no grid to cut: no pieces, nothing to draw.
        FreeTextures();
        columns = rows = 0;
        width = w;
        height = h;
        pixelFormat = 0;
        return;
    }
    const std::uint32_t flags = image->Get3DFlags();
    // Starts from 32 bits. An opaque image drops to R5G6B5 if supported and flag 8 is clear; flag
    // 4 then affects only an image still at 32 bits, so an opaque one with flag 4 can stay R5G6B5.
    // A4R4G4B4 is also the last resort when 32 bits are not supported.
    int format = kTextureA8R8G8B8;
    if (!image->HasTranslucency() && !image->HasTransparency() && (gSupportedTextureFormats & kTextureR5G6B5) &&
        !(flags & 8))
        format = kTextureR5G6B5;
    if ((flags & 4) && format == kTextureA8R8G8B8 && (gSupportedTextureFormats & kTextureA4R4G4B4))
        format = kTextureA4R4G4B4;
    if (format == kTextureA8R8G8B8 && !(gSupportedTextureFormats & kTextureA8R8G8B8))
        format = kTextureA4R4G4B4;

    bool create = false;
    // If only the pixels changed, the existing textures are kept and refilled. After a failed
    // creation pixelFormat is 0, which matches no format, so everything is rebuilt.
    if (format != pixelFormat || w != width || h != height || flags != imageFlags || pieces.empty()) {
        FreeTextures();
        pixelFormat = format;
        imageFlags = flags;
        LayoutTexturePieces(image);
        create = true;
    }
    const int bytes = BytesPerPixel(format);
    platform::RenderDevice* device = renderer.GetDevice();
    std::size_t j = 0;
    // Steps through the blocks in the order the layout stored the pieces, so j needs no computing;
    // the steps round up just as columns and rows do.
    for (int y = 0; y < h; y += pieceHeight) {
        for (int x = 0; x < w; x += pieceWidth, ++j) {
            TexturePiece& piece = pieces[j];
            if (create || piece.texture == nullptr) {
                piece.texture.reset();
                // Stage 0 is unbound before a texture is created. CheckD3DResult gives true on
                // failure.
                if (device == nullptr ||
                    renderer.CheckD3DResult(device->set_texture(0, nullptr), "SetTexture NULL")) {
                    pixelFormat = 0;
                    return;
                }
                platform::TextureFormat deviceFormat = platform::TextureFormat::A8R8G8B8;
                D3DInterface::GetD3DFormat(format, &deviceFormat);
                // A texture that cannot be made is no device error: the image stays undrawn.
                if (device->create_texture(piece.width, piece.height, deviceFormat, piece.texture) < 0 ||
                    piece.texture == nullptr) {
                    piece.texture.reset();
                    pixelFormat = 0;
                    return;
                }
                // Counted in bytes from the texture size, not the image size: the 300 x 200
                // example in R5G6B5 takes 256 * 256 * 2 + 64 * 256 * 2 = 163840.
                textureMemory += piece.width * piece.height * bytes;
            }
            UploadPiece(piece, image, x, y, format, renderer);
        }
    }
    // These values are what RefreshTextures compares next time; the failure returns above skip
    // them and leave pixelFormat 0.
    width = w;
    height = h;
    bitsChangeCount = image->GetChangeCount();
    pixelFormat = format;
}

bool TexturePieces::UploadPiece(TexturePiece& piece, MemoryImage* image, int x, int y, int format,
                                D3DInterface& renderer)
{
    platform::LockedTexture locked;
    if (renderer.CheckD3DResult(piece.texture->lock(locked), "Lock Texture"))
        return false;
    const int w = image->GetWidth();
    // The block may be smaller than the texture: at x = 256 of a 300 wide image, 44 of 64 columns
    // are copied and column 44 repeats the edge. Texels further out are not written.
    const int cw = std::min(piece.width, w - x);
    const int ch = std::min(piece.height, image->GetHeight() - y);
    const std::uint32_t* table = image->GetColorTable();
    const std::uint8_t* indices = image->GetPaletteIndices();
    // A palette image is read through its colour table, and its 32-bit bits are then not asked
    // for.
    const bool palette = table != nullptr && indices != nullptr;
    const std::uint32_t* bits = palette ? nullptr : image->GetBits();
    if (cw > 0 && ch > 0 && (palette || bits != nullptr)) {
        for (int row = 0; row < ch; ++row) {
            const std::size_t from = static_cast<std::size_t>(y + row) * static_cast<std::size_t>(w) +
                                     static_cast<std::size_t>(x);
            std::uint8_t* out = locked.bits + static_cast<std::ptrdiff_t>(row) * locked.pitch;
            // One column more than copied when the piece is wider: the edge pixel again.
            const int count = cw < piece.width ? cw + 1 : cw;
            if (palette)
                ConvertRow(out, cw, count, format, [&](int i) { return table[indices[from + static_cast<std::size_t>(i)]]; },
                           indices + from);
            else if (format == kTextureA8R8G8B8) {
                std::memcpy(out, bits + from, static_cast<std::size_t>(cw) * 4);
                if (count > cw)
                    std::memcpy(out + 4 * cw, bits + from + cw - 1, 4);
            } else
                ConvertRow(out, cw, count, format, [&](int i) { return bits[from + static_cast<std::size_t>(i)]; },
                           nullptr);
        }
        // Copies the whole last row by its pitch, so the repeated edge column comes along and the
        // corner texel is filled too. This must follow the row loop.
        if (ch < piece.height)
            std::memcpy(locked.bits + static_cast<std::ptrdiff_t>(ch) * locked.pitch,
                        locked.bits + static_cast<std::ptrdiff_t>(ch - 1) * locked.pitch,
                        static_cast<std::size_t>(locked.pitch));
    }
    renderer.CheckD3DResult(piece.texture->unlock(), "Texture Unlock");
    return true;
}

// For x = 250 and w = 50 in the 300 wide example, w is cut to 6 and u runs from 250 / 256 to 1;
// going on at x = 256 with 44 gives u from 0 to 44 / 64. The position must lie inside the grid.
// The cut is at the texture's size, which can exceed the image block, so the caller keeps the span
// within the image. The texture stays owned by the piece.
platform::DeviceTexture* TexturePieces::FindPieceTexture(int x, int y, int& w, int& h, float& uLeft, float& vTop,
                                                         float& uRight, float& vBottom) const
{
    const TexturePiece& piece =
        pieces[static_cast<std::size_t>(x / pieceWidth) + static_cast<std::size_t>(y / pieceHeight) * static_cast<std::size_t>(columns)];
    const int left = x % pieceWidth;
    const int top = y % pieceHeight;
    const int right = std::min(left + w, piece.width);
    const int bottom = std::min(top + h, piece.height);
    w = right - left;
    h = bottom - top;
    uLeft = static_cast<float>(left) / static_cast<float>(piece.width);
    vTop = static_cast<float>(top) / static_cast<float>(piece.height);
    uRight = static_cast<float>(right) / static_cast<float>(piece.width);
    vBottom = static_cast<float>(bottom) / static_cast<float>(piece.height);
    return piece.texture.get();
}

// Expects the image to have the size it was uploaded with, as block positions come from the stored
// grid. On a false return, pieces handled earlier have already been written to the image.
bool TexturePieces::ReadBack(MemoryImage* image, D3DInterface& renderer)
{
    std::uint32_t* bits = image->GetBits();
    if (bits == nullptr)
        return false;
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            TexturePiece& piece = pieces[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                                         static_cast<std::size_t>(column)];
            if (piece.texture == nullptr)
                return false;
            platform::LockedTexture locked;
            if (renderer.CheckD3DResult(piece.texture->lock(locked), "Lock Texture"))
                return false;
            const int x = column * pieceWidth;
            const int y = row * pieceHeight;
            // Limited to the image block, so the repeated edge texels are not read back.
            const int cw = std::min(piece.width, w - x);
            const int ch = std::min(piece.height, h - y);
            for (int r = 0; r < ch; ++r) {
                const std::uint8_t* in = locked.bits + static_cast<std::ptrdiff_t>(r) * locked.pitch;
                std::uint32_t* out = bits + static_cast<std::size_t>(y + r) * static_cast<std::size_t>(w) +
                                     static_cast<std::size_t>(x);
                for (int i = 0; i < cw; ++i) {
                    if (pixelFormat == kTextureA8R8G8B8) {
                        std::memcpy(&out[i], in + 4 * i, 4);
                    } else {
                        // Both remaining upload formats have two bytes per texel; their dropped
                        // low bits are not recovered.
                        std::uint16_t t;
                        std::memcpy(&t, in + 2 * i, 2);
                        out[i] = pixelFormat == kTextureA4R4G4B4 ? FromA4R4G4B4(t) : FromR5G6B5(t);
                    }
                }
            }
            renderer.CheckD3DResult(piece.texture->unlock(), "Texture Unlock");
        }
    }
    return true;
}

void TexturePieces::FreeTextures()
{
    // The pieces own their textures, so clearing destroys them. pixelFormat is left alone, and
    // UploadTextures sets it after each call.
    pieces.clear();
    textureMemory = 0;
}

}  // namespace Lumo
