/*
 * Makes an empty display image that the caller owns.
 */
#include "framework/media/DisplayImageFactory.h"

namespace Lumo {

std::unique_ptr<DDImage> CreateDisplayImage() { return std::make_unique<DDImage>(); }

}  // namespace Lumo
