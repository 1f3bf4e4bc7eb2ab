#pragma once
// A copy of a picture mirrored left to right as a whole: every pixel row reversed (an odd width
// keeps its middle column), with the source's frame rows and columns. A sheet of walk frames
// in several columns thus shows its frames in reverse column order, each frame turned; a bug
// drawn walking right walks left. Null for no picture.
//
//     std::shared_ptr<Lumo::MemoryImage> left = make_mirrored_image(right.get());
//     left->SetCols(4);  // the copy's own frame grid
#include <memory>

namespace Lumo {
class Image;
class MemoryImage;
}  // namespace Lumo

namespace tovek::harvora {

std::shared_ptr<Lumo::MemoryImage> make_mirrored_image(Lumo::Image* source);

}  // namespace tovek::harvora
