/*
 * Hands surfaces to the video backend and records, per window, how many frames were shown and, if
 * wanted, a copy of the last one. present() clips the changed areas, calls the backend and then
 * updates the record. last_presented_frame() and read_window_pixels() give the picture back later,
 * from the kept copy, a render device's reader or the backend. Window records, the backend pointer
 * and the switches are shared behind the video state's mutex, which is not held during calls to
 * the backend or a reader.
 */
#include "platform/presentation.h"

#include <cstring>

#include "platform/pixel_convert.h"
#include "platform/startup_times.h"
#include "platform/video_state.h"

namespace platform {

using detail::video_state;

// Finds the largest centred rectangle with the frame's aspect ratio. Cross-multiplying compares
// the ratios without division, and long long keeps the products from overflowing. For a 640x480
// frame in a 1920x1080 client, 921600 >= 691200, so the height is 1080, the width 640 * 1080 / 480
// = 1440 and x is 240.
Rect letterbox_rect(Size frame_size, Size client_size) {
    if (frame_size.width <= 0 || frame_size.height <= 0 || client_size.width <= 0 || client_size.height <= 0)
        return Rect{};
    const auto fw = static_cast<long long>(frame_size.width);
    const auto fh = static_cast<long long>(frame_size.height);
    const auto cw = static_cast<long long>(client_size.width);
    const auto ch = static_cast<long long>(client_size.height);
    int width;
    int height;
    if (cw * fh >= ch * fw) {  // the client is wider than the frame: bars left and right
        height = client_size.height;
        width = static_cast<int>(fw * ch / fh);
    } else {
        width = client_size.width;
        height = static_cast<int>(fh * cw / fw);
    }
    return Rect{(client_size.width - width) / 2, (client_size.height - height) / 2, width, height};
}

namespace {

// Updating only some parts makes sense just on top of a frame with the same layout. The count
// check keeps a window that has shown nothing from matching.
bool same_shape(const detail::WindowRecord& record, const Surface& surface) {
    return record.frame_count > 0 && record.frame_width == surface.width() &&
           record.frame_height == surface.height() && record.frame_pitch == surface.pitch() &&
           record.frame_format == surface.format();
}

// Notes the frame's shape and, while frames are kept, copies the parts into the window's kept
// frame (all of the surface when its shape changed or the frame before was not kept).
void keep_frame(detail::WindowRecord& record, const Surface& surface, std::span<const Rect> parts, bool keep) {
    const std::uint8_t* bits = surface.bits();
    const int pitch = surface.pitch();
    if (!keep || !record.frame_kept || !same_shape(record, surface)) {
        // The shape is noted even when no copy is kept, because present() needs it to decide
        // whether the changed areas are enough.
        record.frame_width = surface.width();
        record.frame_height = surface.height();
        record.frame_pitch = pitch;
        record.frame_format = surface.format();
        record.frame_kept = keep;
        if (keep) {
            const std::size_t size = static_cast<std::size_t>(pitch) * surface.height();
            // The copy is stored in 32-bit words, so the byte size is rounded up: 6 bytes take 2
            // words.
            record.frame.resize((size + 3) / 4);
            std::memcpy(record.frame_bytes(), bits, size);
        } else {
            // Swapping with an empty vector gives the memory back, which clear() alone would not
            // do.
            std::vector<std::uint32_t>().swap(record.frame);
        }
        return;
    }
    const int bytes = surface.format().bytes_per_pixel();
    // Offsets are not checked here; the parts must already be clipped to the surface, as present()
    // does.
    for (const Rect& part : parts) {
        const std::size_t offset = static_cast<std::size_t>(part.y) * pitch + static_cast<std::size_t>(part.x) * bytes;
        const std::size_t row_bytes = static_cast<std::size_t>(part.width) * bytes;
        if (part.x == 0 && part.width == surface.width()) {  // whole rows: one copy
            // The last row adds only its pixels and not the rest of the pitch, so the copy ends
            // with the part's last pixel.
            std::memcpy(record.frame_bytes() + offset, bits + offset,
                        static_cast<std::size_t>(pitch) * (part.height - 1) + row_bytes);
            continue;
        }
        for (int y = 0; y < part.height; ++y) {
            const std::size_t at = offset + static_cast<std::size_t>(y) * pitch;
            std::memcpy(record.frame_bytes() + at, bits + at, row_bytes);
        }
    }
}

}  // namespace

bool present(WindowId window, const Surface& surface, std::span<const Rect> changed) {
    // Refused before anything is touched, so the frame count and the kept copy stay as they were.
    if (surface.lost() || surface.locked()) return false;
    auto& state = video_state();
    const Rect whole{0, 0, surface.width(), surface.height()};
    detail::VideoBackend* backend;
    bool partial;
    {
        std::lock_guard lock(state.mutex);
        auto it = state.windows.find(window);
        if (!state.backend || it == state.windows.end()) return false;
        // The raw pointer is used after the lock is released, so the backend has to stay alive
        // until the call below returns.
        backend = state.backend.get();
        // An empty list means the whole surface, and so do a window's first frame and a changed
        // size, pitch or format.
        partial = !changed.empty() && same_shape(it->second, surface);
    }
    std::vector<Rect> parts;
    if (partial) {
        for (const Rect& rect : changed) {
            // Areas wholly outside the surface drop out here. If that leaves no parts, the backend
            // is still called with an empty list.
            const Rect part = intersect(rect, whole);
            if (!part.empty()) parts.push_back(part);
        }
    } else {
        parts.push_back(whole);
    }
    const detail::FrameView view{surface.bits(), surface.pitch(), surface.width(), surface.height(), surface.format()};
    if (!backend->present(window, view, parts)) return false;
    {
        std::lock_guard lock(state.mutex);
        // Looked up again because the window may have been removed while the mutex was free, which
        // would leave the earlier iterator dangling.
        auto it = state.windows.find(window);
        if (it == state.windows.end()) return false;
        keep_frame(it->second, surface, parts, state.keep_frames);
        ++it->second.frame_count;
    }
    mark_first_present();
    return true;
}

// An unknown window is ignored. Setting an empty reader makes last_presented_frame() use the kept
// copy again.
void detail::set_frame_reader(WindowId window, FrameReader reader) {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    auto it = state.windows.find(window);
    if (it != state.windows.end()) it->second.frame_reader = std::move(reader);
}

// For frames that do not pass through present(). Without a count above zero,
// last_presented_frame() gives up before it asks the frame reader.
void detail::count_device_frame(WindowId window) {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    auto it = state.windows.find(window);
    if (it != state.windows.end()) ++it->second.frame_count;
}

// Expects width * height tightly packed pixels, hence the pitch of width * 4. The frame count is
// left alone, so the copy can be read only once a frame has been counted for the window.
void detail::keep_device_frame(WindowId window, const std::vector<std::uint32_t>& argb, int width, int height) {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    auto it = state.windows.find(window);
    if (it == state.windows.end()) return;
    detail::WindowRecord& record = it->second;
    record.frame = argb;
    record.frame_kept = true;
    record.frame_width = width;
    record.frame_height = height;
    record.frame_pitch = width * 4;
    record.frame_format = PixelFormat::xrgb8888();
}

// Existing copies are not touched: after switching off, a window's copy goes at its next
// present(). After switching on, a window without a copy gets a full one at its next present().
void keep_presented_frames(bool on) {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    state.keep_frames = on;
}

bool presented_frames_kept() {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    return state.keep_frames;
}

void set_present_vsync(bool on) {
    auto& state = video_state();
    detail::VideoBackend* backend;
    {
        std::lock_guard lock(state.mutex);
        // Stored even when there is no backend yet, so present_vsync() reports the wish either
        // way.
        state.vsync = on;
        backend = state.backend.get();
    }
    if (backend) backend->set_vsync(on);
}

bool present_vsync() {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    return state.vsync;
}

bool last_presented_frame(WindowId window, Frame& frame) {
    auto& state = video_state();
    detail::FrameReader reader;
    {
        std::lock_guard lock(state.mutex);
        auto it = state.windows.find(window);
        if (it == state.windows.end() || it->second.frame_count == 0) return false;
        // Copied so that it can run without the mutex and stays valid if set_frame_reader()
        // replaces it meanwhile.
        reader = it->second.frame_reader;
    }
    if (reader) {
        // A render device draws in the window: its frame is read back now, on its thread.
        Frame read;
        // Read into a local frame first, so a failed read leaves the caller's frame as it was.
        if (!reader(read.argb, read.width, read.height)) return false;
        frame = std::move(read);
        return true;
    }
    std::lock_guard lock(state.mutex);
    // The mutex was free since the first look-up, so the window and its count are checked again.
    auto it = state.windows.find(window);
    if (it == state.windows.end() || it->second.frame_count == 0 || !it->second.frame_kept) return false;
    const detail::WindowRecord& record = it->second;
    frame.width = record.frame_width;
    frame.height = record.frame_height;
    // clear() keeps the capacity, so a caller that passes the same Frame each time avoids a new
    // allocation.
    frame.argb.clear();
    const std::size_t count = static_cast<std::size_t>(frame.width) * frame.height;
    const PixelConverter converter(record.frame_format);
    const int pitch = frame.width * 4;
    if (record.frame_format.bytes_per_pixel() == 4 && record.frame_pitch % 4 == 0) {
        // The kept rows are copied word for word, then each pixel is turned into ARGB where it
        // lies: a frame-sized vector filled with zeros first cost as much again.
        const std::size_t row_words = static_cast<std::size_t>(record.frame_pitch) / 4;
        frame.argb.reserve(count);
        for (int y = 0; y < frame.height; ++y) {
            // Rows are addressed in words, which is why the pitch must divide by 4: a pitch of
            // 2560 makes 640 words, and row 2 starts at word 1280.
            const auto row = record.frame.begin() + static_cast<std::ptrdiff_t>(row_words * static_cast<std::size_t>(y));
            frame.argb.insert(frame.argb.end(), row, row + frame.width);
        }
        converter.to_argb(reinterpret_cast<const std::uint8_t*>(frame.argb.data()), pitch, frame.width, frame.height,
                          frame.argb.data(), pitch);
    } else {
        // Two-byte pixels grow to four, so they cannot be converted in place and need a target of
        // full size first.
        frame.argb.resize(count);
        converter.to_argb(record.frame_bytes(), record.frame_pitch, frame.width, frame.height, frame.argb.data(), pitch);
    }
    return true;
}

std::optional<Frame> last_presented_frame(WindowId window) {
    Frame frame;
    if (!last_presented_frame(window, frame)) return std::nullopt;
    return frame;
}

std::uint64_t presented_frame_count(WindowId window) {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    auto it = state.windows.find(window);
    return it == state.windows.end() ? 0 : it->second.frame_count;
}

std::optional<Frame> read_window_pixels(WindowId window) {
    auto& state = video_state();
    detail::VideoBackend* backend;
    std::vector<std::uint32_t> kept;
    detail::FrameView last;
    {
        std::lock_guard lock(state.mutex);
        auto it = state.windows.find(window);
        if (!state.backend || it == state.windows.end() || it->second.frame_count == 0) return std::nullopt;
        backend = state.backend.get();
        last = it->second.frame_view();
        // The view points into the record, which another present() could overwrite once the lock
        // ends, so the pixels are copied and the view is aimed at the copy. With no kept frame,
        // bits stays null and the backend gets the view like that.
        if (last.bits != nullptr) {
            kept = it->second.frame;
            last.bits = reinterpret_cast<const std::uint8_t*>(kept.data());
        }
    }
    Frame frame;
    // A read that succeeds but reports no width counts as a failure too.
    if (!backend->read_window_pixels(window, last, frame.width, frame.height, frame.argb) || frame.width <= 0)
        return std::nullopt;
    return frame;
}

}  // namespace platform
