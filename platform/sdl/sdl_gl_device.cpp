// The OpenGL device. The fixed pipeline of the device interface maps onto GL 2.1 one to one:
// the texture colour modulated by the vertex colour, blend factors, wrap or clamp and point or
// linear filtering per draw, native upload types for the three texel layouts, and
// pre-transformed vertices under an orthographic projection. Where a step would leave the
// pixels as they are (a texel multiplied by opaque white, an opaque source blended over the
// frame) the driver is not asked for it: a software driver then shades fewer operations for
// the same pixels. The device's pixel centres sit on integer coordinates, GL's half a pixel
// further, so the projection moves everything by +0.5.
// Frames are shown scaled into the window with their aspect kept, like the 2-D frames. The
// framework draws only the changed parts of a frame over the last one, so the device must keep
// its frame: where GLX can show the window's back buffer without giving it up and the window is
// the frame's size, the frame is drawn straight into the back buffer; otherwise it is drawn
// into an off-screen buffer of the back-buffer size and copied into the window at each present.
#include "platform/sdl/sdl_gl_device.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/presentation.h"
#include "platform/sdl/sdl_libraries.h"
#include "platform/sdl/x11_back_buffer.h"
#include "platform/sdl/x11_gl_probe.h"
#include "platform/video_state.h"

namespace platform::detail {

class GlDevice;

namespace {

// The GL entry points the device uses.
struct GlFunctions {
#define HARVORA_GL_1_1(name) decltype(&::gl##name) name = nullptr;
    HARVORA_GL_1_1(GetString)
    HARVORA_GL_1_1(GetIntegerv)
    HARVORA_GL_1_1(GetError)
    HARVORA_GL_1_1(Viewport)
    HARVORA_GL_1_1(ClearColor)
    HARVORA_GL_1_1(Clear)
    HARVORA_GL_1_1(Enable)
    HARVORA_GL_1_1(Disable)
    HARVORA_GL_1_1(BlendFunc)
    HARVORA_GL_1_1(TexEnvi)
    HARVORA_GL_1_1(GenTextures)
    HARVORA_GL_1_1(DeleteTextures)
    HARVORA_GL_1_1(BindTexture)
    HARVORA_GL_1_1(TexImage2D)
    HARVORA_GL_1_1(TexSubImage2D)
    HARVORA_GL_1_1(CopyTexSubImage2D)
    HARVORA_GL_1_1(TexParameteri)
    HARVORA_GL_1_1(PixelStorei)
    HARVORA_GL_1_1(MatrixMode)
    HARVORA_GL_1_1(LoadIdentity)
    HARVORA_GL_1_1(Ortho)
    HARVORA_GL_1_1(Translatef)
    HARVORA_GL_1_1(EnableClientState)
    HARVORA_GL_1_1(DisableClientState)
    HARVORA_GL_1_1(VertexPointer)
    HARVORA_GL_1_1(ColorPointer)
    HARVORA_GL_1_1(TexCoordPointer)
    HARVORA_GL_1_1(DrawArrays)
    HARVORA_GL_1_1(ReadPixels)
    HARVORA_GL_1_1(ReadBuffer)
    HARVORA_GL_1_1(ShadeModel)
#undef HARVORA_GL_1_1
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    // Optional: without it the frame reaches the window as a textured quad.
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;

