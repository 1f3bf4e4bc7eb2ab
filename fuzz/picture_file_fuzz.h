#pragma once
// The body the picture-reader fuzz targets share: the input is one picture file. A picture
// that loads keeps to the image size cap and holds a pixel for every position.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/media/ImageLib.h"
#include "fuzz/media_fuzz_file.h"

namespace media_fuzz {

// Where the pixel sums go, so the reads are not optimised away.
inline volatile std::uint32_t pixelSink = 0;

// The readers make pictures of at most this many pixels here (128 x 128, 64 KiB): a few
// header bytes may declare a picture of the full image cap, and making one per input would
// slow the search to a crawl without reaching any other code. Pictures this small also come
// from the sanitizer's reused blocks rather than fresh mappings.
inline constexpr std::size_t kFuzzMaxPixels = std::size_t{1} << 14;

// Writes the input as `fileName` and reads it with `load`.
inline int CheckPictureFile(const char* fileName, Lumo::ImagePtr (*load)(std::string_view), const std::uint8_t* data,
                            std::size_t size) {
    static const bool limited = (Lumo::SetMaxLoadedPixels(kFuzzMaxPixels), true);
    (void)limited;
    const std::string path = scratch().Write(fileName, data, size);
    Lumo::ImagePtr image = load(path);
    if (!image) return 0;
    Check(image->GetWidth() > 0 && image->GetHeight() > 0, "a picture has pixels");
    Check(Lumo::IsLoadedSizeAllowed(image->GetWidth(), image->GetHeight()), "within the readers' size limit");
    const std::uint32_t* bits = image->GetBits();
    std::uint32_t sum = 0;
    const std::size_t count = static_cast<std::size_t>(image->GetWidth()) * image->GetHeight();
    for (std::size_t i = 0; i < count; ++i) sum += bits[i];  // every pixel is readable
    pixelSink = sum;
    return 0;
}

}  // namespace media_fuzz
