#include "game/base/player_files.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <ostream>
#include <vector>

#include "foundation/broken_file.h"
#include "foundation/file_stream.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "game/base/damaged_file.h"
#include "platform/file_check.h"
#include "platform/files.h"

namespace tovek::harvora {

namespace {

// Said of a ".bak" read in a file's place when its reader names nothing in particular.
const char* const backup_contents = "the file as it was saved the time before";

// The most that is read of the file: the length its check names or, without one, what any
// players' file can be (platform::read_limit). A longer one is refused unread, as is anything
// that is no regular file (platform::file_refusal); no pipe is waited on.
std::uint64_t read_limit(const std::string& path) { return platform::read_limit(path, platform::user_file_limit); }

// Why the file is damaged before its record is looked at: it holds only zero bytes, which no
// writer of it ever wrote (a header-less file would read them as empty counts). It is read in
// pieces, and no further than one byte past `limit`.
std::string zeroed_problem(const std::string& path, std::uint64_t limit) {
    platform::File file = platform::File::open_regular(path, limit);
    if (!file.valid()) return std::string();
    std::vector<std::uint8_t> piece(64 * 1024);
    std::uint64_t read = 0;
    while (read <= limit) {
        const std::uint64_t wanted = std::min<std::uint64_t>(piece.size(), limit - read + 1);
        const std::int64_t got = file.read(piece.data(), static_cast<std::size_t>(wanted));
        if (got < 0) return std::string();
        if (got == 0) break;
        const auto end = piece.begin() + got;
        if (std::any_of(piece.begin(), end, [](std::uint8_t b) { return b != 0; })) return std::string();
        read += static_cast<std::uint64_t>(got);
    }
    return read == 0 ? std::string() : "it holds only zero bytes";
}

// Reads the file whole with the reader: empty when it read sound, else why it is damaged.
std::string read_whole(const std::string& path, const std::function<bool(io::IFStream&)>& read) {
    try {
        const std::uint64_t limit = read_limit(path);
        const std::optional<std::string> refused = platform::file_refusal(path, limit);
        if (refused && !refused->empty()) return *refused;
        if (std::string problem = zeroed_problem(path, limit); !problem.empty()) return problem;
        io::IFStream in(path, io::mode_in, io::default_exception_mask);
        bool holds_nothing = false;
        try {
            holds_nothing = read(in);
        } catch (const std::exception&) {
            // A file cut short is told as such, not as a failing disk.
            if ((in.state() & io::state_eof) != 0) return "it ends before its record does";
            throw;
        }
        if (holds_nothing) {
            if (const std::int64_t left = in.bytes_left(); left > 0)
                return "its record holds nothing, yet " + std::to_string(left) + " more bytes follow";
        }
        in.close();
        return std::string();
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace

bool PlayerFiles::write(const std::string& path, const std::function<void(io::OFStream&)>& write) {
    std::string problem = "there is no folder for the players' files";
    if (!path.empty()) {
        try {
            if (!create_file_directories(path)) throw io::Failure("its folder cannot be made");
            io::OFStream out(path, io::mode_out | io::mode_trunc | io::mode_checked, io::default_exception_mask);
            write(out);
            out.close();
            told_unsaved_.erase(path);
            return true;
        } catch (const std::exception& e) {
            problem = e.what();
        }
    }
    error_log.default_stream() << "The file '" << platform::to_system_path(path) << "' was not saved: " << problem
                               << std::endl;
    if (told_unsaved_.insert(path).second) report_unsaved_file(path, problem);
    return false;
}

PlayerFiles::Read PlayerFiles::read_file(const std::string& path, const RecordReader& read_target,
                                         const RecordReader& read_backup,
                                         const std::function<std::string()>& take_backup,
                                         const SalvageReader& salvage) {
    Read result;
    if (path.empty()) return result;
    const std::string backup = path + ".bak";
    const auto restore = [&] {
        result.read = true;
        result.restored = true;
        const std::string what = take_backup();
        return what.empty() ? std::string(backup_contents) : what;
    };
    // Why a ".bak" that lies there could not be read in the file's place.
    std::string backup_problem;
    const auto backup_sound = [&] {
        if (!platform::exists(backup)) return false;
        backup_problem = read_whole(backup, read_backup);
        return backup_problem.empty();
    };
    // Such a ".bak" is kept aside, never left for the next save to delete.
    const auto backup_kept = [&] {
        return backup_problem.empty() ? std::string() : keep_unread_backup(path, backup_problem);
    };

    if (!platform::exists(path)) {
        if (backup_sound())
            tell_restored_file(path, restore());
        else if (!backup_problem.empty())
            tell_missing_file(path, backup_kept());
        return result;
    }
    const std::string problem = read_whole(path, read_target);
    if (problem.empty()) {
        result.read = true;
        return result;
    }
    result.damaged = true;
    const std::string kept = keep_damaged_file(path, problem);
    if (backup_sound()) {
        tell_damaged_file(path, problem, kept, restore());
        return result;
    }
    // The kept copy has no check beside it, so its record reads as far as it goes; one that is
    // no regular file, or too large, is never read.
    if (salvage && !kept.empty() && platform::file_refusal(kept, read_limit(kept)) == std::string()) {
        try {
            io::IFStream in(kept, io::mode_in, io::default_exception_mask);
            result.salvaged = salvage(in);
        } catch (const std::exception& e) {
            error_log.default_stream() << "Nothing of '" << platform::to_system_path(kept)
                                       << "' could be read: " << e.what() << std::endl;
        }
    }
    tell_damaged_file(path, problem, kept, std::string(), result.salvaged, backup_kept());
    return result;
}

}  // namespace tovek::harvora
