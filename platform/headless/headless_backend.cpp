/*
 * Emulates a window system in memory, with no screen behind it. Windows, desktop settings, cursors
 * and clipboard sit under one mutex, which the calls from outside take; find, queue, apply and
 * focus_to expect it to be held already. Moves, resizes, focus and show-state changes go through
 * queue(), which first applies the event to that state and then adds it to the pending list, where
 * poll_events collects it. Events injected for a window take the same path, so the program sees
 * one ordered stream. wait_events pauses briefly while the list is empty.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <chrono>

#include "platform/clock.h"
#include "platform/pixel_convert.h"
#include "platform/presentation.h"

namespace platform::detail {

std::unique_ptr<VideoBackend> make_headless_backend() { return std::make_unique<HeadlessBackend>(); }

// The pointer is good only while the mutex is held, since destroy_window may erase the entry. Null
// means an unknown window.
HeadlessBackend::Window* HeadlessBackend::find(WindowId id) {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

const HeadlessBackend::Window* HeadlessBackend::find(WindowId id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

// Events are stamped when they happen, as a real window system does.
void HeadlessBackend::queue(WindowId window, RawEvent event) {
    // Applied now and not when the event is polled, so is_minimized, client_size and the like
    // already give the new state while the event is still waiting.
    apply(window, event);
    pending_.push_back(NativeEvent{window, std::move(event), tick_count()});
}

// Keeps the emulated window system in step with an event, as a real one would be.
void HeadlessBackend::apply(WindowId id, const RawEvent& event) {
    Window* w = find(id);
    if (!w) return;
    if (const auto* move = std::get_if<RawMouseMove>(&event)) {
        // Event positions are relative to the client area, cursor_ to the desktop: (10, 5) in a
        // window whose client origin is (100, 80) gives (110, 85).
        cursor_ = Point{w->origin.x + move->position.x, w->origin.y + move->position.y};
        // A position outside the client area leaves no window under the cursor.
        under_cursor_ = Rect{0, 0, w->client.width, w->client.height}.contains(move->position) ? id : 0;
    } else if (const auto* button = std::get_if<RawMouseButton>(&event)) {
        cursor_ = Point{w->origin.x + button->position.x, w->origin.y + button->position.y};
        under_cursor_ = Rect{0, 0, w->client.width, w->client.height}.contains(button->position) ? id : 0;
    } else if (const auto* crossing = std::get_if<RawMouseCrossing>(&event)) {
        if (crossing->entered) {
            under_cursor_ = id;
        } else if (under_cursor_ == id) {
            // Only the window recorded under the cursor can clear the record, so a late leave from
            // an old window does not undo the enter of a new one.
            under_cursor_ = 0;
        }
    } else if (const auto* focus = std::get_if<RawFocus>(&event)) {
        if (focus->gained) {
            active_ = id;
        } else if (active_ == id) {
            // Likewise a loss reported for a window that no longer has the focus changes nothing.
            active_ = 0;
        }
    } else if (const auto* state = std::get_if<RawShowState>(&event)) {
        w->minimized = state->state == ShowState::Minimized;
        // Minimising leaves the maximised flag as it was, so a window can be both at once.
        if (state->state != ShowState::Minimized) w->maximized = state->state == ShowState::Maximized;
    } else if (const auto* resize = std::get_if<RawResize>(&event)) {
        w->client = resize->client;
    } else if (const auto* moved = std::get_if<RawMove>(&event)) {
        w->origin = moved->client_origin;
    }
}

// Moves the input focus: the window that had it hears first.
void HeadlessBackend::focus_to(WindowId id) {
    // A window that already has the focus gets no second event. Id 0 only takes the focus away.
    if (active_ == id) return;
    if (active_ != 0 && find(active_)) queue(active_, RawFocus{false});
    // apply() has cleared this already when the loss was queued; the line matters when the active
    // window is no longer in the map.
    active_ = 0;
    if (id != 0) queue(id, RawFocus{true});
}

std::function<bool()> HeadlessBackend::window_close_probe() {
    // The function keeps a bare pointer to this backend and must not be called after it is gone.
    // It takes the mutex itself and only looks: the close event stays in the list for poll_events.
    return [this] {
        std::lock_guard lock(mutex_);
        return std::any_of(pending_.begin(), pending_.end(),
                           [](const NativeEvent& e) { return std::holds_alternative<RawClose>(e.event); });
    };
}

bool HeadlessBackend::create_window(WindowId id, const WindowDesc& desc, CreatedWindow& created) {
    {
        std::lock_guard lock(mutex_);
        Window w;
        w.title = desc.title;
        w.style = desc.style;
        w.client = desc.client;
        if (desc.position) {
            w.origin = *desc.position;
        } else {
            const FrameInsets f = desc.style == WindowStyle::Framed ? desktop_.frame : FrameInsets{};
            const Rect& work = desktop_.work_area;
            const int outer_width = desc.client.width + f.left + f.right;
            const int outer_height = desc.client.height + f.top + f.bottom;
            // Centres the outer frame, then steps in by the left and top insets to reach the
            // client area. With a 1920x1040 work area at (0, 0), a 640x480 client and insets of 24
            // at the top and 4 on the other sides, the frame is 648x508 and the client origin
            // (640, 290).
            w.origin = Point{work.x + (work.width - outer_width) / 2 + f.left, work.y + (work.height - outer_height) / 2 + f.top};
        }
        // The caller learns the starting geometry from here; no move or resize event is queued for
        // it.
        created.client_origin = w.origin;
        created.client_size = w.client;
        windows_[id] = std::move(w);
    }
    // show_window takes the mutex itself, so the block above has to let it go first.
    if (desc.visible) show_window(id);
    return true;
}

void HeadlessBackend::destroy_window(WindowId id) {
    std::lock_guard lock(mutex_);
    windows_.erase(id);
    // Events still waiting for the window go with it, so a later poll_events hands out none for
    // the destroyed id. Focus and cursor are then cleared without an event.
    std::erase_if(pending_, [&](const NativeEvent& e) { return e.window == id; });
    if (active_ == id) active_ = 0;
    if (under_cursor_ == id) under_cursor_ = 0;
}

bool HeadlessBackend::show_window(WindowId id) {
    std::lock_guard lock(mutex_);
    Window* w = find(id);
    if (!w) return false;
    if (w->visible) return true;
    w->visible = true;
    queue(id, RawExpose{});
    // A window shown while minimised gets its expose but not the focus; restore_window gives it
    // that later.
    if (!w->minimized) focus_to(id);
    return true;
}

bool HeadlessBackend::hide_window(WindowId id) {
    std::lock_guard lock(mutex_);
    Window* w = find(id);
    if (!w) return false;
    if (!w->visible) return true;
    w->visible = false;
    // The loss is queued as an event, and no other window is given the focus instead.
    if (active_ == id) focus_to(0);
    if (under_cursor_ == id) under_cursor_ = 0;
    return true;
}

bool HeadlessBackend::minimize_window(WindowId id) {
    std::lock_guard lock(mutex_);
    Window* w = find(id);
    if (!w) return false;
    if (w->minimized) return true;
    queue(id, RawShowState{ShowState::Minimized});
    if (active_ == id) focus_to(0);
    return true;
}

bool HeadlessBackend::restore_window(WindowId id) {
    std::lock_guard lock(mutex_);
    Window* w = find(id);
    if (!w) return false;
    // Read before queue(), which applies the restored state and so clears the flag.
    const bool was_minimized = w->minimized;
    if (!w->minimized && !w->maximized) return true;
    queue(id, RawShowState{ShowState::Restored});
    if (was_minimized && w->visible) {
        queue(id, RawExpose{});
        focus_to(id);
    }
    return true;
}

bool HeadlessBackend::activate_window(WindowId id) {
    std::lock_guard lock(mutex_);
    Window* w = find(id);
    if (!w || !w->visible) return false;
    focus_to(id);
    return true;
}

bool HeadlessBackend::is_visible(WindowId id) const {
    std::lock_guard lock(mutex_);
    const Window* w = find(id);
    return w && w->visible;
}

bool HeadlessBackend::is_minimized(WindowId id) const {
    std::lock_guard lock(mutex_);
    const Window* w = find(id);
    return w && w->minimized;
}

bool HeadlessBackend::is_maximized(WindowId id) const {
    std::lock_guard lock(mutex_);
    const Window* w = find(id);
    return w && w->maximized;
}

bool HeadlessBackend::set_title(WindowId id, std::string_view utf8) {
    std::lock_guard lock(mutex_);
    Window* w = find(id);
    if (!w) return false;
    w->title = std::string(utf8);
    return true;
}

std::string HeadlessBackend::title(WindowId id) const {
    std::lock_guard lock(mutex_);
    const Window* w = find(id);
    return w ? w->title : std::string();
}

bool HeadlessBackend::set_icon(WindowId id, const std::uint32_t* argb, int width, int height) {
    std::lock_guard lock(mutex_);
    Window* w = find(id);
    if (!w) return false;
    // argb must hold width * height pixels. They are copied, so the caller may free its own. The
    // cast makes the product a std::size_t, not an int.
    w->icon = headless::Icon{width, height, std::vector<std::uint32_t>(argb, argb + static_cast<std::size_t>(width) * height)};
    return true;
}

bool HeadlessBackend::set_client_size(WindowId id, Size size) {
    std::lock_guard lock(mutex_);
    Window* w = find(id);
    if (!w) return false;
    // A fullscreen window keeps the desktop's size. The size asked for is stored and used when
    // fullscreen ends.
    if (w->fullscreen) {
        w->windowed_client = size;
        return true;
    }
    // queue() writes the new size into w->client. An unchanged size gives no event, so a program
    // that answers a resize by setting the same size does not loop.
    if (w->client != size) queue(id, RawResize{size});
    return true;
}

Size HeadlessBackend::client_size(WindowId id) const {
    std::lock_guard lock(mutex_);
    const Window* w = find(id);
    return w ? w->client : Size{};
}

bool HeadlessBackend::set_position(WindowId id, Point client_origin) {
    std::lock_guard lock(mutex_);
    Window* w = find(id);
    if (!w) return false;
    if (w->fullscreen) {
        w->windowed_origin = client_origin;
        return true;
    }
    if (w->origin != client_origin) queue(id, RawMove{client_origin});
    return true;
}

Point HeadlessBackend::position(WindowId id) const {
    std::lock_guard lock(mutex_);
    const Window* w = find(id);
    return w ? w->origin : Point{};
}

FrameInsets HeadlessBackend::frame(WindowId id) const {
    std::lock_guard lock(mutex_);
    const Window* w = find(id);
    if (!w || w->fullscreen || w->style == WindowStyle::Borderless) return FrameInsets{};
    return desktop_.frame;
}

bool HeadlessBackend::set_fullscreen(WindowId id, bool on) {
    std::lock_guard lock(mutex_);
    Window* w = find(id);
    if (!w) return false;
    if (w->fullscreen == on) return true;
    if (on) {
        // Saved before the events below overwrite it. A 640x480 window at (100, 80) on a 1920x1080
        // desktop gets a move to (0, 0) and a resize to 1920x1080; a value that is already right
        // queues nothing.
        w->windowed_origin = w->origin;
        w->windowed_client = w->client;
        w->fullscreen = true;
        if (w->origin != Point{}) queue(id, RawMove{Point{}});
        if (w->client != desktop_.size) queue(id, RawResize{desktop_.size});
    } else {
        w->fullscreen = false;
        // Returns to the saved geometry, with whatever set_position and set_client_size stored
        // meanwhile: if 800x600 was asked for during fullscreen, the window comes back at that
        // size.
        if (w->origin != w->windowed_origin) queue(id, RawMove{w->windowed_origin});
        if (w->client != w->windowed_client) queue(id, RawResize{w->windowed_client});
    }
    return true;
}

bool HeadlessBackend::is_fullscreen(WindowId id) const {
    std::lock_guard lock(mutex_);
    const Window* w = find(id);
    return w && w->fullscreen;
}

bool HeadlessBackend::set_capture(WindowId id, bool) {
    std::lock_guard lock(mutex_);
    // Nothing is grabbed; the result only tells whether the window exists.
    return find(id) != nullptr;
}

WindowId HeadlessBackend::active_window() const {
    std::lock_guard lock(mutex_);
    return active_;
}

WindowId HeadlessBackend::window_under_cursor() const {
    std::lock_guard lock(mutex_);
    return under_cursor_;
}

Point HeadlessBackend::cursor_position() const {
    std::lock_guard lock(mutex_);
    return cursor_;
}

Size HeadlessBackend::desktop_size() const {
    std::lock_guard lock(mutex_);
    return desktop_.size;
}

Rect HeadlessBackend::work_area() const {
    std::lock_guard lock(mutex_);
    return desktop_.work_area;
}

int HeadlessBackend::refresh_rate() const {
    std::lock_guard lock(mutex_);
    return desktop_.refresh_rate;
}

ScreenSaverState HeadlessBackend::screen_saver() {
    std::lock_guard lock(mutex_);
    ScreenSaverState state;
    state.timeout_seconds = desktop_.screen_saver_timeout_seconds;
    state.running = desktop_.screen_saver_running;
    // The emulated desktop's input is the input injected into the program's windows.
    return state;
}

void HeadlessBackend::allow_idle_actions(const IdleActions& allowed) {
    std::lock_guard lock(mutex_);
    idle_actions_ = allowed;
}

void HeadlessBackend::poll_events(std::vector<NativeEvent>& out) {
    std::lock_guard lock(mutex_);
    // Appended in the order they were queued; what the caller already has in `out` stays.
    for (auto& event : pending_) out.push_back(std::move(event));
    pending_.clear();
}

void HeadlessBackend::wait_events(std::uint32_t timeout_ms) {
    std::unique_lock lock(mutex_);
    if (!pending_.empty()) return;
    if (!clock().waits_in_machine_time()) {
        // A test's clock moves on when slept on: short steps keep its time exact. (A demo's
        // clock sleeps in the machine's time: it waits as the system clock does, not in steps.)
        lock.unlock();
        // Slept without the mutex, so other threads can inject meanwhile. A timeout of 50 sleeps
        // only 2 ms, so the caller has to poll and wait again.
        sleep_ms(std::min<std::uint32_t>(timeout_ms, 2));
        return;
    }
    // Bounded, so a close signal (which cannot wake the wait) is noticed soon.
    woken_.wait_for(lock, std::chrono::milliseconds(std::min<std::uint32_t>(timeout_ms, 10)),
                    [this] { return wake_pending_ || !pending_.empty(); });
    // One wake() ends one wait. The flag outlives the notification, so a wake() that comes before
    // the wait begins still ends it at once.
    wake_pending_ = false;
}

void HeadlessBackend::wake() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, as otherwise it could change between the waiter's check and its
        // sleep, and the notification would be missed.
        wake_pending_ = true;
    }
    woken_.notify_all();
}

// Nothing is shown: the shared state keeps the frame, which is all a read-back needs.
bool HeadlessBackend::present(WindowId id, const FrameView&, std::span<const Rect>) {
    std::lock_guard lock(mutex_);
    return find(id) != nullptr;
}

bool HeadlessBackend::read_window_pixels(WindowId id, const FrameView& last, int& width, int& height,
                                         std::vector<std::uint32_t>& argb) {
    // Only the client size needs the mutex; the slower conversion works on the caller's frame and
    // runs without it.
    Size client;
    {
        std::lock_guard lock(mutex_);
        const Window* w = find(id);
        if (!w || last.width <= 0 || last.bits == nullptr) return false;
        client = w->client;
    }
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(last.width) * last.height);
    PixelConverter(last.format).to_argb(last.bits, last.pitch, last.width, last.height, frame.data(), last.width * 4);
    width = client.width;
    height = client.height;
    // Opaque black first, so what the picture does not cover stays as the bars around it.
    argb.assign(static_cast<std::size_t>(width) * height, 0xFF000000u);
    const Rect target = letterbox_rect(Size{last.width, last.height}, client);
    for (int y = 0; y < target.height; ++y) {
        // Scales by taking the nearest earlier pixel: a frame of 240 rows shown 480 high fills row
        // 5 from source row 2. The product is worked out in 64 bits so that it cannot overflow an
        // int.
        const int sy = static_cast<int>(static_cast<long long>(y) * last.height / target.height);
        for (int x = 0; x < target.width; ++x) {
            const int sx = static_cast<int>(static_cast<long long>(x) * last.width / target.width);
            argb[static_cast<std::size_t>(target.y + y) * width + target.x + x] =
                frame[static_cast<std::size_t>(sy) * last.width + sx];
        }
    }
    return true;
}

bool HeadlessBackend::create_system_cursor(CursorId id, SystemCursor shape) {
    std::lock_guard lock(mutex_);
    headless::CursorInfo info;
    info.system = true;
    info.shape = shape;
    // An id already in use gets the new cursor in place of the old one.
    cursors_[id] = std::move(info);
    return true;
}

bool HeadlessBackend::create_color_cursor(CursorId id, const std::uint32_t* argb, int width, int height, Point hotspot) {
    std::lock_guard lock(mutex_);
    headless::CursorInfo info;
    info.width = width;
    info.height = height;
    info.hotspot = hotspot;
    info.argb.assign(argb, argb + static_cast<std::size_t>(width) * height);
    cursors_[id] = std::move(info);
    return true;
}

void HeadlessBackend::destroy_cursor(CursorId id) {
    std::lock_guard lock(mutex_);
    cursors_.erase(id);
}

bool HeadlessBackend::set_clipboard_text(const std::string& utf8) {
    std::lock_guard lock(mutex_);
    clipboard_ = utf8;
    return true;
}

std::string HeadlessBackend::clipboard_text() {
    std::lock_guard lock(mutex_);
    return clipboard_;
}

bool HeadlessBackend::inject(WindowId window, const RawEvent& event) {
    const bool taken = take_injected(window, event);
    // Notified once take_injected has released the mutex, so the woken thread can take it straight
    // away.
    if (taken) woken_.notify_all();
    return taken;
}

bool HeadlessBackend::take_injected(WindowId window, const RawEvent& event) {
    std::lock_guard lock(mutex_);
    // Window 0 stands for the desktop, which accepts only a display change. It goes straight into
    // the list, as apply() would find no window to update.
    if (window == 0) {
        if (!std::holds_alternative<RawDisplayChange>(event)) return false;
        pending_.push_back(NativeEvent{0, event, tick_count()});
        return true;
    }
    if (!find(window)) return false;
    // If the window already has the focus, nothing is queued, yet the event still counts as taken.
    if (const auto* focus = std::get_if<RawFocus>(&event); focus && focus->gained) {
        focus_to(window);  // the window that had the focus loses it first
        return true;
    }
    queue(window, event);
    return true;
}

void HeadlessBackend::set_desktop(const headless::DesktopSettings& settings) {
    std::lock_guard lock(mutex_);
    // Changes the settings silently: existing windows keep their geometry, and the program gets an
    // event only when a RawDisplayChange is injected as well.
    desktop_ = settings;
}

headless::DesktopSettings HeadlessBackend::desktop() const {
    std::lock_guard lock(mutex_);
    return desktop_;
}

IdleActions HeadlessBackend::allowed_idle_actions() const {
    std::lock_guard lock(mutex_);
    return idle_actions_;
}

std::optional<headless::Icon> HeadlessBackend::icon(WindowId window) const {
    std::lock_guard lock(mutex_);
    const Window* w = find(window);
    // A zero width reads as no icon.
    if (!w || w->icon.width == 0) return std::nullopt;
    return w->icon;
}

std::optional<headless::CursorInfo> HeadlessBackend::cursor(CursorId cursor) const {
    std::lock_guard lock(mutex_);
    auto it = cursors_.find(cursor);
    if (it == cursors_.end()) return std::nullopt;
    // A copy, so it stays good after the mutex is released and the cursor destroyed.
    return it->second;
}

}  // namespace platform::detail
