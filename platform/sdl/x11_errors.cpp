#include "platform/sdl/x11_errors.h"

#include <unistd.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <algorithm>
#include <csetjmp>

#include <atomic>
#include <mutex>

#include "platform/forked_children.h"

namespace platform::detail::x11 {

namespace {

std::mutex losses_mutex;
Losses noted;
std::atomic<bool> installed{false};
std::atomic<bool> lost{false};
XErrorHandler previous_error_handler = nullptr;
XIOErrorHandler previous_io_handler = nullptr;
Display* connection = nullptr;

std::atomic<std::uint64_t> error_count{0};

int on_error(Display*, XErrorEvent* error) {
    ++error_count;
    // A window destroyed behind SDL's back shows up as BadWindow or BadDrawable on the next
    // request that names it: the window no longer exists. Any other error (an extension
    // refusing a request, a bad match) says nothing of that; the request failed and the
    // program goes on.
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        std::lock_guard lock(losses_mutex);
        if (noted.missing.size() < 64) noted.missing.push_back(error->resourceid);
    }
    return 0;
}

// Held by the thread inside a guarded operation.
std::mutex guard_mutex;
// Where a guarded operation of this thread resumes when the connection breaks inside it.
thread_local sigjmp_buf* resume_point = nullptr;

// Called for a break of any of SDL's connections (it has a second one for waking its event
// loop from other threads). A guarded operation is left at once: what it was waiting for
// never comes, and on the second connection Xlib would end the process after this returns.
int on_io_error(Display* display) {
    // A message box's process draws on a connection of its own: without the program's main
    // loop to end it, Xlib would exit it through the program's exit handlers and destructors.
    if (platform::detail::in_box_process()) ::_exit(1);
    lost = true;
    {
        std::lock_guard lock(losses_mutex);
        noted.connection_lost = true;
    }
    // Before calling here Xlib gives the connection's user lock (XLockDisplay) to this thread,
    // for a program that exits from its handlers. This one lives on: kept, the lock would make
    // any other thread's next call on the connection wait for ever (the thread waiting for a
    // message box, once the box's watch has met the loss). Every call fails at once now.
    XUnlockDisplay(display);
    if (sigjmp_buf* point = resume_point) siglongjmp(*point, 1);
    return 0;
}

// Returning from here keeps the process alive; Xlib fails every later request on the dead
// connection without waiting, so the program can close its windows and save its files.
void on_io_error_exit(Display*, void*) {}

// Runs the operation with the guard's lock held (taken by the caller); the lock is let go
// here on either way out, as nothing between this frame and the jump unwinds.
bool run_guarded(void (*operation)(void*), void* context) {
    sigjmp_buf point;
    if (sigsetjmp(point, 0) != 0) {
        resume_point = nullptr;
        guard_mutex.unlock();
        return false;
    }
    resume_point = &point;
    operation(context);
    resume_point = nullptr;
    guard_mutex.unlock();
    return !lost;
}

// Runs an operation that never waits on the X server, unless a guarded one runs or the
// connection is lost (false then). A loss met inside it is noted and the operation runs on to
// its end, never with the guard's jump, which would leave Xlib's frames, and the locks they
// hold, behind. Only for SDL's own connection, whose loss Xlib survives (watch_connection).
template <typename Operation>
bool looked_at_if_free(Operation&& operation) {
    // A thread inside a guarded operation holds the guard already.
    if (lost || resume_point != nullptr || !guard_mutex.try_lock()) return false;
    if (!lost) operation();
    guard_mutex.unlock();
    return !lost;
}

// What a close probe looks for in the queue, and whether it saw it.
struct CloseSearch {
    Atom protocols = None;
    Atom delete_window = None;
    const std::vector<std::uint64_t>* windows = nullptr;
    bool found = false;
};

// Called by Xlib for each queued event with the connection locked: no Xlib call here. Always
// "no match", so that every event stays in the queue.
Bool note_close_request(Display*, XEvent* event, XPointer argument) {
    auto* search = reinterpret_cast<CloseSearch*>(argument);
    const XClientMessageEvent& message = event->xclient;
    if (event->type == ClientMessage && message.message_type == search->protocols && message.format == 32 &&
        static_cast<Atom>(message.data.l[0]) == search->delete_window &&
        std::find(search->windows->begin(), search->windows->end(), message.window) != search->windows->end())
        search->found = true;
    return False;
}

}  // namespace

