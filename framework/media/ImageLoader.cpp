/*
 * Finds a picture by name through a fixed table of format readers and can blend a companion
 * picture into its alpha channel. A name is split into base and extension, the matching reader
 * loads it, and the companion search runs back through the same loader with the alpha step off.
 * The pixel cap is an atomic shared by the whole process. The JPEG and JPEG 2000 readers test a
 * header's dimensions against that cap and against the file's length.
 */
#include <algorithm>
#include <string>
#include <utility>

#include "framework/display/ImageLimits.h"
#include "framework/media/ImageLib.h"
#include "framework/media/PakFileFunctions.h"

namespace Lumo {

// Just the low 24 bits are used; the top byte is replaced by alpha.
std::atomic<std::uint32_t> AlphaImageColor{kDefaultAlphaImageColor};

ImageLib::Image::Image(int width, int height)
    : width_(width), height_(height), bits_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {}

namespace {

std::atomic<std::size_t> maxLoadedPixels{kMaxImagePixels};

}  // namespace

std::size_t MaxLoadedPixels() { return maxLoadedPixels.load(); }

// The cap can be lowered but not raised past kMaxImagePixels; a larger request is clamped.
void SetMaxLoadedPixels(std::size_t pixels) { maxLoadedPixels.store(std::min(pixels, kMaxImagePixels)); }

bool IsLoadedSizeAllowed(std::int64_t width, std::int64_t height) {
    // The size test comes first, so the product is formed only for dimensions it has accepted.
    return IsImageSizeAllowed(width, height) &&
           static_cast<std::size_t>(width) * static_cast<std::size_t>(height) <= MaxLoadedPixels();
}

bool IsHeldByFile(std::uint64_t pixels, std::uint64_t needed, std::uint64_t fileBytes, std::uint64_t perByte) {
    // The division rounds up: 1001 needed at 100 per byte asks for 11 bytes.
    return pixels <= kPixelsAlwaysHeld || (needed + perByte - 1) / perByte <= fileBytes;
}

std::uint64_t PakFileSize(PakFile* file) {
    const long at = PakFTell(file);
    if (at < 0 || PakFSeek(file, 0, SEEK_END) != 0) return 0;
    const long end = PakFTell(file);
    // The old position is restored, so a caller can measure a file and then read on from where it
    // was.
    PakFSeek(file, at, SEEK_SET);
    return end > 0 ? static_cast<std::uint64_t>(end) : 0;
}

namespace {

bool SameExtension(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

struct Reader {
    const char* extension;
    ImagePtr (*load)(std::string_view path);
};

// The order in which a name without an extension is tried.
constexpr Reader kReaders[] = {
    {".tga", LoadTgaImage}, {".jpg", LoadJpegImage}, {".gif", LoadGifImage},
    {".png", LoadPngImage}, {".j2k", LoadJ2kImage},  {".jp2", LoadJ2kImage},
};

ImagePtr LoadByExtension(const std::string& base, std::string_view extension) {
    for (const Reader& reader : kReaders) {
        // An empty extension tries the whole table in order; one that matches no entry loads
        // nothing. The table's own spelling is opened, so "a.PNG" asks for "a.png".
        if (!extension.empty() && !SameExtension(extension, reader.extension)) continue;
        if (ImagePtr image = reader.load(base + reader.extension)) return image;
    }
    return nullptr;
}

// A picture's name split into the path without its extension and the extension (with its
// dot; empty for a name without one).
std::pair<std::string, std::string_view> SplitExtension(std::string_view path) {
    const std::size_t dotAt = path.find_last_of('.');
    const std::size_t separatorAt = path.find_last_of("\\/");
    const long dot = dotAt == std::string_view::npos ? -1 : static_cast<long>(dotAt);
    const long separator = separatorAt == std::string_view::npos ? -1 : static_cast<long>(separatorAt);
    // A dot counts only after the last separator: "a.b/c" has its dot at 1 and separator at 3, so
    // no extension. The returned extension views the caller's text, which must outlive it.
    if (dot <= separator) return {std::string(path), std::string_view()};
    return {std::string(path.substr(0, dotAt)), path.substr(dotAt)};
}

}  // namespace

ImagePtr LoadImageByName(std::string_view path, bool lookForAlpha) {
    const std::size_t separatorAt = path.find_last_of("\\/");
    const long separator = separatorAt == std::string_view::npos ? -1 : static_cast<long>(separatorAt);
    const auto [base, extension] = SplitExtension(path);
    ImagePtr image = LoadByExtension(base, extension);
    if (!lookForAlpha) return image;

    const std::string folder(path.substr(0, static_cast<std::size_t>(separator + 1)));
    const std::string_view fileName = path.substr(static_cast<std::size_t>(separator + 1));
    // For "img/a.png" this tries "img/_a.png", then "img/a_" with each extension. Passing false
    // stops the search from recursing further.
    ImagePtr alpha = LoadImageByName(folder + "_" + std::string(fileName), false);
    if (!alpha) alpha = LoadImageByName(base + "_", false);
    if (!alpha) return image;

    if (image) {
        // The alpha file's blue channel becomes the picture's alpha when the sizes agree.
        if (image->GetWidth() == alpha->GetWidth() && image->GetHeight() == alpha->GetHeight()) {
            std::uint32_t* bits = image->GetBits();
            const std::uint32_t* alphaBits = alpha->GetBits();
            const std::size_t count = static_cast<std::size_t>(image->GetWidth()) * image->GetHeight();
            // Alpha pixel 0xFF000080 over picture pixel 0xFF112233 gives 0x80112233.
            for (std::size_t i = 0; i < count; ++i) bits[i] = ((alphaBits[i] & 0xFF) << 24) | (bits[i] & 0x00FFFFFF);
        }
        return image;
    }
    // With just the companion found, it becomes the picture: one flat colour whose alpha is the
    // companion's blue channel.
    const std::uint32_t color = AlphaImageColor.load() & 0x00FFFFFF;
    std::uint32_t* bits = alpha->GetBits();
    const std::size_t count = static_cast<std::size_t>(alpha->GetWidth()) * alpha->GetHeight();
    for (std::size_t i = 0; i < count; ++i) bits[i] = ((bits[i] & 0xFF) << 24) | color;
    return alpha;
}

}  // namespace Lumo
