#pragma once
// A display started in 3-D mode on the recording device: the headless window system, an
// application object and the real renderer whose devices record into `record`.
#include <memory>

#include "framework/display/D3DInterface.h"
#include "framework/display/TexturePieces.h"
#include "tests/framework/display/display_test_support.h"
#include "tests/support/recording_render_device.h"

namespace displaytest {

struct RendererRig {
    explicit RendererRig(int width = 64, int height = 48)
        : rig(platform::PixelFormat::xrgb8888(), width, height), record(std::make_shared<testsupport::DeviceRecord>())
    {
        auto owned = std::make_unique<Lumo::D3DInterface>(testsupport::RecordingFactory(record));
        renderer = owned.get();
        rig.ReplaceDisplay(std::move(owned));
        rig.host.settings.want3D = true;
    }
    // Starts the display and forgets the start's device calls.
    int Start()
    {
        const int result = rig.Start();
        record->calls.clear();
        return result;
    }
    // An image with the given pixels that the renderer may draw.
    Lumo::DDImage* Image(int w, int h, const std::vector<std::uint32_t>& pixels) { return rig.MakeImage(w, h, pixels); }
    Lumo::DDImage* Filled(int w, int h, std::uint32_t argb)
    {
        return Image(w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), argb));
    }
    testsupport::RecordingTexture* Texture(int id) const
    {
        // Textures are only reachable through the images that own them.
        for (Lumo::MemoryImage* image : renderer->GetTexturedImages())
            for (const Lumo::TexturePiece& piece : image->GetTextureData()->pieces)
                if (testsupport::TextureId(piece.texture.get()) == id)
                    return static_cast<testsupport::RecordingTexture*>(piece.texture.get());
        return nullptr;
    }

    DisplayRig rig;
    std::shared_ptr<testsupport::DeviceRecord> record;
    Lumo::D3DInterface* renderer = nullptr;
};

}  // namespace displaytest
