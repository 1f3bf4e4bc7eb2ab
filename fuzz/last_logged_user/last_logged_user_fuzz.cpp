// Fuzz target for "last_logged_user.dat": the input is the file. A file that does not load
// gives no name and is kept aside; any name read is written back and reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/profile_fuzz.h"
#include "game/base/user_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string root = profile_fuzz::fresh_root();
    const std::string file = profile_fuzz::write(root + "/profiles/last_logged_user.dat", data, size);
    tovek::harvora::DataPaths paths([&root] { return root; });

    tovek::harvora::UserList users(paths);
    const std::string name = users.last_user();
    if (!platform::exists(file)) {
        media_fuzz::Check(profile_fuzz::kept_aside(file), "a damaged file is kept aside");
        media_fuzz::Check(name.empty(), "a damaged file gives no name");
    }
    media_fuzz::Check(users.set_last_user(name), "the name is written back");
    media_fuzz::Check(users.last_user() == name, "the name reads back the same");
    return 0;
}
