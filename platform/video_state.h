#pragma once
// State shared by the window, message, presentation and cursor functions while the video
// runs. Only the platform layer includes this. `mutex` guards the window table, the queue and
// the timers (post_message comes from other threads); window procedures and backend calls are
// made without holding it.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/input_translator.h"
#include "platform/mouse_tracking_state.h"
#include "platform/video_backend.h"
#include "platform/window.h"

namespace platform::detail {

// Reads back the frame a render device last showed in a window (0xFFRRGGBB rows from the top).
using FrameReader = std::function<bool(std::vector<std::uint32_t>& argb, int& width, int& height)>;

struct WindowRecord {
    WindowRecord(WindowId id, Point origin, Size client, bool double_clicks)
        : translator(id, origin, client, double_clicks) {}

    WindowProc proc;
    void* user_data = nullptr;
    // A scalable window: the client size the program sees (width 0 otherwise) and the size on
    // the screen.
    Size drawn;
    Size shown;
    // Set while a scalable window covers the screen: the bars around its frame are then part
    // of it, and positions over them reach the program at the frame's nearest edge.
    bool fills_screen = false;
    InputTranslator translator;
    MouseTracking mouse_tracking;
    // The shape of the last presented frame, and a copy of its pixels in the surface's own
    // format while frames are kept for reading back (converting it to ARGB waits until someone
    // asks for it). `frame_kept` tells that `frame` holds every pixel of that frame. The bytes
    // are held in 32-bit words (a frame of 2-byte pixels padded at its end), so that a frame of
    // 4-byte pixels is read back with one copy and no filling.
    std::vector<std::uint32_t> frame;
    bool frame_kept = false;
    int frame_width = 0;
    int frame_height = 0;
    int frame_pitch = 0;
    PixelFormat frame_format;
    std::uint64_t frame_count = 0;
    // Set while a render device draws in the window: it gives the last frame.
    FrameReader frame_reader;

    const std::uint8_t* frame_bytes() const { return reinterpret_cast<const std::uint8_t*>(frame.data()); }
    std::uint8_t* frame_bytes() { return reinterpret_cast<std::uint8_t*>(frame.data()); }

    // The kept frame; its bits are null when the pixels were not kept.
    FrameView frame_view() const {
        return FrameView{frame_kept ? frame_bytes() : nullptr, frame_pitch, frame_width, frame_height, frame_format};
    }
};

struct Timer {
    WindowId window = 0;
    std::uintptr_t id = 0;
    std::uint32_t period = 0;
    std::uint32_t due = 0;
};

struct VideoState {
    std::mutex mutex;
    // Held while the backend makes or removes a window, and by the queries that other threads
    // may make of a window (window_position), so that such a query never looks into a window
    // the backend is taking apart. Taken before `mutex`, never after it.
    std::mutex window_change_mutex;
    std::unique_ptr<VideoBackend> backend;
    std::map<WindowId, WindowRecord> windows;
    WindowId next_window = 1;
    WindowId capture = 0;
    std::deque<Message> queue;
    // Windows that asked to be painted; msg::Paint comes when nothing else waits.
    std::vector<WindowId> paint_requests;
    std::vector<Timer> timers;
    std::uint32_t last_input_tick = 0;
    // Cursors: id -> is a system cursor (system ones are made once per shape).
    std::map<CursorId, bool> cursors;
    std::map<int, CursorId> system_cursors;
    CursorId next_cursor = 1;
    CursorId current_cursor = 0;
    bool cursor_shown = true;
    bool vsync = false;
    // Whether each present keeps a copy of the frame for reading back (keep_presented_frames).
    bool keep_frames = false;
};

VideoState& video_state();

// The number of windows, for the signal handler (which may read nothing else).
extern std::atomic<int> window_count;

// Pulls the backend's events through the translators into the queue, and turns a pending
// close signal into msg::Close. Main thread.
void collect_events();

// Turns a raw event of a scalable window from screen sizes and positions into the client
// size the program sees. Under `mutex`.
void map_scaled_event(WindowRecord& record, RawEvent& event);
// A position in a scalable window's client area on the screen as a position in its frame, as
// map_scaled_event maps the mouse. Under `mutex`.
Point drawn_position(const WindowRecord& record, Point shown);

// Frames a render device draws in the window: each present is counted, and the frame is read
// back from the device only when asked for (reading it after every frame would stall the
// device). When the device goes it keeps its last frame in the record like a presented one.
void set_frame_reader(WindowId window, FrameReader reader);
void count_device_frame(WindowId window);
void keep_device_frame(WindowId window, const std::vector<std::uint32_t>& argb, int width, int height);

// Drops every timer and queued message of a window (it is being destroyed).
void forget_window_messages(WindowId window);

}  // namespace platform::detail
