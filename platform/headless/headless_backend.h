/*
 * Declares a video backend that needs no real display: every window is a plain record in a map,
 * and the cursor, clipboard and desktop settings are fields beside it. Raw events enter through
 * inject(), wait as native events, and leave through poll_events(). A single mutex covers the
 * private helpers that queue events and change window records, and a condition variable lets
 * wake() or an injection end a wait early. The rest of the program uses the VideoBackend
 * overrides, while tests reach the extra control methods through headless_control.h.
 */
#pragma once
// The headless window system: windows, focus, cursor and clipboard kept in memory, events
// coming only from injection and from the program's own window operations.
#include <deque>
#include <map>
#include <condition_variable>
#include <mutex>

#include "platform/headless/headless_control.h"
#include "platform/video_backend.h"

namespace platform::detail {

class HeadlessBackend final : public VideoBackend {
public:
    // running() in headless_control.cpp relies on this value before it casts a VideoBackend
    // pointer to this class, so no other backend may return it.
    Backend kind() const override { return Backend::Headless; }

    bool create_window(WindowId id, const WindowDesc& desc, CreatedWindow& created) override;
    void destroy_window(WindowId id) override;
    bool show_window(WindowId id) override;
    bool hide_window(WindowId id) override;
    bool minimize_window(WindowId id) override;
    bool restore_window(WindowId id) override;
    bool activate_window(WindowId id) override;
    bool is_visible(WindowId id) const override;
    bool is_minimized(WindowId id) const override;
    bool is_maximized(WindowId id) const override;
    bool set_title(WindowId id, std::string_view utf8) override;
    std::string title(WindowId id) const override;
    bool set_icon(WindowId id, const std::uint32_t* argb, int width, int height) override;
    bool set_client_size(WindowId id, Size size) override;
    Size client_size(WindowId id) const override;
    bool set_position(WindowId id, Point client_origin) override;
    Point position(WindowId id) const override;
    FrameInsets frame(WindowId id) const override;
    bool set_fullscreen(WindowId id, bool on) override;
    bool is_fullscreen(WindowId id) const override;
    bool set_capture(WindowId id, bool on) override;

    WindowId active_window() const override;
    WindowId window_under_cursor() const override;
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
    void set_vsync(bool) override {}
    // The class has no field for presented pixels, so the caller hands in the last frame.
    bool read_window_pixels(WindowId id, const FrameView& last, int& width, int& height,
                            std::vector<std::uint32_t>& argb) override;

    bool create_system_cursor(CursorId id, SystemCursor shape) override;
    bool create_color_cursor(CursorId id, const std::uint32_t* argb, int width, int height, Point hotspot) override;
    void destroy_cursor(CursorId id) override;
    // Setting a cursor leaves no trace: no field records the current one. A test can ask what a
    // cursor id looks like through cursor(), but not which id is set.
    void set_cursor(CursorId) override {}
    void show_cursor(bool) override {}

    bool set_clipboard_text(const std::string& utf8) override;
    std::string clipboard_text() override;
    // No window system: the caller answers on standard error.
    std::optional<MessageBoxResult> show_message_box(const MessageBoxRequest&) override { return std::nullopt; }
    // An injected close not yet read.
    std::function<bool()> window_close_probe() override;

    // Control of the emulation (headless_control.h).
    bool inject(WindowId window, const RawEvent& event);
    void set_desktop(const headless::DesktopSettings& settings);
    headless::DesktopSettings desktop() const;
    IdleActions allowed_idle_actions() const;
    // Returned by value, so the caller's copy stays valid after the window is destroyed.
    std::optional<headless::Icon> icon(WindowId window) const;
    std::optional<headless::CursorInfo> cursor(CursorId cursor) const;

private:
    // A new record starts framed, hidden and in none of the three special show states.
    struct Window {
        std::string title;
        WindowStyle style = WindowStyle::Framed;
        Point origin;
        Size client;
        bool visible = false;
        bool minimized = false;
        bool maximized = false;
        bool fullscreen = false;
        // A second geometry apart from origin and client, so those two can change without losing
        // it.
        Point windowed_origin;
        Size windowed_client;
        headless::Icon icon;
    };

    bool take_injected(WindowId window, const RawEvent& event);
    // All under mutex_.
    void queue(WindowId window, RawEvent event);
    void apply(WindowId window, const RawEvent& event);
    void focus_to(WindowId window);
    // The pointer leads into windows_. Map nodes stay in place while other windows come and go,
    // but it dies with its own entry, so don't keep it after mutex_ is released.
    Window* find(WindowId id);
    const Window* find(WindowId id) const;

    // Mutable so that const queries can lock it too.
    mutable std::mutex mutex_;
    // Signalled by wake() and by injected events, so that a wait on the system clock ends at
    // once instead of at its next look.
    std::condition_variable woken_;
    // A condition variable forgets a notification that nobody waits for; a flag can carry a
    // wake-up that comes before the wait.
    bool wake_pending_ = false;
    std::map<WindowId, Window> windows_;
    std::deque<NativeEvent> pending_;
    headless::DesktopSettings desktop_;
    IdleActions idle_actions_;
    // Window ids start at 0 here because no window exists yet when the backend is made.
    WindowId active_ = 0;
    WindowId under_cursor_ = 0;
    Point cursor_;
    std::map<CursorId, headless::CursorInfo> cursors_;
    std::string clipboard_;
};

}  // namespace platform::detail
