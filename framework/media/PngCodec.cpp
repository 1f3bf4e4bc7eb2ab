// PNG files through libpng. Every colour type, bit depth and interlacing is read into 32-bit
// pixels: palettes and low bit depths are expanded, 16-bit samples cut to 8 bits, grey made
// RGB and alpha 255 added where the file has none.
//
// libpng reports errors by jumping back to the function that called setjmp; those functions
// keep only plain data, so the jump skips no destructor.
#include <png.h>

#include <bit>
#include <csetjmp>
#include <string>
#include <vector>

#include "framework/display/ImageLimits.h"
#include "framework/media/ImageLib.h"
#include "framework/media/PakFileFunctions.h"
#include "platform/debug.h"
#include "platform/files.h"

namespace Lumo {

// Rows are read and written as B, G, R, A bytes, which are the words 0xAARRGGBB only on a
// little-endian machine.
static_assert(std::endian::native == std::endian::little, "pixel words are stored little-endian");

namespace {

void ReportError(png_structp png, png_const_charp message) {
    platform::debug_output(std::string("PNG error: ") + message + "\n");
    png_longjmp(png, 1);
}

void ReportWarning(png_structp, png_const_charp message) {
    platform::debug_output(std::string("PNG warning: ") + message + "\n");
}

void ReadFromPakFile(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<PakFile*>(png_get_io_ptr(png));
    if (PakFRead(data, 1, length, file) != length) png_error(png, "Read Error");
}

// Reads the header and asks for 8-bit BGRA rows; storedBits is what a pixel takes in the
// file's own rows. False when the file is refused.
bool ReadPngHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height, unsigned* storedBits) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    *storedBits = static_cast<unsigned>(png_get_bit_depth(png, info)) * png_get_channels(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    return png_get_rowbytes(png, info) == static_cast<png_size_t>(*width) * 4;
}

bool ReadPngRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

class PngReadStruct {
public:
    PngReadStruct() {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ReportError, ReportWarning);
        if (png_) info_ = png_create_info_struct(png_);
    }
    ~PngReadStruct() {
        if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
    }
    PngReadStruct(const PngReadStruct&) = delete;
    PngReadStruct& operator=(const PngReadStruct&) = delete;
    bool ok() const { return png_ && info_; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// Writes libpng's output into a file that replaces the old one only when complete.
void WriteToFile(png_structp png, png_bytep data, png_size_t length) {
    auto* writer = static_cast<platform::AtomicFileWriter*>(png_get_io_ptr(png));
    if (!writer->write(data, length)) png_error(png, "Write Error");
}

void FlushNothing(png_structp) {}

bool WritePngData(png_structp png, png_infop info, int width, int height, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_color_8 significant{};
    significant.red = significant.green = significant.blue = significant.alpha = 8;
    png_set_sBIT(png, info, &significant);
    png_set_bgr(png);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

ImagePtr LoadPngImage(std::string_view path) {
    const PakFilePtr file = PakFOpen(path, "rb");
    if (!file) return nullptr;
    PngReadStruct reader;
    if (!reader.ok()) return nullptr;
    png_set_read_fn(reader.png(), file.get(), ReadFromPakFile);
    // Larger pictures are refused while the header is read, before anything is allocated.
    png_set_user_limits(reader.png(), kMaxImageSide, kMaxImageSide);

    png_uint_32 width = 0, height = 0;
    unsigned storedBits = 0;
    const std::uint64_t fileBytes = PakFileSize(file.get());
    if (!ReadPngHeader(reader.png(), reader.info(), &width, &height, &storedBits)) return nullptr;
    if (width == 0 || height == 0 || !IsLoadedSizeAllowed(width, height)) return nullptr;
    // The rows' bytes (without their filter bytes) must fit what the compressed data can give.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (!IsHeldByFile(pixels, (pixels * storedBits + 7) / 8, fileBytes, kPngBytesPerByte)) return nullptr;

    auto image = std::make_unique<ImageLib::Image>(static_cast<int>(width), static_cast<int>(height));
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(image->GetBits() + static_cast<std::size_t>(y) * width);
    if (!ReadPngRows(reader.png(), rows.data())) return nullptr;
    return image;
}

bool WritePngImage(std::string_view path, int width, int height, const std::uint32_t* bits) {
    if (width <= 0 || height <= 0 || !bits || !IsImageSizeAllowed(width, height)) return false;
    platform::AtomicFileWriter writer{std::string(path)};
    if (!writer.ok()) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ReportError, ReportWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, &writer, WriteToFile, FlushNothing);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] =
            reinterpret_cast<png_bytep>(const_cast<std::uint32_t*>(bits + static_cast<std::size_t>(y) * width));
    const bool written = WritePngData(png, info, width, height, rows.data());
    png_destroy_write_struct(&png, &info);
    return written && writer.commit();
}

bool WritePngImage(std::string_view path, const ImageLib::Image& image) {
    return WritePngImage(path, image.GetWidth(), image.GetHeight(), image.GetBits());
}

}  // namespace Lumo
