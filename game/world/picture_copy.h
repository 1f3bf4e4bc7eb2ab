#pragma once
// Pictures of the farm's own made from skin pictures: a pixel-for-pixel copy (the fill levels
// of the storages keep one) and the red silhouette drawn over a thirsty plant.
#include <memory>

namespace Lumo {
class Image;
class MemoryImage;
}  // namespace Lumo

namespace tovek::harvora {

// A copy of the picture, 32-bit pixels with alpha; null for no picture.
std::unique_ptr<Lumo::MemoryImage> copy_picture(Lumo::Image* image);

// The picture's shape in pure red, each pixel's alpha times alpha / 255 (truncated): what
// drawing a red silhouette with that alpha gives. Null for no picture.
std::shared_ptr<Lumo::MemoryImage> red_silhouette(Lumo::Image* image, int alpha = 255);

}  // namespace tovek::harvora
