#include "game/base/user_list.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <ostream>
#include <utility>

#include "foundation/file_stream.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/stream_operators.h"
#include "game/base/damaged_file.h"
#include "game/base/data_paths.h"
#include "game/base/player_files.h"
#include "platform/files.h"

namespace tovek::harvora {

namespace {

// Folder numbers have at most 9 digits.
constexpr std::int32_t last_folder_number = 999'999'999;
// The least one list entry takes in the file: two empty texts.
constexpr std::int64_t min_entry_bytes = 8;

std::int32_t folder_number(const std::string& folder) { return static_cast<std::int32_t>(std::stol(folder)); }

// The record of users.id.
struct ListRecord {
    std::int32_t next_folder = 0;
    std::vector<std::pair<std::string, std::string>> entries;
};

std::int32_t past_folders_of(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::int32_t past = 0;
    for (const auto& [name, folder] : entries) past = std::max(past, folder_number(folder) + 1);
    return past;
}

// Reads users.id; whether it lists nobody.
bool read_list(io::IFStream& in, ListRecord& list) {
    list = ListRecord{};
    std::int32_t count = 0;
    in >> list.next_folder >> count;
    in.check_stored_count(count, "user count", min_entry_bytes);
    std::set<std::string> folders;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        std::string folder;
        in >> name >> folder;
        if (!is_user_folder_name(folder)) throw io::Failure("a user's folder is not a number of 1 to 9 digits");
        if (!folders.insert(folder).second) throw io::Failure("two users share one folder");
        list.entries.emplace_back(name, folder);
    }
    if (list.next_folder < past_folders_of(list.entries))
        throw io::Failure("the next folder number lies below a user's folder");
    // No writer counts past the last number: such a counter would leave no folder for a new player.
    if (list.next_folder > last_folder_number + 1) throw io::Failure("the next folder number lies past the last one");
    return count == 0;
}

}  // namespace

void write_user(io::OStream& out, const User& user) { out << std::int32_t{0} << user.seen_hints(); }

void read_user(io::IStream& in, User& user) {
    std::int32_t reserved = 0;
    std::set<std::string> hints;
    in >> reserved >> hints;
    user.set_seen_hints(std::move(hints));
}

