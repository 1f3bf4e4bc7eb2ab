#pragma once
// SIGINT and SIGTERM as a request to close the program's window. Only the platform layer
// includes this; message_pump.h describes the behaviour.
namespace platform::detail {

// Installs the handlers (keeping the previous ones); uninstall puts those back.
void install_close_signals();
void uninstall_close_signals();

// True once for each signal received since the last call.
bool take_close_request();

// See platform::end_process_on_close_signal().
void end_on_close_signal();

}  // namespace platform::detail
