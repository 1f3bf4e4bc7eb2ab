// The SDL window system: one SDL window per window, a renderer with a streaming texture for
// presenting, SDL events turned into raw events for the shared translator.
#include <SDL.h>
#include <SDL_syswm.h>
// The X11 headers behind SDL_syswm.h define names our own headers use.
#undef None
#undef Success
#undef Status
#undef Bool
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/desktop_depth.h"
#include "platform/pixel_convert.h"
#include "platform/presentation.h"
#include "platform/sdl/sdl_gl_device.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_libraries.h"
#include "platform/sdl/sdl_message_box.h"
#include "platform/sdl/sdl_subsystems.h"
#include "platform/sdl/x11_errors.h"
#include "platform/sdl/x11_gl_probe.h"
#include "platform/sdl/x11_screen_saver.h"
#include "platform/sdl/x11_shared_frame.h"
#include "platform/video_backend.h"
#include "platform/x11_compose_cache.h"

namespace platform::detail {

namespace {

class SdlBackend final : public VideoBackend {
public:
    SdlBackend() : wake_event_(SDL_RegisterEvents(1)) {}
    ~SdlBackend() override;

    Backend kind() const override { return Backend::Sdl; }

    bool create_window(WindowId id, const WindowDesc& desc, CreatedWindow& created) override;
    void destroy_window(WindowId id) override;
    bool show_window(WindowId id) override { return call(id, SDL_ShowWindow); }
    bool hide_window(WindowId id) override { return call(id, SDL_HideWindow); }
    bool minimize_window(WindowId id) override { return call(id, SDL_MinimizeWindow); }
    bool restore_window(WindowId id) override { return call(id, SDL_RestoreWindow); }
    bool activate_window(WindowId id) override { return call(id, SDL_RaiseWindow); }
    bool is_visible(WindowId id) const override { return has_flag(id, SDL_WINDOW_SHOWN); }
    bool is_minimized(WindowId id) const override { return has_flag(id, SDL_WINDOW_MINIMIZED); }
    bool is_maximized(WindowId id) const override { return has_flag(id, SDL_WINDOW_MAXIMIZED); }
    bool set_title(WindowId id, std::string_view utf8) override;
    std::string title(WindowId id) const override;
    bool set_icon(WindowId id, const std::uint32_t* argb, int width, int height) override;
    bool set_client_size(WindowId id, Size size) override;
    Size client_size(WindowId id) const override;
    bool set_position(WindowId id, Point client_origin) override;
    Point position(WindowId id) const override;
    FrameInsets frame(WindowId id) const override;
    bool set_fullscreen(WindowId id, bool on) override;
    bool is_fullscreen(WindowId id) const override { return has_flag(id, SDL_WINDOW_FULLSCREEN_DESKTOP); }
    bool set_capture(WindowId id, bool on) override;

    WindowId active_window() const override { return id_of(SDL_GetKeyboardFocus()); }
    WindowId window_under_cursor() const override { return id_of(SDL_GetMouseFocus()); }
    Point cursor_position() const override;
    Size desktop_size() const override;
    Rect work_area() const override;
    int refresh_rate() const override;
    ScreenSaverState screen_saver() override;
    void allow_idle_actions(const IdleActions& allowed) override;

    void poll_events(std::vector<NativeEvent>& out) override;
    void wait_events(std::uint32_t timeout_ms) override;
    void wake() override;

    bool present(WindowId id, const FrameView& frame, std::span<const Rect> changed) override;
    void set_vsync(bool on) override;
    std::shared_ptr<std::uint8_t> shared_frame_memory(WindowId id, int width, int height, int pitch,
                                                      const PixelFormat& format) override;
    bool read_window_pixels(WindowId id, const FrameView& last, int& width, int& height,
                            std::vector<std::uint32_t>& argb) override;
    DeviceResult create_render_device(const RenderDeviceDesc& desc, std::unique_ptr<RenderDevice>& out) override;

    bool create_system_cursor(CursorId id, SystemCursor shape) override;
    bool create_color_cursor(CursorId id, const std::uint32_t* argb, int width, int height, Point hotspot) override;
    void destroy_cursor(CursorId id) override;
    void set_cursor(CursorId id) override;
    void show_cursor(bool show) override;

    bool set_clipboard_text(const std::string& utf8) override {
        int result = -1;
        return x11::guarded([&] { result = SDL_SetClipboardText(utf8.c_str()); }) && result == 0;
    }
    std::string clipboard_text() override;

    std::optional<MessageBoxResult> show_message_box(const MessageBoxRequest& request) override {
        return show_sdl_message_box(request);
    }
    std::function<bool()> window_close_probe() override {
        std::vector<std::uint64_t> x_windows;
        for (const auto& entry : windows_)
            if (const std::uint64_t x_window = x11::window_of(entry.second.window)) x_windows.push_back(x_window);
        return x11::close_probe(std::move(x_windows));
    }

private:
    static bool windows_for_gl();

    struct Window {
        SDL_Window* window = nullptr;
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        int texture_width = 0;
        int texture_height = 0;
        PixelFormat frame_format;
        // Set when the texture takes the frame's pixels as they are; otherwise the converter
        // turns them into the texture's 32-bit pixels.
        bool direct_upload = false;
        std::optional<PixelConverter> converter;
        SDL_ScaleMode scale_mode = SDL_ScaleModeLinear;
        // The last frame went straight into the window's surface (see present_to_surface):
        // the texture lacks it, and the surface holds it.
        bool shown_from_surface = false;
        // The window's surface (and its size) that last took a whole frame, either way:
        // while it stays, a frame's unchanged parts are already there.
        const SDL_Surface* filled_surface = nullptr;
        int filled_width = 0;
        int filled_height = 0;
        // The frame memory the X server shares with the program for this window (held by the
        // surface the program draws into), and whether the last frame went that way: then
        // neither the texture nor SDL's window surface holds it.
        std::weak_ptr<x11::SharedFrame> shared_frame;
        bool shown_shared = false;
        // Destroyed by someone else (or lost with its display), and whether its close has
        // been reported.
        bool gone = false;
        bool close_reported = false;
    };

