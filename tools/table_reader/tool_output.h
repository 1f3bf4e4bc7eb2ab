#pragma once
// How the content tools write their outputs. A build output is made again from its sources
// whenever it is needed, so the backup the safe writers keep beside a replaced file would
// only be a stray file in the stage tree (and would be packed): it is dropped.
#include <string>
#include <string_view>

namespace harvora::tools {

// Writes the whole file safely (temporary file, then renamed), making its folders first,
// and drops the backup of the old file. False when it could not be written; the old file
// then stays as it was.
bool WriteOutput(const std::string& path, std::string_view bytes);

// Makes the folders an output will be written into.
bool MakeOutputFolder(const std::string& path);

// Drops the backup a framework writer (PNG, JPEG, archive) kept beside the output.
void DropBackup(const std::string& path);

}  // namespace harvora::tools
