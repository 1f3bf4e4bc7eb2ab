#include "framework/display/ImageHost.h"

#include <atomic>

namespace Lumo {

namespace {
// Read by the loading thread while it creates images.
std::atomic<ImageHost*> gImageHost{nullptr};
}  // namespace

ImageHost* GetImageHost() { return gImageHost.load(std::memory_order_acquire); }

void SetImageHost(ImageHost* host) { gImageHost.store(host, std::memory_order_release); }

}  // namespace Lumo
