#pragma once
// Builds pak archives: the files are stored under backslash-separated names, in the order
// they were added, and every byte of the result is scrambled as the reader expects.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lumo {

struct PakWriterEntry {
    std::string name;              // as stored: backslash-separated, case kept
    std::vector<std::uint8_t> data;
    std::uint64_t fileTime = 0;    // FILETIME
};

class PakWriter {
public:
    // Adds one file. '/' in the name becomes '\'. Refused (false, with ErrorText) when the
    // stored name could not be opened by itself, is longer than 255 bytes, collides with an
    // earlier name regardless of case, or the data is larger than a signed 32-bit size.
    bool AddFile(std::string_view name, std::vector<std::uint8_t> data, std::uint64_t fileTime = 0);

    // Adds every file under a folder, in name order, named by its path relative to the folder.
    // Stops at the first file it cannot read or store.
    bool AddFolder(std::string_view folder);

    // The archive's bytes.
    std::vector<std::uint8_t> Build() const;
    // Writes the archive safely (temporary file, then renamed over the old one).
    bool Write(std::string_view path);

    const std::vector<PakWriterEntry>& Entries() const { return entries_; }
    const std::string& ErrorText() const { return error_; }

private:
    bool AddFolderLevel(const std::string& systemFolder, const std::string& prefix);
    bool Fail(std::string text);

    std::vector<PakWriterEntry> entries_;
    std::vector<std::string> keys_;  // sorted upper-case keys of the stored names
    std::string error_;
};

}  // namespace Lumo
