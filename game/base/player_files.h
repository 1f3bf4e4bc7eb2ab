#pragma once
// The one way the game writes and reads its players' files: the user list, the last user,
// each user's user.dat, the high-score tables and the saved games. Each is an object stream,
// written safely (temporary file, ".bak" of the one before, rename) with its check beside it
// (platform/file_check.h), so that a flipped bit or a zeroed block is seen when it is read.
//
//     PlayerFiles files;
//     files.write(path, [&](io::OFStream& out) { out << list; });      // false when not saved
//     std::vector<Row> rows;
//     const PlayerFiles::Read read = files.read(path, rows, [](io::IFStream& in, std::vector<Row>& into) {
//         in >> into;
//         return into.empty();          // whether the record holds nothing
//     });
//
// A read takes the file. A file that is missing while its ".bak" is there (a save cut short where
// the file system has no hard links) is read from the ".bak". A damaged file - it does not match
// its check, its check is there but is none, its record does not read, it holds only zero bytes,
// its record holds nothing while bytes follow it (an older file without the stream header is read
// from its first byte, where zeros are valid counts), it is no regular file (a folder, a pipe, a
// socket or a device in its place, none of which is waited on) or it is longer than its check
// names or, without one, than any players' file can be (platform::user_file_limit; it is not
// read) - is kept aside as ".broken", and its
// ".bak" is read in its place when that reads sound; what the damaged file gave before the damage
// stays otherwise (or, for a reader that asks, what its kept copy still reads, check or not). The
// player is told in a box each time. A file without a check is read as it is (older versions wrote
// none), unless its ".bak" has a sound one: then it lost its check and is damaged too
// (platform/file_check.h). A file that cannot be saved is told once, with the path that could not
// be written, until a save of it works again.
#include <functional>
#include <set>
#include <string>

namespace tovek::io {
class IFStream;
class OFStream;
}  // namespace tovek::io

namespace tovek::harvora {

class PlayerFiles {
public:
    // What a read found.
    struct Read {
        // The file or its ".bak" was read whole.
        bool read = false;
        // The file was damaged and is kept aside (or stays, when it could not be moved).
        bool damaged = false;
        // What was read came from the ".bak".
        bool restored = false;
        // What was read is what the damaged file still gave.
        bool salvaged = false;
    };

    // Writes the file (its folders made first); false when it was not saved, which the player is
    // told (once while it keeps failing). An empty path stands for a file that has no folder.
    bool write(const std::string& path, const std::function<void(io::OFStream&)>& write);

    // Reads the file into `value` with `read`, which returns whether the record holds nothing.
    // `restored` names what a ".bak" read in the file's place gave ("the game of day 12").
    // With `salvaged` (whether a value holds anything), a damaged file without a sound ".bak"
    // gives what its record still reads, even where it no longer matches its check: for files
    // whose every readable entry is worth more than none (the names in the user list), never
    // for a saved game, which must not play on from damaged bytes.
    template <class Value, class Reader>
    Read read(const std::string& path, Value& value, Reader read,
              const std::function<std::string(const Value&)>& restored = {},
              const std::function<bool(const Value&)>& salvaged = {}) {
        Value backup{};
        SalvageReader salvage;
        if (salvaged) {
            salvage = [&](io::IFStream& in) {
                value = Value{};
                try {
                    read(in, value);
                } catch (...) {
                    // What came before the damage stays in `value`.
                }
                return salvaged(value);
            };
        }
        return read_file(
            path, [&](io::IFStream& in) { return read(in, value); },
            [&](io::IFStream& in) { return read(in, backup); },
            [&] {
                const std::string what = restored ? restored(backup) : std::string();
                value = std::move(backup);
                return what;
            },
            salvage);
    }

private:
    using RecordReader = std::function<bool(io::IFStream&)>;
    // Reads what it can of a damaged file's kept copy into the target; whether that is anything.
    using SalvageReader = std::function<bool(io::IFStream&)>;

    // The file into its target with read_target; its ".bak" with read_backup, whose result
    // take_backup moves into the target (returning what it restored); a damaged file's kept
    // copy with salvage, when given and no ".bak" was taken.
    Read read_file(const std::string& path, const RecordReader& read_target, const RecordReader& read_backup,
                   const std::function<std::string()>& take_backup, const SalvageReader& salvage);

    // Files whose failed save the player was told of, until one of their saves works again.
    std::set<std::string> told_unsaved_;
};

}  // namespace tovek::harvora
