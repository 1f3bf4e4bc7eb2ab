// harvora_pak: packs a folder into a pak archive.
//
//     harvora_pak <folder> <archive>
//
// Every file under the folder is stored under its path relative to the folder, with
// backslashes between the components. Names the archive cannot hold (too long, differing
// from another only in case, ...) stop the run with a message and write nothing.
#include <cstdio>
#include <string>

#include "framework/media/PakWriter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> <archive>\n", argc > 0 ? argv[0] : "harvora_pak");
        return 2;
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
