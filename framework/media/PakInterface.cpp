/*
 * Serves files out of memory-mapped archives and falls back to the disk. AddArchive maps an
 * archive and turns its directory into entries in a sorted table; opening and searching normalise
 * the wanted name and look it up there. An open archive file is only an entry and a position, and
 * reads unscramble bytes straight from the mapping, so the reader must outlive the reads on its
 * files. Files without an entry go to pak_disk. The tables have no lock, so AddArchive must not
 * overlap other calls on the same reader.
 */
#include "framework/media/PakInterface.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "framework/base/StringUtils.h"
#include "framework/media/PakDiskFile.h"
#include "framework/media/PakFileFunctions.h"
#include "platform/debug.h"
#include "platform/files.h"

namespace Lumo {

namespace {

// Changes ASCII letters only, so lookups do not depend on the locale and bytes from 0x80 up stay
// as they are.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Reads the unscrambled bytes of a mapped archive from front to back; every read fails once
// the bytes run out, so a damaged directory never reads past the mapping.
class ArchiveCursor {
public:
    ArchiveCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t position() const { return position_; }

    bool ReadBytes(void* out, std::size_t count) {
        // position_ stays at or below size_, so the subtraction cannot wrap, whereas position_ +
        // count could. A refused read leaves the position where it was.
        if (count > size_ - position_) return false;
        auto* bytes = static_cast<std::uint8_t*>(out);
        for (std::size_t i = 0; i < count; ++i) bytes[i] = data_[position_ + i] ^ kPakScrambleKey;
        position_ += count;
        return true;
    }
    bool ReadU8(std::uint8_t& value) { return ReadBytes(&value, 1); }
    bool ReadU32(std::uint32_t& value) {
        std::uint8_t b[4];
        if (!ReadBytes(b, 4)) return false;
        // Built byte by byte, low byte first, so the result does not depend on the machine's byte
        // order: 01 02 00 00 gives 0x0201, which is 513.
        value = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
        return true;
    }
    bool ReadU64(std::uint64_t& value) {
        std::uint32_t low = 0, high = 0;
        if (!ReadU32(low) || !ReadU32(high)) return false;
        value = low | (static_cast<std::uint64_t>(high) << 32);
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// A directory record as read. It can become a PakEntry only after the whole directory is read,
// because the data begins where the directory ends.
struct DirectoryRecord {
    std::string name;
    std::uint64_t fileTime = 0;
    std::int64_t offset = 0;  // from the end of the directory
    std::int64_t size = 0;
};

// Copies bytes out of an archive, undoing the scrambling eight bytes at a time.
void Unscramble(std::uint8_t* out, const std::uint8_t* in, std::size_t count) {
    // The multiplication repeats the key in all eight bytes, 0x3B3B3B3B3B3B3B3B, so byte order
    // plays no part in the XOR.
    constexpr std::uint64_t wideKey = 0x0101010101010101ULL * kPakScrambleKey;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        // memcpy is used because neither the mapping position nor the caller's buffer has to be
        // aligned for a 64-bit access.
        std::memcpy(&word, in + i, 8);
        word ^= wideKey;
        std::memcpy(out + i, &word, 8);
    }
    // The bytes that do not fill a word: a count of 19 takes two words above and three single
    // bytes here.
    for (; i < count; ++i) out[i] = in[i] ^ kPakScrambleKey;
}

// AddArchive has checked that start and size lie within the view, so callers need only keep their
// position within the entry's size.
const std::uint8_t* EntryData(const PakEntry& entry) { return entry.archive->view.data() + entry.start; }

std::uint64_t FileTimeFromUnix(std::int64_t seconds) {
    // One second is 10,000,000 steps. A time before 1970 works through unsigned wrap-around: -1
    // gives the epoch minus 10,000,000.
    return static_cast<std::uint64_t>(seconds) * 10000000ULL + kFileTimeUnixEpoch;
}

// The names on disk that match a normalised pattern ("IMAGES\*.PNG"); the folder part is
// found ignoring case.
std::vector<PakFindData> ListDiskMatches(const std::string& pattern) {
    std::vector<PakFindData> matches;
    const std::size_t cut = pattern.find_last_of('\\');
    // "IMAGES\*.PNG" splits into the folder "IMAGES" and the leaf "*.PNG"; a pattern without a
    // separator searches the working folder.
    const std::string folder = cut == std::string::npos ? std::string() : pattern.substr(0, cut);
    const std::string leaf = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    // A pattern without a name part ("", "images\") matches nothing.
    if (leaf.empty()) return matches;
    std::string systemFolder;
    if (folder.empty()) {
        systemFolder = ".";
    } else {
        std::optional<std::string> resolved = platform::resolve_data_path(folder);
        if (!resolved) return matches;
        systemFolder = *resolved;
    }
    std::vector<platform::DirectoryEntry> entries;
    if (!platform::list_directory(systemFolder + "/" + leaf, entries)) return matches;
    for (const platform::DirectoryEntry& entry : entries) {
        PakFindData data;
        data.fileName = entry.name;
        data.attributes = entry.is_directory ? kPakAttributeDirectory : kPakAttributeNormal;
        // An entry whose details cannot be read is still listed, with its size and times left at
        // 0.
        if (std::optional<platform::FileInfo> info = platform::file_info(systemFolder + "/" + entry.name)) {
            data.size = entry.is_directory ? 0 : info->size;
            data.creationTime = data.lastAccessTime = data.lastWriteTime = FileTimeFromUnix(info->modified_time);
        }
        matches.push_back(std::move(data));
    }
    return matches;
}

}  // namespace

PakInterface::PakInterface() { RegisterPakInterface(this); }

PakInterface::~PakInterface() { UnregisterPakInterface(this); }

bool PakInterface::AddArchive(std::string_view path) {
    // A problem from an earlier attempt on this path is forgotten, so ArchiveProblem describes the
    // latest one.
    problems_.erase(std::string(path));
    std::optional<std::string> systemPath = platform::resolve_data_path(path);
    if (!systemPath) return false;
    platform::MappedFile view = platform::MappedFile::open(*systemPath);
    if (!view.valid()) {
        // A missing file is not recorded as a problem; one that exists but cannot be mapped is.
        if (platform::exists(*systemPath)) problems_[std::string(path)] = std::string(path) + " cannot be read";
        return false;
    }
    // Only the first fault is kept: it names where the archive stops being readable.
    const auto note = [this, path](const std::string& problem) {
        platform::debug_output("pak: " + std::string(path) + ": " + problem + "\n");
        problems_.try_emplace(std::string(path), std::string(path) + " is damaged: " + problem);
    };

    auto archive = std::make_unique<PakArchive>();
    archive->path = std::string(path);
    archive->view = std::move(view);
    const PakArchive* added = archive.get();
    // The archive is kept even when a check below returns false, because the entry for its own
    // name points into its mapping. The pointer in added stays valid when the vector grows, since
    // the archive itself is on the heap.
    archives_.push_back(std::move(archive));

    const std::uint8_t* data = added->view.data();
    const std::size_t fileSize = added->view.size();

    // The archive's own name opens the whole (unscrambled) file.
    std::string_view ownName = path;
    // Both kinds of separator are cut, so "data/main.pak" and "data\main.pak" each leave
    // "main.pak".
    if (std::size_t slash = ownName.find_last_of('/'); slash != std::string_view::npos) ownName.remove_prefix(slash + 1);
    if (std::size_t backslash = ownName.find_last_of('\\'); backslash != std::string_view::npos) ownName.remove_prefix(backslash + 1);
    SetEntry(StringToUpper(ownName), PakEntry{added, std::string(ownName), 0, 0, static_cast<std::int64_t>(fileSize)});

    ArchiveCursor cursor(data, fileSize);
    std::uint32_t magic = 0, version = 0;
    // Each value is compared only after its read succeeded, so a file too short for the header is
    // refused here too.
    if (!cursor.ReadU32(magic) || magic != kPakMagic || !cursor.ReadU32(version) || version != kPakVersion) {
        note("it is not an archive");
        return false;
    }

    // The directory ends at a flags byte with bit 7 set, or where the file ends; a record
    // cut short by the end of the file is dropped.
    std::vector<DirectoryRecord> records;
    std::int64_t running = 0;
    for (;;) {
        std::uint8_t flags = 0;
        if (!cursor.ReadU8(flags) || (flags & kPakEndOfDirectory) != 0) break;
        std::uint8_t nameLength = 0;
        DirectoryRecord record;
        std::uint32_t size = 0;
        if (!cursor.ReadU8(nameLength)) break;
        record.name.resize(nameLength);
        if (!cursor.ReadBytes(record.name.data(), nameLength) || !cursor.ReadU32(size) ||
            !cursor.ReadU64(record.fileTime)) {
            note("its directory is cut short");
            break;
        }
        // A name ends at its first zero byte, as a name read into a C string does.
        if (const std::size_t zero = record.name.find('\0'); zero != std::string::npos) record.name.resize(zero);
        // The 32 stored bits are taken as signed: 0xFFFFFFFF becomes -1 and is refused below.
        record.size = static_cast<std::int32_t>(size);
        if (record.size < 0) {
            // Every later offset would be wrong: the whole directory is refused.
            note("its directory gives " + platform::to_system_path(record.name) + " a negative size");
            // Records enter the table only after this loop, so none of this archive's have been
            // added yet.
            return false;
        }
        // The data blocks follow each other in directory order, so an offset is the sum of the
        // sizes before it: sizes 100, 50 and 30 give offsets 0, 100 and 150.
        record.offset = running;
        running += record.size;
        records.push_back(std::move(record));
    }

    const std::int64_t directoryEnd = static_cast<std::int64_t>(cursor.position());
    const std::int64_t limit = static_cast<std::int64_t>(fileSize);
    for (DirectoryRecord& record : records) {
        const std::int64_t start = directoryEnd + record.offset;
        // The start is tested first so that limit - start is not negative. With a directory ending
        // at 200 in a file of 300 bytes, a record at offset 60 with size 50 starts at 260, has 40
        // bytes left and is skipped.
        if (start > limit || record.size > limit - start) {
            note("the data of " + platform::to_system_path(record.name) + " lies past its end");
            continue;
        }
        // The key is made in its own statement because the next one moves the name away, and the
        // order in which arguments are evaluated is not fixed. The stored name does not pass
        // through NormalizeArchivePath, so it is found only if it already has the form that
        // function produces, with single backslashes.
        std::string key = StringToUpper(record.name);
        SetEntry(std::move(key), PakEntry{added, std::move(record.name), record.fileTime, start, record.size});
    }
    return true;
}

std::string PakInterface::ArchiveProblem(std::string_view path) const {
    const auto found = problems_.find(path);
    return found == problems_.end() ? std::string() : found->second;
}

void PakInterface::SetEntry(std::string key, PakEntry entry) {
    // push_back on a deque does not move the elements already there, so the pointers in entries_
    // and in open files stay valid.
    entryStore_.push_back(std::move(entry));
    entries_[std::move(key)] = &entryStore_.back();
}

// Builds the key in one pass, using out as a stack of components. "images/../sounds//a.ogg" writes
// "IMAGES\", drops it again at "..", then writes "SOUNDS\", skips the second slash and ends as
// "SOUNDS\A.OGG".
std::string PakInterface::NormalizeArchivePath(std::string_view name) {
    if (std::size_t end = name.find('\0'); end != std::string_view::npos) name = name.substr(0, end);

    std::string_view rest = name;
    const bool absolute = (name.size() >= 2 && name[1] == ':') || (!name.empty() && IsSeparator(name[0]));
    if (absolute) {
        const std::string prefix = platform::current_directory() + "/";
        // With the working folder "/game", the name "/Game/images/a.png" loses "/game/" and
        // becomes "IMAGES\A.PNG". An absolute path elsewhere keeps all its components. The size
        // test leaves the name alone when the working folder is unknown and the prefix is only
        // "/".
        if (prefix.size() > 1 && rest.size() >= prefix.size()) {
            bool same = true;
            for (std::size_t i = 0; i < prefix.size() && same; ++i) {
                const char a = rest[i], b = prefix[i];
                same = (IsSeparator(a) && IsSeparator(b)) || AsciiUpper(a) == AsciiUpper(b);
            }
            if (same) rest.remove_prefix(prefix.size());
        }
    }

    std::string out;
    out.reserve(rest.size());
    bool afterSeparator = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (IsSeparator(c)) {
            if (!afterSeparator) out += '\\';
            afterSeparator = true;
        } else if (c == '.' && afterSeparator && i + 1 < rest.size() && rest[i + 1] == '.') {
            // ".." removes the separator just written and the component before it.
            if (!out.empty()) out.pop_back();
            const std::size_t previous = out.find_last_of('\\');
            out.resize(previous == std::string::npos ? 0 : previous + 1);
            // Steps over the second dot. afterSeparator stays true, so the separator that follows
            // ".." is not written.
            ++i;
        } else {
            out += AsciiUpper(c);
            afterSeparator = false;
        }
    }
    return out;
}

const PakEntry* PakInterface::FindEntry(std::string_view name) const {
    auto it = entries_.find(NormalizeArchivePath(name));
    return it == entries_.end() ? nullptr : it->second;
}

// Reading prefers the archive to a disk file of the same name. Other modes, "r+" included, go to
// the disk: they open or create a disk file, but fail when the name exists only in an archive.
PakFilePtr PakInterface::FOpen(std::string_view name, std::string_view mode) {
    if (pak_disk::IsReadMode(mode)) {
        if (const PakEntry* entry = FindEntry(name)) return PakFilePtr(new PakFile{entry, 0, nullptr});
    } else if (FindEntry(name) && !pak_disk::Exists(name)) {
        return nullptr;  // nothing is ever written through an archive
    }
    return pak_disk::OpenPakFile(name, mode);
}

int PakInterface::FClose(PakFile* file) {
    if (!file) return EOF;
    // An archive file has nothing to close, since the mapping belongs to the archive; only its
    // PakFile is freed.
    if (!file->entry) pak_disk::Close(file->file);
    delete file;
    return 0;
}

int PakInterface::FSeek(PakFile* file, long offset, int origin) {
    if (!file) return -1;
    if (!file->entry) return pak_disk::Seek(file->file, offset, origin);
    const std::int64_t size = file->entry->size;
    std::int64_t base;
    switch (origin) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = file->position; break;
        case SEEK_END: base = size; break;
        default: return 0;
    }
    // Offsets far beyond the entry only clamp; the sum cannot overflow.
    const std::int64_t delta = std::clamp<std::int64_t>(offset, -size - 1, size + 1);
    // Seeking past either end stops at that end: in an entry of 100 bytes, -50 from position 30
    // gives 0. FRead relies on the position staying within 0..size, because it turns the bytes
    // left into an unsigned number.
    file->position = std::clamp<std::int64_t>(base + delta, 0, size);
    return 0;
}

