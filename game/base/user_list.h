#pragma once
// The players of one installation. Each profile (User) has a display name, a folder of its own
// in the profiles folder, named by a decimal number from a counter that never goes back, and
// the tutorial hints already shown to that player. UserList keeps the list file "users.id",
// the file of the last selected user "last_logged_user.dat", and each user's "<folder>/user.dat".
//
//     UserList users(app.data_paths());
//     auto ann = users.create_user("Ann");          // folder "0"
//     ann->add_seen_hint("buy_water");
//     users.save_user(*ann);
//
// Files are object streams. users.id: the next folder number (int32), the count (int32), then
// per user the name and the folder (int32 length and bytes each). last_logged_user.dat: the
// name. user.dat: an int32 0, then the hints as a count and the texts, in sorted order.
//
// The files are read and written through player_files.h: each is saved with its check and a
// ".bak", a failed save is told, and a damaged file is moved aside, told, and replaced by its
// ".bak" when that is sound; otherwise what was read before the damage stays (for the list:
// every player it still names, even where it fails its check, with the next folder number
// taken from the folders in use). A list that was damaged or restored is written back at once,
// so the next start finds the players; and where the list is lost or damaged, every numbered
// folder holding a user.dat that it does not name is listed again (the player is told), since
// the folder keeps the player's games: under the name last_logged_user.dat gives when that
// file tells whose folder it is (the one unlisted folder written since it was), else as
// "Player 1", "Player 2"... Folder names are 1 to 9 decimal digits: no other name is ever
// made, read from the list, or deleted, and a new user never gets the number of a folder that
// exists on disk, so no player ever gets another's saves.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::harvora {

class DataPaths;

class User {
public:
    User(std::string name, std::string folder) : name_(std::move(name)), folder_(std::move(folder)) {}

    const std::string& name() const { return name_; }
    const std::string& folder() const { return folder_; }

    void add_seen_hint(const std::string& id) { seen_hints_.insert(id); }
    void remove_seen_hint(const std::string& id) { seen_hints_.erase(id); }
    bool has_seen_hint(const std::string& id) const { return seen_hints_.count(id) != 0; }
    const std::set<std::string>& seen_hints() const { return seen_hints_; }
    void set_seen_hints(std::set<std::string> hints) { seen_hints_ = std::move(hints); }

private:
    std::string name_;
    std::string folder_;
    std::set<std::string> seen_hints_;
};

// The record of user.dat: int32 0, then the hints. The reader replaces the hints.
void write_user(io::OStream& out, const User& user);
void read_user(io::IStream& in, User& user);

// Whether a text may name a user's folder: 1 to 9 decimal digits.
bool is_user_folder_name(const std::string& text);

class UserList {
public:
    // Reads the list at once.
    explicit UserList(DataPaths& paths);
    ~UserList();
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Reads users.id: the entries in file order (a name listed twice: the first wins), the next
    // folder number raised above every user's folder and every numbered folder on disk. See
    // above for a damaged or lost list.
    void load_list();
    // Writes users.id; false (told, the old file kept) when that fails.
    bool save_list();

    const std::set<std::string>& names() const;
    // (name, folder) in list order.
    const std::vector<std::pair<std::string, std::string>>& entries() const;
    std::int32_t next_folder() const;

    // The name in last_logged_user.dat ("" without one), which the list reads when it is made,
    // whatever the number of players; after set_last_user(), the name stored.
    std::string last_user();
    // Stores the name and writes last_logged_user.dat; false when the write fails.
    bool set_last_user(const std::string& name);

    // The user of the name with its hints; null for a name not in the list. A missing user.dat
    // gives no hints; a damaged one is moved aside and gives no hints too, and the user keeps
    // its folder with its saves.
    std::shared_ptr<User> load_user(const std::string& name);
    // Writes "<folder>/user.dat"; false when that fails.
    bool save_user(const User& user);
    // A new user in the next folder that is free on disk, appended to the list, which is
    // saved. Its user.dat is written with its first save. Null when no folder number is left.
    std::shared_ptr<User> create_user(const std::string& name);
    // Deletes the folder of the first user of the name (only a numbered folder directly in the
    // profiles folder), moves the last entry into its place and saves the list in any case.
    void remove_user(const std::string& name);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tovek::harvora
