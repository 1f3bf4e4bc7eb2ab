#pragma once
// What the farm checks (V7, V8, V10, V11) share: the game's data documents and property
// groups as the game reads them, looked up without creating anything, and the lines a
// finding names. Runs inside GameFiles: the current folder is the game folder.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/media/ImageLib.h"
#include "tools/contentcheck/findings.h"

namespace Lumo {
class ResourceManager;
}

namespace tovek::tandry {
class TandryPropertyManager;
}

namespace harvora::tools {

// The value of a key of a property group in one manager, as written; nothing when the group
// or the key is missing (nothing is created, unlike a property holder's read).
std::optional<std::string> PropertyValue(const tovek::tandry::TandryPropertyManager* manager, const std::string& group,
                                         const std::string& key);

// Two whole numbers split by ';' or ',' (the property form of a point or a size); nothing
// when missing or anything else.
std::optional<std::pair<long, long>> NumberPair(const std::optional<std::string>& text);

// A rectangle of the 800 x 600 window, which the farm's field and the global map fill.
struct WindowRect {
    long left, top, right, bottom;  // right and bottom exclusive
    bool Overlaps(const WindowRect& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool Holds(long x, long y) const { return left <= x && x < right && top <= y && y < bottom; }
    bool InWindow() const { return left >= 0 && top >= 0 && right <= 800 && bottom <= 600 && left < right && top < bottom; }
};

// The names of a ';' list, trimmed, empty ones left out (as the game splits them).
std::vector<std::string> Names(const std::string& text);

// The line of the first start tag of the file (read as the game reads it) that carries the
// attribute with the value; 0 when none does.
int ValueLine(const std::string& file, const std::string& key, const std::string& value);

// The location documents of xml.pak ("xml\locations\location_<n>.xml", quests aside), as the
// game names them: "location_1", ...
std::vector<std::string> LocationNames(const std::vector<std::string>& xmlEntries);
// "xml/locations/<name>.xml".
std::string LocationFile(const std::string& location);

// Whether the image id is declared in a group the whole game has loaded ("Loading" or
// "Common"); the farm and its screens draw such pictures at any time.
bool CommonImage(const Lumo::ResourceManager* resources, const std::string& id);
// The same for a font id.
bool CommonFont(const Lumo::ResourceManager* resources, const std::string& id);

// A picture of the game loaded by its name as the game's picture cache loads it: the
// language form first ("data/en/game/..."), then the plain one, each through its atlas link
// first (a piece comes back blank, at its size); null when neither decodes.
Lumo::ImagePtr GamePicture(const std::string& path);

// Where a property of the language manager (false) or the common one (true) is set: the file
// as the archive names it and the line.
struct PropertyPlace {
    std::string file;
    int line = 0;
};
PropertyPlace PropertyAt(const std::string& languageFile, bool common, const std::string& group, const std::string& key);

}  // namespace harvora::tools