    bool load()
    {
        bool ok = true;
        auto get = [&ok](auto& f, const char* name, const char* fallback = nullptr) {
            void* p = SDL_GL_GetProcAddress(name);
            if (!p && fallback) p = SDL_GL_GetProcAddress(fallback);
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(p);
            ok = ok && p != nullptr;
        };
#define HARVORA_GL_LOAD(name) get(name, "gl" #name);
        HARVORA_GL_LOAD(GetString) HARVORA_GL_LOAD(GetIntegerv) HARVORA_GL_LOAD(GetError) HARVORA_GL_LOAD(Viewport)
        HARVORA_GL_LOAD(ClearColor) HARVORA_GL_LOAD(Clear) HARVORA_GL_LOAD(Enable) HARVORA_GL_LOAD(Disable)
        HARVORA_GL_LOAD(BlendFunc) HARVORA_GL_LOAD(TexEnvi) HARVORA_GL_LOAD(GenTextures)
        HARVORA_GL_LOAD(DeleteTextures) HARVORA_GL_LOAD(BindTexture) HARVORA_GL_LOAD(TexImage2D)
        HARVORA_GL_LOAD(TexSubImage2D) HARVORA_GL_LOAD(CopyTexSubImage2D) HARVORA_GL_LOAD(TexParameteri) HARVORA_GL_LOAD(PixelStorei)
        HARVORA_GL_LOAD(MatrixMode) HARVORA_GL_LOAD(LoadIdentity) HARVORA_GL_LOAD(Ortho) HARVORA_GL_LOAD(Translatef)
        HARVORA_GL_LOAD(EnableClientState) HARVORA_GL_LOAD(DisableClientState) HARVORA_GL_LOAD(VertexPointer)
        HARVORA_GL_LOAD(ColorPointer) HARVORA_GL_LOAD(TexCoordPointer) HARVORA_GL_LOAD(DrawArrays)
        HARVORA_GL_LOAD(ReadPixels) HARVORA_GL_LOAD(ReadBuffer) HARVORA_GL_LOAD(ShadeModel)
#undef HARVORA_GL_LOAD
        get(GenFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT");
        get(DeleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersEXT");
        get(BindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT");
        get(FramebufferTexture2D, "glFramebufferTexture2D", "glFramebufferTexture2DEXT");
        get(CheckFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT");
        const bool required = ok;
        get(BlitFramebuffer, "glBlitFramebuffer", "glBlitFramebufferEXT");
        return required;
    }
};

// What the device and its textures share: textures may outlive the device and may be
// released on other threads, and GL may only be called on the device's thread while it runs.
struct GlShared {
    std::mutex mutex;
    bool alive = true;
    std::thread::id thread = std::this_thread::get_id();
    std::vector<GLuint> released;  // texture names to delete at the next frame
    // Draws waiting in the device's batch must see a texture as it was: the batch goes out
    // before a texture's memory is handed out for writing. Main thread only.
    std::function<void()> before_texture_change;
};

std::mutex active_mutex;
// By window: only looked up, never walked.
std::map<SDL_Window*, GlDevice*> active_devices;

struct GlVertex {
    float x = 0, y = 0, u = 0, v = 0;
    std::uint8_t rgba[4] = {};
};

GLenum blend_factor(std::uint32_t value)
{
    switch (value) {
        case kBlendZero: return GL_ZERO;
        case kBlendOne: return GL_ONE;
        case kBlendSrcColor: return GL_SRC_COLOR;
        case kBlendSrcAlpha: return GL_SRC_ALPHA;
        case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        default: return GL_ONE;
    }
}

// A texture's memory and GL object. The device holds it while the texture is set or waits in
// a batch, so that it outlives its handle like a texture kept by the device's references.
struct TextureState {
    TextureState(std::shared_ptr<GlShared> owner, GLuint gl_name, int w, int h, TextureFormat f)
        : shared(std::move(owner)), name(gl_name), width(w), height(h), format(f),
          pitch(w * texture_format_bytes(f)), memory(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h), 0)
    {
    }
    ~TextureState()
    {
        std::lock_guard lock(shared->mutex);
        if (shared->alive) shared->released.push_back(name);
    }
    TextureState(const TextureState&) = delete;
    TextureState& operator=(const TextureState&) = delete;

    std::shared_ptr<GlShared> shared;
    GLuint name;
    int width, height;
    TextureFormat format;
    int pitch;
    std::vector<std::uint8_t> memory;
    bool dirty = true;
    GLint wrap = 0;
    GLint filter = 0;
    // Whether every texel's alpha is full, found at the first draw that can use it after
    // each change of the memory.
    enum class Opacity { Unknown, Opaque, Translucent } opacity = Opacity::Unknown;
};

// Whether every texel of the texture's memory has full alpha. Rows are checked in chunks
// that end the scan at the first one with a texel below full alpha.
bool texels_opaque(const TextureState& t)
{
    if (t.format == TextureFormat::R5G6B5) return true;
    const bool wide = t.format == TextureFormat::A8R8G8B8;
    const std::size_t size = wide ? 4 : 2;
    const std::uint32_t full = wide ? 0xFF000000u : 0xF000u;
    const std::size_t count = t.memory.size() / size;
    constexpr std::size_t kChunk = 256;
    for (std::size_t start = 0; start < count; start += kChunk) {
        const std::size_t end = std::min(count, start + kChunk);
        std::uint32_t all = full;
        if (wide) {
            for (std::size_t i = start; i < end; ++i) {
                std::uint32_t texel;
                std::memcpy(&texel, t.memory.data() + i * 4, 4);
                all &= texel;
            }
        } else {
            for (std::size_t i = start; i < end; ++i) {
                std::uint16_t texel;
                std::memcpy(&texel, t.memory.data() + i * 2, 2);
                all &= texel;
            }
        }
        if ((all & full) != full) return false;
    }
    return true;
}

class GlTexture final : public DeviceTexture {
public:
    explicit GlTexture(std::shared_ptr<TextureState> state) : state_(std::move(state)) {}
    int width() const override { return state_->width; }
    int height() const override { return state_->height; }
    TextureFormat format() const override { return state_->format; }
    DeviceResult lock(LockedTexture& out) override
    {
        if (state_->shared->before_texture_change) state_->shared->before_texture_change();
        out.bits = state_->memory.data();
        out.pitch = state_->pitch;
        return kDeviceOk;
    }
    DeviceResult unlock() override
    {
        state_->dirty = true;
        state_->opacity = TextureState::Opacity::Unknown;
        return kDeviceOk;
    }
    const std::shared_ptr<TextureState>& state() const { return state_; }

private:
    std::shared_ptr<TextureState> state_;
};

void upload_type(TextureFormat format, GLenum& internal, GLenum& layout, GLenum& type)
{
    switch (format) {
        case TextureFormat::A4R4G4B4:
            internal = GL_RGBA4;
            layout = GL_BGRA;
            type = GL_UNSIGNED_SHORT_4_4_4_4_REV;
            break;
        case TextureFormat::R5G6B5:
            internal = GL_RGB;
            layout = GL_RGB;
            type = GL_UNSIGNED_SHORT_5_6_5;
            break;
        default:
            // Unsized, so that the driver keeps the texels in the order they come in: a sized
            // GL_RGBA8 makes Mesa store red first and turn every upload around.
            internal = GL_RGBA;
            layout = GL_BGRA;
            type = GL_UNSIGNED_INT_8_8_8_8_REV;
            break;
    }
}

}  // namespace

class GlDevice final : public RenderDevice {
public:
    GlDevice(SDL_Window* window, const RenderDeviceDesc& desc) : window_(window), desc_(desc) {}
    ~GlDevice() override
    {
        {
            std::lock_guard lock(active_mutex);
            auto it = active_devices.find(window_);
            if (it != active_devices.end() && it->second == this) active_devices.erase(it);
        }
        close();
    }

    // Drops the context and every GL object; the device is lost from then on.
    void close()
    {
        if (context_ == nullptr) return;
        SDL_GL_MakeCurrent(window_, context_);
        batch_.clear();
        shared_->before_texture_change = nullptr;
        set_frame_reader(desc_.window, nullptr);
        if (presented_) {
            bind_target();
            keep_device_frame(desc_.window, read_target(), desc_.back_buffer_width, desc_.back_buffer_height);
        }
        {
            std::lock_guard lock(shared_->mutex);
            shared_->alive = false;
            delete_released_locked();
        }
        if (framebuffer_) gl_.DeleteFramebuffers(1, &framebuffer_);
        if (target_) gl_.DeleteTextures(1, &target_);
        framebuffer_ = target_ = 0;
        window_copy_.reset();
        straight_ = false;
        texture_.reset();
        bound_name_ = 0;
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        lost_ = true;
    }

    DeviceResult open()
    {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        context_ = SDL_GL_CreateContext(window_);
        if (context_ == nullptr || SDL_GL_MakeCurrent(window_, context_) != 0 || !gl_.load())
            return kDeviceNotAvailable;
        pin_libraries_if_asked();
        const char* renderer = reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER));
        if (is_software_gl_renderer(renderer) && !x11::software_gl_allowed())
            return kDeviceNotAvailable;
        SDL_GL_SetSwapInterval(present_vsync() ? 1 : 0);
        if (!make_target()) return kDeviceNotAvailable;
        window_copy_ = x11::back_buffer_copy(window_);
        straight_ = may_draw_straight();
        gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl_.ShadeModel(GL_SMOOTH);
        gl_.Disable(GL_CULL_FACE);
        gl_.Disable(GL_DEPTH_TEST);
        gl_.Disable(GL_LIGHTING);
        set_texture_env(GL_MODULATE);
        gl_.EnableClientState(GL_VERTEX_ARRAY);
        gl_.EnableClientState(GL_COLOR_ARRAY);
        gl_.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        bind_target();
        shared_->before_texture_change = [this] { flush(); };
        set_frame_reader(desc_.window, [this](std::vector<std::uint32_t>& argb, int& width, int& height) {
            return read_frame(argb, width, height);
        });
        std::lock_guard lock(active_mutex);
        active_devices[window_] = this;
        return kDeviceOk;
    }

