/*
 * Works out the memory cost of an image's forms and fetches its pixels for the developer reports.
 * The costs are derived from the image's size and the forms it holds, except for textures, which
 * carry their own byte count. Reading pixels goes through a second image object, so that the one
 * being looked at stays as it is.
 */
#include "framework/app/devtools/ImageMemory.h"

#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/TexturePieces.h"

namespace Lumo {

namespace {

constexpr std::uint64_t kColorTableBytes = 256 * 4;

}  // namespace

ImageMemoryUse MeasureImageMemory(const MemoryImage& image)
{
    // A negative size counts as 0, and both factors are widened first so that the product is
    // formed in 64 bits. An image of 640 x 480 has 307200 pixels, so its 32-bit pixels take
    // 1228800 bytes.
    const std::uint64_t pixels = static_cast<std::uint64_t>(image.GetWidth() > 0 ? image.GetWidth() : 0) *
                                 static_cast<std::uint64_t>(image.GetHeight() > 0 ? image.GetHeight() : 0);
    ImageMemoryUse use;
    if (image.HasBits())
        use.bits = 4 * pixels;
    // One index byte per pixel plus the table: 640 x 480 takes 307200 + 1024 = 308224 bytes.
    if (image.GetColorTable() != nullptr && image.GetPaletteIndices() != nullptr)
        use.palette = pixels + kColorTableBytes;
    if (const auto* surfaceImage = dynamic_cast<const DDImage*>(&image); surfaceImage != nullptr && surfaceImage->surface)
        use.surface = 4 * pixels;
    if (const TexturePieces* textures = image.GetTextureData(); textures != nullptr) {
        use.hasTexture = true;
        use.texture = textures->textureMemory > 0 ? static_cast<std::uint64_t>(textures->textureMemory) : 0;
        use.textureFormat = textures->pixelFormat;
    }
    // With a colour table only its 256 entries are counted in display format, not the pixels.
    if (image.HasDisplayFormatBits())
        use.nativeAlpha = image.GetColorTable() != nullptr ? kColorTableBytes : 4 * pixels;
    if (image.HasAlphaRunLengths())
        use.alphaRuns = pixels;
    if (image.HasNonBlackRunLengths())
        use.nonBlackRuns = pixels;
    use.drawsFromBits = image.GetDrawFromBits();
    use.alphaForced = image.IsAlphaForced();
    use.hasTranslucency = image.HasTranslucency();
    use.hasTransparency = image.HasTransparency();
    return use;
}

bool ReadImagePixels(MemoryImage& image, std::vector<std::uint32_t>& pixels)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    if (width <= 0 || height <= 0)
        return false;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    auto* surfaceImage = dynamic_cast<DDImage*>(&image);
    if (surfaceImage != nullptr && surfaceImage->surface && !image.HasBits()) {
        DDImage reader(surfaceImage->display);
        reader.SetSurface(surfaceImage->surface);
        const std::uint32_t* bits = reader.GetBits();
        const bool sameSize = reader.GetWidth() == width && reader.GetHeight() == height;
        // The copy is made while the reader still has the surface, since `bits` came from the
        // reader. A size that differs from the image's is refused, as `count` would not fit it.
        if (bits != nullptr && sameSize)
            pixels.assign(bits, bits + count);
        reader.SetSurface(nullptr);
        return bits != nullptr && sameSize;
    }
    // GetBits is called on the copy, so whatever it does to produce the pixels does not touch the
    // image.
    MemoryImage copy(image);
    const std::uint32_t* bits = copy.GetBits();
    if (bits == nullptr)
        return false;
    pixels.assign(bits, bits + count);
    return true;
}

const char* TextureFormatName(int formatCode)
{
    switch (formatCode) {
        case kTextureA8R8G8B8: return "A8R8G8B8";
        case kTextureA4R4G4B4: return "A4R4G4B4";
        case kTextureR5G6B5: return "R5G6B5";
        case kTexturePalette8: return "Palette8";
        default: return "";
    }
}

}  // namespace Lumo
