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

// See platform::end_process_on_close_signal().
void end_on_close_signal();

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

}  // namespace platform::detail