long PakInterface::FTell(PakFile* file) {
    if (!file) return -1L;
    if (!file->entry) return pak_disk::Tell(file->file);
    return static_cast<long>(file->position);
}

std::size_t PakInterface::FRead(void* buffer, std::size_t elementSize, std::size_t count, PakFile* file) {
    if (!file) return 0;
    if (!file->entry) return pak_disk::Read(buffer, elementSize, count, file->file);
    if (!buffer || elementSize == 0 || count == 0) return 0;
    const std::size_t left = static_cast<std::size_t>(file->entry->size - file->position);
    // A product too large for size_t is replaced by the largest value, which the minimum below
    // then cuts to the bytes left.
    const std::size_t wanted =
        count > std::numeric_limits<std::size_t>::max() / elementSize ? std::numeric_limits<std::size_t>::max()
                                                                       : elementSize * count;
    const std::size_t n = std::min(wanted, left);
    Unscramble(static_cast<std::uint8_t*>(buffer), EntryData(*file->entry) + file->position, n);
    file->position += static_cast<std::int64_t>(n);
    // Counts whole elements, as fread does, though the bytes of a partial one are copied and
    // passed too: ten elements of 4 bytes with 18 left copy 18 bytes and return 4.
    return n / elementSize;
}

int PakInterface::FGetC(PakFile* file) {
    if (!file) return EOF;
    if (!file->entry) return pak_disk::GetC(file->file, file->textMode);
    const std::uint8_t* data = EntryData(*file->entry);
    // Loops because several carriage returns may follow each other. The byte is returned as
    // 0..255, so a 0xFF byte is not mistaken for EOF.
    while (file->position < file->entry->size) {
        const std::uint8_t b = data[file->position++] ^ kPakScrambleKey;
        if (b != '\r') return b;
    }
    return EOF;
}

