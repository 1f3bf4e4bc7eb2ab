#pragma once
// The interface a window-system backend implements (SDL or headless). Only the platform layer
// sees it: the public functions of window.h, message_pump.h, presentation.h, cursor.h and
// clipboard.h keep the shared state (window procedures, translators, queue, timers, frames)
// and call the backend for what differs.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cursor.h"
#include "platform/geometry.h"
#include "platform/pixel_format.h"
#include "platform/raw_input.h"
#include "platform/render_device.h"
#include "platform/screen_saver.h"
#include "platform/video.h"
#include "platform/window.h"

namespace platform {
// Declared here without their header: the SDL backend's source includes the X11 headers,
// whose macros clash with the names of message_box.h.
enum class MessageBoxResult : int;
struct MessageBoxRequest;
}  // namespace platform

namespace platform::detail {

// A raw event for one window; window 0 means every window (display changes). time_ms is
// when it happened on the backend's own event clock (only differences count), when known.
struct NativeEvent {
    NativeEvent(WindowId window_id, RawEvent raw, std::optional<std::uint32_t> time = std::nullopt)
        : window(window_id), event(std::move(raw)), time_ms(time) {}

    WindowId window = 0;
    RawEvent event;
    std::optional<std::uint32_t> time_ms;
};

// Pixels to show, in the surface's own format; rows `pitch` bytes apart.
struct FrameView {
    const std::uint8_t* bits = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    PixelFormat format;
};

// Where a newly made window ended up.
struct CreatedWindow {
    Point client_origin;
    Size client_size;
};

class VideoBackend {
public:
    virtual ~VideoBackend() = default;
    virtual Backend kind() const = 0;

    virtual bool create_window(WindowId id, const WindowDesc& desc, CreatedWindow& created) = 0;
    virtual void destroy_window(WindowId id) = 0;
    virtual bool show_window(WindowId id) = 0;
    virtual bool hide_window(WindowId id) = 0;
    virtual bool minimize_window(WindowId id) = 0;
    virtual bool restore_window(WindowId id) = 0;
    virtual bool activate_window(WindowId id) = 0;
    virtual bool is_visible(WindowId id) const = 0;
    virtual bool is_minimized(WindowId id) const = 0;
    virtual bool is_maximized(WindowId id) const = 0;
    virtual bool set_title(WindowId id, std::string_view utf8) = 0;
    virtual std::string title(WindowId id) const = 0;
    virtual bool set_icon(WindowId id, const std::uint32_t* argb, int width, int height) = 0;
    virtual bool set_client_size(WindowId id, Size size) = 0;
    virtual Size client_size(WindowId id) const = 0;
    virtual bool set_position(WindowId id, Point client_origin) = 0;
    virtual Point position(WindowId id) const = 0;
    virtual FrameInsets frame(WindowId id) const = 0;
    virtual bool set_fullscreen(WindowId id, bool on) = 0;
    virtual bool is_fullscreen(WindowId id) const = 0;
    virtual bool set_capture(WindowId id, bool on) = 0;

    virtual WindowId active_window() const = 0;
    virtual WindowId window_under_cursor() const = 0;
    virtual Point cursor_position() const = 0;
    virtual Size desktop_size() const = 0;
    virtual Rect work_area() const = 0;
    virtual int refresh_rate() const = 0;
    // The desktop's screen saver (main thread); by default one that never starts.
    virtual ScreenSaverState screen_saver() { return {}; }
    // What the desktop may do while no input comes (main thread); by default nothing is held
    // back, as on a desktop without a saver.
    virtual void allow_idle_actions(const IdleActions&) {}

    // Appends the events that happened since the last call, without waiting (main thread).
    virtual void poll_events(std::vector<NativeEvent>& out) = 0;
    // Waits up to timeout_ms for an event or wake(); may return early.
    virtual void wait_events(std::uint32_t timeout_ms) = 0;
    // Ends a wait_events() in progress; safe from any thread.
    virtual void wake() = 0;

    // Shows the frame in the window, letterboxed. `changed` lists the parts of the frame that
    // may differ from the frame presented before (clipped to it, never empty); a backend that
    // keeps the earlier frame needs to take in only those.
    virtual bool present(WindowId id, const FrameView& frame, std::span<const Rect> changed) = 0;
    virtual void set_vsync(bool on) = 0;
    // Memory for the window's frames that the window system shows where it lies (`pitch` bytes
    // a row, zeroed), so that presenting a surface made in it copies nothing; null when the
    // backend has none. The memory is the caller's as long as it holds it, window or not.
    virtual std::shared_ptr<std::uint8_t> shared_frame_memory(WindowId, int /*width*/, int /*height*/, int /*pitch*/,
                                                              const PixelFormat&)
    {
        return nullptr;
    }
    // What the client area shows, given the last frame presented to the window; false when
    // unknown.
    virtual bool read_window_pixels(WindowId id, const FrameView& last, int& width, int& height,
                                    std::vector<std::uint32_t>& argb) = 0;

    virtual bool create_system_cursor(CursorId id, SystemCursor shape) = 0;
    virtual bool create_color_cursor(CursorId id, const std::uint32_t* argb, int width, int height, Point hotspot) = 0;
    virtual void destroy_cursor(CursorId id) = 0;
    virtual void set_cursor(CursorId id) = 0;  // 0: none
    virtual void show_cursor(bool show) = 0;

    // The window's 3-D device (render_device.h); none unless the backend has one.
    virtual DeviceResult create_render_device(const RenderDeviceDesc&, std::unique_ptr<RenderDevice>& out)
    {
        out.reset();
        return kDeviceNotAvailable;
    }

    virtual bool set_clipboard_text(const std::string& utf8) = 0;
    virtual std::string clipboard_text() = 0;

    // A modal box of the window system; nothing when it cannot show one (the caller then
    // answers it on standard error).
    virtual std::optional<MessageBoxResult> show_message_box(const MessageBoxRequest& request) = 0;

    // While the thread that runs the program's windows waits for a box of the window system,
    // nobody reads their events. Made on that thread before the box shows, the probe tells
    // from another thread whether a window's close (its close button) waits among them; it
    // only looks, and the close stays for the main loop. Empty when the backend cannot tell.
    virtual std::function<bool()> window_close_probe() { return {}; }
};

// The running backend, or null before start_video() / after stop_video().
VideoBackend* backend();
// The running backend, started with the default choice when none runs yet.
VideoBackend* started_backend();

std::unique_ptr<VideoBackend> make_sdl_backend();  // null when SDL cannot start its video
std::unique_ptr<VideoBackend> make_headless_backend();
// A box of the real window system while no backend runs (start-up errors); nothing when it
// cannot show one.
std::optional<MessageBoxResult> show_message_box_before_video(const MessageBoxRequest& request);

}  // namespace platform::detail
