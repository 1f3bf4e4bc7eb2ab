#include "tools/artgen/Palette.h"

#include <cctype>
#include <sstream>

#include "tools/artgen/ArtError.h"
#include "tools/artgen/TextLines.h"

namespace artgen {

namespace {

bool IsName(const std::string& name) {
    if (name.empty() || !std::islower(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::islower(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

bool IsHexColour(const std::string& value) {
    if (value.size() != 7 || value[0] != '#') return false;
    for (std::size_t i = 1; i < value.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(value[i]))) return false;
    return true;
}

}  // namespace

Palette Palette::Read(const std::string& path) {
    Palette palette;
    for (const TextLine& line : ReadTextLines(path)) {
        if (IsBlankOrComment(line.text)) continue;
        std::istringstream fields(line.text);
        std::string name, value, extra;
        fields >> name >> value;
        if (fields >> extra || value.empty()) throw ErrorAt(path, line.number, "expected \"name #RRGGBB\"");
        if (!IsName(name)) throw ErrorAt(path, line.number, "colour name \"" + name + "\" is not lower case a-z, 0-9, _");
        if (!IsHexColour(value)) throw ErrorAt(path, line.number, "colour \"" + value + "\" is not #RRGGBB");
        for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!palette.colours_.emplace(name, value).second)
            throw ErrorAt(path, line.number, "colour \"" + name + "\" is defined twice");
    }
    if (palette.colours_.empty()) throw ArtError(path + ": the palette has no colour");
    return palette;
}

}  // namespace artgen
