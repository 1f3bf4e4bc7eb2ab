/*
 * Shows a window's frame from memory that the program and the X server both map, and reads a
 * window's pixels back. make() sets up the image, the System V segment, the server's attachment
 * and the graphics context in that order, and the destructor undoes however much of it exists.
 * show() sends the parts and waits for the server; release_server_side() ends the server's share
 * early, while the pixels stay mapped until the destructor. The drawing and reading requests run
 * inside guarded(), which may end them without unwinding, so their results are kept outside the
 * lambdas.
 */
#include "platform/sdl/x11_shared_frame.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

#include "platform/sdl/x11_errors.h"

namespace platform::detail::x11 {

namespace {

bool x11_window(SDL_Window* window, Display*& display, ::Window& x_window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    x_window = info.info.x11.window;
    return display != nullptr && x_window != 0;
}

// Whether an image of the server's lays out its pixels as the frame does.
bool same_layout(const XImage& image, const PixelFormat& format) {
    // The masks describe a pixel as a number, so the byte order must match as well: with a red
    // mask of 0xFF0000, red is byte 2 of the pixel in LSBFirst order but byte 1 in MSBFirst.
    const bool little_endian = SDL_BYTEORDER == SDL_LIL_ENDIAN;
    return image.bits_per_pixel == 32 && format.bytes_per_pixel() == 4 &&
           image.byte_order == (little_endian ? LSBFirst : MSBFirst) && image.red_mask == format.red_mask &&
           image.green_mask == format.green_mask && image.blue_mask == format.blue_mask;
}

}  // namespace

std::shared_ptr<SharedFrame> SharedFrame::make(SDL_Window* window, int width, int height, int pitch,
                                               const PixelFormat& format) {
    Display* display = nullptr;
    ::Window x_window = 0;
    if (width <= 0 || height <= 0 || pitch % 4 != 0 || connection_lost() || !x11_window(window, display, x_window))
        return nullptr;
    std::shared_ptr<SharedFrame> frame(new SharedFrame());
    bool made = false;
    guarded([&] {
        if (!XShmQueryExtension(display)) return;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, x_window, &attributes)) return;
        auto* segment = new XShmSegmentInfo{};
        segment->shmid = -1;
        // Handed to the frame at once: if the connection breaks further down, the lambda's locals
        // are lost and only the frame can still free the record.
        frame->segment_ = segment;
        // As wide as the pitch holds pixels, so that its rows lie the pitch apart; only the
        // frame's own width is ever shown.
        XImage* image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                                        nullptr, segment, static_cast<unsigned>(pitch / 4), static_cast<unsigned>(height));
        if (image == nullptr) return;
        frame->image_ = image;
        // A pitch of 448 asks for 112 pixels a row; the image serves only if Xlib also puts its
        // rows 448 bytes apart, because the segment is sized as pitch times height.
        if (!same_layout(*image, format) || image->bytes_per_line != pitch) return;
        const std::size_t bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height);
        segment->shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (segment->shmid < 0) return;
        void* memory = shmat(segment->shmid, nullptr, 0);
        // The segment goes away with its last user, however the program ends.
        shmctl(segment->shmid, IPC_RMID, nullptr);
        if (memory == reinterpret_cast<void*>(-1)) return;
        frame->bits_ = static_cast<std::uint8_t*>(memory);
        image->data = static_cast<char*>(memory);
        segment->shmaddr = image->data;
        segment->readOnly = False;
        // A server that cannot reach the memory (another machine's) refuses the attachment;
        // the refusal arrives as an error once the server has answered.
        const std::uint64_t errors_before = errors_seen();
        // The segment is already marked for removal here; Linux still lets the server attach it by
        // its id while the program has it mapped.
        if (!XShmAttach(display, segment)) return;
        XSync(display, False);
        // Set before the count is compared: the count takes in errors of other requests too, so
        // the attachment may stand even when it rose, and the destructor must then detach it.
        frame->attached_ = true;
        if (errors_seen() != errors_before) return;
        frame->gc_ = XCreateGC(display, x_window, 0, nullptr);
        frame->display_ = display;
        frame->window_ = x_window;
        made = frame->gc_ != nullptr;
    });
    if (!made) {
        // The guarded call may have stopped before storing the display, and without it
        // release_server_side() would skip the detach.
        frame->display_ = display;
        return nullptr;  // the destructor lets go of whatever was made
    }
    frame->width_ = width;
    frame->height_ = height;
    return frame;
}