std::uint16_t PakInterface::FGetWC(PakFile* file) {
    if (!file) return 0xFFFF;
    if (!file->entry) return pak_disk::GetWC(file->file);
    const std::uint8_t* data = EntryData(*file->entry);
    const std::int64_t size = file->entry->size;
    // Two bytes must be left, because data[position + 1] is read as well. The units 0x000D 0x000A
    // skip the first and return 0x000A.
    while (size - file->position >= 2) {
        const std::uint16_t unit = static_cast<std::uint16_t>((data[file->position] ^ kPakScrambleKey) |
                                                              ((data[file->position + 1] ^ kPakScrambleKey) << 8));
        file->position += 2;
        if (unit != '\r') return unit;
    }
    // A single byte left cannot make a unit: that is the end of the file.
    file->position = size;
    return 0xFFFF;
}

int PakInterface::UnGetC(int ch, PakFile* file) {
    if (!file) return EOF;
    if (!file->entry) return pak_disk::UnGetC(ch, file->file);
    // The mapping is read-only, so ch is not stored: the next read gives the archive's own byte
    // again. This suits putting back the character just read, since FGetC skips carriage returns
    // before the byte it returns and one step back lands on that byte. At position 0 nothing
    // moves.
    if (file->position > 0) --file->position;
    return ch;
}

