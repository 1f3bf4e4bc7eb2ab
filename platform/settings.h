#pragma once
// The settings store that takes the place of the registry: typed values under key paths
// such as "SOFTWARE\\Company\\Product\\Sub", kept in one text file that is rewritten safely
// (write_file_atomic) after every change, or once for the changes of a batch, with its check
// beside it (file_check.h). The file's ".bak" is the file as the store found it
// (run_backups.h): the previous run's settings.
// A damaged file never fails the program: its damaged lines are skipped and reported through
// the warning text, every readable value is kept, the file as it was is copied to
// "<file>.broken" (or the next free ".broken.2", ".broken.3"... when an earlier damaged copy
// lies there) and rewritten with the readable values. A file that its check says is damaged
// (cut at a line end, a flipped letter in a name: lines that still read) is copied aside the
// same way and rewritten with the settings of its ".bak" when that is sound, else with its
// own readable values. A file written without a check (by an older version) is read as it
// is, unless its ".bak" has a sound check: then it lost its own, and is damaged like one its
// check refuses. A file that cannot be read at all (a folder, a pipe, a socket or a
// device in its place, none of which is waited on, or a file larger than any settings file,
// which is not read) is moved aside the same way, and its ".bak" read in its place when that
// is sound; else the store starts empty. A damaged file never becomes the ".bak": the ".bak"
// there stays, and where there is none the rewritten file becomes it too. A missing file
// whose ".bak" is there (a save cut short where the file system has no hard links) is read
// from the ".bak" and written anew, and the warning text says so.
//
// The file is plain ASCII text, one section per key and one line per value:
//
//     [SOFTWARE\Tovek\Harvora]
//     "MusicVolume"=dword:00000055            a DWORD as 8 hexadecimal digits
//     "DemoJumpTime"=string:"1:00 \"x\""     text in double quotes
//     "Blob"=binary:0aff                      bytes as hexadecimal pairs
//     "Other"=none:0102  or  =hex(7):610062   any other type code, bytes as hexadecimal
//
// In quoted names and texts a backslash escapes a backslash or '"', and \xHH stands for any
// byte outside printable ASCII, so every byte survives. In a section name a backslash
// separates the key path's parts and %HH stands for a byte outside printable ASCII or for
// '%', '[' or ']'. Blank lines and lines starting with ';' or '#' are ignored; line ends may
// be CR LF; spaces and tabs around a line and a UTF-8 byte-order mark before the first are
// ignored. A DWORD whose length is not 4 is kept in the hex(4) form. Keys appear in folded
// order; each key and value name keeps the spelling it was first written with.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run_backups.h"

namespace platform {

// The registry's own type codes, so that recorded demos keep their values.
enum class SettingType : std::uint32_t {
    None = 0,
    String = 1,   // bytes of the text, without a terminator
    Binary = 3,
    Dword = 4,    // 4 bytes, little-endian
};

struct SettingValue {
    SettingType type = SettingType::None;
    std::vector<std::uint8_t> data;
};

class SettingsStore {
public:
    // "$XDG_CONFIG_HOME/<company>/<product>/settings.ini"
    static std::string default_file(std::string_view company, std::string_view product);

    // Loads the file when it exists (else its ".bak"). Damaged lines are skipped (the file is
    // kept aside) and load_warning() says so.
    explicit SettingsStore(std::string file);

    const std::string& file() const { return file_; }
    const std::string& load_warning() const { return load_warning_; }
    // Why the last write of the file failed, with the path that could not be written (the
    // file, its ".bak", one of their checks, or its folder); empty after one that worked.
    const std::string& save_problem() const { return save_problem_; }

    // Key paths compare ignoring ASCII case and the kind of separator; value names ignore case.
    bool key_exists(std::string_view key) const;
    std::optional<SettingValue> get(std::string_view key, std::string_view name) const;
    // Creates the key when missing and saves the file; false (store unchanged) when the save fails.
    bool set(std::string_view key, std::string_view name, SettingType type, const void* data, std::size_t size);
    bool remove_value(std::string_view key, std::string_view name);
    bool remove_key(std::string_view key);   // with its subkeys

    // Between begin_batch() and commit_batch() changes are kept in memory (set and remove
    // answer true) and commit_batch() writes them in one file write; false when that write
    // fails (the changes stay, and the next write takes them along). Batches may nest: the
    // outermost commit writes.
    void begin_batch();
    bool commit_batch();

    // Typed shorthands.
    std::optional<std::uint32_t> get_dword(std::string_view key, std::string_view name) const;
    std::optional<std::string> get_string(std::string_view key, std::string_view name) const;
    bool set_dword(std::string_view key, std::string_view name, std::uint32_t value);
    bool set_string(std::string_view key, std::string_view name, std::string_view value);

private:
    // What reading the lines of a file found damaged.
    struct LinesRead {
        std::string first_problem;  // "line 3: bad key path"
        std::size_t damaged_lines = 0;
        // The first problem, and how many lines were damaged when more than one was.
        std::string problem() const;
    };

    // Reads the values of the file's lines into the store, skipping damaged lines.
    LinesRead read_lines(const std::vector<std::uint8_t>& bytes);
    // The file's whole text.
    std::string text() const;
    // Writes the file, or in a batch only notes that it must be written.
    bool save_change();
    bool save();
    // Writes the file over a damaged one that was copied aside.
    bool save_over_damaged_file();

    std::string file_;
    std::string load_warning_;
    int batch_depth_ = 0;
    bool unsaved_ = false;
    std::string save_problem_;
    // The ".bak" stays the file as the store found it.
    RunBackups backups_;
    // folded key path -> (folded value name -> (name as written, value)), plus each key's spelling
    struct Key {
        std::string spelling;
        std::map<std::string, std::pair<std::string, SettingValue>> values;
    };
    std::map<std::string, Key> keys_;
};

}  // namespace platform
