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

// For a copy that stands only for the data file it was made from (the application's
// configuration, whose defaults a damaged shipped file leaves in the copy): beside the copy,
// "<copy>.source" names the length and CRC-32 of the data file as it was when the copy was
// saved (platform/file_check.h's form; no line when there was none). Written after each save
// of the copy; false when it could not be.
bool record_copy_source(std::string_view data_file);
// Whether the copy stands for the data file as it is now: the data file is the one its record
// names, or no record lies beside the copy (one from before records, or made by hand, stands as
// it is). True without a copy.
bool copy_stands_for_data_file(std::string_view data_file);

}  // namespace tovek::tandry
