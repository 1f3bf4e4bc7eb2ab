// The statistics overlay's images: black boxes as tall as their font's line plus 4, with
// the text in white at x 2 on the font's ascent.
#include "framework/media/AppMedia.h"
#include "framework/app/LumoAppBase.h"
#include "framework/base/StringUtils.h"
#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/AppMedia.h"

namespace Lumo {

namespace {

constexpr int kOverlayImageWidth = 50;
// The line of an 8-point face at 96 dpi, for the box when no system font can be had.
constexpr int kOverlayFallbackFontHeight = 13;
constexpr int kOverlayFontPoints = 8;

}  // namespace

void LumoAppBase::RenderOverlay(std::unique_ptr<MemoryImage>& image, std::unique_ptr<Font>& font,
                                const std::string& text)
{
    if (font == nullptr && media_ != nullptr)
        font = media_->CreateSysFont("Tahoma", kOverlayFontPoints, false, false, false);
    if (image == nullptr) {
        image = std::make_unique<MemoryImage>();
        const int lineHeight = font != nullptr ? font->GetHeight() : kOverlayFallbackFontHeight;
        image->CreateEmpty(kOverlayImageWidth, lineHeight + 4);
    }
    image->FillRect(Rect(0, 0, image->GetWidth(), image->GetHeight()), Color(0, 0, 0, 255), kDrawModeNormal);
    if (font != nullptr) {
        Graphics g(image.get());
        g.SetFont(font.get());
        g.SetColor(Color(255, 255, 255, 255));
        g.DrawString(WidenString(text), 2, font->GetAscent());
    }
    image->MarkBitsChanged();
}

}  // namespace Lumo
