/*
 * Loads the colour table that recipe shapes are checked and painted with. Each record passes a
 * name check and a colour check before it enters the map, so a palette from Read holds at least
 * one colour.
 */
#include "tools/artgen/Palette.h"

#include <cctype>

#include "tools/table_reader/table_reader.h"

namespace artgen {

namespace {

bool IsName(const std::string& name) {
    // The first character must be a letter: "ink_2" passes, "2ink" and "_ink" do not. A name can't
    // hold '>', which leaves that character free to split gradient fills.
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
    using harvora::tools::TableFormat;
    Palette palette;
    for (const harvora::tools::TableLine& line : harvora::tools::ReadTable(path, {TableFormat::Split::Tabs, 2, 2})) {
        const std::string& name = line.fields[0];
        std::string value = line.fields[1];
        if (!IsName(name)) line.Fail("colour name \"" + name + "\" is not lower case a-z, 0-9, _");
        if (!IsHexColour(value)) line.Fail("colour \"" + value + "\" is not #RRGGBB");
        // "#ff00aa" and "#FF00AA" thus end up as the same output text.
        for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // emplace keeps the earlier entry and reports false.
        if (!palette.colours_.emplace(name, value).second) line.Fail("colour \"" + name + "\" is defined twice");
    }
    if (palette.colours_.empty()) throw harvora::tools::TableError(path, 0, "the palette has no colour");
    return palette;
}

}  // namespace artgen
