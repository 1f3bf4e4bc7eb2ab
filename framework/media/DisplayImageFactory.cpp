#include "framework/media/DisplayImageFactory.h"

namespace Lumo {

std::unique_ptr<MemoryImage> CreateDisplayImage() { return std::make_unique<MemoryImage>(); }

}  // namespace Lumo
