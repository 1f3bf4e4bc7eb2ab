/*
 * Sizes texels and opens the 3-D device through the running video backend.
 */
#include "platform/render_device.h"

#include "platform/video_backend.h"

namespace platform {

int texture_format_bytes(TextureFormat format)
{
    switch (format) {
        case TextureFormat::A8R8G8B8: return 4;
        case TextureFormat::A4R4G4B4:
        case TextureFormat::R5G6B5: return 2;
        case TextureFormat::P8: return 1;
    }
    return 0;
}

DeviceResult create_render_device(const RenderDeviceDesc& desc, std::unique_ptr<RenderDevice>& out)
{
    // A device still held in out is destroyed first, so out is null when no backend runs.
    out.reset();
    detail::VideoBackend* backend = detail::backend();
    if (backend == nullptr)
        return kDeviceNotAvailable;
    return backend->create_render_device(desc, out);
}

}  // namespace platform