char* PakInterface::FGetS(char* buffer, int length, PakFile* file) {
    if (!file) return nullptr;
    if (!file->entry) return pak_disk::GetS(buffer, length, file->file, file->textMode);
    if (!buffer || length <= 0) return nullptr;
    const std::uint8_t* data = EntryData(*file->entry);
    int stored = 0;
    while (stored < length - 1) {
        if (file->position >= file->entry->size) {
            if (stored == 0) return nullptr;
            break;
        }
        const char b = static_cast<char>(data[file->position++] ^ kPakScrambleKey);
        // A dropped carriage return takes no room in the buffer: "ab\r\ncd" with length 4 gives
        // "ab\n", then "cd".
        if (b == '\r') continue;
        buffer[stored++] = b;
        if (b == '\n') break;
    }
    buffer[stored] = '\0';
    return buffer;
}

int PakInterface::FEof(PakFile* file) {
    if (!file) return 1;
    if (!file->entry) return pak_disk::Eof(file->file);
    // True as soon as the last byte is read, whereas feof on a disk file turns true only after a
    // read has run into the end. Code that must treat both alike should test the result of the
    // read.
    return file->position >= file->entry->size ? 1 : 0;
}

bool PakInterface::FileExists(std::string_view name) {
    return FindEntry(name) != nullptr || pak_disk::Exists(name);
}