    DeviceResult get_caps(DeviceCaps& out) override
    {
        if (lost_) return kDeviceLost;
        GLint size = 0;
        gl_.GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        out.max_texture_width = out.max_texture_height = std::min(size, 2048);
        out.max_texture_aspect_ratio = 0;
        return kDeviceOk;
    }
    DeviceResult set_viewport(const DeviceViewport&) override
    {
        // Drawing always covers the whole back buffer; the window only sees it scaled.
        return kDeviceOk;
    }
    DeviceResult clear(std::uint32_t argb) override
    {
        if (lost_) return kDeviceOk;
        flush();
        clear_target(argb);
        return kDeviceOk;
    }
    DeviceResult begin_scene() override
    {
        if (lost_) return kDeviceOk;
        // The window may have changed size since the last present: the frame goes off-screen
        // before anything is drawn over it.
        if (straight_ && !may_draw_straight()) leave_window();
        delete_released();
        return kDeviceOk;
    }
    DeviceResult end_scene() override { return kDeviceOk; }
    DeviceResult set_render_state(RenderState state, std::uint32_t value) override
    {
        if (lost_) return kDeviceOk;
        switch (state) {
            case RenderState::AlphaBlendEnable:
                if (blend_enabled_ == (value != 0)) break;
                flush();
                blend_enabled_ = value != 0;
                break;
            case RenderState::SrcBlend:
            case RenderState::DestBlend: {
                std::uint32_t& factor = state == RenderState::SrcBlend ? source_blend_ : dest_blend_;
                if (factor == value) break;
                flush();
                factor = value;
                gl_.BlendFunc(blend_factor(source_blend_), blend_factor(dest_blend_));
                break;
            }
            case RenderState::DitherEnable:
                flush();
                value ? gl_.Enable(GL_DITHER) : gl_.Disable(GL_DITHER);
                break;
            default: break;  // lighting, depth, culling and specular stay off
        }
        return kDeviceOk;
    }
    DeviceResult set_stage_state(int stage, StageState state, std::uint32_t value) override
    {
        if (stage != 0) return kDeviceOk;
        switch (state) {
            case StageState::AddressU:
            case StageState::AddressV: {
                const GLint wrap = value == kAddressWrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
                if (wrap != wrap_) flush();
                wrap_ = wrap;
                break;
            }
            case StageState::MagFilter:
            case StageState::MinFilter: {
                const GLint filter = value == kFilterLinear ? GL_LINEAR : GL_NEAREST;
                if (filter != filter_) flush();
                filter_ = filter;
                break;
            }
            default: break;  // the colour and alpha operations are always "texture times vertex colour"
        }
        return kDeviceOk;
    }
    DeviceResult create_texture(int width, int height, TextureFormat format,
                                std::unique_ptr<DeviceTexture>& out) override
    {
        if (lost_) return kDeviceLost;
        if (width <= 0 || height <= 0 || format == TextureFormat::P8) return kDeviceInvalidCall;
        GLuint name = 0;
        gl_.GenTextures(1, &name);
        if (name == 0) return kDeviceOutOfMemory;
        auto state = std::make_shared<TextureState>(shared_, name, width, height, format);
        GLenum internal, layout, type;
        upload_type(format, internal, layout, type);
        flush();
        gl_.BindTexture(GL_TEXTURE_2D, name);
        gl_.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), width, height, 0, layout, type,
                       state->memory.data());
        state->dirty = false;
        auto texture = std::make_unique<GlTexture>(std::move(state));
        if (gl_.GetError() == GL_OUT_OF_MEMORY) return kDeviceOutOfMemory;
        bound_name_ = 0;
        out = std::move(texture);
        return kDeviceOk;
    }
    DeviceResult set_texture(int stage, DeviceTexture* texture) override
    {
        if (stage != 0 || lost_) return kDeviceOk;
        const auto* handle = dynamic_cast<GlTexture*>(texture);
        std::shared_ptr<TextureState> wanted = handle != nullptr ? handle->state() : nullptr;
        if (wanted != texture_) flush();
        texture_ = std::move(wanted);
        return kDeviceOk;
    }
    DeviceResult set_vertex_format(std::uint32_t format) override
    {
        return format == kScreenVertexFormat ? kDeviceOk : kDeviceInvalidCall;
    }
    DeviceResult draw_primitive(Primitive type, int count, const void* vertices, int stride) override
    {
        if (count <= 0 || vertices == nullptr || stride < static_cast<int>(sizeof(DeviceVertex)))
            return kDeviceInvalidCall;
        // Draws on a lost device go nowhere; the frame's present reports the loss.
        if (lost_) return kDeviceOk;
        GLenum mode;
        int n;
        switch (type) {
            case Primitive::LineStrip: mode = GL_LINE_STRIP; n = count + 1; break;
            case Primitive::TriangleList: mode = GL_TRIANGLES; n = count * 3; break;
            case Primitive::TriangleStrip: mode = GL_TRIANGLE_STRIP; n = count + 2; break;
            case Primitive::TriangleFan: mode = GL_TRIANGLE_FAN; n = count + 2; break;
            default: return kDeviceInvalidCall;
        }
        auto vertex = [&](int k) {
            DeviceVertex in;
            std::memcpy(&in, static_cast<const std::uint8_t*>(vertices) + static_cast<std::ptrdiff_t>(k) * stride,
                        sizeof(in));
            return GlVertex{in.x, in.y, in.u, in.v,
                            {static_cast<std::uint8_t>(in.diffuse >> 16), static_cast<std::uint8_t>(in.diffuse >> 8),
                             static_cast<std::uint8_t>(in.diffuse), static_cast<std::uint8_t>(in.diffuse >> 24)}};
        };
        if (mode == GL_TRIANGLE_STRIP && count == 2 && covers_target_opaquely(vertices, stride)) {
            // A fill of the whole frame in one opaque colour hides everything drawn before it:
            // the pending draws are dropped and the frame is cleared, which the driver does
            // without shading a pixel.
            DeviceVertex corner;
            std::memcpy(&corner, vertices, sizeof(corner));
            batch_.clear();
            clear_target(corner.diffuse);
            return kDeviceOk;
        }
        if (mode == GL_LINE_STRIP) {
            flush();
            scratch_.resize(static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k) scratch_[static_cast<std::size_t>(k)] = vertex(k);
            submit(scratch_, GL_LINE_STRIP);
            return kDeviceOk;
        }
        // Triangles gather in one batch while the texture and states stay the same. A strip's
        // every other triangle is taken in the order that keeps its turn, as GL draws strips:
        // the two triangles of a rectangle then turn the same way, and the driver fills such
        // a pair as one rectangle.
        for (int t = 0; t < count; ++t) {
            const bool turned = mode == GL_TRIANGLE_STRIP && (t & 1) != 0;
            const int a = mode == GL_TRIANGLES ? 3 * t : (mode == GL_TRIANGLE_FAN ? 0 : t);
            const int b = mode == GL_TRIANGLES ? 3 * t + 1 : (turned ? t + 2 : t + 1);
            const int c = mode == GL_TRIANGLES ? 3 * t + 2 : (turned ? t + 1 : t + 2);
            batch_.push_back(vertex(a));
            batch_.push_back(vertex(b));
            batch_.push_back(vertex(c));
        }
        return kDeviceOk;
    }
    DeviceResult test_cooperative_level() override { return lost_ ? kDeviceLost : kDeviceOk; }
    DeviceResult reset() override { return lost_ ? kDeviceLost : kDeviceOk; }
    DeviceResult present() override
    {
        if (lost_) return kDeviceLost;
        flush();
        const bool fits = may_draw_straight();
        if (straight_ && fits) {
            window_copy_->show(0, 0, desc_.back_buffer_width, desc_.back_buffer_height);
        } else {
            if (straight_) leave_window();
            compose();
            if (fits) {
                // The composed back buffer is the frame at its own size: from here on the
                // frame is drawn in it.
                window_copy_->show(0, 0, desc_.back_buffer_width, desc_.back_buffer_height);
                straight_ = true;
            } else {
                SDL_GL_SwapWindow(window_);
            }
            bind_target();
        }
        presented_ = true;
        count_device_frame(desc_.window);
        delete_released();
        return kDeviceOk;
    }

