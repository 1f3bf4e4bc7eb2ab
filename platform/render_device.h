#pragma once
// The 3-D drawing device the framework's renderer runs on: a fixed-function pipeline that
// draws pre-transformed, pre-lit vertices into a back buffer of a chosen size and shows it in
// a window. Textures are kept in system memory as well (a locked texture is that copy), so
// they survive a reset. Results are the display's numeric codes: 0 for success, negative for
// a failure (kDeviceLost, kDeviceNotReset, kDeviceNotAvailable, kDeviceInvalidCall,
// kDeviceOutOfMemory). State and value numbers below are the ones the renderer's callers and
// recorded tests use; every backend maps them onto its own API.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/window_messages.h"

namespace platform {

using DeviceResult = std::int32_t;

inline constexpr DeviceResult kDeviceOk = 0;
inline constexpr DeviceResult kDeviceLost = static_cast<DeviceResult>(0x88760868u);
inline constexpr DeviceResult kDeviceNotReset = static_cast<DeviceResult>(0x88760869u);
inline constexpr DeviceResult kDeviceNotAvailable = static_cast<DeviceResult>(0x8876086Au);
inline constexpr DeviceResult kDeviceInvalidCall = static_cast<DeviceResult>(0x8876086Cu);
inline constexpr DeviceResult kDeviceOutOfMemory = static_cast<DeviceResult>(0x8007000Eu);

// Render states and their values.
enum class RenderState : int {
    ZEnable = 7,
    ZWriteEnable = 14,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    SpecularEnable = 29,
    Lighting = 137,
};
inline constexpr std::uint32_t kBlendZero = 1;
inline constexpr std::uint32_t kBlendOne = 2;
inline constexpr std::uint32_t kBlendSrcColor = 3;
inline constexpr std::uint32_t kBlendSrcAlpha = 5;
inline constexpr std::uint32_t kBlendInvSrcAlpha = 6;
inline constexpr std::uint32_t kCullNone = 1;

// Texture-stage states and their values.
enum class StageState : int {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    AddressU = 13,
    AddressV = 14,
    MagFilter = 16,
    MinFilter = 17,
    MipFilter = 18,
};
inline constexpr std::uint32_t kArgDiffuse = 0;
inline constexpr std::uint32_t kArgTexture = 2;
inline constexpr std::uint32_t kOpModulate = 4;
inline constexpr std::uint32_t kAddressWrap = 1;
inline constexpr std::uint32_t kAddressClamp = 3;
inline constexpr std::uint32_t kFilterPoint = 1;
inline constexpr std::uint32_t kFilterLinear = 2;

enum class Primitive : int { LineStrip = 3, TriangleList = 4, TriangleStrip = 5, TriangleFan = 6 };

// Texel layouts: 32-bit ARGB, 16-bit ARGB with four bits a channel, 16-bit 5-6-5 and 8-bit
// palette indices (which no backend offers).
enum class TextureFormat : int { A8R8G8B8 = 21, R5G6B5 = 23, A4R4G4B4 = 26, P8 = 41 };
int texture_format_bytes(TextureFormat format);

// The only vertex layout: screen position (z and rhw unused), diffuse ARGB colour that
// multiplies the texel, an unused specular colour and one texture position. 32 bytes.
inline constexpr std::uint32_t kScreenVertexFormat = 0x1C4;
inline constexpr int kScreenVertexStride = 32;
struct DeviceVertex {
    float x = 0, y = 0, z = 0, rhw = 0;
    std::uint32_t diffuse = 0, specular = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(DeviceVertex) == kScreenVertexStride);

struct DeviceCaps {
    int max_texture_width = 0;
    int max_texture_height = 0;
    int max_texture_aspect_ratio = 0;  // 0: no limit
};

struct DeviceViewport {
    int x = 0, y = 0, width = 0, height = 0;
    float min_z = 0.0f, max_z = 1.0f;
};

struct LockedTexture {
    std::uint8_t* bits = nullptr;
    int pitch = 0;  // bytes from one row to the next
};

// One texture of a device. Its contents live in memory; lock gives them, unlock hands the
// changes to the device. It may outlive its device (it then only frees its memory) and may
// be released on any thread.
class DeviceTexture {
public:
    virtual ~DeviceTexture() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual TextureFormat format() const = 0;
    virtual DeviceResult lock(LockedTexture& out) = 0;
    virtual DeviceResult unlock() = 0;
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    virtual DeviceResult get_caps(DeviceCaps& out) = 0;
    virtual DeviceResult set_viewport(const DeviceViewport& viewport) = 0;
    // Fills the back buffer with one colour.
    virtual DeviceResult clear(std::uint32_t argb) = 0;
    virtual DeviceResult begin_scene() = 0;
    virtual DeviceResult end_scene() = 0;
    virtual DeviceResult set_render_state(RenderState state, std::uint32_t value) = 0;
    virtual DeviceResult set_stage_state(int stage, StageState state, std::uint32_t value) = 0;
    virtual DeviceResult create_texture(int width, int height, TextureFormat format,
                                        std::unique_ptr<DeviceTexture>& out) = 0;
    // Null: untextured drawing in the vertex colour.
    virtual DeviceResult set_texture(int stage, DeviceTexture* texture) = 0;
    virtual DeviceResult set_vertex_format(std::uint32_t format) = 0;
    // Draws `count` primitives from vertices laid out as DeviceVertex with the given stride.
    virtual DeviceResult draw_primitive(Primitive type, int count, const void* vertices, int stride) = 0;
    // kDeviceOk, kDeviceLost (reset may bring it back) or kDeviceNotReset.
    virtual DeviceResult test_cooperative_level() = 0;
    virtual DeviceResult reset() = 0;
    // Shows the back buffer in the window.
    virtual DeviceResult present() = 0;
};

struct RenderDeviceDesc {
    WindowId window = 0;
    int back_buffer_width = 640;
    int back_buffer_height = 480;
    bool windowed = true;
    int refresh_rate = 0;  // full screen only
};

// Opens the running window system's device on the window. Headless has none
// (kDeviceNotAvailable); with SDL it is OpenGL, refused on a software rasteriser unless
// HARVORA_ALLOW_SOFTWARE_GL=1 is set.
DeviceResult create_render_device(const RenderDeviceDesc& desc, std::unique_ptr<RenderDevice>& out);

}  // namespace platform
