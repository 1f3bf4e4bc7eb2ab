#pragma once
// The named colours every piece of generated art is drawn with: a line table of
// "name<TAB>#RRGGBB" records.
#include <map>
#include <string>

namespace artgen {

class Palette {
public:
    // Reads the palette file; a bad line throws a TableError naming file and line.
    static Palette Read(const std::string& path);

    bool Has(const std::string& name) const { return colours_.count(name) != 0; }
    // "#RRGGBB" in upper case; the name must exist.
    const std::string& Hex(const std::string& name) const { return colours_.at(name); }

private:
    std::map<std::string, std::string> colours_;
};

}  // namespace artgen