bool PakInterface::IsInArchive(std::string_view name) { return FindEntry(name) != nullptr; }

// Finds the next archive name for a pattern with a star, resuming after state.lastKey. For
// "IMAGES\B*.PNG" the prefix is "IMAGES\B", the tail ".PNG" and folderEnd 7. The key
// "IMAGES\BIRD.PNG" leaves the rest "IRD.PNG", which contains the tail, and is reported as
// "BIRD.PNG". A pattern without a star has no match here and is left to the disk search.
bool PakInterface::FindNextArchiveMatch(PakFindState& state, PakFindData& data) const {
    const std::size_t star = state.pattern.find('*');
    if (star == std::string::npos) return false;
    const std::string_view prefix = std::string_view(state.pattern).substr(0, star);
    const std::string_view tail = std::string_view(state.pattern).substr(star + 1);
    const std::size_t lastSeparator = prefix.find_last_of('\\');
    const std::size_t folderEnd = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;

    // Keys with the pattern's prefix are contiguous in key order.
    auto it = state.lastKey.empty() ? entries_.lower_bound(std::string(prefix)) : entries_.upper_bound(state.lastKey);
    for (; it != entries_.end(); ++it) {
        const std::string& key = it->first;
        if (key.compare(0, prefix.size(), prefix) != 0) break;
        std::string rest = key.substr(star);
        bool directory = false;
        // A separator in the rest means the entry lies in a subfolder, which is reported once: for
        // "IMAGES\*" the key "IMAGES\UI\A.PNG" gives the directory "UI", and "IMAGES\UI\B.PNG" is
        // then skipped by the set.
        if (const std::size_t separator = rest.find('\\'); separator != std::string::npos) {
            rest.resize(separator);
            if (!state.reportedDirectories.insert(rest).second) continue;
            directory = true;
        }
        if (rest.empty()) continue;
        // The tail need only occur somewhere in the rest. An empty tail and ".*" accept every
        // name, also one without a dot, as "*.*" does on Windows.
        if (!tail.empty() && tail != ".*" && rest.find(tail) == std::string::npos) continue;

        // An archive file has no attribute bits, while a disk file has kPakAttributeNormal, so
        // callers should test the directory bit. A directory carries the size and times of the
        // first entry found in it.
        data.attributes = directory ? kPakAttributeDirectory : 0;
        // The name is reported from its folder on, as the disk search reports it.
        data.fileName = std::string(prefix.substr(folderEnd)) + rest;
        data.size = static_cast<std::uint64_t>(it->second->size) & 0xFFFFFFFFULL;
        data.creationTime = data.lastAccessTime = data.lastWriteTime = it->second->fileTime;
        state.lastKey = key;
        return true;
    }
    // Nothing further: the walk stays at its end.
    if (!entries_.empty()) state.lastKey = entries_.rbegin()->first;
    return false;
}

