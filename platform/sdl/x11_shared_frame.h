#pragma once
// A window's frame in memory the X server shares (MIT-SHM): the program draws into it, and
// showing it is one request to the server, without a copy on the program's side. SDL's own
// window surface works the same way, but SDL owns that memory and frees it when the window
// changes size; this frame belongs to whoever holds it, for as long as they do.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/geometry.h"
#include "platform/pixel_format.h"

struct SDL_Window;

namespace platform::detail::x11 {

class SharedFrame {
public:
    // A zeroed frame of width x height pixels, `pitch` bytes a row, for the window; null when
    // SDL does not run on X11, the server shares no memory with the program (a remote
    // display), or the window's pixels are not laid out as `format` (32-bit pixels only).
    static std::shared_ptr<SharedFrame> make(SDL_Window* window, int width, int height, int pitch,
                                             const PixelFormat& format);
    ~SharedFrame();
    SharedFrame(const SharedFrame&) = delete;
    SharedFrame& operator=(const SharedFrame&) = delete;

    std::uint8_t* bits() const { return bits_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Shows the parts of the frame at the same place in the window, and waits until the server
    // has taken them (the program may draw into the frame again then). False once the window
    // or the server is gone.
    bool show(const Rect* parts, std::size_t count);
    // The server lets go of the memory now (the window goes, or the connection); the memory
    // stays the holder's, and show() fails from now on.
    void release_server_side();

private:
    SharedFrame() = default;

    void* display_ = nullptr;
    unsigned long window_ = 0;
    void* gc_ = nullptr;
    void* image_ = nullptr;
    void* segment_ = nullptr;
    std::uint8_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool attached_ = false;
};

// The window's pixels as the X server has them, as opaque ARGB; false when they cannot be read.
bool read_window(SDL_Window* window, int& width, int& height, std::vector<std::uint32_t>& argb);

}  // namespace platform::detail::x11
