/*
 * Works out the program's folders once and builds file paths from them. The folders live in a part
 * of the library state in use, so another state works out its own. The getters and user_file_path
 * first run init_paths, which does the work on the first call and returns at once later. The
 * postfix has to be set before that first call to shape the product folder. The language form of
 * data paths also needs the process folder, but only for paths that do not begin with "data".
 */
#include "tandry/base/path_manager.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <ostream>

#include "foundation/log.h"
#include "foundation/path.h"
#include "platform/files.h"
#include "tandry/base/library_state.h"
#include "tandry/base/startup_settings.h"

namespace tovek::tandry {

namespace {

const LogChannel path_log("TandryWrapper.PathManager", 4, 0);

struct PathState {
    std::mutex lock;
    bool initialised = false;
    std::string process_folder;
    std::string user_folder;
    std::string product_folder;
    std::string postfix;
    std::string refused_language;  // the last refused id, logged once
};

PathState& state() { return LibraryState::in_use().part<PathState>(); }

// Bytes of 128 and up stay as they are, so multi-byte UTF-8 characters are not damaged.
std::string lower_ascii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c < 128 ? std::tolower(c) : c);
    });
    return text;
}

// Compares whole components, split at either separator: "a/../b" climbs, while "a..b" does not. A
// trailing separator gives one empty last component and ends the loop.
bool climbs(const std::string& postfix) {
    std::size_t start = 0;
    while (start <= postfix.size()) {
        const std::size_t end = postfix.find_first_of("/\\", start);
        const std::string part = postfix.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// Letting in neither dots nor separators keeps the id a single folder name when it is put into a
// path.
bool usable_language(const std::string& id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return c < 128 && (std::isalnum(c) || c == '_' || c == '-');
    });
}

std::string with_separator(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

// The application data, else the temporary folder, else the current folder.
std::string find_user_folder() {
    std::string folder = app_data_path();
    if (!folder.empty())
        return with_separator(folder);
    PathBuffer temp;
    if (temp_path(temp) > 0) {
        path_log.default_stream() << "No application-data folder; user files go to the temporary folder "
                                  << temp.str() << std::endl;
        return with_separator(temp.str());
    }
    folder = with_separator(platform::current_directory());
    path_log.default_stream() << "No application-data or temporary folder; user files go to the current folder "
                              << folder << std::endl;
    return folder;
}

// The caller holds s.lock; a std::mutex cannot be taken twice by one thread, so this must not lock
// it again.
void init_locked(PathState& s) {
    if (s.initialised)
        return;
    // Set before the work, so the folders are looked for once even when one comes out empty.
    s.initialised = true;
    PathBuffer module;
    if (module_file_path(module) > 0) {
        const SplitPath parts = split_path(module.view());
        // Takes everything from the start of the module path to the end of its folder part, so
        // whatever stands before the folder is kept.
        s.process_folder.assign(module.c_str(), static_cast<std::size_t>(parts.folder.end() - module.c_str()));
        s.process_folder = with_separator(s.process_folder);
    }
    s.user_folder = find_user_folder();
    // Without a postfix the product folder stays empty, which user_file_path takes as the sign to
    // use the process folder. With user folder "U/" and postfix "A/B" it becomes "U/A/B/".
    if (!s.postfix.empty()) {
        s.product_folder = with_separator(s.user_folder + s.postfix);
        create_file_directories(s.product_folder);
    }
    path_log.default_stream() << "Postfix: " << s.postfix << std::endl;
    path_log.default_stream() << "Process path: " << s.process_folder << std::endl;
    path_log.default_stream() << "System's user path: " << s.user_folder << std::endl;
    path_log.default_stream() << "System's product path: " << s.product_folder << std::endl;
}

}  // namespace

void set_path_postfix(const std::string& postfix) {
    PathState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (climbs(postfix)) {
        path_log.default_stream() << "Postfix '" << postfix << "' refused: it climbs out of the application data"
                                  << std::endl;
    } else {
        s.postfix = postfix;
    }
    // Runs after a refusal too, with the postfix stored earlier, if any.
    init_locked(s);
}

const std::string& path_postfix() { return state().postfix; }

void init_paths() {
    PathState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    init_locked(s);
}

const std::string& process_folder() {
    init_paths();
    // Read without the lock: the folders are written only in init_locked, which has finished by
    // now.
    return state().process_folder;
}

const std::string& user_folder() {
    init_paths();
    return state().user_folder;
}

const std::string& product_folder() {
    init_paths();
    return state().product_folder;
}

std::string user_file_path(const std::string& name) {
    init_paths();
    const PathState& s = state();
    return (s.product_folder.empty() ? s.process_folder : s.product_folder) + name;
}

std::string apply_path_postfix(const std::string& path) {
    const std::string& id = language();
    if (!usable_language(id)) {
        PathState& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        // Only the last refused id is remembered, so repeated calls with it log one line; an empty
        // id is not logged.
        if (!id.empty() && s.refused_language != id) {
            s.refused_language = id;
            path_log.default_stream() << "Language id '" << id << "' refused for data paths" << std::endl;
        }
        return path;
    }
    const std::string lower = lower_ascii(path);
    std::size_t rest_at = 0;
    if (lower.compare(0, 4, "data") == 0) {
        rest_at = 4;
    } else {
        // The process folder may itself hold "data", so the search starts after its last one. With
        // "c:/mydata/game/" it starts at 9, and "c:/mydata/game/data/x.png" matches at 15 instead
        // of 5, giving "data/ru/x.png" for ru.
        const std::string folder = lower_ascii(process_folder());
        const std::size_t in_folder = folder.rfind("data");
        const std::size_t start = in_folder == std::string::npos ? 0 : in_folder + 4;
        const std::size_t found = lower.find("data", start);
        if (found == std::string::npos)
            return path;
        rest_at = found + 4;
    }
    return "data/" + id + lower.substr(rest_at);
}

}  // namespace tovek::tandry
