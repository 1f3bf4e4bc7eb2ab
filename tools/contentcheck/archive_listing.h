#pragma once
// The entries of an archive as the game's archive reader sees them.
#include <string>
#include <vector>

namespace Lumo {
class PakInterface;
}

namespace harvora::tools {

// Every entry of the reader's archives, by the name stored in the archive (case kept), in
// key order. Files on disk that the reader's searches also report, and the archives' own
// names, are left out.
std::vector<std::string> ListArchiveEntries(Lumo::PakInterface& reader);

// The entry's bytes through the reader; false when it cannot be read whole.
bool ReadArchiveEntry(Lumo::PakInterface& reader, const std::string& name, std::string& bytes);

}  // namespace harvora::tools
