#include "foundation/writable_location.h"

#include "foundation/log.h"
#include "foundation/path.h"
#include "platform/files.h"

namespace tovek {

namespace {

bool mode_reads(int mode) { return (mode & io::mode_in) != 0; }
bool mode_writes(int mode) { return (mode & (io::mode_out | io::mode_trunc)) != 0; }

bool ends_with_separator(const std::string& folder) {
    return !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
}

// One attempt in a folder: rotation to ".prev", the plain name, then the numbered names.
bool attempt(io::AbstractFile& file, std::string folder, const std::string& name,
             const std::string& extension, int mode) {
    if (!folder.empty() && !ends_with_separator(folder)) folder += '/';
    const std::string base = folder + name;
    const std::string path = base + extension;
    if (path.size() > PathBuffer::max_length) return false;

    if (mode_writes(mode) && platform::file_info(path)) {
        const std::string previous = base + ".prev" + extension;
        platform::remove_file(previous);
        platform::rename_file(path, previous);
    }
    if (file.open(path, mode)) return true;
    if (mode_reads(mode)) return false;

    for (unsigned number = 1; number <= 101; ++number) {
        if (number > 1) info_log.default_stream() << "can't create unique file, trying again" << std::endl;
        if (file.open(base + "_" + to_base36(number) + extension, mode)) return true;
    }
    return false;
}

}  // namespace

std::string to_base36(unsigned number) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string text;
    do {
        text.insert(text.begin(), digits[number % 36]);
        number /= 36;
    } while (number != 0);
    return text;
}

std::string app_data_folder_for(std::string_view file_name) {
    std::string folder = app_data_path();
    if (folder.empty()) return folder;
    if (!ends_with_separator(folder)) folder += '/';
    return folder + std::string(file_name.substr(0, file_name.find('.')));
}

// The program's own folder is read-only to it: everything the program writes goes under the
// application data. So a writing search skips the module folder and goes given folder ->
// application data -> temporary folder -> current folder; a reading search for a plain name
// looks in the module folder and then in the application-data folder that a writing search
// for the same name would use, so a file placed beside the log there (the filter file) is
// found. That folder is named after the file name up to its first dot, so "x.log" and
// "x.log.ini" share "<data>/x/". The ".prev" rotation, the numbered names and base 36 are
// unchanged.
bool open_in_writable_location(io::AbstractFile& file, std::string_view path_text, int mode) {
    if (file.is_open()) return false;
    PathBuffer path(path_text);
    if (!path.valid() || path.empty()) return false;
    const SplitPath parts = split_path(StringRange(path.view()));
    const std::string name = parts.name.str();
    const std::string extension = parts.extension.str();
    const std::string file_name = name + extension;
    const bool reading = mode_reads(mode);

    if (!parts.folder.empty() || (path.view().front() == '/' || path.view().front() == '\\')) {
        // A path with a folder part ("/x.log" has the root as its folder) is tried there only
        // when reading; a writer falls back to the other places.
        const std::string folder = parts.folder.empty() ? std::string("/") : parts.folder.str();
        if (attempt(file, folder, name, extension, mode)) return true;
        if (reading) return false;
    }

    if (reading) {
        PathBuffer module;
        if (module_file_path(module)) {
            const long cut = module.find_last_of("\\/");
            const std::string module_folder = cut < 0 ? std::string(".") : module.str().substr(0, cut);
            if (attempt(file, module_folder, name, extension, mode)) return true;
        }
        const std::string data_folder = app_data_folder_for(file_name);
        return !data_folder.empty() && attempt(file, data_folder, name, extension, mode);
    }

    const std::string data_folder = app_data_folder_for(file_name);
    if (!data_folder.empty()) {
        if (!platform::is_directory(data_folder)) platform::make_directories(data_folder);
        if (attempt(file, data_folder, name, extension, mode)) return true;
    }
    PathBuffer temp;
    if (temp_path(temp) && attempt(file, temp.str(), name, extension, mode)) return true;
    return attempt(file, ".", name, extension, mode);
}

}  // namespace tovek
