#pragma once
// Decoded image files. Every loader reads its file through the archive file functions (so
// pictures may lie in an archive or on disk) and gives a new ImageLib::Image of 32-bit
// pixels 0xAARRGGBB (not premultiplied), top row first, or null. No loader makes a picture
// larger than the project-wide image cap (framework/display/ImageLimits.h).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Lumo {

struct PakFile;

namespace ImageLib {

class Image {
public:
    Image() = default;
    // width x height pixels, all 0. The caller has checked the size against the image cap.
    Image(int width, int height);
    virtual ~Image() = default;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    std::uint32_t* GetBits() { return bits_.empty() ? nullptr : bits_.data(); }
    const std::uint32_t* GetBits() const { return bits_.empty() ? nullptr : bits_.data(); }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> bits_;
};

}  // namespace ImageLib

using ImagePtr = std::unique_ptr<ImageLib::Image>;

// RGB colour of an image made from an alpha file alone; 0x00FFFFFF except while the resource
// manager loads an entry that names another.
inline constexpr std::uint32_t kDefaultAlphaImageColor = 0x00FFFFFF;
extern std::atomic<std::uint32_t> AlphaImageColor;

// Loads a picture by name. With an extension (".tga", ".jpg", ".gif", ".png", ".j2k", ".jp2",
// any case) only that reader is tried; without one every reader in that order. With
// lookForAlpha set, an alpha file is looked for as "<folder>_<name.ext>", then as
// "<path without extension>_" (every format): its blue channel becomes the picture's alpha
// when the sizes agree; an alpha file without a picture gives an AlphaImageColor picture.
ImagePtr LoadImageByName(std::string_view path, bool lookForAlpha);

// The most pixels a reader makes of one picture: the image cap unless lowered. A small file
// may declare a huge picture; callers that read untrusted files in bulk (the fuzz targets)
// lower it so each refused or short file stays cheap. Values above the cap are taken as the cap.
std::size_t MaxLoadedPixels();
void SetMaxLoadedPixels(std::size_t pixels);
// True when a reader may make a width x height picture: within the image cap and the limit above.
bool IsLoadedSizeAllowed(std::int64_t width, std::int64_t height);

// What a file's bytes can hold. Each reader checks the picture its header declares against
// its file's size before it allocates the picture: a few bytes cannot hold more decoded data
// than the format's largest compression ratio gives, and a file declaring more is refused.
// Ratios are decoded units per byte of the file:
inline constexpr std::uint64_t kPngBytesPerByte = 1032;    // deflate: 258 bytes in two bits, in bytes of rows
inline constexpr std::uint64_t kGifPixelsPerByte = 2731;   // LZW: a 12-bit code gives at most 4096 pixels
inline constexpr std::uint64_t kJpegPixelsPerByte = 512;   // one bit per 8 x 8 block at the least
inline constexpr std::uint64_t kTgaBytesPerByte = 1;       // uncompressed, in bytes of pixels
inline constexpr std::uint64_t kJ2kPixelsPerByte = 65536;  // a flat picture of 4096 x 4096 takes about 300 bytes
// Pictures of up to this many pixels (a 64 KiB picture) are never refused for their file's size.
inline constexpr std::uint64_t kPixelsAlwaysHeld = 16384;
// True when `fileBytes` can hold `needed` decoded units at `perByte` units a byte, or the
// picture has no more than kPixelsAlwaysHeld pixels.
bool IsHeldByFile(std::uint64_t pixels, std::uint64_t needed, std::uint64_t fileBytes, std::uint64_t perByte);
// The size of an open file, 0 when it cannot be told; the read position is kept.
std::uint64_t PakFileSize(PakFile* file);

// One reader per format. Each returns null for a missing or refused file.
ImagePtr LoadTgaImage(std::string_view path);   // 32-bit uncompressed true colour only
ImagePtr LoadJpegImage(std::string_view path);  // greyscale and colour; CMYK is refused
ImagePtr LoadGifImage(std::string_view path);   // the first picture of the file
ImagePtr LoadPngImage(std::string_view path);   // every colour type, bit depth and interlacing
ImagePtr LoadJ2kImage(std::string_view path);   // JPEG 2000 code stream or JP2 file

// Writers for screenshots and image dumps: straight to disk, safely replacing an old file.
bool WritePngImage(std::string_view path, const ImageLib::Image& image);
bool WritePngImage(std::string_view path, int width, int height, const std::uint32_t* bits);
bool WriteJpegImage(std::string_view path, const ImageLib::Image& image, int quality);
bool WriteJpegImage(std::string_view path, int width, int height, const std::uint32_t* bits, int quality);

}  // namespace Lumo
