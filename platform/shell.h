#pragma once
// Opening web pages and files with the desktop's handler (xdg-open, started with an argument
// vector, never through a shell). Only http/https addresses and existing local files are
// opened; anything else is refused with false.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

bool open_url(std::string_view url);
bool open_file(std::string_view path);

// Tests install a hook that receives the target instead of starting a program; the hook's
// result is returned. An empty function restores the real launcher.
void set_shell_open_hook(std::function<bool(std::string_view target)> hook);

// Starts the program file with the arguments (an argument vector, no shell, no search of the
// PATH) and waits for it to end. Its exit code; nothing when it could not be started or a
// signal ended it.
std::optional<int> run_program(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace platform
