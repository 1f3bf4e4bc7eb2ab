#pragma once
// Bakes a bitmap font: the glyph image, and either a font descriptor (glyph layer, kerning,
// shadow and outline layers) or, for a strip, a width file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fontbake/font_job.h"

namespace platform {
class RasterFont;
}

namespace harvora::tools {

struct BakedFont {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row
    std::string descriptor;             // empty for a strip
    std::string widthFile;              // strips only
};

// What is out of measure in the face's metrics for the job's characters, empty when nothing
// is: a line or an advance of more than a few ems, or of a negative size. A damaged face
// would otherwise make a sheet of hundreds of megabytes.
std::string DamagedMetrics(const FontJob& job, platform::RasterFont& font);

// Call only when DamagedMetrics() found nothing.
BakedFont Bake(const FontJob& job, platform::RasterFont& font);

// A text of one or two characters as a descriptor string that reads back as exactly that
// text: quoted with the quote character it does not hold, a backslash before a backslash
// and before a quote character of its own kind.
std::string DescriptorString(std::string_view text);

// A kerning offset as the descriptor stores it: one signed byte, so a larger offset is
// clamped rather than wrapped around.
int ClampKerning(int pixels);

}  // namespace harvora::tools
