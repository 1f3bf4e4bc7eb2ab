#pragma once
// What `harvora --help` and `harvora --version` print on standard output before the program
// ends with code 0, as command-line programs on Linux answer: the options the command line
// takes, the environment variables the program reads, and the version. Nothing else of the
// program runs for them (no window, no file); every other option goes to the application,
// which refuses an unknown one with its error box.
//
//     if (auto text = information_request(arguments, "1.027")) { std::fputs(text->c_str(), stdout); return 0; }
#include <optional>
#include <string>
#include <vector>

namespace tovek::harvora {

// The text asked for by the first "--help" or "--version" among the arguments (the program's
// name not among them); nothing when neither is there.
std::optional<std::string> information_request(const std::vector<std::string>& arguments, const std::string& version);

// The texts themselves.
std::string usage_text(const std::string& version);
std::string version_text(const std::string& version);

}  // namespace tovek::harvora
