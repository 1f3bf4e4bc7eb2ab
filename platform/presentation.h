#pragma once
// Showing a surface in a window. The frame is scaled to the client area with its aspect kept
// (black bars fill the rest; nearest pixel at whole-number scales, smooth otherwise). With the
// SDL backend it goes through a streaming texture and the renderer (which waits for the
// vertical blank when vsync is on); headless, nothing is shown. The last frame of each window
// can be read back only while frames are kept (keep_presented_frames): each present then
// copies the pixels in the surface's own format, and the conversion to ARGB waits until a
// frame is read. Otherwise a present copies nothing for a read-back.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/geometry.h"
#include "platform/surface.h"
#include "platform/window_messages.h"

namespace platform {

// 32-bit pixels 0xAARRGGBB (alpha always 0xFF), rows top to bottom, width * height values.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;

    std::uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

// Shows the surface in the window. false for an unknown window, a lost surface or a surface
// that is locked (the caller must unlock before presenting), or when the renderer fails.
// `changed` may name the parts of the surface that differ from the frame the window presented
// last (the rest must be unchanged); only they are copied and uploaded. Empty means the whole
// surface, as does a surface of another size or format than the last frame's.
bool present(WindowId window, const Surface& surface, std::span<const Rect> changed = {});

// Whether each present keeps a copy of the frame for last_presented_frame and
// read_window_pixels (for every window, from the next present on). Off when the video starts,
// unless the environment variable HARVORA_KEEP_FRAMES is "1" (the test programs set it).
void keep_presented_frames(bool on);
bool presented_frames_kept();

// Whether presenting waits for the vertical blank (from now on, for every window).
void set_present_vsync(bool on);
bool present_vsync();

// The last frame presented to the window at the surface's own size (nothing unless it was
// kept, or a render device draws in the window), and how many frames the window has presented.
std::optional<Frame> last_presented_frame(WindowId window);
// The same into a frame of the caller's, whose memory is used again: for reading every frame
// of a long run. false, the frame as it was, when there is none.
bool last_presented_frame(WindowId window, Frame& frame);
std::uint64_t presented_frame_count(WindowId window);

// What the window's client area shows now: the last frame scaled into it. SDL reads the
// renderer's pixels back; headless scales the kept frame (nearest pixel). nothing when the
// window has not presented yet, or headless when its last frame was not kept.
std::optional<Frame> read_window_pixels(WindowId window);

// Where a frame of frame_size lands in a client area of client_size: the largest centred
// rectangle with the frame's aspect (integer arithmetic, rounding down).
Rect letterbox_rect(Size frame_size, Size client_size);

}  // namespace platform