    // The frame's buffer (the window's back buffer or the off-screen one) holds the last frame
    // until the next one is drawn into it.
    bool read_frame(std::vector<std::uint32_t>& argb, int& width, int& height)
    {
        if (lost_ || !presented_) return false;
        flush();
        argb = read_target();
        width = desc_.back_buffer_width;
        height = desc_.back_buffer_height;
        return true;
    }

    bool read_window(int& width, int& height, std::vector<std::uint32_t>& argb)
    {
        if (lost_) return false;
        flush();
        if (straight_ && !may_draw_straight()) leave_window();
        if (straight_) {
            // The back buffer is what the window shows. Its front buffer is not read: Mesa's
            // software rasteriser under Xvfb reads it black.
            width = desc_.back_buffer_width;
            height = desc_.back_buffer_height;
            argb = read_target();
            return true;
        }
        compose();
        SDL_GL_GetDrawableSize(window_, &width, &height);
        std::vector<std::uint32_t> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        gl_.ReadBuffer(GL_BACK);
        gl_.ReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
        argb.resize(rows.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                argb[static_cast<std::size_t>(y) * width + x] =
                    rows[static_cast<std::size_t>(height - 1 - y) * width + x] | 0xFF000000u;
        SDL_GL_SwapWindow(window_);
        bind_target();
        return true;
    }

private:
    void clear_target(std::uint32_t argb)
    {
        gl_.ClearColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                       static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f);
        gl_.Clear(GL_COLOR_BUFFER_BIT);
    }

