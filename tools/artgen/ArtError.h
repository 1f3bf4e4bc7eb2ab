#pragma once
#include <stdexcept>
#include <string>

namespace artgen {

// A fault in the sources, its message already prefixed with "file:line: ".
class ArtError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline ArtError ErrorAt(const std::string& file, int line, const std::string& message) {
    return ArtError(file + ":" + std::to_string(line) + ": " + message);
}

}  // namespace artgen
