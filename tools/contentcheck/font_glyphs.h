#pragma once
// The characters a bitmap font of the game draws, read with the framework's own font reader:
// a descriptor file (its layer images decoded with the game's loaders) or a glyph strip with
// its loose width file. Reading a descriptor also notes every kerning value written outside
// -128..127, which the reader would wrap into another amount without a word.
// Runs inside GameFiles: the current folder is the game folder.
#include <memory>
#include <string>
#include <vector>

namespace Lumo {
class FontData;
}

namespace harvora::tools {

struct KerningFault {
    int line = 0;       // of the statement in the descriptor
    std::string pair;   // the two characters, as written
    long long value = 0;
};

class FontGlyphs {
public:
    // A descriptor file of the game ("data/fonts/sans12.txt").
    static FontGlyphs FromDescriptor(const std::string& path);
    // A glyph strip and its width file.
    static FontGlyphs FromStrip(const std::string& imagePath, const std::string& widthFile);

    FontGlyphs(FontGlyphs&&) noexcept;
    FontGlyphs& operator=(FontGlyphs&&) noexcept;
    ~FontGlyphs();

    // Empty when the font loaded; otherwise why it did not.
    const std::string& Error() const { return error_; }
    // Whether every layer the font draws without tags has a glyph for the character, after
    // the font's character map: a picture or an advance (a blank has only the advance).
    bool Draws(wchar_t c) const;
    const std::vector<KerningFault>& KerningFaults() const { return kerning_; }

private:
    FontGlyphs();

    std::unique_ptr<Lumo::FontData> data_;
    std::string error_;
    std::vector<KerningFault> kerning_;
};

}  // namespace harvora::tools
