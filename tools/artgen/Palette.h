#pragma once
// The named colours every piece of generated art is drawn with: one "name<TAB>#RRGGBB" a
// line; empty lines and lines starting with '#' followed by a space are comments.
#include <map>
#include <string>

namespace artgen {

class Palette {
public:
    // Reads the palette file; throws ArtError naming file and line for a bad line.
    static Palette Read(const std::string& path);

    bool Has(const std::string& name) const { return colours_.count(name) != 0; }
    // "#RRGGBB" in upper case; the name must exist.
    const std::string& Hex(const std::string& name) const { return colours_.at(name); }

private:
    std::map<std::string, std::string> colours_;
};

}  // namespace artgen