    SDL_Window* sdl_window(WindowId id) const {
        auto it = windows_.find(id);
        return it == windows_.end() ? nullptr : it->second.window;
    }
    // Every call that may talk to the X server runs guarded: once the connection is lost it
    // returns at once, and a loss met inside it does not leave it waiting.
    bool call(WindowId id, void (*operation)(SDL_Window*)) {
        SDL_Window* w = sdl_window(id);
        return w && x11::guarded([&] { operation(w); });
    }
    bool has_flag(WindowId id, Uint32 flag) const {
        SDL_Window* w = sdl_window(id);
        return w && (SDL_GetWindowFlags(w) & flag) == flag;
    }
    WindowId id_of(SDL_Window* window) const;
    WindowId id_of_sdl(Uint32 sdl_id) const {
        auto it = by_sdl_id_.find(sdl_id);
        return it == by_sdl_id_.end() ? 0 : it->second;
    }
    bool ensure_renderer(Window& w);
    // Makes the texture for frames of this size and format; `fresh` tells that it is new (and
    // so empty).
    bool ensure_texture(Window& w, const FrameView& frame, bool& fresh);
    static bool upload(Window& w, const FrameView& frame, const Rect& part);
    void draw(Window& w);
    bool present_to_surface(Window& w, const FrameView& frame, std::span<const Rect> changed);
    bool present_shared(Window& w, const FrameView& frame, std::span<const Rect> changed);
    bool present_guarded(Window& w, const FrameView& frame, std::span<const Rect> changed);
    bool read_shown_pixels(Window& w, const FrameView& last, int& width, int& height, std::vector<std::uint32_t>& argb);
    void drop_textures(bool renderers_too);
    void window_event(const SDL_WindowEvent& e, std::vector<NativeEvent>& out);
    // Windows destroyed from outside or lost with their display end like a close.
    void report_gone_windows(std::vector<NativeEvent>& out);
    void mark_gone(std::uint64_t x_window, bool every_window);
    void apply_cursor();

    Uint32 wake_event_;
    // Both coordinates in one word: an atomic of the two-int struct is not lock-free for every
    // compiler (clang calls the atomic library for it, which the program does not link).
    mutable std::atomic<std::uint64_t> last_cursor_{0};
    std::map<WindowId, Window> windows_;
    std::map<Uint32, WindowId> by_sdl_id_;
    std::map<CursorId, SDL_Cursor*> cursors_;
    CursorId current_cursor_ = 0;
    bool cursor_shown_ = true;
    bool vsync_ = false;
    // The desktop's saver (and with it the monitor's power saving) is held back.
    bool idle_held_back_ = false;
    // Modifier keys as of the event being turned: each key event carries the state after it.
    // SDL's current state would be that after the whole batch, so text typed with Alt or
    // Ctrl held and released before the batch is read would pass as plain text.
    Uint16 modifiers_ = KMOD_NONE;
    // The symbol of the last key pressed, which the text after it came from.
    SDL_Keycode last_pressed_ = SDLK_UNKNOWN;
};

SDL_Surface* argb_surface(const std::uint32_t* argb, int width, int height) {
    // SDL only reads the pixels; the surface does not outlive the call that uses it.
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb), width, height, 32, width * 4,
                                              SDL_PIXELFORMAT_ARGB8888);
}

std::atomic<bool> pin_libraries{false};

// Keeps every shared library that is loaded now (the X11, GL and D-Bus libraries SDL opened
// for itself among them) mapped until the process ends: allocations those libraries keep
// would otherwise lose the code that owns them, and leak checkers could no longer tell them
// apart from the program's own.
void pin_loaded_libraries() {
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            if (info->dlpi_name && *info->dlpi_name) static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
            return 0;
        },
        &paths);
    for (const std::string& path : paths) dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// An environment variable given a value while the video starts, when the user has not set it,
// and taken away again afterwards, before anything else could see it.
class VideoStartEnvironment {
public:
    VideoStartEnvironment(const char* name, const std::string& value)
        : name_(name), set_(!value.empty() && std::getenv(name) == nullptr) {
        if (set_) setenv(name, value.c_str(), 0);
    }
    ~VideoStartEnvironment() {
        if (set_) unsetenv(name_);
    }
    VideoStartEnvironment(const VideoStartEnvironment&) = delete;
    VideoStartEnvironment& operator=(const VideoStartEnvironment&) = delete;

private:
    const char* name_;
    bool set_;
};

}  // namespace

void pin_libraries_if_asked() {
    if (pin_libraries) pin_loaded_libraries();
}

