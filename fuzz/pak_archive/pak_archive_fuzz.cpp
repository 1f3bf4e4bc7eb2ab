// Fuzz target for pak archives: the input is mapped as an archive, every name the find
// operations report is opened and read with every reader, and no read may leave the entry.
//
// Once a search has reported the archive's names it lists the working folder on disk. The
// walk runs inside the scratch folder, which holds only the archive, so that listing stays
// as cheap as the rest of the run (from a source tree it cost a third of every run). A crash
// inside the walk leaves libFuzzer in that folder too: give -artifact_prefix an absolute
// path, as fuzz/run_campaign.sh does.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "framework/media/PakInterface.h"
#include "fuzz/media_fuzz_file.h"
#include "platform/files.h"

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

// Walks every folder once: a folder name such as ".." or "//" names a folder already walked
// (the search pattern is normalised), and walking it again made the walk grow with the
// power of the depth.
void Walk(Lumo::PakInterface& reader, const std::string& folder, int depth, std::set<std::string>& walked) {
    if (!walked.insert(Lumo::PakInterface::NormalizeArchivePath(folder)).second) return;
    Lumo::PakFindData data;
    Lumo::PakFindState* state = reader.FindFirstFile(folder + "*", data);
    if (!state) return;
    // Only the archive's names: the disk's names follow them.
    int reported = 0;
    while (!state->onDisk) {
        if (data.attributes & Lumo::kPakAttributeDirectory) {
            if (depth < 4) Walk(reader, folder + data.fileName + "\\", depth + 1, walked);
        } else {
            ReadEntry(reader, folder + data.fileName);
        }
        if (++reported >= 1000 || !reader.FindNextFile(state, data)) break;
    }
    reader.FindClose(state);
}

// Makes a folder the working folder for the life of the object.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder) : previous_(platform::current_directory()) {
        media_fuzz::Check(platform::set_current_directory(folder), "the scratch folder can be entered");
    }
    ~WorkingFolder() { platform::set_current_directory(previous_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::string previous_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = media_fuzz::scratch().Write("input.pak", data, size);
    const WorkingFolder inside(media_fuzz::scratch().folder());
    Lumo::PakInterface reader;
    reader.AddArchive(path);
    std::set<std::string> walked;
    Walk(reader, "", 0, walked);
    return 0;
}
