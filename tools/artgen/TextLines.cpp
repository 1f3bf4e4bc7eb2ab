/*
 * Reads a file into lines numbered from 1, dropping a trailing carriage return, so files with
 * either line ending give equal text.
 */
#include "tools/artgen/TextLines.h"

#include <fstream>
#include <sstream>

#include "tools/artgen/ArtError.h"

namespace artgen {

std::vector<TextLine> ReadTextLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ArtError(path + ": cannot be read");
    std::vector<TextLine> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back({number, text});
    }
    return lines;
}

// A '#' starts a comment only before a blank or the line's end, so "#FF8800" counts as data.
bool IsBlankOrComment(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return true;
    return text[first] == '#' && (first + 1 == text.size() || text[first + 1] == ' ' || text[first + 1] == '\t');
}

}  // namespace artgen
