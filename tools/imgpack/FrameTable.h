#pragma once
// Frame tables ("_anim.dat") of pictures that hold their frames in one column: where each
// frame lies in the picture and where it sits in the frame box. imgpack cuts and writes them;
// the content check reads them back and applies the same rules.
#include <optional>
#include <string>
#include <vector>

#include "framework/media/ImageLib.h"
#include "tandry/skin/animation_data.h"

namespace imgpack {

// How each cell of the column becomes a frame:
// - "full": the whole cell;
// - "grow=<n>": frame i is the left n x (i + 1) pixels of its cell (a bar that grows);
// - "trim": the smallest rectangle holding the cell's pixels that are not fully transparent,
//   placed in the frame box where it lies in the cell.
// The frame box is the cell. Nothing (and the reason) for a crop it does not know, a picture
// whose height the frames do not divide, a frame that would leave its cell or the picture, or
// an empty cell to trim.
std::optional<tovek::tandry::AnimationOptimizedData> CutFrames(const Lumo::ImageLib::Image& picture, int frames,
                                                               const std::string& crop, std::string& error);

// What is wrong with a frame table of a picture of that size, one text a fault: no frames, an
// empty frame box, a frame with no area, a frame whose rectangle leaves the picture, or one
// whose place in the frame box leaves the box.
std::vector<std::string> FrameTableFaults(const tovek::tandry::AnimationData& table, int width, int height);

}  // namespace imgpack
