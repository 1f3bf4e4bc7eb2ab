#pragma once
// V3, the resource lists (xml/resource.xml, then its language form): the framework's resource
// manager reads them without an error; each group begins with its own SetDefaults (defaults
// carry over into the next group otherwise); "Loading" and "Common" are not empty; every
// image decodes with the game's loaders, every sound loads with the game's sound loader and
// every font file is found, in its language form or plain, the way the in-house manager looks
// for it; a font strip's width file lies
// loose (width files are read from disk); a "!ref" names a font declared before it in its
// group or in a group always loaded before ("Loading", then "Common").
// Runs inside GameFiles: the current folder is the game folder.
#include <string>

#include "tools/contentcheck/findings.h"
#include "tools/contentcheck/sound_probe.h"

namespace Lumo {
class ResourceManager;
}

namespace harvora::tools {

// Reads the lists into the manager, which the later checks look ids up in; false when the
// manager could not read them.
bool CheckManifests(Lumo::ResourceManager& manager, SoundProbe& sounds, Findings& findings);

// The file's language form ("data/en/images/flag.png" for "data/images/flag.png") when that
// file exists, else the path: where the in-house manager opens a listed file.
std::string LanguageFormPath(const std::string& path);

// Whether the group "earlier" is always loaded before the group "later": "Loading" first,
// "Common" next, every other group after both.
bool GroupLoadedBefore(const std::string& earlier, const std::string& later);

}  // namespace harvora::tools
