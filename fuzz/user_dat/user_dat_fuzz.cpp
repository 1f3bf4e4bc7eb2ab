// Fuzz target for a user's "user.dat": the input is the data file of the listed user "Ann"
// (folder 0), beside her saved game. The user always loads with her own folder; a file that
// does not load gives no hints and is kept aside; the saved game stays; the hints read are
// written back and read back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/profile_fuzz.h"
#include "game/base/user_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string root = profile_fuzz::fresh_root();
    tovek::harvora::DataPaths paths([&root] { return root; });
    {
        tovek::harvora::UserList setup(paths);
        setup.create_user("Ann");
    }
    const std::string file = profile_fuzz::write(root + "/profiles/0/user.dat", data, size);
    const std::string game = root + "/profiles/0/adventure.game";
    platform::make_directories(root + "/profiles/0");
    platform::write_file_atomic(game, "game");

    tovek::harvora::UserList users(paths);
    const auto ann = users.load_user("Ann");
    media_fuzz::Check(ann != nullptr && ann->folder() == "0", "the user keeps her folder");
    media_fuzz::Check(users.entries().size() == 1, "the list is not changed");
    media_fuzz::Check(platform::exists(game), "the saved game stays");
    if (!platform::exists(file)) {
        media_fuzz::Check(profile_fuzz::kept_aside(file), "a damaged file is kept aside");
        media_fuzz::Check(ann->seen_hints().empty(), "a damaged file gives no hints");
    }
    media_fuzz::Check(users.save_user(*ann), "the hints are written back");
    const auto again = users.load_user("Ann");
    media_fuzz::Check(again && again->seen_hints() == ann->seen_hints(), "the hints read back the same");
    return 0;
}
