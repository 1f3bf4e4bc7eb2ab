// Fuzz target for the user list "users.id": the input is the list file of a profiles folder
// that also holds the numbered folders 3 and 12. Whatever the list says, every user read has a
// numbered folder below the next number, the next number lies past every folder on disk, a
// list that does not load is kept aside, no folder is deleted, and a new user gets a folder
// nobody has, which survives a save and a new read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/profile_fuzz.h"
#include "game/base/user_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string root = profile_fuzz::fresh_root();
    const std::string list = profile_fuzz::write(root + "/profiles/users.id", data, size);
    for (const char* folder : {"3", "12"}) platform::make_directories(root + "/profiles/" + folder);
    tovek::harvora::DataPaths paths([&root] { return root; });

    tovek::harvora::UserList users(paths);
    const std::int32_t next = users.next_folder();
    media_fuzz::Check(next >= 13, "the next folder lies past the folders on disk");
    for (const auto& [name, folder] : users.entries()) {
        media_fuzz::Check(tovek::harvora::is_user_folder_name(folder), "every folder read is a number");
        media_fuzz::Check(std::stol(folder) < next, "every folder read lies below the next number");
    }
    media_fuzz::Check(platform::exists(list) || profile_fuzz::kept_aside(list), "a damaged list is kept aside");

    const auto created = users.create_user("fuzz");
    media_fuzz::Check(created != nullptr || next > 999999999, "a new user is made while numbers are left");
    if (created) {
        media_fuzz::Check(std::stol(created->folder()) >= next, "a new user gets a fresh folder");
        tovek::harvora::UserList again(paths);
        media_fuzz::Check(again.entries() == users.entries(), "the saved list reads back");
    }
    for (const char* folder : {"3", "12"})
        media_fuzz::Check(platform::is_directory(root + "/profiles/" + folder), "no folder is deleted");
    return 0;
}