std::unique_ptr<VideoBackend> make_sdl_backend() {
    // The platform layer turns SIGINT/SIGTERM into close messages itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that activates the window still reaches it: the window procedure expects the
    // click that brings the window to the front.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The desktop's screen saver may start until the program holds it back
    // (allow_idle_actions); SDL would otherwise hold it back as long as its video runs.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // The software renderer draws into the window's own X image; left to itself SDL would
    // put an OpenGL renderer under that image, with the cost the software path avoids.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    x11::install_error_handlers();
    bool started;
    {
        // Without a session bus address libdbus starts a bus of its own for the program (a fork
        // of the whole process and a search for dbus-launch) the first time SDL asks for the
        // session bus, for input methods and the screen saver. Nothing listens on such a private
        // bus, so while the video starts the address says there is none; SDL keeps that answer.
        VideoStartEnvironment no_private_bus("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        // The input method opened here reads its compose table from Xlib's cache after the
        // first start.
        VideoStartEnvironment compose_cache("XCOMPOSECACHE", compose_cache_folder());
        started = init_sdl_subsystems(SDL_INIT_VIDEO) == 0;
    }
    if (!started) {
        x11::remove_error_handlers();
        return nullptr;
    }
    // The window system's own events, to see a window destroyed by another program.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    x11::forget_gl_probe();
    return std::make_unique<SdlBackend>();
}

SdlBackend::~SdlBackend() {
    x11::guarded([&] {
        for (auto& entry : cursors_) SDL_FreeCursor(entry.second);
    });
    std::vector<WindowId> ids;
    for (const auto& entry : windows_) ids.push_back(entry.first);
    for (const WindowId id : ids) destroy_window(id);
    x11::drain_errors();
    if (pin_libraries) pin_loaded_libraries();
    // With the X server gone SDL's video is left as it is: closing it would end the process
    // from inside Xlib, and the process is ending anyway.
    if (x11::connection_lost()) return;
    quit_sdl_subsystems(SDL_INIT_VIDEO);
    x11::remove_error_handlers();
}

WindowId SdlBackend::id_of(SDL_Window* window) const {
    if (!window) return 0;
    return id_of_sdl(SDL_GetWindowID(window));
}

namespace {

}  // namespace

bool SdlBackend::windows_for_gl() { return x11::software_gl_allowed() || x11::hardware_gl_possible(); }

bool SdlBackend::create_window(WindowId id, const WindowDesc& desc, CreatedWindow& created) {
    if (x11::connection_lost()) return false;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (desc.style == WindowStyle::Borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (desc.maximize_box || desc.scalable) flags |= SDL_WINDOW_RESIZABLE;
    const int x = desc.position ? desc.position->x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = desc.position ? desc.position->y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    // Windows are made for OpenGL where a graphics card's can be had: the 3-D device takes
    // them over, and SDL's OpenGL renderer would otherwise destroy the window and make it
    // again. On a software rasteriser (which the 3-D device refuses too) they are presented
    // through SDL's software renderer.
    SDL_Window* window = nullptr;
    const bool for_gl = windows_for_gl();
    x11::guarded([&] {
        if (for_gl)
            window = SDL_CreateWindow(desc.title.c_str(), x, y, desc.client.width, desc.client.height, flags | SDL_WINDOW_OPENGL);
        if (!window) window = SDL_CreateWindow(desc.title.c_str(), x, y, desc.client.width, desc.client.height, flags);
    });
    if (!window || x11::connection_lost()) return false;
    windows_[id].window = window;
    by_sdl_id_[SDL_GetWindowID(window)] = id;
    x11::watch_connection(window);
    SDL_GetWindowPosition(window, &created.client_origin.x, &created.client_origin.y);
    SDL_GetWindowSize(window, &created.client_size.width, &created.client_size.height);
    if (desc.visible) x11::guarded([&] { SDL_ShowWindow(window); });
    return true;
}

void SdlBackend::destroy_window(WindowId id) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    Window w = it->second;
    by_sdl_id_.erase(SDL_GetWindowID(w.window));
    windows_.erase(it);
    // The server lets go of the shared frame before its window goes; the memory stays with
    // the surface that holds it.
    if (auto shared = w.shared_frame.lock()) shared->release_server_side();
    // Without the connection SDL's window stays as it is: destroying it would hide it first
    // and wait for the X server's answer.
    x11::guarded([&] {
        if (w.texture) SDL_DestroyTexture(w.texture);
        if (w.renderer) SDL_DestroyRenderer(w.renderer);
        // A device still open on the window loses it first: its context goes with the window.
        gl_window_destroyed(w.window);
        SDL_DestroyWindow(w.window);
    });
}

bool SdlBackend::set_title(WindowId id, std::string_view utf8) {
    SDL_Window* w = sdl_window(id);
    const std::string text(utf8);
    return w && x11::guarded([&] { SDL_SetWindowTitle(w, text.c_str()); });
}

std::string SdlBackend::title(WindowId id) const {
    SDL_Window* w = sdl_window(id);
    return w ? std::string(SDL_GetWindowTitle(w)) : std::string();
}

bool SdlBackend::set_icon(WindowId id, const std::uint32_t* argb, int width, int height) {
    SDL_Window* w = sdl_window(id);
    if (!w) return false;
    SDL_Surface* surface = argb_surface(argb, width, height);
    if (!surface) return false;
    const bool set = x11::guarded([&] { SDL_SetWindowIcon(w, surface); });
    SDL_FreeSurface(surface);
    return set;
}

bool SdlBackend::set_client_size(WindowId id, Size size) {
    SDL_Window* w = sdl_window(id);
    return w && x11::guarded([&] { SDL_SetWindowSize(w, size.width, size.height); });
}

Size SdlBackend::client_size(WindowId id) const {
    Size size;
    if (SDL_Window* w = sdl_window(id)) SDL_GetWindowSize(w, &size.width, &size.height);
    return size;
}

bool SdlBackend::set_position(WindowId id, Point client_origin) {
    SDL_Window* w = sdl_window(id);
    return w && x11::guarded([&] { SDL_SetWindowPosition(w, client_origin.x, client_origin.y); });
}

Point SdlBackend::position(WindowId id) const {
    Point p;
    if (SDL_Window* w = sdl_window(id)) SDL_GetWindowPosition(w, &p.x, &p.y);
    return p;
}

FrameInsets SdlBackend::frame(WindowId id) const {
    FrameInsets f;
    SDL_Window* w = sdl_window(id);
    int result = -1;
    if (!w || !x11::guarded([&] { result = SDL_GetWindowBordersSize(w, &f.top, &f.left, &f.bottom, &f.right); }) ||
        result != 0)
        return FrameInsets{};
    return f;
}

bool SdlBackend::set_fullscreen(WindowId id, bool on) {
    SDL_Window* w = sdl_window(id);
    int result = -1;
    return w && x11::guarded([&] { result = SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }) &&
           result == 0;
}

bool SdlBackend::set_capture(WindowId id, bool on) {
    if (!sdl_window(id)) return false;
    // SDL captures only for the window with the input focus; without it the capture is simply
    // not in force, as the caller cannot do more about it than the system allows.
    return x11::guarded([&] { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); });
}

