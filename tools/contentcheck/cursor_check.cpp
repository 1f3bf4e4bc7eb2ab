/*
 * Gathers picture names from the archive's entry list, then looks up each name's offset and
 * reports the missing and the out of range ones. The set between the two loops drops duplicates,
 * so a name stored with two extensions is checked once. Values come from the property managers,
 * while the properties file only gives a finding its place, so both must stem from the same data.
 */
#include "tools/contentcheck/cursor_check.h"

#include <set>

#include "tandry/properties/tandry_property_holder.h"
#include "tools/contentcheck/attribute_line.h"

namespace harvora::tools {

namespace {

constexpr int kCursorSize = 32;

// The offset is zero or negative because it moves the picture up and left: {-31, 0} passes, {-32,
// 0} and {1, 0} fail.
bool InsidePicture(const tovek::math::Vector2I& offset) {
    return offset.x <= 0 && offset.x > -kCursorSize && offset.y <= 0 && offset.y > -kCursorSize;
}

}  // namespace

void CheckCursors(const std::vector<std::string>& mainEntries, const std::string& propertiesFile, Findings& findings) {
    const std::string folder = "data\\cursors\\";
    std::set<std::string> names;
    for (const std::string& entry : mainEntries) {
        // The first test is a prefix test; the second drops entries in deeper folders.
        if (entry.rfind(folder, 0) != 0 || entry.find('\\', folder.size()) != std::string::npos) continue;
        const std::string file = entry.substr(folder.size());
        names.insert(file.substr(0, file.find('.')));
    }
    for (const std::string& name : names) {
        const std::string group = "root/cursors/" + name;
        const std::string id = group + "/@offset";
        tovek::tandry::TandryPropertyHolder holder(group, false);
        const std::string text = holder.get_string("offset", "");
        if (text.empty()) {
            findings.Add(ArchiveName(propertiesFile), 0, "V7", id,
                         "missing: the hot spot of data/cursors/" + name + " would be its top left corner");
            continue;
        }
        // A value that does not read as two integers gives the default: one outside the picture.
        if (!InsidePicture(holder.get_vector("offset", {kCursorSize, kCursorSize})))
            findings.Add(ArchiveName(propertiesFile), AttributeLine(propertiesFile, group, "offset"), "V7", id,
                         "\"" + text + "\" does not put the hot spot inside the 32 x 32 picture (two whole numbers, each from -31 to 0)");
    }
}

}  // namespace harvora::tools
