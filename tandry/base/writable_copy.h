#pragma once
// Where the program writes the files it reads from the data folder (property files,
// configuration files). The data folder is never written: a file there has a writable copy,
// the same relative path under a writable root that the application sets (the folder of its
// user files; tests use a temporary folder). A file read looks at the copy first.
#include <string>
#include <string_view>

namespace tovek::tandry {

// An empty root means none is set: nothing can then be written.
void set_writable_root(std::string root);
const std::string& writable_root();

// The writable copy of a data file; empty while no root is set and for a path that climbs
// with "..". A file already inside the root is its own copy.
std::string writable_copy_path(std::string_view data_file);
// The copy when it exists, else the data file itself.
std::string readable_path(std::string_view data_file);

}  // namespace tovek::tandry