Point SdlBackend::cursor_position() const {
    // Asked by the cursor thread too: while the main thread waits on the X server, the last
    // answer stands, so that a lost connection is met by the thread that can leave its wait.
    Point p;
    if (x11::guarded_if_free([&] { SDL_GetGlobalMouseState(&p.x, &p.y); })) {
        last_cursor_ = std::uint64_t{static_cast<std::uint32_t>(p.x)} << 32 | static_cast<std::uint32_t>(p.y);
    }
    const std::uint64_t packed = last_cursor_;
    return Point{static_cast<std::int32_t>(static_cast<std::uint32_t>(packed >> 32)), static_cast<std::int32_t>(static_cast<std::uint32_t>(packed))};
}

Size SdlBackend::desktop_size() const {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return Size{};
    return Size{mode.w, mode.h};
}

Rect SdlBackend::work_area() const {
    SDL_Rect r{};
    int result = -1;
    if (!x11::guarded([&] { result = SDL_GetDisplayUsableBounds(0, &r); }) || result != 0) {
        const Size s = desktop_size();
        return Rect{0, 0, s.width, s.height};
    }
    return Rect{r.x, r.y, r.w, r.h};
}

int SdlBackend::refresh_rate() const {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return mode.refresh_rate;
}

ScreenSaverState SdlBackend::screen_saver() {
    ScreenSaverState state;
    if (windows_.empty() || x11::connection_lost()) return state;
    const std::optional<x11::ScreenSaverReport> report = x11::screen_saver_report(windows_.begin()->second.window);
    if (!report) return state;
    state.timeout_seconds = report->timeout_seconds;
    state.running = report->running;
    state.last_input_tick = tick_count() - report->idle_ms;
    return state;
}

void SdlBackend::allow_idle_actions(const IdleActions& allowed) {
    // SDL holds the saver back through the desktop's session bus where it reaches one, else
    // through the X server's screen-saver extension, and keeps it held back while it reads the
    // events; either way the monitor's power saving waits with the saver.
    const bool hold_back = !allowed.screen_saver || !allowed.monitor_power_save;
    if (hold_back == idle_held_back_ || x11::connection_lost()) return;
    idle_held_back_ = hold_back;
    x11::guarded([&] {
        if (hold_back)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    });
    if (!hold_back && !windows_.empty()) x11::end_screen_saver_suspension(windows_.begin()->second.window);
}

void SdlBackend::window_event(const SDL_WindowEvent& e, std::vector<NativeEvent>& out) {
    const WindowId id = id_of_sdl(e.windowID);
    if (id == 0) return;
    switch (e.event) {
        case SDL_WINDOWEVENT_EXPOSED: out.push_back({id, RawExpose{}}); break;
        case SDL_WINDOWEVENT_MOVED: out.push_back({id, RawMove{Point{e.data1, e.data2}}}); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A new size makes the window's surface anew, without the last frame.
            if (auto it = windows_.find(id); it != windows_.end()) it->second.filled_surface = nullptr;
            out.push_back({id, RawResize{Size{e.data1, e.data2}}});
            break;
        case SDL_WINDOWEVENT_MINIMIZED: out.push_back({id, RawShowState{ShowState::Minimized}}); break;
        case SDL_WINDOWEVENT_MAXIMIZED: out.push_back({id, RawShowState{ShowState::Maximized}}); break;
        case SDL_WINDOWEVENT_RESTORED: out.push_back({id, RawShowState{ShowState::Restored}}); break;
        case SDL_WINDOWEVENT_ENTER: out.push_back({id, RawMouseCrossing{true}}); break;
        case SDL_WINDOWEVENT_LEAVE: out.push_back({id, RawMouseCrossing{false}}); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back({id, RawFocus{true}}); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back({id, RawFocus{false}}); break;
        case SDL_WINDOWEVENT_CLOSE: out.push_back({id, RawClose{}}); break;
        default: break;
    }
}

void SdlBackend::mark_gone(std::uint64_t x_window, bool every_window) {
    // SDL may have replaced a window's X window (when a renderer needs other flags); the
    // old one's end is no loss, so the X window is asked for now.
    for (auto& entry : windows_)
        if (every_window || (x_window != 0 && x11::window_of(entry.second.window) == x_window)) entry.second.gone = true;
}

