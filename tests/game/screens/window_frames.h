#pragma once
// The window's pixels as the frames drawn so far left them, and the same frame drawn anew
// whole, to hold frames drawn only where something changed to what a whole redraw paints.
//
//     const std::vector<std::uint32_t> drawn = window_frames::drawn_pixels(*manager.screenImage);
//     EXPECT_EQ(window_frames::differences(drawn, window_frames::whole_redraw(manager), width), "");
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/display/Image.h"
#include "framework/widgets/WidgetManager.h"

namespace window_frames {

// The window's pixels as the frames drawn so far left them (nothing marked or drawn anew), RGB.
inline std::vector<std::uint32_t> drawn_pixels(Lumo::Image& screen) {
    const int width = screen.GetWidth(), height = screen.GetHeight();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    Lumo::LockedRegion region = screen.LockRegion(Lumo::Rect(0, 0, width, height), 0);
    if (region.bits == nullptr)
        return {};
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(region.bits) +
                                                                 static_cast<std::ptrdiff_t>(y) * region.pitch);
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = row[x] & 0xFFFFFFu;
    }
    screen.UnlockRegion(region);
    return pixels;
}

// Where two frames of the window differ: "" when they are the same.
inline std::string differences(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want,
                               int width) {
    if (got.size() != want.size())
        return "frames of different sizes";
    int count = 0, left = width, top = 1 << 30, right = -1, bottom = -1;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] == want[i])
            continue;
        const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
        ++count;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    if (count == 0)
        return "";
    return std::to_string(count) + " pixels differ, within x " + std::to_string(left) + "-" + std::to_string(right) +
           ", y " + std::to_string(top) + "-" + std::to_string(bottom);
}

// The same frame drawn anew, every widget marked, on the same screen.
inline std::vector<std::uint32_t> whole_redraw(Lumo::WidgetManager& manager) {
    manager.MarkTreeDirty();
    manager.DrawWidgetTree();
    return drawn_pixels(*manager.screenImage);
}

}  // namespace window_frames
