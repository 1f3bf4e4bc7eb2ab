// harvora_pak: packs a folder into a pak archive.
//
//     harvora_pak <folder> <archive>
//
// Every file under the folder is stored under its path relative to the folder, with
// backslashes between the components. Names the archive cannot hold (too long, differing
// from another only in case, ...) stop the run with a message and write nothing, and so
// does an archive that would lie inside the folder.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> <archive>\n", argc > 0 ? argv[0] : "harvora_pak");
        return 2;
    }
    if (LiesInside(argv[1], argv[2])) {
        std::fprintf(stderr, "harvora_pak: the archive %s lies inside the folder %s it packs\n", argv[2], argv[1]);
        return 1;
    }
    Lumo::PakWriter writer;
    if (!writer.AddFolder(argv[1])) {
        std::fprintf(stderr, "harvora_pak: %s\n", writer.ErrorText().c_str());
        return 1;
    }
    if (!writer.Write(argv[2])) {
        std::fprintf(stderr, "harvora_pak: %s\n", writer.ErrorText().c_str());
        return 1;
    }
    std::size_t total = 0;
    for (const Lumo::PakWriterEntry& entry : writer.Entries()) {
        std::printf("%10zu  %s\n", entry.data.size(), entry.name.c_str());
        total += entry.data.size();
    }
    std::printf("%s: %zu files, %zu bytes of data\n", argv[2], writer.Entries().size(), total);
    return 0;
}