    // Whether an untextured two-triangle strip is a rectangle of one colour over every pixel
    // of the frame that leaves exactly that colour (alpha included) under the blend in force.
    bool covers_target_opaquely(const void* vertices, int stride) const
    {
        if (texture_ != nullptr) return false;
        DeviceVertex v[4];
        for (int k = 0; k < 4; ++k)
            std::memcpy(&v[k], static_cast<const std::uint8_t*>(vertices) + static_cast<std::ptrdiff_t>(k) * stride,
                        sizeof(DeviceVertex));
        for (int k = 1; k < 4; ++k)
            if (v[k].diffuse != v[0].diffuse) return false;
        // Corners in strip order: two along one edge, then the two across from them.
        if (!(v[0].x == v[2].x && v[1].x == v[3].x && v[0].y == v[1].y && v[2].y == v[3].y) &&
            !(v[0].y == v[2].y && v[1].y == v[3].y && v[0].x == v[1].x && v[2].x == v[3].x))
            return false;
        const auto [left, right] = std::minmax({v[0].x, v[1].x, v[2].x, v[3].x});
        const auto [top, bottom] = std::minmax({v[0].y, v[1].y, v[2].y, v[3].y});
        // Pixel centres lie at whole coordinates here, so the rectangle holds them all when it
        // reaches half a pixel past the outer ones.
        if (!(left <= -0.5f && top <= -0.5f && right >= static_cast<float>(desc_.back_buffer_width) - 0.5f &&
              bottom >= static_cast<float>(desc_.back_buffer_height) - 0.5f))
            return false;
        if (!blend_enabled_) return true;
        const bool opaque = (v[0].diffuse >> 24) == 0xFF;
        return (source_blend_ == kBlendSrcAlpha && dest_blend_ == kBlendInvSrcAlpha && opaque) ||
               (source_blend_ == kBlendOne && dest_blend_ == kBlendZero);
    }

