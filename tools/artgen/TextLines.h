#pragma once
// The lines of a source file, numbered from 1, without their line ends.
#include <string>
#include <vector>

namespace artgen {

struct TextLine {
    int number = 0;
    std::string text;
};

// Throws ArtError when the file cannot be read.
std::vector<TextLine> ReadTextLines(const std::string& path);

// True for an empty line, one of blanks only, or a comment ("#" then a blank or the end).
bool IsBlankOrComment(const std::string& text);

}  // namespace artgen
