/*
 * Lists and reads archive entries through the game's own reader, so a check sees the names and
 * bytes the game would get. ListFolder goes down the folders and opens each hit again, because the
 * stored name with its case comes from the opened file's entry and not from the search.
 */
#include "tools/contentcheck/archive_listing.h"

#include "framework/media/PakInterface.h"

namespace harvora::tools {

namespace {

void ListFolder(Lumo::PakInterface& reader, const std::string& folder, std::vector<std::string>& names) {
    Lumo::PakFindData data;
    Lumo::PakFindState* state = reader.FindFirstFile(folder + "*", data);
    // The first hit from disk ends the walk of this folder, so the loop counts on the reader
    // giving archive hits before disk hits.
    for (bool found = state != nullptr; found && !state->onDisk; found = reader.FindNextFile(state, data)) {
        const std::string path = folder + data.fileName;
        if (data.attributes & Lumo::kPakAttributeDirectory) {
            ListFolder(reader, path + "\\", names);
            continue;
        }
        Lumo::PakFilePtr file = reader.FOpen(path, "rb");
        // The reader also opens an archive whole under the archive's own name, from its start:
        // that is no entry of the archive.
        if (file != nullptr && file->entry != nullptr && file->entry->start != 0) names.push_back(file->entry->name);
    }
    if (state != nullptr) reader.FindClose(state);
}

}  // namespace

std::vector<std::string> ListArchiveEntries(Lumo::PakInterface& reader) {
    std::vector<std::string> names;
    ListFolder(reader, "", names);
    return names;
}

bool ReadArchiveEntry(Lumo::PakInterface& reader, const std::string& name, std::string& bytes) {
    Lumo::PakFilePtr file = reader.FOpen(name, "rb");
    if (file == nullptr) return false;
    bytes.clear();
    char buffer[65536];
    while (const std::size_t got = reader.FRead(buffer, 1, sizeof buffer, file.get())) bytes.append(buffer, got);
    // A read that stops early shows only as a byte count below the entry's size; a file without an
    // entry has no size to compare and passes.
    const bool whole = file->entry == nullptr || bytes.size() == static_cast<std::size_t>(file->entry->size);
    return whole;
}

}  // namespace harvora::tools