// The order matters: the detach reads the segment record, so the record goes last, and the server
// lets go before the memory is unmapped here.
SharedFrame::~SharedFrame() {
    release_server_side();
    if (auto* image = static_cast<XImage*>(image_)) {
        // The pixels and the segment record are not Xlib's to free.
        image->data = nullptr;
        image->obdata = nullptr;
        XDestroyImage(image);
    }
    if (bits_ != nullptr) shmdt(bits_);
    delete static_cast<XShmSegmentInfo*>(segment_);
}

bool SharedFrame::show(const Rect* parts, std::size_t count) {
    if (!attached_ || gc_ == nullptr) return false;
    auto* display = static_cast<Display*>(display_);
    auto* image = static_cast<XImage*>(image_);
    auto* gc = static_cast<GC>(gc_);
    return guarded([&] {
        for (std::size_t i = 0; i < count; ++i) {
            const Rect& p = parts[i];
            // False asks for no completion event; the sync after the loop does the waiting for all
            // parts together.
            XShmPutImage(display, window_, gc, image, p.x, p.y, p.x, p.y, static_cast<unsigned>(p.width),
                         static_cast<unsigned>(p.height), False);
        }
        // Once the server has answered it has copied the pixels: the next frame may be drawn.
        XSync(display, False);
    });
}

void SharedFrame::release_server_side() {
    if (!attached_) return;
    // Cleared before anything else, so that show() fails from here on and a second call, such as
    // the destructor's, does nothing, even if the connection breaks during the detach.
    attached_ = false;
    auto* display = static_cast<Display*>(display_);
    if (display == nullptr || connection_lost()) return;
    guarded([&] {
        if (gc_ != nullptr) XFreeGC(display, static_cast<GC>(gc_));
        XShmDetach(display, static_cast<XShmSegmentInfo*>(segment_));
        XSync(display, False);
    });
    gc_ = nullptr;
}

bool read_window(SDL_Window* window, int& width, int& height, std::vector<std::uint32_t>& argb) {
    Display* display = nullptr;
    ::Window x_window = 0;
    if (connection_lost() || !x11_window(window, display, x_window)) return false;
    bool read = false;
    guarded([&] {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, x_window, &attributes)) return;
        // The server refuses this for a window that is not viewable, for one; the image is then
        // null and the caller's width, height and pixels stay as they were.
        XImage* image = XGetImage(display, x_window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr) return;
        width = attributes.width;
        height = attributes.height;
        argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                // Moves a channel down to bit 0 and stretches it to 0..255. With a mask of 0xF800
                // the shift is 11 and the largest value 31, so 16 becomes 16 * 255 / 31 = 131. An
                // empty mask must return early, or the search for its lowest set bit would find
                // none.
                const auto channel = [p](unsigned long mask) -> std::uint32_t {
                    if (mask == 0) return 0;
                    int shift = 0;
                    while (((mask >> shift) & 1) == 0) ++shift;
                    return static_cast<std::uint32_t>(((p & mask) >> shift) * 255 / (mask >> shift));
                };
                argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                    0xFF000000u | channel(image->red_mask) << 16 | channel(image->green_mask) << 8 |
                    channel(image->blue_mask);
            }
        XDestroyImage(image);
        read = true;
    });
    return read;
}

}  // namespace platform::detail::x11
