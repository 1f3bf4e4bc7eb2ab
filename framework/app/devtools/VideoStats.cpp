/*
 * Gathers image, sound and texture figures and shows them as text in a message box. ShowVideoStats
 * fills a VideoStats, walking the images under their lock; FormatVideoStats works on the finished
 * figures alone. Both index the per-format arrays by position in one format table.
 */
#include "framework/app/devtools/VideoStats.h"

#include <mutex>

#include "framework/app/devtools/ImageMemory.h"
#include "framework/app/LumoAppBase.h"
#include "framework/base/FormatString.h"
#include "framework/base/NumberUtils.h"
#include "framework/base/StringUtils.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/SoundManager.h"

namespace Lumo {

namespace {

// The order must match that of formatImages and formatBytes in VideoStats, since a format's
// position here is its index there.
constexpr int kFormatCodes[4] = {kTextureA8R8G8B8, kTextureA4R4G4B4, kTextureR5G6B5, kTexturePalette8};

// Whole division drops the remainder: 2047 bytes show as 1, 1023 as 0.
std::string Kilobytes(std::uint64_t bytes) { return NarrowString(FormatThousands(bytes / 1024)); }

}  // namespace

std::string FormatVideoStats(const VideoStats& stats)
{
    // The figures are unsigned, so a free amount above the total would wrap to a huge number; 0 is
    // shown instead.
    const std::uint64_t used = stats.videoTotal >= stats.videoFree ? stats.videoTotal - stats.videoFree : 0;
    std::string text = FormatToString("3D-Mode is %s (3D is %s on this system)\r\n\r\n", stats.is3D ? "On" : "Off",
                                      "Recommended");
    text += FormatToString("Num Images: %d\r\n", stats.images);
    text += FormatToString("Num Sounds: %d\r\n", stats.sounds);
    text += "Video Memory: " + Kilobytes(used) + "/" + Kilobytes(stats.videoTotal) + " KB\r\n";
    text += "Texture Memory: " + Kilobytes(stats.textureBytes) + " KB\r\n";
    for (std::size_t i = 0; i < 4; ++i) {
        text += FormatToString("%s: %d - ", TextureFormatName(kFormatCodes[i]), stats.formatImages[i]) +
                Kilobytes(stats.formatBytes[i]) + " KB\r\n";
    }
    return text;
}

void LumoAppBase::ShowVideoStats()
{
    VideoStats stats;
    stats.is3D = Is3DAccelerated();
    stats.sounds = soundManager != nullptr ? soundManager->CountSounds() : 0;
    // No display here reports its video memory, so both figures stay 0.
    {
        // The count and the walk see the same list under one lock, released before the message box
        // opens.
        std::lock_guard<CriticalSection> hold(ImagesLock());
        stats.images = static_cast<int>(memoryImages.size());
        for (const MemoryImage* image : memoryImages) {
            const ImageMemoryUse use = MeasureImageMemory(*image);
            if (!use.hasTexture)
                continue;
            // A texture in a format outside the table counts here but in no row, so this total can
            // exceed the rows' sum.
            stats.textureBytes += use.texture;
            for (std::size_t i = 0; i < 4; ++i) {
                if (use.textureFormat == kFormatCodes[i]) {
                    ++stats.formatImages[i];
                    stats.formatBytes[i] += use.texture;
                }
            }
        }
    }
    ShowMessageBox(FormatVideoStats(stats), "Video Stats", 0);
}

}  // namespace Lumo
