/*
 * Keeps the list of players, each a name with a numbered folder, and stores the list, the last
 * player's name and each player's seen hints in separate files. The constructor loads the list,
 * and create_user and remove_user change it in memory and then write it whole. All files pass
 * through two helpers that turn exceptions into log lines or damaged-file reports, so a bad file
 * does not stop the program. The next folder number is kept above the listed folders and those
 * found on disk at loading, so that a new player does not inherit an old folder.
 */
#include "game/app/user_list.h"

#include <algorithm>
#include <exception>
#include <ostream>

#include "foundation/file_stream.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/stream_operators.h"
#include "game/app/damaged_file.h"
#include "game/app/data_paths.h"
#include "platform/files.h"

namespace tovek::harvora {

namespace {

// Folder numbers have at most 9 digits.
constexpr std::int32_t last_folder_number = 999'999'999;
// The least one list entry takes in the file: two empty texts.
constexpr std::int64_t min_entry_bytes = 8;

// The text must have passed is_user_folder_name, since std::stol throws on text without digits.
// Leading zeros are dropped, so "007" gives 7.
std::int32_t folder_number(const std::string& folder) { return static_cast<std::int32_t>(std::stol(folder)); }

// Writes one object-stream file; false, logged, with the old file kept, when that fails.
template <class Write>
bool write_profile_file(const std::string& path, const char* what, Write write) {
    // An empty path means there is no folder for the files, and is refused before anything is
    // created.
    if (path.empty()) {
        error_log.default_stream() << "The " << what << " was not saved: there is no folder for the players' files"
                                   << std::endl;
        return false;
    }
    try {
        if (!create_file_directories(path)) throw io::Failure("its folder cannot be made");
        io::OFStream out(path, io::mode_out | io::mode_trunc, io::default_exception_mask);
        write(out);
        // The close belongs inside the try, so that an exception from it also gives false.
        out.close();
        return true;
    } catch (const std::exception& e) {
        error_log.default_stream() << "The " << what << " was not saved to '" << path << "': " << e.what() << std::endl;
        return false;
    }
}

// Reads one object-stream file that exists; a damaged one is reported and moved aside.
template <class Read>
void read_profile_file(const std::string& path, Read read) {
    // A missing file is normal, as on a first run: the callback is not called and the caller's
    // defaults stand.
    if (path.empty() || !platform::exists(path)) return;
    try {
        io::IFStream in(path, io::mode_in, io::default_exception_mask);
        read(in);
        in.close();
    } catch (const std::exception& e) {
        report_damaged_file(path, e.what());
    }
}

}  // namespace

// The leading zero is the number that read_user reads first and drops; both functions must keep
// the same order and types.
void write_user(io::OStream& out, const User& user) { out << std::int32_t{0} << user.seen_hints(); }

void read_user(io::IStream& in, User& user) {
    std::int32_t reserved = 0;
    std::set<std::string> hints;
    in >> reserved >> hints;
    // Reached only when both reads have returned, so an exception from them leaves the user's
    // hints as they were.
    user.set_seen_hints(std::move(hints));
}

// Nine digits at most keep the number, and one more than it, within an int32: "999999999" passes,
// while "1234567890", "-1" and the empty text do not.
bool is_user_folder_name(const std::string& text) {
    return !text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The entries keep the order of the file, and names holds the same names as a set, so every change
// has to touch both. The paths are held by reference and must outlive the list.
struct UserList::State {
    explicit State(DataPaths& p) : paths(p) {}

    DataPaths& paths;
    std::vector<std::pair<std::string, std::string>> entries;
    std::set<std::string> names;
    std::int32_t next_folder = 0;
    std::string last_user;

    // One past the largest numbered folder in the profiles folder (0 without one).
    std::int32_t past_folders_on_disk() const {
        const std::string folder = paths.profiles_folder();
        std::vector<platform::DirectoryEntry> found;
        if (folder.empty() || !platform::list_directory(folder + "/", found)) return 0;
        std::int32_t past = 0;
        for (const platform::DirectoryEntry& entry : found) {
            // Plain files and folders with other names are ignored: folders "3" and "12" beside a
            // folder "backup" give 13.
            if (entry.is_directory && is_user_folder_name(entry.name)) past = std::max(past, folder_number(entry.name) + 1);
        }
        return past;
    }

    std::int32_t past_listed_folders() const {
        std::int32_t past = 0;
        for (const auto& [name, folder] : entries) past = std::max(past, folder_number(folder) + 1);
        return past;
    }

    std::vector<std::pair<std::string, std::string>>::iterator find(const std::string& name) {
        return std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == name; });
    }
};

UserList::UserList(DataPaths& paths) : state_(std::make_unique<State>(paths)) { load_list(); }

UserList::~UserList() = default;

