#include "framework/media/MediaHost.h"

#include <atomic>

namespace Lumo {

namespace {
std::atomic<MediaHost*> gMediaHost{nullptr};
}  // namespace

MediaHost* GetMediaHost()
{
    return gMediaHost.load();
}

void SetMediaHost(MediaHost* host)
{
    gMediaHost.store(host);
}

}  // namespace Lumo
