#pragma once
// Which window system runs: SDL (a real display) or headless (windows in memory, input
// injected by tests, frames kept for reading back). Everything in window.h, message_pump.h,
// presentation.h, cursor.h and clipboard.h goes to the backend chosen here.
#include <optional>

namespace platform {

enum class Backend { Sdl, Headless };

// Starts the window system on the main thread. Without a choice the backend is headless when
// HARVORA_HEADLESS=1 is set, when neither DISPLAY nor WAYLAND_DISPLAY is set, or when SDL
// cannot start its video; otherwise SDL. An explicit choice is taken as it is: false when SDL
// was asked for and cannot start. While started, a second call succeeds only for the running
// backend; to switch, stop first. Also installs the SIGINT/SIGTERM handling that turns those
// signals into a close message (see message_pump.h).
bool start_video(std::optional<Backend> choice = std::nullopt);

// Destroys every window (each gets msg::Destroy), timer, queued message and cursor, and shuts
// the backend down. Nothing happens when the video is not started.
void stop_video();

bool video_started();

// The running backend; starts the automatic choice when nothing runs yet.
Backend video_backend();
inline bool running_headless() { return video_backend() == Backend::Headless; }

// "sdl" or "headless".
const char* backend_name(Backend backend);

// The automatic choice's environment test alone (no SDL start): true when HARVORA_HEADLESS=1
// or no display variable is set. Used where a dialog must be shown before any window exists.
bool headless_requested_by_environment();
// True when HARVORA_HEADLESS=1 asks for the headless backend (not merely a missing display).
bool headless_forced_by_environment();

// A test hook, off unless a test turns it on: when the SDL video stops, every shared library
// loaded then (the window system's among them) stays mapped until the process ends, so the
// allocations those libraries keep still belong to them when a leak checker looks at exit.
void pin_libraries_at_video_stop(bool on);

}  // namespace platform
