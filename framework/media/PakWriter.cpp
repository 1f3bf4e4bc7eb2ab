/*
 * Collects named files in memory and turns them into one scrambled archive. AddFolder walks a tree
 * and hands its regular files to AddFile, which checks the name, rejects duplicates through the
 * sorted keys_ and appends an entry. Build writes a header, a directory of records and then the
 * data in the same entry order, because the records carry sizes but no offsets. Write saves what
 * Build returns. A refused call leaves its reason in error_ through Fail, and the entries added
 * before it stay.
 */
#include "framework/media/PakWriter.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "framework/base/StringUtils.h"
#include "framework/media/PakInterface.h"
#include "platform/files.h"

namespace Lumo {

namespace {

// Why a stored name could not be opened again, or empty when it can.
std::string NameProblem(const std::string& name) {
    if (name.empty()) return "empty name";
    // Build stores the length in a single byte, so 255 is the largest value it can write.
    if (name.size() > 255) return "name longer than 255 bytes";
    if (name.find('\0') != std::string::npos) return "name holds a zero byte";
    if (name.size() >= 2 && name[1] == ':') return "name looks like a drive path";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find('\\', start);
        const std::string_view component =
            std::string_view(name).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (component.empty()) return "empty path component";
        if (component == "." || component.substr(0, 2) == "..") return "path component starting with a dot";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Compared in upper case: a name passes only when normalizing it changes nothing but its case.
    if (PakInterface::NormalizeArchivePath(name) != StringToUpper(name)) return "name does not open itself";
    return {};
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

bool PakWriter::Fail(std::string text) {
    error_ = std::move(text);
    return false;
}

bool PakWriter::AddFile(std::string_view name, std::vector<std::uint8_t> data, std::uint64_t fileTime) {
    std::string stored(name);
    std::replace(stored.begin(), stored.end(), '/', '\\');
    if (std::string problem = NameProblem(stored); !problem.empty())
        return Fail("cannot store \"" + stored + "\": " + problem);
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return Fail("cannot store \"" + stored + "\": larger than 2 GiB");
    const std::string key = StringToUpper(stored);
    // keys_ is kept sorted, so one search finds both a duplicate and the place to insert.
    // "Maps/a.txt" and "maps/A.TXT" share the key "MAPS\A.TXT", and the second is refused.
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
    if (at != keys_.end() && *at == key) return Fail("cannot store \"" + stored + "\": another name differs only in case");
    keys_.insert(at, key);
    entries_.push_back(PakWriterEntry{std::move(stored), std::move(data), fileTime});
    return true;
}

bool PakWriter::AddFolderLevel(const std::string& systemFolder, const std::string& prefix) {
    std::vector<platform::DirectoryEntry> listing;
    if (!platform::list_directory(systemFolder + "/*", listing)) return Fail("cannot list " + systemFolder);
    // Sorting makes the archive's order independent of the order in which the system lists a
    // folder.
    std::sort(listing.begin(), listing.end(),
              [](const platform::DirectoryEntry& a, const platform::DirectoryEntry& b) { return a.name < b.name; });
    for (const platform::DirectoryEntry& entry : listing) {
        if (entry.is_symlink) continue;  // an archive holds the tree's own files only
        const std::string systemPath = systemFolder + "/" + entry.name;
        const std::string name = prefix.empty() ? entry.name : prefix + "\\" + entry.name;
        if (entry.is_directory) {
            if (!AddFolderLevel(systemPath, name)) return false;
            continue;
        }
        const std::optional<platform::FileInfo> info = platform::file_info(systemPath);
        if (!info) return Fail("cannot read " + systemPath);
        // Pipes, sockets and devices are no content (reading a pipe would wait for a writer).
        if (!info->is_regular) continue;
        std::optional<std::vector<std::uint8_t>> bytes = platform::read_file(systemPath);
        if (!bytes) return Fail("cannot read " + systemPath);
        std::uint64_t fileTime = 0;
        // Unix seconds become 100-nanosecond ticks counted from 1601: one second past 1970 gives
        // kFileTimeUnixEpoch + 10000000. A time of zero or below is stored as 0.
        if (info->modified_time > 0)
            fileTime = static_cast<std::uint64_t>(info->modified_time) * 10000000ULL + kFileTimeUnixEpoch;
        if (!AddFile(name, std::move(*bytes), fileTime)) return false;
    }
    return true;
}

bool PakWriter::AddFolder(std::string_view folder) {
    std::string systemFolder = platform::to_system_path(folder);
    while (systemFolder.size() > 1 && systemFolder.back() == '/') systemFolder.pop_back();
    if (!platform::is_directory(systemFolder)) return Fail("not a folder: " + systemFolder);
    return AddFolderLevel(systemFolder, "");
}

std::vector<std::uint8_t> PakWriter::Build() const {
    std::vector<std::uint8_t> out;
    std::size_t total = 16;
    // A record takes 14 bytes besides its name: flags 1, name length 1, size 4 and time 8. The
    // header and end mark need 9 of the 16, so the vector does not grow again.
    for (const PakWriterEntry& entry : entries_) total += 14 + entry.name.size() + entry.data.size();
    out.reserve(total);
    PutU32(out, kPakMagic);
    PutU32(out, kPakVersion);
    for (const PakWriterEntry& entry : entries_) {
        out.push_back(0);  // flags: a record
        out.push_back(static_cast<std::uint8_t>(entry.name.size()));
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        PutU32(out, static_cast<std::uint32_t>(entry.data.size()));
        // The 64-bit time goes out as two words, the low half first.
        PutU32(out, static_cast<std::uint32_t>(entry.fileTime));
        PutU32(out, static_cast<std::uint32_t>(entry.fileTime >> 32));
    }
    out.push_back(kPakEndOfDirectory);
    for (const PakWriterEntry& entry : entries_) out.insert(out.end(), entry.data.begin(), entry.data.end());
    // Runs last so that the header, directory and data are all covered; applying the same XOR
    // again restores them.
    for (std::uint8_t& byte : out) byte ^= kPakScrambleKey;
    return out;
}

bool PakWriter::Write(std::string_view path) {
    const std::vector<std::uint8_t> bytes = Build();
    if (!platform::write_file_atomic(path, bytes.data(), bytes.size())) return Fail("cannot write " + std::string(path));
    return true;
}

}  // namespace Lumo
