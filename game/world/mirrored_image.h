#pragma once
// A copy of a sheet of walk frames with every frame mirrored left to right in its own cell, so
// a bug drawn walking right walks left; the frames keep their order and the copy gets the
// frame grid. Null without a picture or for an empty one.
//
//     std::shared_ptr<Lumo::MemoryImage> left = make_mirrored_image(right.get(), 4, 1);
#include <memory>

namespace Lumo {
class Image;
class MemoryImage;
}  // namespace Lumo

namespace tovek::harvora {

std::shared_ptr<Lumo::MemoryImage> make_mirrored_image(Lumo::Image* image, int columns, int rows);

}  // namespace tovek::harvora
