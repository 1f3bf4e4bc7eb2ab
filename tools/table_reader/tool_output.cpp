/*
 * Writes an output in order: folder, file, then removal of the backup, which is reached only after
 * a successful write.
 */
#include "tools/table_reader/tool_output.h"

#include "platform/files.h"

namespace harvora::tools {

bool MakeOutputFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // A bare name or a file directly under the root needs no folder made.
    return slash == std::string::npos || slash == 0 || platform::make_directories(path.substr(0, slash));
}

void DropBackup(const std::string& path) {
    if (platform::exists(path + ".bak")) platform::remove_file(path + ".bak");
}

bool WriteOutput(const std::string& path, std::string_view bytes) {
    if (!MakeOutputFolder(path) || !platform::write_file_atomic(path, bytes)) return false;
    DropBackup(path);
    return true;
}

}  // namespace harvora::tools
