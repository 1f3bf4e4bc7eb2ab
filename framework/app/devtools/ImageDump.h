#pragma once
// The image dump of the developer keys: "_dump" in the application-data folder, made afresh
// each time, with "imagelist.html" (every image in memory, largest first, with what each of
// its forms costs), and per image a 64 x 64 JPEG thumbnail and the full picture as PNG.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/app/devtools/ImageMemory.h"
#include "platform/wall_clock.h"

namespace Lumo {

inline constexpr char kImageDumpFolder[] = "_dump";
inline constexpr int kThumbnailSize = 64;

// "Sat Dec  5 09:03:27 2026": weekday, month, day right-aligned in three places, time, year.
std::string FormatDumpDate(const platform::LocalTime& time);

// One image of the list, at position `index`.
struct DumpedImage {
    int width = 0;
    int height = 0;
    ImageMemoryUse use;
    std::string filePath;
};

// The whole "imagelist.html" with "\r\n" line breaks, for images already in list order.
std::string ImageDumpHtml(const platform::LocalTime& time, const std::vector<DumpedImage>& images);

// 64 x 64 pixels by nearest sampling: pixel (j, i) is the source pixel at column
// (int)(width * (j + 0.5)) / 64 and row (int)(height * (i + 0.5)) / 64.
std::vector<std::uint32_t> MakeThumbnail(const std::uint32_t* bits, int width, int height);

}  // namespace Lumo
