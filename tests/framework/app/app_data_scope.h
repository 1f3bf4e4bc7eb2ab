#pragma once
// Points the framework's application-data folder at a fresh temporary folder for one scope
// and clears it again afterwards.
#include <string>

#include "framework/base/AppDataFolders.h"
#include "tests/support/temp_folder.h"

namespace apptest {

class ScopedAppDataFolder {
public:
    ScopedAppDataFolder() { Lumo::SetAppDataFolder(temp.path()); }
    ~ScopedAppDataFolder() { Lumo::SetAppDataFolder(""); }
    ScopedAppDataFolder(const ScopedAppDataFolder&) = delete;
    ScopedAppDataFolder& operator=(const ScopedAppDataFolder&) = delete;

    // The folder as the framework gives it (with its final separator).
    std::string Folder() const { return temp.path() + "/"; }

    test_support::TempFolder temp{"harvora-appdata"};
};

}  // namespace apptest