void UserList::load_list() {
    State& s = *state_;
    s.entries.clear();
    s.names.clear();
    s.next_folder = 0;
    const std::string path = s.paths.users_file_path();
    read_profile_file(path, [&](io::IFStream& in) {
        std::int32_t count = 0;
        in >> s.next_folder >> count;
        // Checked before the loop: a stored count of 1000 needs at least 8000 bytes left in the
        // file.
        in.check_stored_count(count, "user count", min_entry_bytes);
        std::set<std::string> folders;
        for (std::int32_t i = 0; i < count; ++i) {
            std::string name;
            std::string folder;
            in >> name >> folder;
            if (!is_user_folder_name(folder)) throw io::Failure("a user's folder is not a number of 1 to 9 digits");
            // Two users in one folder would overwrite each other's data, and removing one would
            // delete the other's.
            if (!folders.insert(folder).second) throw io::Failure("two users share one folder");
            s.entries.emplace_back(name, folder);
            s.names.insert(name);
        }
        // With folders "3" and "7" listed, a stored number of 5 fails here, because 8 is the least
        // allowed. Entries read before any of these failures stay in the list.
        if (s.next_folder < s.past_listed_folders()) throw io::Failure("the next folder number lies below a user's folder");
    });
    // This runs whether the file was read, missing or damaged. A lost list with folders "0" to "4"
    // still on disk gives 5, so those folders are not given to new users.
    const std::int32_t least = std::max(s.past_listed_folders(), s.past_folders_on_disk());
    if (s.next_folder < least) {
        warning_log.default_stream() << "The next user folder of '" << path << "' was " << s.next_folder
                                     << "; it becomes " << least << ", past the folders in use" << std::endl;
        s.next_folder = least;
    }
}

bool UserList::save_list() {
    State& s = *state_;
    // The order is next number, count, then name and folder of each entry, just as load_list reads
    // it.
    return write_profile_file(s.paths.users_file_path(), "user list", [&](io::OFStream& out) {
        out << s.next_folder << static_cast<std::int32_t>(s.entries.size());
        for (const auto& [name, folder] : s.entries) out << name << folder;
    });
}

const std::set<std::string>& UserList::names() const { return state_->names; }
const std::vector<std::pair<std::string, std::string>>& UserList::entries() const { return state_->entries; }
std::int32_t UserList::next_folder() const { return state_->next_folder; }

std::string UserList::last_user() {
    State& s = *state_;
    s.last_user.clear();
    // The file is read again at each call, and the name is taken over only after a complete read,
    // so a missing or damaged file gives an empty name.
    read_profile_file(s.paths.last_user_file_path(), [&](io::IFStream& in) {
        std::string name;
        in >> name;
        s.last_user = name;
    });
    return s.last_user;
}

bool UserList::set_last_user(const std::string& name) {
    State& s = *state_;
    s.last_user = name;
    return write_profile_file(s.paths.last_user_file_path(), "last user", [&](io::OFStream& out) { out << name; });
}

std::shared_ptr<User> UserList::load_user(const std::string& name) {
    State& s = *state_;
    const auto entry = s.find(name);
    if (entry == s.entries.end()) return nullptr;
    // A listed user is returned even when its data file is missing or damaged, then just as
    // constructed.
    auto user = std::make_shared<User>(entry->first, entry->second);
    read_profile_file(s.paths.user_data_path(user->folder()), [&](io::IFStream& in) {
        // Reading into a second object hands the hints over only once read_user has returned.
        User read(user->name(), user->folder());
        read_user(in, read);
        user->set_seen_hints(read.seen_hints());
    });
    return user;
}

bool UserList::save_user(const User& user) {
    State& s = *state_;
    // The folder becomes part of a path, so only digits are let through.
    if (!is_user_folder_name(user.folder())) {
        error_log.default_stream() << "The user '" << user.name() << "' was not saved: its folder '" << user.folder()
                                   << "' is not a user folder" << std::endl;
        return false;
    }
    const std::string folder = s.paths.user_folder_path(user.folder());
    // An empty folder is passed on as it is, so that the helper refuses it; adding the file name
    // would give "/user.dat" at the root.
    return write_profile_file(folder.empty() ? folder : folder + "/user.dat", "user",
                              [&](io::OFStream& out) { write_user(out, user); });
}

std::shared_ptr<User> UserList::create_user(const std::string& name) {
    State& s = *state_;
    std::int32_t number = s.next_folder;
    // A folder left on disk (by another copy of the game, say) is never handed out again.
    while (number <= last_folder_number && platform::exists(s.paths.user_folder_path(std::to_string(number)))) ++number;
    if (number > last_folder_number) {
        error_log.default_stream() << "The user '" << name << "' was not made: no folder number is left" << std::endl;
        return nullptr;
    }
    // With next_folder 4 and folders "4" and "5" on disk, the user gets 6 and the next number
    // becomes 7. The largest possible value here, 1000000000, still fits an int32.
    s.next_folder = number + 1;
    auto user = std::make_shared<User>(name, std::to_string(number));
    s.entries.emplace_back(user->name(), user->folder());
    s.names.insert(user->name());
    // The user is returned even if this write fails; the helper has then logged it.
    save_list();
    return user;
}

void UserList::remove_user(const std::string& name) {
    State& s = *state_;
    const auto entry = s.find(name);
    if (entry != s.entries.end()) {
        const std::string folder = s.paths.user_folder_path(entry->second);
        // A folder that cannot be deleted is only logged, and the entry is still removed.
        if (is_user_folder_name(entry->second) && !folder.empty() && platform::exists(folder) && !delete_tree(folder))
            error_log.default_stream() << "The folder '" << folder << "' of the user '" << name
                                       << "' could not be deleted whole" << std::endl;
        *entry = s.entries.back();
        // The last entry has just been copied over the removed one, so the order changes: removing
        // A from A, B, C leaves C, B.
        s.entries.pop_back();
        // Names are not checked for duplicates when users are added, so the set keeps the name
        // while another entry still bears it.
        if (s.find(name) == s.entries.end()) s.names.erase(name);
    }
    save_list();
}

}  // namespace tovek::harvora
