#pragma once
// Opening web pages and files with the desktop's handler (xdg-open, started with an argument
// vector, never through a shell). Only http/https addresses and existing local files are
// opened; anything else is refused with false.
#include <functional>
#include <string_view>

namespace platform {

bool open_url(std::string_view url);
bool open_file(std::string_view path);

// Tests install a hook that receives the target instead of starting a program; the hook's
// result is returned. An empty function restores the real launcher.
void set_shell_open_hook(std::function<bool(std::string_view target)> hook);

}  // namespace platform