    void submit(const std::vector<GlVertex>& vertices, GLenum mode)
    {
        apply_texture();
        const bool white = std::all_of(vertices.begin(), vertices.end(), [](const GlVertex& v) {
            return v.rgba[0] == 255 && v.rgba[1] == 255 && v.rgba[2] == 255 && v.rgba[3] == 255;
        });
        const bool opaque_colour =
            white || std::all_of(vertices.begin(), vertices.end(), [](const GlVertex& v) { return v.rgba[3] == 255; });
        // Under opaque white the texel is the fragment's colour as it is: the driver then
        // skips the multiply (exact either way, since full intensity multiplies by one).
        set_texture_env(texture_ != nullptr && white ? GL_REPLACE : GL_MODULATE);
        set_blending(blend_enabled_ && !blend_keeps_source(opaque_colour));
        gl_.VertexPointer(2, GL_FLOAT, sizeof(GlVertex), &vertices[0].x);
        gl_.TexCoordPointer(2, GL_FLOAT, sizeof(GlVertex), &vertices[0].u);
        gl_.ColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GlVertex), vertices[0].rgba);
        gl_.DrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
    }

    // Whether the blend in force leaves exactly the incoming colour, alpha included, over any
    // pixel, so that the driver may write it without reading the frame: one over zero does
    // for any source, source alpha over its inverse for a source of full alpha everywhere
    // (the vertex alpha and the texels).
    bool blend_keeps_source(bool opaque_colour)
    {
        if (source_blend_ == kBlendOne && dest_blend_ == kBlendZero) return true;
        if (source_blend_ != kBlendSrcAlpha || dest_blend_ != kBlendInvSrcAlpha || !opaque_colour) return false;
        if (texture_ == nullptr) return true;
        TextureState& t = *texture_;
        if (t.opacity == TextureState::Opacity::Unknown)
            t.opacity = texels_opaque(t) ? TextureState::Opacity::Opaque : TextureState::Opacity::Translucent;
        return t.opacity == TextureState::Opacity::Opaque;
    }

    void set_blending(bool on)
    {
        if (on == gl_blend_) return;
        on ? gl_.Enable(GL_BLEND) : gl_.Disable(GL_BLEND);
        gl_blend_ = on;
    }

    void set_texture_env(GLint mode)
    {
        if (mode == texture_env_) return;
        gl_.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
        texture_env_ = mode;
    }

    // Draws the gathered triangles with the states they were gathered under.
    void flush()
    {
        if (batch_.empty()) return;
        submit(batch_, GL_TRIANGLES);
        batch_.clear();
    }

    bool make_target()
    {
        gl_.GenTextures(1, &target_);
        gl_.BindTexture(GL_TEXTURE_2D, target_);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, desc_.back_buffer_width, desc_.back_buffer_height, 0, GL_BGRA,
                       GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        gl_.GenFramebuffers(1, &framebuffer_);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
        return gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    // Whether the frame can be drawn in the window's back buffer: the window must be exactly
    // the frame's size, and presents must not wait for the vertical blank (only a swap does).
    bool may_draw_straight() const
    {
        if (window_copy_ == nullptr || present_vsync()) return false;
        int cw = 0, ch = 0;
        SDL_GL_GetDrawableSize(window_, &cw, &ch);
        return cw == desc_.back_buffer_width && ch == desc_.back_buffer_height;
    }

    // The frame moves from the window's back buffer into the off-screen buffer, which takes
    // the drawing from then on.
    void leave_window()
    {
        flush();
        gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl_.ReadBuffer(GL_BACK);
        gl_.BindTexture(GL_TEXTURE_2D, target_);
        gl_.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, desc_.back_buffer_width, desc_.back_buffer_height);
        // The window's new size reaches Mesa's software rasteriser only at a swap; until then
        // it would compose the next frame into a back buffer of the old size. The back buffer's
        // contents are in the off-screen buffer now and may go.
        SDL_GL_SwapWindow(window_);
        straight_ = false;
        bind_target();
    }

    // Drawing goes to the frame's buffer with y down and pixel centres on integers.
    void bind_target()
    {
        gl_.BindFramebuffer(GL_FRAMEBUFFER, straight_ ? 0 : framebuffer_);
        gl_.Viewport(0, 0, desc_.back_buffer_width, desc_.back_buffer_height);
        gl_.MatrixMode(GL_PROJECTION);
        gl_.LoadIdentity();
        gl_.Ortho(0, desc_.back_buffer_width, desc_.back_buffer_height, 0, -1, 1);
        gl_.MatrixMode(GL_MODELVIEW);
        gl_.LoadIdentity();
        gl_.Translatef(0.5f, 0.5f, 0.0f);
        gl_.BlendFunc(blend_factor(source_blend_), blend_factor(dest_blend_));
        bound_name_ = 0;
    }

    void apply_texture()
    {
        if (texture_ == nullptr) {
            gl_.Disable(GL_TEXTURE_2D);
            return;
        }
        TextureState& t = *texture_;
        gl_.Enable(GL_TEXTURE_2D);
        if (bound_name_ != t.name) {
            gl_.BindTexture(GL_TEXTURE_2D, t.name);
            bound_name_ = t.name;
        }
        if (t.dirty) {
            GLenum internal, layout, type;
            upload_type(t.format, internal, layout, type);
            gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, layout, type, t.memory.data());
            t.dirty = false;
        }
        if (t.wrap != wrap_) {
            gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap_);
            gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap_);
            t.wrap = wrap_;
        }
        if (t.filter != filter_) {
            gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter_);
            gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter_);
            t.filter = filter_;
        }
    }

    // The frame's buffer as 0xFFRRGGBB rows from the top.
    std::vector<std::uint32_t> read_target()
    {
        const int w = desc_.back_buffer_width;
        const int h = desc_.back_buffer_height;
        std::vector<std::uint32_t> rows(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        gl_.ReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
        std::vector<std::uint32_t> frame(rows.size());
        // With y down in the projection, the top row of the frame is GL's last.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                frame[static_cast<std::size_t>(y) * w + x] = rows[static_cast<std::size_t>(h - 1 - y) * w + x] | 0xFF000000u;
        return frame;
    }

    // The off-screen buffer scaled into the window's back buffer, black bars around it.
    void compose()
    {
        int cw = 0, ch = 0;
        SDL_GL_GetDrawableSize(window_, &cw, &ch);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl_.Viewport(0, 0, cw, ch);
        const Rect r = letterbox_rect(Size{desc_.back_buffer_width, desc_.back_buffer_height}, Size{cw, ch});
        const int fw = desc_.back_buffer_width, fh = desc_.back_buffer_height;
        // Bars only where the frame leaves the window uncovered.
        if (r.x != 0 || r.y != 0 || r.width != cw || r.height != ch) {
            gl_.ClearColor(0, 0, 0, 1);
            gl_.Clear(GL_COLOR_BUFFER_BIT);
        }
        if (gl_.BlitFramebuffer != nullptr && r.width == fw && r.height == fh) {
            // Unscaled: a copy, cheaper in a software driver than drawing the frame as a
            // textured quad. Both buffers keep GL's rows bottom first, so nothing turns over.
            gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
            const int bottom = ch - r.y - fh;
            gl_.BlitFramebuffer(0, 0, fw, fh, r.x, bottom, r.x + fw, bottom + fh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            return;
        }
        gl_.MatrixMode(GL_PROJECTION);
        gl_.LoadIdentity();
        gl_.Ortho(0, cw, ch, 0, -1, 1);
        gl_.MatrixMode(GL_MODELVIEW);
        gl_.LoadIdentity();
        const float l = static_cast<float>(r.x), t = static_cast<float>(r.y);
        const float rr = l + static_cast<float>(r.width), b = t + static_cast<float>(r.height);
        const GlVertex quad[4] = {{l, t, 0, 1, {255, 255, 255, 255}},
                                  {rr, t, 1, 1, {255, 255, 255, 255}},
                                  {l, b, 0, 0, {255, 255, 255, 255}},
                                  {rr, b, 1, 0, {255, 255, 255, 255}}};
        set_blending(false);
        set_texture_env(GL_REPLACE);
        gl_.Enable(GL_TEXTURE_2D);
        gl_.BindTexture(GL_TEXTURE_2D, target_);
        bound_name_ = 0;
        // Like the 2-D presenter: whole-number scales keep their pixels sharp, others are smoothed.
        const bool whole = r.width > 0 && r.height > 0 && r.width % fw == 0 && r.height % fh == 0 &&
                           r.width / fw == r.height / fh;
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, whole ? GL_NEAREST : GL_LINEAR);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, whole ? GL_NEAREST : GL_LINEAR);
        gl_.VertexPointer(2, GL_FLOAT, sizeof(GlVertex), &quad[0].x);
        gl_.TexCoordPointer(2, GL_FLOAT, sizeof(GlVertex), &quad[0].u);
        gl_.ColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GlVertex), quad[0].rgba);
        gl_.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    void delete_released()
    {
        std::lock_guard lock(shared_->mutex);
        delete_released_locked();
    }
    void delete_released_locked()
    {
        if (!shared_->released.empty()) {
            gl_.DeleteTextures(static_cast<GLsizei>(shared_->released.size()), shared_->released.data());
            bound_name_ = 0;
        }
        shared_->released.clear();
    }

    SDL_Window* window_;
    RenderDeviceDesc desc_;
    SDL_GLContext context_ = nullptr;
    GlFunctions gl_;
    std::shared_ptr<GlShared> shared_ = std::make_shared<GlShared>();
    GLuint framebuffer_ = 0;
    GLuint target_ = 0;
    std::unique_ptr<x11::BackBufferCopy> window_copy_;
    bool straight_ = false;  // the frame is drawn in the window's back buffer
    std::uint32_t source_blend_ = kBlendSrcAlpha;
    std::uint32_t dest_blend_ = kBlendInvSrcAlpha;
    GLint wrap_ = GL_CLAMP_TO_EDGE;
    GLint filter_ = GL_NEAREST;
    std::shared_ptr<TextureState> texture_;
    GLuint bound_name_ = 0;
    bool lost_ = false;
    bool presented_ = false;
    std::vector<GlVertex> scratch_;
    std::vector<GlVertex> batch_;
    bool blend_enabled_ = false;  // as the framework asks
    bool gl_blend_ = false;       // as GL has it for the draw going out
    GLint texture_env_ = 0;
};

