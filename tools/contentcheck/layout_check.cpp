/*
 * Checks what lies in the game folder: the names inside both archives, the files expected beside
 * the program, and loose files under data and xml. The archives come first, because their entries
 * fill a map from upper-case name to archive that the search for loose files depends on. The
 * readers stay open until the end so that a loose copy can be compared with its packed entry. The
 * caller gets back the entry names of both archives.
 */
#include "tools/contentcheck/layout_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "framework/base/StringUtils.h"
#include "framework/media/PakInterface.h"
#include "tools/contentcheck/archive_listing.h"

namespace harvora::tools {

namespace {

struct Archive {
    std::string name;    // "main.pak"
    std::string folder;  // the folder every entry lies in: "data\\"
    std::unique_ptr<Lumo::PakInterface> reader = std::make_unique<Lumo::PakInterface>();
    std::vector<std::string> entries;
};

// An empty result can mean a missing or an empty file; found tells the two apart.
std::string ReadFile(const std::filesystem::path& path, bool& found) {
    std::ifstream in(path, std::ios::binary);
    found = static_cast<bool>(in);
    return found ? std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) : std::string();
}

// Looks at A to Z only, so digits, separators and bytes outside ASCII pass.
bool IsLower(const std::string& name) {
    return std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool IsWidthFile(const std::string& relative) {
    const std::string suffix = "_widths.txt";
    // "data/fonts/" is 11 characters long, so a slash from position 11 on means a subfolder:
    // "data/fonts/sans12_widths.txt" matches, "data/fonts/old/sans12_widths.txt" does not.
    return relative.rfind("data/fonts/", 0) == 0 && relative.size() > suffix.size() &&
           relative.compare(relative.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           relative.find('/', 11) == std::string::npos;
}

void CheckShortcut(const std::filesystem::path& folder, const std::string& name, bool emptyUrl, Findings& findings) {
    bool found = false;
    const std::string text = ReadFile(folder / name, found);
    if (!found) {
        findings.Add(name, 0, "V1", name, "missing beside the program");
        return;
    }
    const std::string head = "[InternetShortcut]\r\nURL=";
    // The first line feed after the head must be the last character, which rules out further
    // lines. The length test also keeps the subtraction for the URL below from going under zero.
    if (text.rfind(head, 0) != 0 || text.size() < head.size() + 2 || text.compare(text.size() - 2, 2, "\r\n") != 0 ||
        text.find('\n', head.size()) != text.size() - 1) {
        findings.Add(name, 1, "V1", name, "is not the two CR LF lines \"[InternetShortcut]\" and \"URL=...\"");
        return;
    }
    // The head takes 24 characters and the closing CR LF 2, so a file of 46 characters holds a URL
    // of 20.
    const std::string url = text.substr(head.size(), text.size() - head.size() - 2);
    if (emptyUrl && !url.empty()) findings.Add(name, 2, "V1", name, "names a URL (nothing may open at exit)");
    if (!emptyUrl && (url.rfind("https://", 0) != 0 || url.size() <= 8))
        findings.Add(name, 2, "V1", name, "\"" + url + "\" is not an https URL");
}

}  // namespace

LayoutResult CheckLayout(const std::string& gameFolder, bool loose, Findings& findings) {
    const std::filesystem::path folder(gameFolder);
    Archive archives[2];
    archives[0].name = "main.pak";
    archives[0].folder = "data\\";
    archives[1].name = "xml.pak";
    archives[1].folder = "xml\\";
    std::map<std::string, std::string> archiveOf;  // upper-case key -> archive
    for (Archive& archive : archives) {
        if (!archive.reader->AddArchive((folder / archive.name).string())) {
            findings.Add(archive.name, 0, "V1", archive.name, "missing, or not an archive the game can open");
            // The entry list of this archive stays empty, and loose files that belong to it are
            // later reported as having no entry.
            continue;
        }
        archive.entries = ListArchiveEntries(*archive.reader);
        for (const std::string& entry : archive.entries) {
            if (!IsLower(entry)) findings.Add(archive.name, 0, "V1", entry, "the name is not lower case");
            if (entry.find('/') != std::string::npos) findings.Add(archive.name, 0, "V1", entry, "a '/' in the name");
            if (entry.rfind(archive.folder, 0) != 0)
                findings.Add(archive.name, 0, "V1", entry, "lies outside " + archive.folder + " of its archive");
            // The upper-case key makes names that differ only in case clash. The first archive
            // stays in the map, so a name repeated within one archive is reported too, against
            // that same archive.
            const auto [other, added] = archiveOf.emplace(Lumo::StringToUpper(entry), archive.name);
            if (!added) findings.Add(archive.name, 0, "V1", entry, "is also in " + other->second);
        }
    }

    CheckShortcut(folder, "play.url", true, findings);
    CheckShortcut(folder, "website.url", false, findings);
    for (const char* name : {"config/config.cfg.xml", "config/config_user.cfg.xml", "licenses/fonts-dejavu.txt",
                             "licenses/content.txt"}) {
        bool found = false;
        // The read in the condition sets found before the message is chosen from it.
        if (ReadFile(folder / name, found).empty()) findings.Add(name, 0, "V1", name, found ? "is empty" : "missing beside the program");
    }

    for (const char* tree : {"data", "xml"}) {
        std::error_code error;
        // A missing tree is no fault: all of its files may be in the archives.
        if (!std::filesystem::is_directory(folder / tree, error)) continue;
        std::vector<std::string> files;
        for (auto it = std::filesystem::recursive_directory_iterator(folder / tree, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_regular_file()) files.push_back(std::filesystem::relative(it->path(), folder).generic_string());
        // The directory walk has no fixed order; sorting gives the same findings in the same order
        // on each run.
        std::sort(files.begin(), files.end());
        for (const std::string& relative : files) {
            std::string key = relative;
            // Archive names use backslashes: "data/fonts/a.txt" is looked up as
            // "data\fonts\a.txt", in upper case like the map's keys.
            std::replace(key.begin(), key.end(), '/', '\\');
            const auto inArchive = archiveOf.find(Lumo::StringToUpper(key));
            // Tested before the rules for loose files, because a width file belongs on disk. For
            // it the fault is the reverse one, being in an archive.
            if (IsWidthFile(relative)) {
                if (inArchive != archiveOf.end())
                    findings.Add(relative, 0, "V1", relative, "a width file is read from disk: not in " + inArchive->second);
                continue;
            }
            if (loose && inArchive != archiveOf.end()) {
                Archive& archive = inArchive->second == "main.pak" ? archives[0] : archives[1];
                std::string packed;
                bool found = false;
                // An entry that cannot be read counts as different, so the loose copy is reported.
                if (ReadArchiveEntry(*archive.reader, key, packed) && packed == ReadFile(folder / relative, found)) continue;
                findings.Add(relative, 0, "V1", relative, "differs from its entry in " + inArchive->second);
                continue;
            }
            // Reached by a file with no archive entry, even when loose is set, and without loose
            // by a copy of an entry, equal or not.
            findings.Add(relative, 0, "V1", relative,
                         inArchive != archiveOf.end() ? "lies loose beside its entry in " + inArchive->second
                                                      : "lies loose beside the archives");
        }
    }
    LayoutResult result;
    // The names are copied out, since the archives and their readers end with this function.
    result.mainEntries = archives[0].entries;
    result.xmlEntries = archives[1].entries;
    return result;
}

}  // namespace harvora::tools
