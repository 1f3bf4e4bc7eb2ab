/*
 * Turns the shared font data into the active layers for one combination of point size, scale and
 * tags. The setters only clear `layersValid`; Prepare then rebuilds the layers and the font's
 * metrics, so it must run after a change before either is used. An active layer borrows the base
 * layer's image when no scaling is needed and otherwise owns a newly drawn one. Since active
 * layers point into the font data, each font holds a reference to it for as long as they exist.
 */
#include "framework/media/ImageFont.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/base/NumberUtils.h"
#include "framework/base/StringUtils.h"
#include "framework/display/Graphics.h"
#include "framework/display/ImageLimits.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/FontData.h"

namespace Lumo {

// --- Active layers ----------------------------------------------------------------------------

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : baseLayer(other.baseLayer), image(other.image), ownsImage(other.ownsImage)
{
    // An owned image must be duplicated, or both destructors would delete the same one. A borrowed
    // image is simply pointed to by both.
    if (ownsImage && other.image != nullptr)
        image = new MemoryImage(*other.image);
    for (std::size_t p = 0; p < charRects.size(); ++p) {
        if (other.charRects[p])
            charRects[p] = std::make_unique<RectPage>(*other.charRects[p]);
    }
}

ActiveFontLayer::~ActiveFontLayer()
{
    if (ownsImage)
        delete image;
}

Rect ActiveFontLayer::SourceRect(wchar_t c) const
{
    const auto code = static_cast<std::uint32_t>(c) & 0xFFFF;
    const RectPage* page = charRects[code >> 8].get();
    // A character whose page is absent takes the page 0 entry with the same low byte: 0x0141
    // without page 1 reads entry 0x41. Without page 0 as well, the rectangle is empty.
    if (page == nullptr)
        page = charRects[0].get();
    return page != nullptr ? (*page)[code & 0xFF] : Rect();
}

// --- Construction -----------------------------------------------------------------------------

ImageFont::ImageFont(FontData* data) : fontData(data) { fontData->AddRef(); }

// A new FontData starts with no references; the delegated constructor takes the first one, which
// the destructor gives back.
ImageFont::ImageFont(MediaHost* application, const std::string& descriptorFile)
    : ImageFont(new FontData)
{
    fontData->ReadDescriptorFile(application, descriptorFile);
    // The point size must be set before the build, which chooses and scales layers by it. If
    // reading failed, `loaded` is false and the build adds no layers.
    pointSize = fontData->defaultPointSize;
    BuildActiveLayers();
    layersValid = true;
}

std::unique_ptr<ImageFont> ImageFont::ImageFontWithImage(MemoryImage* strip, const std::string& widthFile)
{
    std::unique_ptr<ImageFont> font(new ImageFont(new FontData));
    font->fontData->ReadDescriptorWithImage(strip, widthFile);
    font->pointSize = font->fontData->defaultPointSize;
    font->BuildActiveLayers();
    font->layersValid = true;
    return font;
}

std::unique_ptr<ImageFont> ImageFont::ImageFontFromImage(MemoryImage* glyphs, bool takeOwnership)
{
    std::unique_ptr<ImageFont> font(new ImageFont(new FontData));
    FontData& data = *font->fontData;
    // Nothing is read from a file here, so the flag is set by hand; without it BuildActiveLayers
    // would return at once.
    data.loaded = true;
    FontLayer& layer = data.AppendLayer(std::wstring(), nullptr);
    layer.image = glyphs;
    const int imageHeight = glyphs != nullptr ? glyphs->GetHeight() : 0;
    layer.height = imageHeight;
    layer.ascent = imageHeight;
    // The font data takes the image, not this font, so copies that share the data can keep using
    // it after this font is gone.
    if (takeOwnership && glyphs != nullptr)
        data.ownedImages.emplace_back(glyphs);
    // The layer has no character pages yet, and this neither builds active layers nor sets
    // `layersValid`. Pages added before the first build are picked up by it.
    font->pointSize = data.defaultPointSize;
    return font;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other), fontData(other.fontData), pointSize(other.pointSize), tags(other.tags),
      layersValid(other.layersValid), scale(other.scale)
{
    fontData->AddRef();
    // Outdated layers are not worth copying: the copy is marked invalid too and builds its own in
    // Prepare.
    if (layersValid) {
        for (const std::unique_ptr<ActiveFontLayer>& layer : other.activeLayers)
            activeLayers.push_back(std::make_unique<ActiveFontLayer>(*layer));
    }
}

ImageFont::~ImageFont()
{
    // The active layers go first because they point to base layers and perhaps images that Release
    // may delete.
    activeLayers.clear();
    fontData->Release();
}

Font* ImageFont::Clone() { return new ImageFont(*this); }

// --- Settings ---------------------------------------------------------------------------------

void ImageFont::SetPointSize(int size)
{
    // Nothing is rebuilt here, so several changes in a row cost a single rebuild.
    pointSize = size;
    layersValid = false;
}

int ImageFont::GetPointSize() { return pointSize; }

void ImageFont::SetScale(double newScale)
{
    scale = newScale;
    layersValid = false;
}

int ImageFont::GetDefaultPointSize() { return fontData->defaultPointSize; }

bool ImageFont::AddTag(const std::string& tag)
{
    if (HasTag(tag))
        return false;
    // Tags are kept in upper case, so "bold" and "BOLD" are one tag. LayerApplies compares exactly
    // and depends on this.
    tags.push_back(WStringToUpper(WidenString(tag)));
    layersValid = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag)
{
    const auto found = std::find(tags.begin(), tags.end(), WStringToUpper(WidenString(tag)));
    if (found == tags.end())
        return false;
    // Erasing one entry is enough, since AddTag refuses duplicates.
    tags.erase(found);
    layersValid = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag)
{
    return std::find(tags.begin(), tags.end(), WStringToUpper(WidenString(tag))) != tags.end();
}

std::wstring ImageFont::LookupDefine(const std::string& name)
{
    // An undefined name gives an empty string.
    const DataElement* value = fontData->FindDefinition(WidenString(name));
    return value != nullptr ? DescParserW::ElementToText(value) : std::wstring();
}

void ImageFont::Prepare()
{
    if (layersValid)
        return;
    BuildActiveLayers();
    layersValid = true;
}

// --- Active layers ----------------------------------------------------------------------------

namespace {

// Both ends of the range count as inside: with 10 to 14, size 14 passes and 15 does not. All
// required tags must be set, while a single excluded tag rules the layer out.
bool LayerApplies(const FontLayer& layer, int pointSize, const std::vector<std::wstring>& tags)
{
    if (pointSize < layer.minPointSize)
        return false;
    if (layer.maxPointSize != -1 && pointSize > layer.maxPointSize)
        return false;
    for (const std::wstring& required : layer.requiredTags) {
        if (std::find(tags.begin(), tags.end(), required) == tags.end())
            return false;
    }
    for (const std::wstring& tag : tags) {
        if (std::find(layer.excludedTags.begin(), layer.excludedTags.end(), tag) != layer.excludedTags.end())
            return false;
    }
    return true;
}

// The glyphs of every page of the layer, each scaled by n / d, laid out side by side in
// rows no wider than the image cap, drawn into a new image that the active layer owns.
void BuildRescaledLayer(ActiveFontLayer& active, const FontLayer& base, double n, double d)
{
    // Two passes are needed: the first places the glyphs to learn the image size, the second draws
    // them. The position carries on from page to page, so a row may hold glyphs of several pages.
    int x = 0;
    int rowY = 0;
    int rowHeight = 0;
    int imageWidth = 0;
    for (std::size_t p = 0; p < base.charPages.size(); ++p) {
        if (!base.charPages[p])
            continue;
        active.charRects[p] = std::make_unique<ActiveFontLayer::RectPage>();
        for (std::size_t c = 0; c < 256; ++c) {
            const Rect& src = (*base.charPages[p])[c].imageRect;
            // Capping each side guarantees that a glyph fits on an empty row. Glyphs scaled to
            // nothing get an empty rectangle and take no room in the row.
            const int width = std::clamp(TruncateToInt(src.width * n / d), 0, kMaxImageSide);
            const int height = std::clamp(TruncateToInt(src.height * n / d), 0, kMaxImageSide);
            if (x > 0 && x + width > kMaxImageSide) {
                rowY += rowHeight;
                x = 0;
                rowHeight = 0;
            }
            (*active.charRects[p])[c] = Rect(x, rowY, width, height);
            x += width;
            imageWidth = std::max(imageWidth, x);
            rowHeight = std::max(rowHeight, height);
        }
    }
    auto image = std::make_unique<MemoryImage>();
    if (!image->CreateEmpty(imageWidth, rowY + rowHeight)) {
        // Too large for any image: the glyphs' rectangles lie outside the empty image, so
        // they draw nothing.
        image->CreateEmpty(0, 0);
    }
    // Without a source image the new image stays as created, but the rectangles are still in
    // place.
    MemoryImage* source = base.image.GetImage();
    if (source != nullptr && image->GetWidth() > 0 && image->GetHeight() > 0) {
        Graphics g(image.get());
        for (std::size_t p = 0; p < base.charPages.size(); ++p) {
            if (!base.charPages[p])
                continue;
            for (std::size_t c = 0; c < 256; ++c) {
                const Rect& dest = (*active.charRects[p])[c];
                if (dest.width > 0 && dest.height > 0)
                    g.DrawImageStretchedRegion(source, dest, (*base.charPages[p])[c].imageRect);
            }
        }
    }
    image->ConvertToPalette();
    // Ownership passes to the active layer; the pointer and the flag belong together, as the
    // destructor deletes the image only when the flag is set.
    active.image = image.release();
    active.ownsImage = true;
}

}  // namespace

void ImageFont::BuildActiveLayers()
{
    // Data that never loaded leaves the present layers and metrics untouched.
    if (!fontData->loaded)
        return;
    activeLayers.clear();
    ascent = 0;
    ascentPadding = 0;
    height = 0;
    lineSpacingOffset = 0;
    bool first = true;
    for (const FontLayer& layer : fontData->layers) {
        if (!LayerApplies(layer, pointSize, tags))
            continue;
        auto active = std::make_unique<ActiveFontLayer>();
        active->baseLayer = &layer;
        const int P = layer.pointSize;
        // A layer with its own point size scales by pointSize * scale / P: size 20, scale 1.5 and
        // P = 10 give 30 / 10, three times as large. A layer without one ignores the font's point
        // size and follows the scale alone.
        const double n = P != 0 ? pointSize * scale : scale;
        const double d = P != 0 ? P : 1;
        const bool rescaled = scale != 1.0 || (P != 0 && P != pointSize);
        if (rescaled) {
            BuildRescaledLayer(*active, layer, n, d);
        } else {
            // Unscaled glyphs are used where they lie in the base layer's image, so the rectangles
            // are copied unchanged and the image is only borrowed.
            active->image = layer.image.GetImage();
            for (std::size_t p = 0; p < layer.charPages.size(); ++p) {
                if (!layer.charPages[p])
                    continue;
                active->charRects[p] = std::make_unique<ActiveFontLayer::RectPage>();
                for (std::size_t c = 0; c < 256; ++c)
                    (*active->charRects[p])[c] = (*layer.charPages[p])[c].imageRect;
            }
        }
        auto scaled = [&](int v) { return TruncateToInt(v * n / d); };
        // Ascent and height are the largest among the applying layers and never fall below the 0
        // they start from.
        ascent = std::max(ascent, scaled(layer.ascent));
        height = std::max(height, scaled(layer.explicitHeight != 0 ? layer.explicitHeight : layer.height));
        // The first layer sets the value outright, because a minimum taken against the initial 0
        // could never rise above it: paddings 3 and 5 give 3. The line spacing offset needs the
        // same for negative values: -4 and -2 give -2, not 0.
        ascentPadding = first ? scaled(layer.ascentPadding) : std::min(ascentPadding, scaled(layer.ascentPadding));
        lineSpacingOffset =
            first ? scaled(layer.lineSpacingOffset) : std::max(lineSpacingOffset, scaled(layer.lineSpacingOffset));
        first = false;
        activeLayers.push_back(std::move(active));
    }
}

}  // namespace Lumo
