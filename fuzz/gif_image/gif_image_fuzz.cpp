// Fuzz target for the GIF reader: the input is one picture file. A picture that loads keeps
// to the image size cap and holds a pixel for every position.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/display/ImageLimits.h"
#include "framework/media/ImageLib.h"
#include "fuzz/media_fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = media_fuzz::scratch().Write("input.gif", data, size);
    Lumo::ImagePtr image = Lumo::LoadGifImage(path);
    if (!image) return 0;
    media_fuzz::Check(image->GetWidth() > 0 && image->GetHeight() > 0, "a picture has pixels");
    media_fuzz::Check(Lumo::IsImageSizeAllowed(image->GetWidth(), image->GetHeight()), "within the size cap");
    const std::uint32_t* bits = image->GetBits();
    std::uint32_t sum = 0;
    const std::size_t count = static_cast<std::size_t>(image->GetWidth()) * image->GetHeight();
    for (std::size_t i = 0; i < count; ++i) sum += bits[i];  // every pixel is readable
    return static_cast<int>(sum & 0);
}