bool is_user_folder_name(const std::string& text) {
    return !text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct UserList::State {
    explicit State(DataPaths& p) : paths(p) {}

    DataPaths& paths;
    PlayerFiles files;
    std::vector<std::pair<std::string, std::string>> entries;
    std::set<std::string> names;
    std::int32_t next_folder = 0;
    std::string last_user;
    // Whether the last-user file was read (once a run, as every player's file is).
    bool last_user_read = false;

    // The numbered folders in the profiles folder, by number.
    std::vector<std::string> folders_on_disk() const {
        const std::string folder = paths.profiles_folder();
        std::vector<platform::DirectoryEntry> found;
        std::vector<std::string> names;
        if (folder.empty() || !platform::list_directory(folder + "/", found)) return names;
        for (const platform::DirectoryEntry& entry : found) {
            if (entry.is_directory && is_user_folder_name(entry.name)) names.push_back(entry.name);
        }
        std::stable_sort(names.begin(), names.end(),
                         [](const std::string& a, const std::string& b) { return folder_number(a) < folder_number(b); });
        return names;
    }

    // One past the largest numbered folder in the profiles folder (0 without one).
    std::int32_t past_folders_on_disk() const {
        const std::vector<std::string> folders = folders_on_disk();
        return folders.empty() ? 0 : folder_number(folders.back()) + 1;
    }

    bool write_last_user() {
        return files.write(paths.last_user_file_path(), [&](io::OFStream& out) { out << last_user; });
    }

    // The name the last-user file gives, or "" when there is none: read once, the first time it
    // is asked for, after which the run's own choice stands for it.
    std::string read_last_user() {
        if (last_user_read) return last_user;
        last_user_read = true;
        std::string name;
        const PlayerFiles::Read read =
            files.read(paths.last_user_file_path(), name, [](io::IFStream& in, std::string& into) {
                // A name cut short is no name.
                std::string read;
                in >> read;
                into = read;
                return into.empty();
            });
        last_user = name;
        // A name read from the ".bak" is written back, so the next start finds the file.
        if (read.restored) write_last_user();
        return name;
    }

    // The folder of the player the last-user file names, among the folders the list does not
    // name (the caller knows the name is no listed player's). A single such folder is theirs,
    // whatever its times: a player chosen and gone before any save of theirs still left it.
    // Among more, the player chosen last is the one whose files the game wrote after that
    // choice, so the one such folder written since the last-user file was is that player's.
    // Empty when no single folder fits.
    std::string folder_of_last_user(const std::vector<std::string>& unlisted) {
        if (unlisted.size() == 1) return unlisted.front();
        const std::string last_file = paths.last_user_file_path();
        const auto chosen = last_file.empty() ? std::nullopt : platform::file_info(last_file);
        if (!chosen) return std::string();
        const auto written_since = [&](const std::string& folder) {
            const std::string path = paths.user_folder_path(folder);
            std::vector<platform::DirectoryEntry> found;
            if (!platform::list_directory(path + "/", found)) return false;
            return std::any_of(found.begin(), found.end(), [&](const platform::DirectoryEntry& entry) {
                const auto info = entry.is_directory ? std::nullopt : platform::file_info(path + "/" + entry.name);
                return info && std::pair(info->modified_time, info->modified_nanoseconds) >=
                                   std::pair(chosen->modified_time, chosen->modified_nanoseconds);
            });
        };
        std::string folder;
        for (const std::string& candidate : unlisted) {
            if (!written_since(candidate)) continue;
            if (!folder.empty()) return std::string();  // two fit: neither is known to be the player's
            folder = candidate;
        }
        return folder;
    }

    // After the list was lost: every numbered folder that holds a user.dat and is not listed is
    // listed again, under the name the last-user file gives its player when that file tells
    // which folder is theirs, else under a name of its own ("Player 1", ...), and the player
    // told. Whether any was.
    bool list_found_folders() {
        std::vector<std::string> unlisted;
        for (const std::string& folder : folders_on_disk()) {
            const bool known = std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.second == folder; });
            const std::string data = paths.user_folder_path(folder) + "/user.dat";
            if (known || (!platform::exists(data) && !platform::exists(data + ".bak"))) continue;
            unlisted.push_back(folder);
        }
        if (unlisted.empty()) return false;
        std::string named_folder;
        const std::string last = read_last_user();
        if (!last.empty() && names.count(last) == 0) named_folder = folder_of_last_user(unlisted);
        std::string listed;
        int next_name = 1;
        for (const std::string& folder : unlisted) {
            std::string name;
            if (folder == named_folder) {
                name = last;
            } else {
                do name = "Player " + std::to_string(next_name++);
                while (names.count(name) != 0 || (!named_folder.empty() && name == last));
            }
            entries.emplace_back(name, folder);
            names.insert(name);
            listed += (listed.empty() ? "\"" : ", \"") + name + "\"";
        }
        tell_rebuilt_user_list(paths.users_file_path(), listed);
        return true;
    }

    std::vector<std::pair<std::string, std::string>>::iterator find(const std::string& name) {
        return std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == name; });
    }
};

UserList::UserList(DataPaths& paths) : state_(std::make_unique<State>(paths)) {
    load_list();
    // The last-user file is read at the start as every other player's file is, however many
    // players there are: what lies in its place is told and kept aside now, not renamed over
    // or failing every save at the end.
    state_->read_last_user();
}

UserList::~UserList() = default;

