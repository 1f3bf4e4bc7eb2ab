#pragma once
// Runs a content tool as the build does (a separate process, with the leak suppressions of
// sanitizer builds) and collects its exit code and output.
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace tool_test {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs tool with arguments; its standard output and error, and its log (the in-house library's,
// in the per-user data folder), are kept in the temporary folder.
inline ToolRun RunTool(const std::string& tool, const test_support::TempFolder& temp,
                       const std::vector<std::string>& arguments) {
    // Built by appending: GCC 12 misreads "text" + string and string + "text" as copies out
    // of bounds.
    std::string suppressions = HARVORA_SOURCE_ROOT;
    suppressions += "/tests/lsan.supp";
    std::string command = "LSAN_OPTIONS=suppressions=";
    command += ShellQuoted(suppressions);
    command += " XDG_DATA_HOME=";
    command += ShellQuoted(temp.file("tool-data"));
    command += ' ';
    command += ShellQuoted(tool);
    for (const std::string& argument : arguments) {
        command += ' ';
        command += ShellQuoted(argument);
    }
    command += " >";
    command += ShellQuoted(temp.file("tool.out"));
    command += " 2>";
    command += ShellQuoted(temp.file("tool.err"));
    ToolRun run;
    const int status = std::system(command.c_str());
    if (status != -1 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = temp.read("tool.out");
    run.err = temp.read("tool.err");
    return run;
}

}  // namespace tool_test
