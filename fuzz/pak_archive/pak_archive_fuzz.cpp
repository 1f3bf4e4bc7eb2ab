// Fuzz target for pak archives: the input is mapped as an archive, every name the find
// operations report is opened and read with every reader, and no read may leave the entry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/media/PakInterface.h"
#include "fuzz/media_fuzz_file.h"

namespace {

void ReadEntry(Lumo::PakInterface& reader, const std::string& name) {
    Lumo::PakFilePtr file = reader.FOpen(name, "rb");
    if (!file || !file->entry) return;
    const long size = static_cast<long>(file->entry->size);
    std::vector<char> buffer(static_cast<std::size_t>(size) + 3);
    media_fuzz::Check(reader.FRead(buffer.data(), 1, buffer.size(), file.get()) == static_cast<std::size_t>(size),
                      "FRead reads the whole entry");
    media_fuzz::Check(reader.FEof(file.get()) != 0, "at the end after reading everything");
    reader.FSeek(file.get(), 0, SEEK_SET);
    long taken = 0;
    while (reader.FGetC(file.get()) != -1) ++taken;
    media_fuzz::Check(taken <= size, "FGetC stays inside the entry");
    reader.FSeek(file.get(), -3, SEEK_END);
    media_fuzz::Check(reader.FTell(file.get()) == (size >= 3 ? size - 3 : 0), "seeking from the end clamps");
    reader.FSeek(file.get(), 0, SEEK_SET);
    char line[17];
    while (reader.FGetS(line, sizeof line, file.get())) {
    }
    reader.FSeek(file.get(), 1, SEEK_SET);
    while (reader.FGetWC(file.get()) != 0xFFFF) {
    }
    reader.UnGetC('x', file.get());
}

void Walk(Lumo::PakInterface& reader, const std::string& folder, int depth) {
    Lumo::PakFindData data;
    Lumo::PakFindState* state = reader.FindFirstFile(folder + "*", data);
    if (!state) return;
    // Only the archive's names: the disk's names follow them.
    int reported = 0;
    while (!state->onDisk) {
        if (data.attributes & Lumo::kPakAttributeDirectory) {
            if (depth < 4) Walk(reader, folder + data.fileName + "\\", depth + 1);
        } else {
            ReadEntry(reader, folder + data.fileName);
        }
        if (++reported >= 1000 || !reader.FindNextFile(state, data)) break;
    }
    reader.FindClose(state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = media_fuzz::scratch().Write("input.pak", data, size);
    Lumo::PakInterface reader;
    reader.AddArchive(path);
    Walk(reader, "", 0);
    return 0;
}