void UserList::load_list() {
    State& s = *state_;
    const std::string path = s.paths.users_file_path();
    ListRecord list;
    // The players a damaged list still names keep their names, rather than coming back from
    // their folders under new ones.
    const PlayerFiles::Read read =
        s.files.read<ListRecord>(path, list, read_list, {}, [](const ListRecord& l) { return !l.entries.empty(); });
    s.entries = std::move(list.entries);
    s.names.clear();
    for (const auto& [name, folder] : s.entries) s.names.insert(name);
    // A damaged list's counter may be anything (up to no number left): the folders in use set it.
    s.next_folder = read.damaged && !read.restored ? 0 : list.next_folder;
    // A list that was lost or damaged, or read from its older ".bak", may not name every
    // player: the folders on disk tell which players it lost.
    const bool found_more = (!read.read || read.restored) && s.list_found_folders();
    const std::int32_t least = std::max(past_folders_of(s.entries), s.past_folders_on_disk());
    if (s.next_folder < least) {
        warning_log.default_stream() << "The next user folder of '" << path << "' was " << s.next_folder
                                     << "; it becomes " << least << ", past the folders in use" << std::endl;
        s.next_folder = least;
    }
    // What was read, from the file or in its place, is written back, so the next start finds it.
    if (read.damaged || read.restored || found_more) save_list();
}

bool UserList::save_list() {
    State& s = *state_;
    return s.files.write(s.paths.users_file_path(), [&](io::OFStream& out) {
        out << s.next_folder << static_cast<std::int32_t>(s.entries.size());
        for (const auto& [name, folder] : s.entries) out << name << folder;
    });
}

const std::set<std::string>& UserList::names() const { return state_->names; }
const std::vector<std::pair<std::string, std::string>>& UserList::entries() const { return state_->entries; }
std::int32_t UserList::next_folder() const { return state_->next_folder; }

std::string UserList::last_user() {
    return state_->read_last_user();
}

bool UserList::set_last_user(const std::string& name) {
    State& s = *state_;
    s.last_user = name;
    s.last_user_read = true;
    return s.write_last_user();
}

std::shared_ptr<User> UserList::load_user(const std::string& name) {
    State& s = *state_;
    const auto entry = s.find(name);
    if (entry == s.entries.end()) return nullptr;
    auto user = std::make_shared<User>(entry->first, entry->second);
    std::set<std::string> hints;
    s.files.read(s.paths.user_data_path(user->folder()), hints, [&](io::IFStream& in, std::set<std::string>& into) {
        User read(user->name(), user->folder());
        read_user(in, read);
        into = read.seen_hints();
        return into.empty();
    });
    user->set_seen_hints(std::move(hints));
    return user;
}

bool UserList::save_user(const User& user) {
    State& s = *state_;
    if (!is_user_folder_name(user.folder())) {
        error_log.default_stream() << "The user '" << user.name() << "' was not saved: its folder '" << user.folder()
                                   << "' is not a user folder" << std::endl;
        return false;
    }
    const std::string folder = s.paths.user_folder_path(user.folder());
    return s.files.write(folder.empty() ? folder : folder + "/user.dat",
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
    s.next_folder = number + 1;
    auto user = std::make_shared<User>(name, std::to_string(number));
    s.entries.emplace_back(user->name(), user->folder());
    s.names.insert(user->name());
    save_list();
    return user;
}

void UserList::remove_user(const std::string& name) {
    State& s = *state_;
    const auto entry = s.find(name);
    if (entry != s.entries.end()) {
        const std::string folder = s.paths.user_folder_path(entry->second);
        if (is_user_folder_name(entry->second) && !folder.empty() && platform::exists(folder) && !delete_tree(folder))
            error_log.default_stream() << "The folder '" << folder << "' of the user '" << name
                                       << "' could not be deleted whole" << std::endl;
        *entry = s.entries.back();
        s.entries.pop_back();
        if (s.find(name) == s.entries.end()) s.names.erase(name);
    }
    save_list();
}

}  // namespace tovek::harvora