void SdlBackend::report_gone_windows(std::vector<NativeEvent>& out) {
    const x11::Losses losses = x11::take_losses();
    for (const std::uint64_t id : losses.missing) mark_gone(id, false);
    if (losses.connection_lost) mark_gone(0, true);
    for (auto& [id, w] : windows_) {
        if (w.gone && !w.close_reported) {
            w.close_reported = true;
            out.push_back({id, RawClose{}});
        }
    }
}

void SdlBackend::poll_events(std::vector<NativeEvent>& out) {
    SDL_Event e;
    while (!x11::connection_lost() && SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_SYSWMEVENT:
                if (e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
                    e.syswm.msg->msg.x11.event.type == DestroyNotify)
                    mark_gone(e.syswm.msg->msg.x11.event.xdestroywindow.window, false);
                break;
            case SDL_WINDOWEVENT:
                window_event(e.window, out);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                modifiers_ = e.key.keysym.mod;
                if (e.type == SDL_KEYDOWN) last_pressed_ = e.key.keysym.sym;
                const WindowId id = id_of_sdl(e.key.windowID);
                const MappedKey key = map_sdl_key(e.key.keysym);
                if (id != 0 && key.key != 0)
                    out.push_back({id, RawKey{key.key, e.type == SDL_KEYDOWN, key_modifiers(e.key.keysym.mod), key.location}});
                break;
            }
            case SDL_TEXTINPUT:
                if (const WindowId id = id_of_sdl(e.text.windowID))
                    out.push_back({id, RawText{e.text.text, text_modifiers(modifiers_, last_pressed_, e.text.text)}});
                break;
            case SDL_MOUSEMOTION:
                if (const WindowId id = id_of_sdl(e.motion.windowID))
                    out.push_back({id, RawMouseMove{Point{e.motion.x, e.motion.y}, key_modifiers(modifiers_)}});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const WindowId id = id_of_sdl(e.button.windowID);
                MouseButton button;
                if (e.button.button == SDL_BUTTON_LEFT) {
                    button = MouseButton::Left;
                } else if (e.button.button == SDL_BUTTON_RIGHT) {
                    button = MouseButton::Right;
                } else if (e.button.button == SDL_BUTTON_MIDDLE) {
                    button = MouseButton::Middle;
                } else {
                    break;
                }
                if (id != 0)
                    out.push_back({id,
                                   RawMouseButton{button, e.type == SDL_MOUSEBUTTONDOWN, Point{e.button.x, e.button.y},
                                                  key_modifiers(modifiers_)},
                                   e.button.timestamp});
                break;
            }
            case SDL_MOUSEWHEEL: {
                const WindowId id = id_of_sdl(e.wheel.windowID);
                int notches = e.wheel.y;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                if (id != 0 && notches != 0)
                    out.push_back({id, RawMouseWheel{notches * wheel_delta_per_notch, Point{e.wheel.mouseX, e.wheel.mouseY},
                                                     key_modifiers(modifiers_)}});
                break;
            }
            case SDL_DISPLAYEVENT: {
                // The last display gone takes every window with it.
                if (e.display.event == SDL_DISPLAYEVENT_DISCONNECTED && SDL_GetNumVideoDisplays() < 1) {
                    mark_gone(0, true);
                    break;
                }
                // The depth the program sees is the emulated desktop's (a real 32-bit desktop
                // reports 24 bits here), as everywhere else.
                SDL_DisplayMode mode{};
                if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
                    out.push_back({0, RawDisplayChange{desktop_depth(), Size{mode.w, mode.h}}});
                break;
            }
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                drop_textures(e.type == SDL_RENDER_DEVICE_RESET);
                for (const auto& entry : windows_) out.push_back({entry.first, RawExpose{}});
                break;
            default:
                break;  // the wake-up event, SDL_QUIT (the window's close event stands for it) and the rest
        }
    }
    report_gone_windows(out);
}

void SdlBackend::wait_events(std::uint32_t timeout_ms) {
    // Bounded, so a close signal (which cannot wake SDL) is noticed soon.
    const int wait = static_cast<int>(std::min<std::uint32_t>(timeout_ms, 10));
    if (x11::connection_lost()) {
        SDL_Delay(static_cast<Uint32>(wait));
        return;
    }
    SDL_WaitEventTimeout(nullptr, wait);
}

void SdlBackend::wake() {
    // SDL wakes its waiting loop through its second connection. While the main thread is in
    // a guarded operation it is not waiting: the wake-up is not needed then.
    SDL_Event e{};
    e.type = wake_event_;
    x11::guarded_if_free([&] { SDL_PushEvent(&e); });
}

void SdlBackend::drop_textures(bool renderers_too) {
    for (auto& entry : windows_) {
        Window& w = entry.second;
        if (w.texture) SDL_DestroyTexture(w.texture);
        w.texture = nullptr;
        w.texture_width = w.texture_height = 0;
        if (renderers_too && w.renderer) {
            SDL_DestroyRenderer(w.renderer);
            w.renderer = nullptr;
        }
    }
}

bool SdlBackend::ensure_renderer(Window& w) {
    if (w.renderer) return true;
    const Uint32 vsync = vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0;
    // The window was made with the flags the accelerated renderer needs, so SDL does not have
    // to make it again; the software renderer draws into the same window when that fails.
    // A window made without OpenGL gets the software renderer at once: asked for an
    // accelerated one, SDL would make the window again for OpenGL.
    if (SDL_GetWindowFlags(w.window) & SDL_WINDOW_OPENGL)
        w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    return w.renderer != nullptr;
}

