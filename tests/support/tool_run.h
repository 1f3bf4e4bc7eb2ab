#pragma once
// Runs a command-line tool as a user does, its output and errors captured in files of a
// temporary folder. Header-only, for the tests of the tools.
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace test_support {

struct ToolResult {
    int exitCode = -1;  // -1 when the tool did not end normally
    std::string out;
    std::string err;
};

inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline ToolResult RunToolIn(const TempFolder& temp, const std::string& tool, const std::vector<std::string>& arguments) {
    std::string command = ShellQuoted(tool);
    for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
    command += " >" + ShellQuoted(temp.file("tool.out")) + " 2>" + ShellQuoted(temp.file("tool.err"));
    ToolResult result;
    const int status = std::system(command.c_str());
    if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = temp.read("tool.out");
    result.err = temp.read("tool.err");
    return result;
}

}  // namespace test_support