std::function<bool()> close_probe(std::vector<std::uint64_t> windows) {
    Display* display = connection;
    if (!installed || !display || windows.empty()) return {};
    Atom protocols = None;
    Atom delete_window = None;
    // SDL named both atoms when it made the windows, so Xlib answers from its own cache.
    if (!guarded([&] {
            protocols = XInternAtom(display, "WM_PROTOCOLS", True);
            delete_window = XInternAtom(display, "WM_DELETE_WINDOW", True);
        }) ||
        protocols == None || delete_window == None)
        return {};
    return [display, protocols, delete_window, windows = std::move(windows)] {
        CloseSearch search;
        search.protocols = protocols;
        search.delete_window = delete_window;
        search.windows = &windows;
        // Reads what has arrived without waiting for more. A loss met here is not jumped out
        // of: Xlib holds the connection's lock for the whole XCheckIfEvent (the predicate runs
        // inside it), and a jump would leave it held for good, so that the next call of the
        // thread waiting for the box (SDL raising the program's window once the box has gone)
        // would wait for ever. The call returns by itself, as every call does on a lost
        // connection (see on_io_error_exit).
        looked_at_if_free([&] {
            XEvent event;
            XCheckIfEvent(display, &event, note_close_request, reinterpret_cast<XPointer>(&search));
        });
        // A lost connection closes the program as a close request does: the box goes with it.
        return search.found || lost;
    };
}

std::uint64_t window_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

void install_error_handlers() {
    if (installed.exchange(true)) return;
    // Each connection locked for the thread that uses it (libX11 does this by itself since
    // 1.8): a close probe reads SDL's connection from the thread that watches a message box.
    XInitThreads();
    lost = false;
    take_losses();
    previous_error_handler = XSetErrorHandler(on_error);
    previous_io_handler = XSetIOErrorHandler(on_io_error);
}

void watch_connection(SDL_Window* window) {
    if (!installed || connection) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    connection = info.info.x11.display;
    XSetIOErrorExitHandler(connection, on_io_error_exit, nullptr);
}

void drain_errors() {
    if (installed && connection && !lost) XSync(connection, False);
}

bool connection_lost() { return lost; }

std::uint64_t errors_seen() { return error_count; }

bool guarded(void (*operation)(void*), void* context) {
    if (lost) return false;
    // A guarded operation inside another one (SDL calling back into the backend) runs as
    // part of the outer one.
    if (resume_point != nullptr) {
        operation(context);
        return !lost;
    }
    guard_mutex.lock();
    if (lost) {
        guard_mutex.unlock();
        return false;
    }
    return run_guarded(operation, context);
}

bool guarded_if_free(void (*operation)(void*), void* context) {
    if (lost) return false;
    if (resume_point != nullptr) {
        operation(context);
        return !lost;
    }
    if (!guard_mutex.try_lock()) return false;
    if (lost) {
        guard_mutex.unlock();
        return false;
    }
    return run_guarded(operation, context);
}

void remove_error_handlers() {
    if (!installed.exchange(false)) return;
    connection = nullptr;
    // SDL has put back the handler it found when its video started (ours); one that is not
    // ours any more stays.
    const XErrorHandler current = XSetErrorHandler(previous_error_handler);
    if (current != on_error) XSetErrorHandler(current);
    XSetIOErrorHandler(previous_io_handler);
}

Losses take_losses() {
    std::lock_guard lock(losses_mutex);
    Losses out = std::move(noted);
    noted = Losses{};
    return out;
}

}  // namespace platform::detail::x11
