/*
 * Owns the render device from creation to release and keeps the state that drawing depends on.
 * Init takes the window settings from the display, and InitDevice creates the device and derives
 * the global texture limits from its caps. A draw passes through BeginFrameDraw, which opens the
 * scene, and image draws then through PrepareImageTextures, which attaches and refreshes the
 * texture pieces; Present closes the scene and shows it. Images with textures are kept in a set so
 * that Cleanup can free their pieces before the device goes.
 */
#include "framework/display/D3DInterface.h"

#include <mutex>

#include "framework/base/Diagnostics.h"
#include "framework/base/FormatString.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/ImageHost.h"
#include "framework/display/TexturePieces.h"
#include "platform/window.h"

namespace Lumo {

// Shared by every D3DInterface. These hold until InitDevice reads the device's limits, and each
// constructor puts them back.
int gMaxTextureWidth = 64;
int gMaxTextureHeight = 64;
int gMinTextureWidth = 64;
int gMinTextureHeight = 64;
int gMaxTextureAspectRatio = 1;
unsigned gSupportedTextureFormats = 0;
// Mirrors the filter last set on the device. SetLinearFilter skips the device calls when it
// matches, so code that sets filters directly, as BeginFrameDraw does, must update it.
bool gLinearFilter = false;

namespace {

using platform::RenderState;
using platform::StageState;

void ResetTextureLimits()
{
    gMaxTextureWidth = gMaxTextureHeight = 64;
    gMinTextureWidth = gMinTextureHeight = 64;
    gMaxTextureAspectRatio = 1;
    gSupportedTextureFormats = 0;
    gLinearFilter = false;
}

}  // namespace

D3DInterface::D3DInterface() : D3DInterface(platform::create_render_device) {}

D3DInterface::D3DInterface(DeviceFactory factory) : factory_(std::move(factory)) { ResetTextureLimits(); }

D3DInterface::~D3DInterface() { Cleanup(); }

// --- Start ------------------------------------------------------------------------------------

bool D3DInterface::Init(DDInterface* display)
{
    lastErrorText.clear();
    display_ = display;
    if (display != nullptr) {
        hwnd_ = display->hwnd;
        width_ = display->displayWidth;
        height_ = display->displayHeight;
        refreshRate_ = static_cast<int>(display->refreshRate);
        windowed_ = display->windowed;
    }
    return InitDevice();
}

bool D3DInterface::InitDevice()
{
    presentParams_ = platform::RenderDeviceDesc{};
    presentParams_.window = hwnd_;
    presentParams_.back_buffer_width = width_;
    presentParams_.back_buffer_height = height_;
    presentParams_.windowed = windowed_;
    // A windowed Direct3D device takes a refresh rate of 0, since the desktop sets it.
    presentParams_.refresh_rate = windowed_ ? 0 : refreshRate_;

    device_.reset();
    const HRESULT created = factory_ ? factory_(presentParams_, device_) : platform::kDeviceNotAvailable;
    // A factory that reports success but delivers no device is treated as a failure too.
    if (CheckD3DResult(Failed(created) || device_ != nullptr ? created : platform::kDeviceNotAvailable,
                       "CreateDevice")) {
        device_.reset();
        return false;
    }
    platform::DeviceCaps caps;
    if (CheckD3DResult(device_->get_caps(caps), "")) {
        device_.reset();
        return false;
    }
    gMinTextureWidth = gMinTextureHeight = 2;
    gMaxTextureWidth = std::min(caps.max_texture_width, 2048);
    gMaxTextureHeight = std::min(caps.max_texture_height, 2048);
    // A reported ratio of 0 means no limit; 65536 can never bind, as sizes from 2 to 2048 reach a
    // ratio of 1024 at most.
    gMaxTextureAspectRatio = caps.max_texture_aspect_ratio != 0 ? caps.max_texture_aspect_ratio : 65536;
    // With no usable width reported, minimum and maximum both become 64, leaving 64 by 64 as the
    // only size.
    if (gMaxTextureWidth <= 0) {
        gMaxTextureWidth = gMaxTextureHeight = gMinTextureWidth = gMinTextureHeight = 64;
        gMaxTextureAspectRatio = 1;
    }
    gLinearFilter = false;
    gSupportedTextureFormats = kTextureA8R8G8B8 | kTextureA4R4G4B4 | kTextureR5G6B5;
    SetViewport();
    device_->clear(0xFF000000u);
    return true;
}

HRESULT D3DInterface::SetViewport()
{
    const platform::Size client = platform::client_size(hwnd_);
    viewport_ = platform::DeviceViewport{0, 0, client.width, client.height, 0.0f, 1.0f};
    return device_ != nullptr ? device_->set_viewport(viewport_) : platform::kDeviceInvalidCall;
}

// --- Frames -----------------------------------------------------------------------------------

bool D3DInterface::WindowMinimized() const
{
    return display_ != nullptr && display_->client != nullptr && display_->client->GetDisplaySettings().minimized;
}

// The first draw of a frame opens the scene and sets the default states; later ones return early
// until Present clears sceneBegun_. False means nothing can be drawn, and callers must stop before
// touching the device.
bool D3DInterface::BeginFrameDraw()
{
    if (device_ == nullptr || WindowMinimized())
        return false;
    if (sceneBegun_)
        return true;
    platform::RenderDevice& d = *device_;
    d.begin_scene();
    d.set_render_state(RenderState::AlphaBlendEnable, 1);
    d.set_render_state(RenderState::SrcBlend, platform::kBlendSrcAlpha);
    d.set_render_state(RenderState::DestBlend, platform::kBlendInvSrcAlpha);
    d.set_render_state(RenderState::Lighting, 0);
    d.set_stage_state(0, StageState::MinFilter, platform::kFilterPoint);
    d.set_stage_state(0, StageState::MagFilter, platform::kFilterPoint);
    d.set_stage_state(0, StageState::MipFilter, platform::kFilterPoint);
    d.set_stage_state(0, StageState::ColorArg2, platform::kArgDiffuse);
    d.set_stage_state(0, StageState::AlphaArg2, platform::kArgDiffuse);
    d.set_stage_state(0, StageState::ColorArg1, platform::kArgTexture);
    d.set_stage_state(0, StageState::AlphaArg1, platform::kArgTexture);
    // Texture and vertex colour are multiplied, so opaque white leaves an image as it is and red
    // 128 about halves its red.
    d.set_stage_state(0, StageState::ColorOp, platform::kOpModulate);
    d.set_stage_state(0, StageState::AlphaOp, platform::kOpModulate);
    d.set_stage_state(0, StageState::AddressU, platform::kAddressWrap);
    d.set_stage_state(0, StageState::AddressV, platform::kAddressWrap);
    d.set_stage_state(0, StageState::AddressU, platform::kAddressClamp);
    d.set_stage_state(0, StageState::AddressV, platform::kAddressClamp);
    d.set_render_state(RenderState::DitherEnable, 1);
    d.set_render_state(RenderState::SpecularEnable, 0);
    d.set_render_state(RenderState::ZWriteEnable, 0);
    d.set_render_state(RenderState::ZEnable, 0);
    d.set_render_state(RenderState::CullMode, platform::kCullNone);
    sceneBegun_ = true;
    gLinearFilter = false;
    return true;
}

// Closes the scene if one was opened, so the next draw starts a new frame, and then also drops the
// old error text. Having no device counts as success, which lets Cleanup call it after a failed
// start.
bool D3DInterface::Present()
{
    if (sceneBegun_) {
        if (device_ != nullptr)
            device_->end_scene();
        sceneBegun_ = false;
        lastErrorText.clear();
    }
    if (device_ == nullptr)
        return true;
    const HRESULT level = device_->test_cooperative_level();
    if (level == platform::kDeviceLost)
        return !Failed(device_->reset());
    if (level == platform::kDeviceNotReset)
        return false;
    device_->present();
    return true;
}

// Textures must go before the device that made them. Each image's pointer is cleared so it does
// not dangle. The loop deletes directly because RemoveTextureData would erase from the set during
// the walk.
void D3DInterface::Cleanup()
{
    Present();
    {
        std::unique_lock<CriticalSection> guard;
        if (display_ != nullptr)
            guard = std::unique_lock<CriticalSection>(display_->lock);
        for (MemoryImage* image : texturedImages_) {
            delete image->GetTextureData();
            image->SetTextureData(nullptr);
        }
        texturedImages_.clear();
    }
    device_.reset();
}

// --- States -----------------------------------------------------------------------------------

void D3DInterface::SetBlendMode(int drawMode)
{
    if (device_ == nullptr)
        return;
    // For source s, target d and source alpha a, normal gives s*a + d*(1-a), additive s*a + d, and
    // multiply s*d. With s 200, d 100 and a 0.5 the first yields 150 and the second 200.
    std::uint32_t source;
    std::uint32_t dest;
    switch (drawMode) {
        case kDrawModeNormal:
            source = platform::kBlendSrcAlpha;
            dest = platform::kBlendInvSrcAlpha;
            break;
        case kDrawModeAdditive:
            source = platform::kBlendSrcAlpha;
            dest = platform::kBlendOne;
            break;
        case kDrawModeMultiply:
            source = platform::kBlendZero;
            dest = platform::kBlendSrcColor;
            break;
        // An unknown mode keeps the factors of the draw before.
        default: return;
    }
    device_->set_render_state(RenderState::SrcBlend, source);
    device_->set_render_state(RenderState::DestBlend, dest);
}

void D3DInterface::SetLinearFilter(platform::RenderDevice* device, bool linear)
{
    if (device == nullptr || linear == gLinearFilter)
        return;
    const std::uint32_t filter = linear ? platform::kFilterLinear : platform::kFilterPoint;
    const char* what = linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
    CheckD3DResult(device->set_stage_state(0, StageState::MinFilter, filter), what);
    CheckD3DResult(device->set_stage_state(0, StageState::MagFilter, filter), what);
    CheckD3DResult(device->set_stage_state(0, StageState::MipFilter, filter), what);
    gLinearFilter = linear;
}

// An unknown code leaves *out untouched, so the caller should set it beforehand.
void D3DInterface::GetD3DFormat(int code, platform::TextureFormat* out)
{
    switch (code) {
        case kTextureA8R8G8B8: *out = platform::TextureFormat::A8R8G8B8; break;
        case kTextureA4R4G4B4: *out = platform::TextureFormat::A4R4G4B4; break;
        case kTextureR5G6B5: *out = platform::TextureFormat::R5G6B5; break;
        case kTexturePalette8: *out = platform::TextureFormat::P8; break;
        default: break;
    }
}

// Returns true on failure, so it reads as an error test. Only the latest failure stays in
// lastErrorText, while each one is passed on to the client.
bool D3DInterface::CheckD3DResult(HRESULT hr, const char* what)
{
    if (!Failed(hr))
        return false;
    lastErrorText = FormatToString("%s: %s", what, DirectXErrorName(hr).c_str());
    StoreRuntimeError(lastErrorText);
    return true;
}

void D3DInterface::StoreRuntimeError(const std::string& text)
{
    if (display_ != nullptr && display_->client != nullptr)
        display_->client->On3DRuntimeError(text);
}

// --- Textures ---------------------------------------------------------------------------------

void D3DInterface::AddTexturedImage(MemoryImage* image)
{
    std::unique_lock<CriticalSection> guard;
    if (display_ != nullptr)
        guard = std::unique_lock<CriticalSection>(display_->lock);
    texturedImages_.insert(image);
}

void D3DInterface::DropTexturedImage(MemoryImage* image)
{
    std::unique_lock<CriticalSection> guard;
    if (display_ != nullptr)
        guard = std::unique_lock<CriticalSection>(display_->lock);
    texturedImages_.erase(image);
}

// Makes the texture record on first use and refreshes it on each call. The image is registered so
// that Cleanup can find it.
bool D3DInterface::PrepareImageTextures(MemoryImage* image)
{
    if (image == nullptr || device_ == nullptr)
        return false;
    bool made = false;
    bool discard = false;
    if (image->GetTextureData() == nullptr) {
        image->SetTextureData(new TexturePieces());
        discard = image->GetWantsDiscard();
        AddTexturedImage(image);
        made = true;
    }
    TexturePieces* pieces = image->GetTextureData();
    pieces->RefreshTextures(image, *this);
    // The textures are filled from the image, so its bits can be discarded only after the refresh,
    // and only on the call that made the record.
    if (made && discard)
        image->DiscardBits();
    return pieces->pixelFormat != 0;
}

bool D3DInterface::ReadBackTextureBits(MemoryImage* image)
{
    TexturePieces* pieces = image != nullptr ? image->GetTextureData() : nullptr;
    // Textures may stand in for the bits only while they hold the current picture: a different
    // change count or size means they are out of date.
    if (pieces == nullptr || pieces->pixelFormat == 0 || pieces->bitsChangeCount != image->GetChangeCount() ||
        pieces->width != image->GetWidth() || pieces->height != image->GetHeight())
        return false;
    if (!image->HasBits())
        // GetBits makes the bits and, with no better source, fills them through here.
        return image->GetBits() != nullptr;
    return pieces->ReadBack(image, *this);
}

// Also takes the image out of the set, or Cleanup would later visit an image that may be gone.
void D3DInterface::RemoveTextureData(MemoryImage* image)
{
    if (image == nullptr || image->GetTextureData() == nullptr)
        return;
    delete image->GetTextureData();
    image->SetTextureData(nullptr);
    DropTexturedImage(image);
}

bool D3DInterface::IsRenderTarget(const Image* image) const
{
    return image != nullptr && display_ != nullptr && device_ != nullptr && display_->screenImage == image;
}

bool Check3DImage(const Image* image)
{
    // A surface image knows whether it is the screen of a display running the renderer.
    if (const auto* surfaceImage = dynamic_cast<const DDImage*>(image))
        return surfaceImage->Check3D();
    // A null image ends up here as well, since the cast above gives null for it.
    ImageHost* host = GetImageHost();
    if (host == nullptr || image == nullptr || !host->Is3DAccelerated())
        return false;
    D3DInterface* renderer = host->Get3DInterface();
    return renderer != nullptr && renderer->IsRenderTarget(image);
}

}  // namespace Lumo
