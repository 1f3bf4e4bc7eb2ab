/*
 * Stores frames as PNG pictures through libpng and compares a frame with the one stored at a path.
 * golden_difference checks the frame's size first, then either hands it to WritePng (update mode)
 * or loads the stored picture with ReadPng and counts differing pixels. Alpha is dropped on
 * writing and masked out on comparing, so it cannot affect a result.
 */
#pragma once
// Frames as PNG files for the golden-picture tests: 0xAARRGGBB pixels, written as RGB.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace displaytest {

// Rows lie top first without padding: pixel (x, y) is argb[y * width + x], so argb must hold width
// * height entries.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// Reads width * height pixels without checking the vector's size; golden_difference makes that
// check before calling.
inline bool WritePng(const std::string& path, const Picture& picture)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = png != nullptr && info != nullptr;
    // libpng reports an error by jumping back here with a nonzero value, which leads to the else
    // branch; the clean-up below then runs for success and failure alike.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const std::uint32_t p = picture.argb[static_cast<std::size_t>(y * picture.width + x)];
                // 0xFF102030 becomes the bytes 10 20 30 (hex); the pixel at x = 2 fills bytes 6 to
                // 8 of the row.
                row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
                row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
                row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

inline bool ReadPng(const std::string& path, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on a little-endian machine
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.argb.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
    // A row stride of 0 means tightly packed rows, matching the vector. On failure the picture
    // already has its new size, so its pixels count only when the result is true.
    const bool ok = png_image_finish_read(&image, nullptr, picture.argb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// Compares a frame with its golden picture, ignoring alpha: empty when they match, else what
// differs. With HARVORA_UPDATE_GOLDEN=1 the golden picture is rewritten instead.
inline std::string golden_difference(const std::string& path, const Picture& picture)
{
    // A frame that was never drawn (no pixels) must neither match nor become a golden picture.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.argb.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
        return "the picture has " + std::to_string(picture.argb.size()) + " pixels for " +
               std::to_string(picture.width) + " x " + std::to_string(picture.height);
    const char* update = std::getenv("HARVORA_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1")
        return WritePng(path, picture) ? std::string() : "cannot write " + path;
    Picture golden;
    if (!ReadPng(path, golden))
        return "cannot read " + path + " (HARVORA_UPDATE_GOLDEN=1 writes it)";
    // Equal sizes also keep the index into golden.argb in range below.
    if (golden.width != picture.width || golden.height != picture.height)
        return "the golden picture is " + std::to_string(golden.width) + " x " + std::to_string(golden.height);
    int differing = 0;
    // Each pixel counts once, however many channels differ; 0x00102030 and 0xFF102030 both become
    // 0xFF102030 and match.
    for (std::size_t i = 0; i < picture.argb.size(); ++i)
        differing += (picture.argb[i] | 0xFF000000u) != (golden.argb[i] | 0xFF000000u);
    return differing == 0 ? std::string() : std::to_string(differing) + " pixels differ";
}

}  // namespace displaytest
