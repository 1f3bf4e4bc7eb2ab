#pragma once
// The archive file system. Every data file is read through a small stdio-like API that looks
// first into the registered pak archives and then on disk. An archive is one memory-mapped
// file whose bytes are all stored XORed with kPakScrambleKey: a header, a directory of named
// records and the records' data, concatenated.
//
// The first PakInterface made in the process registers itself process-wide; the file
// functions of PakFileFunctions.h find it there and fall back to plain disk files without one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace Lumo {

inline constexpr std::uint8_t kPakScrambleKey = 0x3B;
inline constexpr std::uint32_t kPakMagic = 0xBAC04AC0;
inline constexpr std::uint32_t kPakVersion = 0;
inline constexpr std::uint8_t kPakEndOfDirectory = 0x80;  // bit 7 of a flags byte

// Attribute bits of a PakFindData record.
inline constexpr std::uint32_t kPakAttributeDirectory = 0x10;
inline constexpr std::uint32_t kPakAttributeNormal = 0x80;

// FILETIME of 1970-01-01 00:00 UTC (100-nanosecond steps since 1601).
inline constexpr std::uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;

struct PakArchive {
    std::string path;          // as given to AddArchive
    platform::MappedFile view; // the whole file, read-only
};

struct PakEntry {
    const PakArchive* archive = nullptr;
    std::string name;          // as stored in the directory
    std::uint64_t fileTime = 0;
    std::int64_t start = 0;    // offset of the first byte from the start of the view
    std::int64_t size = 0;
};

// An open file: an archive entry (entry set) or a disk file (file set).
struct PakFile {
    const PakEntry* entry = nullptr;
    std::int64_t position = 0; // archive files only, 0..size
    std::FILE* file = nullptr;
    // A disk file opened without 'b': the character and line readers drop the carriage
    // return of a CR LF pair (archive files drop every one), so a text reads the same from
    // the disk and from an archive.
    bool textMode = false;
};

// Closes an open file through the file functions (PakFClose): by the registered reader, else
// as a plain disk file. Every reader makes and frees its files alike, so it does not matter
// which reader opened the file.
struct PakFileCloser {
    void operator()(PakFile* file) const;
};
// An open file that its owner closes by letting it go.
using PakFilePtr = std::unique_ptr<PakFile, PakFileCloser>;

// What the find operations report about one name.
struct PakFindData {
    std::uint32_t attributes = 0;
    std::string fileName;
    std::uint64_t size = 0;
    std::uint64_t creationTime = 0;   // FILETIME values
    std::uint64_t lastAccessTime = 0;
    std::uint64_t lastWriteTime = 0;
};

// The state of one search, from FindFirstFile to FindClose. Archive names come first, then
// the names on disk.
struct PakFindState {
    std::string pattern;                 // normalised
    std::string lastKey;                 // archive entry last reported, empty before the first
    std::set<std::string> reportedDirectories;
    bool onDisk = false;                 // archive names are exhausted
    std::vector<PakFindData> diskMatches;
    std::size_t nextDiskMatch = 0;
};

// The file-access interface. An open file belongs to the caller and closes when it lets it go
// (FClose closes one given up with release()); a search belongs to the caller until FindClose.
class PakInterfaceBase {
public:
    virtual ~PakInterfaceBase() = default;

    virtual PakFilePtr FOpen(std::string_view name, std::string_view mode) = 0;
    virtual int FClose(PakFile* file) = 0;
    virtual int FSeek(PakFile* file, long offset, int origin) = 0;
    virtual long FTell(PakFile* file) = 0;
    virtual std::size_t FRead(void* buffer, std::size_t elementSize, std::size_t count, PakFile* file) = 0;
    virtual int FGetC(PakFile* file) = 0;
    virtual std::uint16_t FGetWC(PakFile* file) = 0;
    virtual int UnGetC(int ch, PakFile* file) = 0;
    virtual char* FGetS(char* buffer, int length, PakFile* file) = 0;
    virtual int FEof(PakFile* file) = 0;
    virtual bool FileExists(std::string_view name) = 0;
    virtual bool IsInArchive(std::string_view name) = 0;
    // Null when neither the archives nor the disk hold a match.
    virtual PakFindState* FindFirstFile(std::string_view pattern, PakFindData& data) = 0;
    virtual bool FindNextFile(PakFindState* state, PakFindData& data) = 0;
    virtual bool FindClose(PakFindState* state) = 0;
};

class PakInterface : public PakInterfaceBase {
public:
    // Registers itself process-wide when no reader is registered yet.
    PakInterface();
    // Unmaps every archive; clears the process-wide registration when it is this reader.
    ~PakInterface() override;
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Maps an archive and adds its entries; a name already known (from this or an earlier
    // archive) is replaced. False when the file cannot be mapped or is not an archive.
    bool AddArchive(std::string_view path);
    // What was wrong with the archive of that path when it was added: empty for an archive
    // read whole (or a missing file), else one sentence naming the archive ("main.pak is
    // damaged: ..."). Entries it could not read are left out; the rest are there.
    std::string ArchiveProblem(std::string_view path) const;

    // The lookup key of a name: separators become single backslashes, leading "." and ".."
    // components are resolved, ASCII letters are upper-cased, and an absolute path under the
    // working folder loses that prefix.
    static std::string NormalizeArchivePath(std::string_view name);

    PakFilePtr FOpen(std::string_view name, std::string_view mode) override;
    int FClose(PakFile* file) override;
    int FSeek(PakFile* file, long offset, int origin) override;
    long FTell(PakFile* file) override;
    std::size_t FRead(void* buffer, std::size_t elementSize, std::size_t count, PakFile* file) override;
    int FGetC(PakFile* file) override;
    std::uint16_t FGetWC(PakFile* file) override;
    int UnGetC(int ch, PakFile* file) override;
    char* FGetS(char* buffer, int length, PakFile* file) override;
    int FEof(PakFile* file) override;
    bool FileExists(std::string_view name) override;
    bool IsInArchive(std::string_view name) override;
    PakFindState* FindFirstFile(std::string_view pattern, PakFindData& data) override;
    bool FindNextFile(PakFindState* state, PakFindData& data) override;
    bool FindClose(PakFindState* state) override;

    std::size_t EntryCount() const { return entries_.size(); }

private:
    const PakEntry* FindEntry(std::string_view name) const;
    bool FindNextArchiveMatch(PakFindState& state, PakFindData& data) const;

    // Stores an entry under its key; an entry the key named before stays alive for the files
    // still open on it.
    void SetEntry(std::string key, PakEntry entry);

    std::vector<std::unique_ptr<PakArchive>> archives_;
    // Every entry ever made, at a fixed address: an open file keeps reading the entry it was
    // opened on, even after a later archive takes its name over.
    std::deque<PakEntry> entryStore_;
    std::map<std::string, const PakEntry*> entries_;
    // Archive path as given -> what was wrong with it.
    std::map<std::string, std::string, std::less<>> problems_;
};

}  // namespace Lumo
