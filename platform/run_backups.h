#pragma once
// The ".bak" of a file that a run reads once and saves again and again (the settings, the
// options) stays the file as the run found it: the run's first save of the file makes its
// ".bak" (or keeps the one there, see files.h), and later saves keep it. Otherwise the run's
// second save would push out the last copy from before the run, and with it every value the
// run did not read as it was (a name it did not know, a value it set to its default). A file
// the run made has no ".bak" until a later run saves it.
//
//     platform::RunBackups backups;   // one for each such file's owner, for the run
//     platform::write_file_atomic(path, text, backups, platform::Check::Write);
#include <set>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace platform {

class RunBackups {
public:
    // What the next save of the file does with its ".bak".
    Backup backup_for(std::string_view path) const;
    // After a save of the file that worked.
    void saved(std::string_view path);
    // The file there now is damaged and must never become the ".bak": the run's saves of it
    // keep the ".bak" there (or none).
    void keep(std::string_view path);

private:
    std::set<std::string> saved_;  // system paths
};

}  // namespace platform
