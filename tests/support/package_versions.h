#pragma once
// The versions of the Debian packages that the sample content's pictures and glyphs are made
// with, for the golden pictures: a golden picture is compared only on a machine with the same
// versions as those recorded beside it.
//
//     const std::string lines = test_support::content_version_lines(temp);
//     if (test_support::missing_version_lines(versions_file, lines).empty()) ... compare ...
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace test_support {

// The packages the shipped pictures and glyphs are made with.
inline const char* const content_packages[] = {"librsvg2-bin", "libfreetype6", "fonts-dejavu-core"};

// The version dpkg knows of the package, empty when none.
inline std::string installed_version(const std::string& package, const TempFolder& temp) {
    const std::string out = temp.file("version.txt");
    const std::string command = "dpkg-query -W -f='${Version}' " + package + " > '" + out + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return "";
    std::ifstream in(out, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A line "package version" for each content package, in order.
inline std::string content_version_lines(const TempFolder& temp) {
    std::string lines;
    for (const char* package : content_packages) lines += std::string(package) + " " + installed_version(package, temp) + "\n";
    return lines;
}

// The lines that the recorded file lacks, one per line (empty: the versions match).
inline std::string missing_version_lines(const std::string& recorded_file, const std::string& lines) {
    std::ifstream in(recorded_file, std::ios::binary);
    const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream wanted(lines);
    std::string missing;
    for (std::string line; std::getline(wanted, line);)
        if (recorded.find(line + "\n") == std::string::npos) missing += line + "\n";
    return missing;
}

}  // namespace test_support