bool is_software_gl_renderer(const char* renderer)
{
    if (renderer == nullptr) return true;
    const std::string name = renderer;
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

DeviceResult make_gl_device(SDL_Window* window, const RenderDeviceDesc& desc, std::unique_ptr<RenderDevice>& out)
{
    out.reset();
    if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0 || desc.back_buffer_width <= 0 ||
        desc.back_buffer_height <= 0)
        return kDeviceNotAvailable;
    {
        std::lock_guard lock(active_mutex);
        if (active_devices.count(window) != 0) return kDeviceNotAvailable;
    }
    auto device = std::make_unique<GlDevice>(window, desc);
    const DeviceResult result = device->open();
    if (result < 0) return result;
    out = std::move(device);
    return kDeviceOk;
}

void gl_window_destroyed(SDL_Window* window)
{
    GlDevice* device;
    {
        std::lock_guard lock(active_mutex);
        auto it = active_devices.find(window);
        if (it == active_devices.end()) return;
        device = it->second;
        active_devices.erase(it);
    }
    device->close();
}

bool gl_device_active(SDL_Window* window)
{
    std::lock_guard lock(active_mutex);
    return active_devices.count(window) != 0;
}

bool gl_read_window_pixels(SDL_Window* window, int& width, int& height, std::vector<std::uint32_t>& argb)
{
    GlDevice* device;
    {
        std::lock_guard lock(active_mutex);
        auto it = active_devices.find(window);
        if (it == active_devices.end()) return false;
        device = it->second;
    }
    return device->read_window(width, height, argb);
}

}  // namespace platform::detail
