#pragma once
// Build outputs of the content tools. Each is written whole through a temporary file, like
// every file of the project, but keeps no "<path>.bak": an output lies in a tree that is
// packed whole, where a backup would become a stray archive entry.
#include <functional>
#include <string>
#include <string_view>

namespace tool_output {

// Writes the bytes to path, making its folder first. False when anything fails.
bool WriteOutput(const std::string& path, std::string_view bytes);

// Runs a writer that replaces the file at path safely (the project's image writers), making
// the folder first and dropping the backup it leaves. False when the writer fails.
bool WriteOutputWith(const std::string& path, const std::function<bool(const std::string&)>& writer);

}  // namespace tool_output
