#include "framework/base/AppDataFolders.h"

#include <atomic>
#include <mutex>

#include "framework/base/WindowsVersion.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace Lumo {

namespace {

struct Folders {
    std::mutex mutex;
    std::string appDataFolder;
    std::string subfolder;
    std::string dataFolderPath;
};

Folders& State() {
    static Folders folders;
    return folders;
}

std::atomic<bool> gApplicationPresent{false};

}  // namespace

void SetAppDataFolder(std::string_view path) {
    // Systems without per-user folders keep their files beside the program.
    if (!IsWindowsVistaOrLater())
        return;
    Folders& folders = State();
    std::lock_guard<std::mutex> lock(folders.mutex);
    folders.appDataFolder.assign(path);
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        folders.appDataFolder.push_back('\\');
}

std::string GetAppDataFolder() {
    Folders& folders = State();
    std::lock_guard<std::mutex> lock(folders.mutex);
    return folders.appDataFolder;
}

void SetAppDataApplicationPresent(bool present) {
    Folders& folders = State();
    std::lock_guard<std::mutex> lock(folders.mutex);
    gApplicationPresent = present;
    // The root found belongs to the application that looked it up: the next one (perhaps with
    // another data home) looks it up again.
    folders.dataFolderPath.clear();
}

void SetAppDataSubfolder(std::string_view subfolder) {
    Folders& folders = State();
    std::lock_guard<std::mutex> lock(folders.mutex);
    if (folders.subfolder == subfolder)
        return;
    folders.subfolder.assign(subfolder);
    folders.dataFolderPath.clear();
}

std::string AppDataFolderPath() {
    Folders& folders = State();
    std::lock_guard<std::mutex> lock(folders.mutex);
    if (!folders.dataFolderPath.empty())
        return folders.dataFolderPath;
    // The folder is looked up for the running application only; earlier calls try again later.
    if (!gApplicationPresent || folders.subfolder.empty())
        return std::string();
    // The per-user folder is looked up without any window: nothing asks the user here.
    const std::string base = platform::data_home();
    if (base.empty() || !platform::make_directories(base))
        return std::string();
    folders.dataFolderPath = base + folders.subfolder;
    return folders.dataFolderPath;
}

}  // namespace Lumo
