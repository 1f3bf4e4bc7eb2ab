#pragma once
// The message queue of the main thread. Input and window events become message records (see
// input_translator.h) in the order they happened; posted messages join the same queue (events
// of the window system are gathered when the queue is read, so a message posted before that
// comes first). msg::Paint (one per window, however often it was asked for) and then
// msg::Timer come only when no other message waits, so a window repaints once its input is
// handled. dispatch_message()
// hands a record to its window's procedure.
//
// SIGINT and SIGTERM (while the video runs) arrive as msg::Close for the active window (else
// the first visible one, else the oldest). A second signal before the first was taken, or a
// signal while no window exists, ends the process the default way. A SIGINT that was ignored
// when the video started stays ignored. Once the program is shutting down with its files
// saved (end_process_on_close_signal()), a signal ends the process at once with code 0. A
// message box of the window system open then (its process) ends with it.
#include <cstdint>
#include <string_view>

#include "platform/window_messages.h"

namespace platform {

// Takes (or with remove = false only reads) the next message without waiting. Call it on the
// main thread.
bool peek_message(Message& out, bool remove = true);

// What ends a wait_message() before its time: any message, or only those that are not timed.
// Timers and hover notices that fall due during an untimed wait are not lost: they wait in the
// queue for the next peek, so a loop that wakes on a schedule of its own takes them then
// instead of waking for each.
enum class WaitFor { AnyMessage, UntimedMessage };

// Waits until a message is waiting or timeout_ms have passed on platform::clock(); true when
// one is waiting. A message posted from another thread ends the wait.
bool wait_message(std::uint32_t timeout_ms, WaitFor what = WaitFor::AnyMessage);

// Calls the window procedure of message.window (the default procedure when it has none);
// 0 for a message to no window or to a window that no longer exists.
LResult dispatch_message(const Message& message);

// Takes and dispatches every waiting message; returns how many.
int pump_messages();

// Calls the window procedure at once (not queued).
LResult send_message(WindowId window, std::uint32_t code, WParam wparam = 0, LParam lparam = 0);

// Appends a message to the queue; safe from any thread. Window 0 posts a message to no window
// (peek_message returns it, dispatch ignores it). false for an unknown window or when the
// video is not started.
bool post_message(WindowId window, std::uint32_t code, WParam wparam = 0, LParam lparam = 0);

// The system's default handling, as far as callers rely on it: Alt+F4 (msg::SysKeyDown of
// vk::F4 with Alt held) sends msg::SysCommand with syscommand::Close, which sends msg::Close;
// syscommand::Minimize and syscommand::Restore minimise and restore; msg::QueryOpen and
// msg::QueryEndSession answer 1. Everything else: nothing, 0.
LResult default_window_proc(WindowId window, std::uint32_t code, WParam wparam, LParam lparam);

// A msg::Timer with wParam = timer_id every period_ms (at least 10) on platform::clock().
// Timer messages do not pile up: one that is late comes once, and the next is due a period
// after it was taken. Setting an existing id restarts it with the new period.
bool set_timer(WindowId window, std::uintptr_t timer_id, std::uint32_t period_ms);
bool kill_timer(WindowId window, std::uintptr_t timer_id);

// A message code of the program's own for a name: the same name gives the same code for the
// life of the process, different names different codes, all from 0xC000 up (below that lie
// the system's codes and msg::User's range). 0 for an empty name. Safe from any thread.
std::uint32_t register_window_message(std::string_view name);

// From now on (also after the video stops, until it starts again) SIGINT or SIGTERM ends the
// process at once with exit code 0, and one that came since the last pump does so now: the
// program is on its way out and has saved what it keeps, so a user who asks again is not kept
// waiting.
void end_process_on_close_signal();
// The exit code of that end: 0 unless set (a program whose run failed sets 1, so that a user
// who asks again while it shuts down does not turn the failure into a success).
void set_close_signal_exit_code(int code);

// Takes a close request (SIGINT, SIGTERM) that no message carries yet; true when one waited.
// For a program that closes already without its main loop (a failure ended it): the request
// that dismissed its box is then the close it carries out, not a further one that would end
// it at once once it has saved its settings.
bool take_pending_close_request();

// Tick count (platform::tick_count()) of the last keyboard or mouse input; the start of the
// video before any.
std::uint32_t last_input_tick();

}  // namespace platform
