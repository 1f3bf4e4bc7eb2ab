#pragma once
// SIGINT and SIGTERM as a request to close the program's window. Only the platform layer
// includes this; message_pump.h describes the behaviour.
namespace platform::detail {

// Installs the handlers (keeping the previous ones); uninstall puts those back.
void install_close_signals();
void uninstall_close_signals();

// True once for each signal received since the last call.
bool take_close_request();
// Whether a request waits, without taking it.
bool close_request_pending();

// See platform::end_process_on_close_signal() and platform::set_close_signal_exit_code().
void end_on_close_signal();
void set_exit_code_at_once(int code);

// A safe file replacement runs from the first to the second call: a close signal that would
// end the process meanwhile ends it when the last one running has finished, so that no
// temporary file is left behind.
void file_replacement_started();
void file_replacement_ended();

// A write to a connection whose other end is gone (the window system's, killed or dead) is to
// fail with EPIPE, which the connection's own error handling takes as the loss it is, rather
// than end the process by SIGPIPE before it could save anything. Programs the process starts
// get the default action back (shell.cpp).
void ignore_broken_pipe_signal();

// A box watch runs from the first to the second call (box_close_watch.h). Meanwhile a signal
// that ends the process leaves the end to the watch, which ends the box's processes first: a
// box whose process was forked or started by the program does not outlive it. A watch that
// stops with an end left to it carries the end out itself.
void box_watch_started();
void box_watch_ended();
// The end left to the watch: 0 none, -1 exit with code 0, else the signal whose default
// action ends the process; end_process_now carries it out.
int process_end_waiting();
[[noreturn]] void end_process_now(int how);

}  // namespace platform::detail
