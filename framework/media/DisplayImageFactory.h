#pragma once
// The images the display draws from (atlas textures, linked sub-images). Until the display
// has its surface image class, they are MemoryImages; CreateDisplayImage is the one place
// that changes when the surface image arrives.
#include <memory>

#include "framework/display/MemoryImage.h"

namespace Lumo {

// An empty image registered with the process-wide image host.
std::unique_ptr<MemoryImage> CreateDisplayImage();

}  // namespace Lumo