namespace {

// The SDL format that holds the frame's pixels unchanged, or 0.
Uint32 same_layout_format(const PixelFormat& format) {
    if (format == PixelFormat::xrgb8888()) return SDL_PIXELFORMAT_RGB888;
    if (format == PixelFormat::xbgr8888()) return SDL_PIXELFORMAT_BGR888;
    if (format == PixelFormat::rgb565()) return SDL_PIXELFORMAT_RGB565;
    if (format == PixelFormat::rgb555()) return SDL_PIXELFORMAT_RGB555;
    return 0;
}

bool renderer_takes(SDL_Renderer* renderer, Uint32 format) {
    SDL_RendererInfo info{};
    if (format == 0 || SDL_GetRendererInfo(renderer, &info) != 0) return false;
    // SDL's software blitter widens 16-bit channels by shifting (white comes out 0xF8FCF8);
    // the converter's tables widen them exactly, as a GL texture does.
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0 && SDL_BITSPERPIXEL(format) == 16) return false;
    return std::find(info.texture_formats, info.texture_formats + info.num_texture_formats, format) !=
           info.texture_formats + info.num_texture_formats;
}

}  // namespace

bool SdlBackend::ensure_texture(Window& w, const FrameView& frame, bool& fresh) {
    fresh = false;
    if (!ensure_renderer(w)) return false;
    if (w.texture && (w.texture_width != frame.width || w.texture_height != frame.height || w.frame_format != frame.format)) {
        SDL_DestroyTexture(w.texture);
        w.texture = nullptr;
    }
    if (w.texture) return true;
    // Frames in a layout the renderer takes natively are uploaded as they are (no pass over
    // the pixels at all); others are converted into 32-bit texture pixels as they are uploaded.
    const Uint32 same = same_layout_format(frame.format);
    w.direct_upload = renderer_takes(w.renderer, same);
    const Uint32 texture_format = w.direct_upload ? same : Uint32{SDL_PIXELFORMAT_ARGB8888};
    w.texture = SDL_CreateTexture(w.renderer, texture_format, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
    if (!w.texture) return false;
    SDL_SetTextureBlendMode(w.texture, SDL_BLENDMODE_NONE);
    w.scale_mode = SDL_ScaleModeLinear;
    SDL_SetTextureScaleMode(w.texture, w.scale_mode);
    w.texture_width = frame.width;
    w.texture_height = frame.height;
    w.frame_format = frame.format;
    if (!w.direct_upload && (!w.converter || w.converter->format() != frame.format)) w.converter.emplace(frame.format);
    fresh = true;
    return true;
}

bool SdlBackend::upload(Window& w, const FrameView& frame, const Rect& part) {
    const std::uint8_t* source = frame.bits + static_cast<std::size_t>(part.y) * frame.pitch +
                                 static_cast<std::size_t>(part.x) * frame.format.bytes_per_pixel();
    const SDL_Rect area{part.x, part.y, part.width, part.height};
    if (w.direct_upload) return SDL_UpdateTexture(w.texture, &area, source, frame.pitch) == 0;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(w.texture, &area, &pixels, &pitch) != 0) return false;
    w.converter->to_argb(source, frame.pitch, part.width, part.height, static_cast<std::uint32_t*>(pixels), pitch);
    SDL_UnlockTexture(w.texture);
    return true;
}

void SdlBackend::draw(Window& w) {
    int out_width = 0;
    int out_height = 0;
    SDL_GetRendererOutputSize(w.renderer, &out_width, &out_height);
    const Rect r = letterbox_rect(Size{w.texture_width, w.texture_height}, Size{out_width, out_height});
    // Whole-number scales keep their pixels sharp; others are smoothed.
    const bool whole = r.width > 0 && r.height > 0 && r.width % w.texture_width == 0 &&
                       r.height % w.texture_height == 0 && r.width / w.texture_width == r.height / w.texture_height;
    const SDL_ScaleMode mode = whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    if (mode != w.scale_mode && SDL_SetTextureScaleMode(w.texture, mode) == 0) w.scale_mode = mode;
    const SDL_Rect target{r.x, r.y, r.width, r.height};
    // The frame covers its rectangle: only the bars beside it are cleared.
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    const Rect bars[4] = {{0, 0, out_width, r.y},
                          {0, r.y + r.height, out_width, out_height - r.y - r.height},
                          {0, r.y, r.x, r.height},
                          {r.x + r.width, r.y, out_width - r.x - r.width, r.height}};
    for (const Rect& bar : bars) {
        if (bar.width <= 0 || bar.height <= 0) continue;
        const SDL_Rect fill{bar.x, bar.y, bar.width, bar.height};
        SDL_RenderFillRect(w.renderer, &fill);
    }
    SDL_RenderCopy(w.renderer, w.texture, nullptr, &target);
}

bool SdlBackend::present(WindowId id, const FrameView& frame, std::span<const Rect> changed) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return false;
    Window& w = it->second;
    bool shown = false;
    return x11::guarded([&] { shown = present_guarded(w, frame, changed); }) && shown;
}