PakFindState* PakInterface::FindFirstFile(std::string_view pattern, PakFindData& data) {
    auto state = std::make_unique<PakFindState>();
    state->pattern = NormalizeArchivePath(pattern);
    // The disk is not listed while the archives still have matches; FindNextFile does that once
    // they run out.
    if (FindNextArchiveMatch(*state, data)) return state.release();
    state->onDisk = true;
    state->diskMatches = ListDiskMatches(state->pattern);
    if (state->diskMatches.empty()) return nullptr;
    data = state->diskMatches[0];
    // Match 0 has just been handed out. The caller owns the returned state and must pass it to
    // FindClose.
    state->nextDiskMatch = 1;
    return state.release();
}

bool PakInterface::FindNextFile(PakFindState* state, PakFindData& data) {
    if (!state) return false;
    if (!state->onDisk) {
        if (FindNextArchiveMatch(*state, data)) return true;
        // From here on the search stays on the disk. Its names are not compared with those from
        // the archives, so a name found in both is reported from each.
        state->onDisk = true;
        state->diskMatches = ListDiskMatches(state->pattern);
        state->nextDiskMatch = 0;
    }
    if (state->nextDiskMatch >= state->diskMatches.size()) return false;
    data = state->diskMatches[state->nextDiskMatch++];
    return true;
}

bool PakInterface::FindClose(PakFindState* state) {
    // Deleting null does nothing, so the null of a search without a match may be passed too.
    delete state;
    return true;
}

}  // namespace Lumo
