/*
 * Makes picture copies whose pixels can be changed, and red silhouettes built on such a copy, so
 * the source picture keeps its colours.
 */
#include "game/world/picture_copy.h"

#include <cstdint>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"

namespace tovek::harvora {

std::unique_ptr<Lumo::MemoryImage> copy_picture(Lumo::Image* image) {
    if (!image) return nullptr;
    auto copy = std::make_unique<Lumo::MemoryImage>();
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    // A memory image with pixels hands them over directly; any other picture is drawn onto an
    // empty image of the same size.
    if (auto* memory = dynamic_cast<Lumo::MemoryImage*>(image); memory && memory->GetBits()) {
        copy->SetBits(memory->GetBits(), width, height);
    } else {
        copy->CreateEmpty(width, height);
        copy->ClearPixels();
        Lumo::Graphics graphics(copy.get());
        graphics.DrawImage(image, 0, 0);
    }
    return copy;
}

std::shared_ptr<Lumo::MemoryImage> red_silhouette(Lumo::Image* image, int alpha) {
    std::shared_ptr<Lumo::MemoryImage> silhouette = copy_picture(image);
    if (!silhouette || !silhouette->GetBits()) return silhouette;
    std::uint32_t* bits = silhouette->GetBits();
    const std::size_t count = static_cast<std::size_t>(silhouette->GetWidth()) * silhouette->GetHeight();
    // Clamped to 0..255, so the scaled alpha below still fits its eight bits.
    const std::uint32_t factor = static_cast<std::uint32_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    // Only the alpha survives, scaled by the factor; the colour becomes pure red. Alpha 128 with
    // factor 128 gives 16384 / 255 = 64, so the pixel is 0x40FF0000.
    for (std::size_t i = 0; i < count; ++i) bits[i] = ((bits[i] >> 24) * factor / 255) << 24 | 0x00FF0000u;
    silhouette->MarkBitsChanged();
    return silhouette;
}

}  // namespace tovek::harvora
