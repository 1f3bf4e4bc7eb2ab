/*
 * Wraps a writer passed in as a function between making the parent folder and removing the backup;
 * writing plain bytes is one such writer.
 */
#include "tools/tool_output/OutputFile.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace tool_output {

namespace {

bool MakeParentFolder(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return true;
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    return !error;
}

void DropBackup(const std::string& path) {
    std::error_code error;
    // The error is dropped on purpose: a missing backup is normal, and the output is already
    // written by then.
    std::filesystem::remove(path + ".bak", error);
}

}  // namespace

bool WriteOutputWith(const std::string& path, const std::function<bool(const std::string&)>& writer) {
    if (!MakeParentFolder(path) || !writer(path)) return false;
    DropBackup(path);
    return true;
}

bool WriteOutput(const std::string& path, std::string_view bytes) {
    return WriteOutputWith(path, [&](const std::string& target) { return platform::write_file_atomic(target, bytes); });
}

}  // namespace tool_output
