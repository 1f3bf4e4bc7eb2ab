#pragma once
// The images the display draws from (atlas textures, linked sub-images): surface images on
// the application's display, or plain memory images while there is no display.
#include <memory>

#include "framework/display/DDImage.h"

namespace Lumo {

// An empty surface image on the global application's display, registered with the image host.
std::unique_ptr<DDImage> CreateDisplayImage();

}  // namespace Lumo
