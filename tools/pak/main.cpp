// harvora_pak: packs a folder into a pak archive.
//
//     harvora_pak [--quiet] [--only <list>] <folder> <archive>
//
// Every file under the folder is stored under its path relative to the folder, with
// backslashes between the components. Names the archive cannot hold (too long, differing
// from another only in case, ...) stop the run with a message and write nothing, and so
// does an archive that would lie inside the folder.
//
// Each entry keeps its file's modification time, unless SOURCE_DATE_EPOCH (seconds since
// 1970) is set: then every entry gets that time, so the same files give the same archive
// whenever they were made. --quiet leaves out the line per file.
//
// --only names a list of the files to pack, a path relative to the folder a line ('/' or
// '\\' between components): files of the folder the list leaves out are not packed (and are
// named on a line each, "left out: <name>"), so a file a build step no longer makes cannot
// reach the archive; a listed file the folder lacks stops the run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "framework/media/PakWriter.h"

namespace {

// True when the archive would be written inside the folder it packs: the next run would
// pack the old archive (and its backup) into the new one.
bool LiesInside(const char* folder, const char* archive) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::weakly_canonical(folder, error);
    if (error) return false;
    const std::filesystem::path target = std::filesystem::weakly_canonical(archive, error);
    if (error) return false;
    if (base.filename().empty()) base = base.parent_path();  // "dir/" names "dir"
    return std::mismatch(base.begin(), base.end(), target.begin(), target.end()).first == base.end();
}

// The entry time SOURCE_DATE_EPOCH asks for, as a FILETIME (100 ns steps since 1601); no
// value when it is not set. A value that is not a plain count of seconds is refused rather
// than packed with some other time.
constexpr std::uint64_t kFileTimeOfUnixEpoch = 116444736000000000ULL;
constexpr std::uint64_t kLatestEpochSecond = 253402300799ULL;  // 9999-12-31 23:59:59

bool FixedEntryTime(std::optional<std::uint64_t>& fileTime) {
    const char* text = std::getenv("SOURCE_DATE_EPOCH");
    if (text == nullptr) return true;
    const std::string_view digits(text);
    if (digits.empty() || digits.size() > 12 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        std::fprintf(stderr, "harvora_pak: SOURCE_DATE_EPOCH \"%s\" is not a number of seconds\n", text);
        return false;
    }
    const std::uint64_t seconds = std::strtoull(text, nullptr, 10);
    if (seconds > kLatestEpochSecond) {
        std::fprintf(stderr, "harvora_pak: SOURCE_DATE_EPOCH %s lies after the year 9999\n", text);
        return false;
    }
    fileTime = seconds * 10000000ULL + kFileTimeOfUnixEpoch;
    return true;
}

// The names of the list's lines as the archive names them (backslashes); false, with a
// message, when the list cannot be read.
bool ReadOnlyList(const char* path, std::set<std::string>& names) {
    std::ifstream list(path, std::ios::binary);
    if (!list) {
        std::fprintf(stderr, "harvora_pak: cannot read the list %s\n", path);
        return false;
    }
    std::string line;
    while (std::getline(list, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::replace(line.begin(), line.end(), '/', '\\');
        names.insert(line);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool quiet = false;
    if (argc > 1 && std::string_view(argv[1]) == "--quiet") {
        quiet = true;
        --argc;
        ++argv;
    }
    const char* onlyList = nullptr;
    if (argc > 2 && std::string_view(argv[1]) == "--only") {
        onlyList = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: harvora_pak [--quiet] [--only <list>] <folder> <archive>\n");
        return 2;
    }
    std::set<std::string> only;
    if (onlyList && !ReadOnlyList(onlyList, only)) return 1;
    std::optional<std::uint64_t> fixedTime;
    if (!FixedEntryTime(fixedTime)) return 2;
    if (LiesInside(argv[1], argv[2])) {
        std::fprintf(stderr, "harvora_pak: the archive %s lies inside the folder %s it packs\n", argv[2], argv[1]);
        return 1;
    }
    Lumo::PakWriter scanned;
    if (!scanned.AddFolder(argv[1])) {
        std::fprintf(stderr, "harvora_pak: %s\n", scanned.ErrorText().c_str());
        return 1;
    }
    Lumo::PakWriter chosen;
    if (fixedTime || onlyList) {
        std::set<std::string> missing = only;
        for (const Lumo::PakWriterEntry& entry : scanned.Entries()) {
            if (onlyList && !missing.erase(entry.name)) {
                std::printf("left out: %s\n", entry.name.c_str());
                continue;
            }
            chosen.AddFile(entry.name, entry.data, fixedTime.value_or(entry.fileTime));
        }
        if (onlyList && !missing.empty()) {
            std::fprintf(stderr, "harvora_pak: %s names %s, which is not in %s\n", onlyList, missing.begin()->c_str(), argv[1]);
            return 1;
        }
    }
    Lumo::PakWriter& writer = fixedTime || onlyList ? chosen : scanned;
    if (!writer.Write(argv[2])) {
        std::fprintf(stderr, "harvora_pak: %s\n", writer.ErrorText().c_str());
        return 1;
    }
    std::size_t total = 0;
    for (const Lumo::PakWriterEntry& entry : writer.Entries()) {
        if (!quiet) std::printf("%10zu  %s\n", entry.data.size(), entry.name.c_str());
        total += entry.data.size();
    }
    std::printf("%s: %zu files, %zu bytes of data\n", argv[2], writer.Entries().size(), total);
    return 0;
}