bool SdlBackend::present_guarded(Window& w, const FrameView& frame, std::span<const Rect> changed) {
    // While the 3-D device runs on the window it alone draws there.
    if (gl_device_active(w.window)) return false;
    if (present_shared(w, frame, changed)) return true;
    if (present_to_surface(w, frame, changed)) return true;
    bool fresh = false;
    if (!ensure_texture(w, frame, fresh)) return false;
    if (fresh || w.shown_from_surface || w.shown_shared) {
        if (!upload(w, frame, Rect{0, 0, frame.width, frame.height})) return false;
    } else {
        for (const Rect& part : changed)
            if (!upload(w, frame, part)) return false;
    }
    w.shown_from_surface = false;
    w.shown_shared = false;
    draw(w);
    SDL_RenderPresent(w.renderer);
    // The software renderer's surface now holds the whole frame.
    SDL_RendererInfo info{};
    const bool software = SDL_GetRendererInfo(w.renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_Surface* surface = software ? SDL_GetWindowSurface(w.window) : nullptr;
    w.filled_surface = surface;
    w.filled_width = surface ? surface->w : 0;
    w.filled_height = surface ? surface->h : 0;
    return true;
}

// A frame drawn in the memory the X server shares for this window, exactly as large as the
// window: shown where it lies, no copy on this side. Only the changed parts go while the
// window holds the frame before.
bool SdlBackend::present_shared(Window& w, const FrameView& frame, std::span<const Rect> changed) {
    const std::shared_ptr<x11::SharedFrame> shared = w.shared_frame.lock();
    if (!shared || shared->bits() != frame.bits || shared->width() != frame.width || shared->height() != frame.height)
        return false;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(w.window, &width, &height);
    if (width != frame.width || height != frame.height) return false;
    const Rect all{0, 0, frame.width, frame.height};
    const std::span<const Rect> parts = w.shown_shared ? changed : std::span<const Rect>(&all, 1);
    if (!shared->show(parts.data(), parts.size())) return false;
    w.shown_shared = true;
    w.shown_from_surface = false;
    // SDL's window surface, should a later frame go there, no longer holds the frame.
    w.filled_surface = nullptr;
    return true;
}

std::shared_ptr<std::uint8_t> SdlBackend::shared_frame_memory(WindowId id, int width, int height, int pitch,
                                                              const PixelFormat& format) {
    auto it = windows_.find(id);
    if (it == windows_.end() || gl_device_active(it->second.window)) return nullptr;
    std::shared_ptr<x11::SharedFrame> shared = x11::SharedFrame::make(it->second.window, width, height, pitch, format);
    if (!shared) return nullptr;
    it->second.shared_frame = shared;
    it->second.shown_shared = false;
    return std::shared_ptr<std::uint8_t>(shared, shared->bits());
}

// The software renderer draws into the window's surface and shows it. A frame exactly as
// large as that surface and in its pixel layout needs neither the texture nor the scaling:
// it is copied straight into the surface, one copy where the texture costs two. As with the
// texture, only the changed parts are taken in while the surface holds the frame before.
bool SdlBackend::present_to_surface(Window& w, const FrameView& frame, std::span<const Rect> changed) {
    if (!ensure_renderer(w)) return false;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(w.renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0) return false;
    const Uint32 same = same_layout_format(frame.format);
    if (same == 0 || SDL_BYTESPERPIXEL(same) != 4) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(w.window);
    if (!surface || surface->w != frame.width || surface->h != frame.height || surface->format->format != same)
        return false;
    const bool whole =
        surface != w.filled_surface || surface->w != w.filled_width || surface->h != w.filled_height;
    const Rect all{0, 0, frame.width, frame.height};
    const std::span<const Rect> parts = whole ? std::span<const Rect>(&all, 1) : changed;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    auto* target = static_cast<std::uint8_t*>(surface->pixels);
    for (const Rect& part : parts) {
        const int left = std::clamp(part.x, 0, frame.width);
        const int right = std::clamp(part.x + part.width, left, frame.width);
        const int top = std::clamp(part.y, 0, frame.height);
        const int bottom = std::clamp(part.y + part.height, top, frame.height);
        const std::size_t bytes = static_cast<std::size_t>(right - left) * 4;
        for (int y = top; y < bottom && bytes > 0; ++y)
            std::memcpy(target + static_cast<std::size_t>(y) * surface->pitch + static_cast<std::size_t>(left) * 4,
                        frame.bits + static_cast<std::size_t>(y) * frame.pitch + static_cast<std::size_t>(left) * 4,
                        bytes);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (SDL_UpdateWindowSurface(w.window) != 0) return false;
    w.shown_from_surface = true;
    w.shown_shared = false;
    w.filled_surface = surface;
    w.filled_width = surface->w;
    w.filled_height = surface->h;
    return true;
}

void SdlBackend::set_vsync(bool on) {
    vsync_ = on;
    x11::guarded([&] {
        for (auto& entry : windows_)
            if (entry.second.renderer) SDL_RenderSetVSync(entry.second.renderer, on ? 1 : 0);
    });
}

DeviceResult SdlBackend::create_render_device(const RenderDeviceDesc& desc, std::unique_ptr<RenderDevice>& out) {
    out.reset();
    auto it = windows_.find(desc.window);
    if (it == windows_.end()) return kDeviceInvalidCall;
    Window& w = it->second;
    if ((SDL_GetWindowFlags(w.window) & SDL_WINDOW_OPENGL) == 0) return kDeviceNotAvailable;
    if (x11::connection_lost()) return kDeviceNotAvailable;
    // The 2-D presenter gives the window up; its next frame after the device is gone makes
    // a new renderer.
    x11::guarded([&] {
        if (w.texture) SDL_DestroyTexture(w.texture);
        if (w.renderer) SDL_DestroyRenderer(w.renderer);
    });
    w.texture = nullptr;
    w.texture_width = w.texture_height = 0;
    w.renderer = nullptr;
    w.shown_from_surface = false;
    w.shown_shared = false;
    w.filled_surface = nullptr;
    return make_gl_device(w.window, desc, out);
}

bool SdlBackend::read_window_pixels(WindowId id, const FrameView& last, int& width, int& height,
                                    std::vector<std::uint32_t>& argb) {
    auto it = windows_.find(id);
    if (it == windows_.end() || x11::connection_lost()) return false;
    Window& w = it->second;
    if (gl_device_active(w.window)) return gl_read_window_pixels(w.window, width, height, argb);
    if (last.width <= 0) return false;
    bool read = false;
    return x11::guarded([&] { read = read_shown_pixels(w, last, width, height, argb); }) && read;
}

bool SdlBackend::read_shown_pixels(Window& w, const FrameView& last, int& width, int& height,
                                   std::vector<std::uint32_t>& argb) {
    // The X server holds what the window shows of the shared frame.
    if (w.shown_shared) return x11::read_window(w.window, width, height, argb);
    if (w.shown_from_surface && w.renderer) {
        // The software renderer reads the window's surface, which holds the last frame.
        SDL_GetRendererOutputSize(w.renderer, &width, &height);
        argb.assign(static_cast<std::size_t>(width) * height, 0);
        if (SDL_RenderReadPixels(w.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) != 0)
            return false;
        for (auto& p : argb) p |= 0xFF000000u;
        return true;
    }
    bool fresh = false;
    if (!ensure_texture(w, last, fresh)) return false;
    // After a lost device the texture is new and empty: it takes the last frame again, when
    // it was kept.
    if (fresh && (last.bits == nullptr || !upload(w, last, Rect{0, 0, last.width, last.height}))) return false;
    // The back buffer is read before it is presented again; after a present its contents
    // are undefined.
    draw(w);
    SDL_GetRendererOutputSize(w.renderer, &width, &height);
    argb.assign(static_cast<std::size_t>(width) * height, 0);
    const int result = SDL_RenderReadPixels(w.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4);
    SDL_RenderPresent(w.renderer);
    if (result != 0) return false;
    for (auto& p : argb) p |= 0xFF000000u;
    return true;
}

bool SdlBackend::create_system_cursor(CursorId id, SystemCursor shape) {
    SDL_SystemCursor sdl = SDL_SYSTEM_CURSOR_ARROW;
    switch (shape) {
        case SystemCursor::Arrow: sdl = SDL_SYSTEM_CURSOR_ARROW; break;
        case SystemCursor::Hand: sdl = SDL_SYSTEM_CURSOR_HAND; break;
        case SystemCursor::TextBeam: sdl = SDL_SYSTEM_CURSOR_IBEAM; break;
        case SystemCursor::Wait: sdl = SDL_SYSTEM_CURSOR_WAIT; break;
        case SystemCursor::No: sdl = SDL_SYSTEM_CURSOR_NO; break;
        case SystemCursor::SizeAll: sdl = SDL_SYSTEM_CURSOR_SIZEALL; break;
        case SystemCursor::SizeNESW: sdl = SDL_SYSTEM_CURSOR_SIZENESW; break;
        case SystemCursor::SizeNS: sdl = SDL_SYSTEM_CURSOR_SIZENS; break;
        case SystemCursor::SizeNWSE: sdl = SDL_SYSTEM_CURSOR_SIZENWSE; break;
        case SystemCursor::SizeWE: sdl = SDL_SYSTEM_CURSOR_SIZEWE; break;
        case SystemCursor::Crosshair: sdl = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
    }
    SDL_Cursor* cursor = nullptr;
    x11::guarded([&] { cursor = SDL_CreateSystemCursor(sdl); });
    if (!cursor) return false;
    cursors_[id] = cursor;
    return true;
}

bool SdlBackend::create_color_cursor(CursorId id, const std::uint32_t* argb, int width, int height, Point hotspot) {
    SDL_Surface* surface = argb_surface(argb, width, height);
    if (!surface) return false;
    SDL_Cursor* cursor = nullptr;
    x11::guarded([&] { cursor = SDL_CreateColorCursor(surface, hotspot.x, hotspot.y); });
    SDL_FreeSurface(surface);
    if (!cursor) return false;
    cursors_[id] = cursor;
    return true;
}

void SdlBackend::destroy_cursor(CursorId id) {
    auto it = cursors_.find(id);
    if (it == cursors_.end()) return;
    SDL_Cursor* cursor = it->second;
    cursors_.erase(it);
    const bool current = current_cursor_ == id;
    if (current) current_cursor_ = 0;
    x11::guarded([&] {
        if (current) SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(cursor);
    });
}

void SdlBackend::apply_cursor() {
    auto it = cursors_.find(current_cursor_);
    SDL_Cursor* cursor = it != cursors_.end() ? it->second : nullptr;
    const int shown = cursor_shown_ && current_cursor_ != 0 ? SDL_ENABLE : SDL_DISABLE;
    x11::guarded([&] {
        if (cursor) SDL_SetCursor(cursor);
        SDL_ShowCursor(shown);
    });
}

void SdlBackend::set_cursor(CursorId id) {
    current_cursor_ = id;
    apply_cursor();
}

void SdlBackend::show_cursor(bool show) {
    cursor_shown_ = show;
    apply_cursor();
}

std::string SdlBackend::clipboard_text() {
    char* text = nullptr;
    x11::guarded([&] { text = SDL_GetClipboardText(); });
    if (!text) return std::string();
    std::string result(text);
    SDL_free(text);
    return result;
}

}  // namespace platform::detail

namespace platform {

void pin_libraries_at_video_stop(bool on) { detail::pin_libraries = on; }

}  // namespace platform
