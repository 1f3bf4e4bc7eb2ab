#pragma once
// The frames of the logo movie, made from one picture: the picture stands at its own size in
// the middle of the frame from the first frame to the last (on black where it is smaller, never
// moved or scaled), and a soft diagonal band of light sweeps across it once, from the left to
// the right, over the middle half of the frames; the first and last quarters show the picture
// as it is. Whole-number arithmetic only, so the same picture always gives the same frames.
#include <cstdint>
#include <vector>

namespace moviegen {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;  // rows top down
};

// The picture as it fits a width x height frame: itself when it fits, else shrunk to the largest
// size of the same shape that fits, each pixel the mean of the source pixels it covers.
Picture FitPicture(const Picture& picture, int width, int height);

// Frame `index` of `count`, width x height opaque ARGB pixels. The picture must fit the frame.
std::vector<std::uint32_t> LogoFrame(const Picture& logo, int index, int count, int width, int height);

}  // namespace moviegen
