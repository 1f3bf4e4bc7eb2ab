#pragma once
// The frames of the logo movie, made from one picture: over the first half the picture grows
// from a third of its size to its whole size in the middle of the frame while the background
// turns from black to the logo screen's green; over the second half it stays. Whole-number
// arithmetic only, so the same picture always gives the same frames.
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
