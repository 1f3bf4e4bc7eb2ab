#pragma once
// What a process forked by the program, and running no program of its own, keeps of it, when
// it is made, and how long it lives. The window system's message box runs in such a process: SDL forks the
// thread that shows the box and draws the box in the copy (or starts a dialog program from
// it). A fork copies every descriptor, close-on-exec or not, and with them the locks they
// hold: a box process holding the single-instance lock's file kept every later start out for
// as long as the box was on the screen, even after the program itself had been killed. Only
// the platform layer includes this.
#include <mutex>

namespace platform::detail {

// The descriptor is closed in every process forked while it is registered, so that none
// holds what it stands for (a lock, a listening socket) beside the program. Register it
// before it is used and unregister it before it is closed. At most 16 at a time; false when
// all are taken (the descriptor is then kept by forked processes, as without this).
bool close_in_forked_children(int fd);
void unregister_from_forked_children(int fd);

// While one lives on a thread, a fork on that thread first takes the mutex, and lets it go
// in the program once the copy is made. A helper thread that holds the mutex whenever it is
// not waiting (a box's watch) is then never in the middle of its work when the copy is made:
// in an allocation or a library call, holding a lock of theirs, which the copy, whose one
// thread is the forking one, would wait for for ever once it needs it.
class HeldWhileForking {
public:
    explicit HeldWhileForking(std::mutex& helper_lock);
    ~HeldWhileForking();
    HeldWhileForking(const HeldWhileForking&) = delete;
    HeldWhileForking& operator=(const HeldWhileForking&) = delete;

private:
    std::mutex* outer_;
};

// While one lives, no message box's process is forked: a box shown meanwhile waits until every
// one has gone (five seconds at most), then its process is forked. One is held over a worker's library work that runs
// while the program shows boxes (opening the sound device loads and probes the sound system's
// libraries); it is made before the worker starts, so that a box shown at once waits for the
// work too, and it goes on the worker when the work is done. A box's process is a copy of the
// program that runs library code (SDL sets the locale there, opens a display connection and
// loads fonts): copied in the middle of such work, it would find the C library's locks that the
// worker held (the locale's, the dynamic loader's) taken for good, or what they guard half
// changed, and wait for ever or crash. The work must show no box itself.
class LibraryWork {
public:
    LibraryWork();
    ~LibraryWork();
    LibraryWork(const LibraryWork&) = delete;
    LibraryWork& operator=(const LibraryWork&) = delete;
};

// While one lives on a thread, every process that thread forks is a message box's: it ends
// with the thread (the kernel kills it when the thread ends, however the program ends, even
// by SIGKILL), and SIGINT and SIGTERM end it the default way instead of running the program's
// close handler in a copy that has no main loop to take the request. A crash there is the
// box's own: it ends the process by its signal without the program's crash report (crash.h).
class BoxProcessScope {
public:
    BoxProcessScope();
    ~BoxProcessScope();
    BoxProcessScope(const BoxProcessScope&) = delete;
    BoxProcessScope& operator=(const BoxProcessScope&) = delete;
};

// True in a message box's process (a fork made while a BoxProcessScope lived): it has no
// program to go back to, so what would end a program cleanly there (Xlib's exit after a lost
// connection, which runs the program's exit handlers and destructors) must end it at once.
bool in_box_process();

}  // namespace platform::detail
