/*
 * Drives one reload pass. The first call takes the executable's modification time as baseline and
 * scans the image for markers; each call then re-parses the files in use, changed or not, until
 * one fails. Modification times decide only the answer and the warning box.
 */
#include "framework/app/devtools/ModValReload.h"

#include <string>

#include "framework/app/devtools/ModValParse.h"
#include "framework/base/FileUtils.h"
#include "platform/folders.h"
#include "platform/message_box.h"

namespace Lumo {

namespace {

// The newest modification time seen (seconds); 0 until the first reload.
std::int64_t gModValBaseline = 0;
// Kept apart from the baseline, which stays 0 if the time read is 0; the scan still runs only
// once.
bool gModValMarkersScanned = false;

}  // namespace

bool ReloadModValues()
{
    if (gModValBaseline == 0) {
        gModValBaseline = GetFileModifiedTime(platform::executable_path());
        if (!gModValMarkersScanned) {
            gModValMarkersScanned = true;
            ScanForModValMarkers(ModValFiles());
        }
    }

    bool changed = false;
    std::string parsed;
    for (const auto& [name, file] : ModValFiles()) {
        if (!file.inUse)
            continue;
        const std::int64_t modified = GetFileModifiedTime(name);
        // The baseline rises with each newer file: from 90, files of times 100 and 120 leave it at
        // 120.
        if (modified > gModValBaseline) {
            gModValBaseline = modified;
            changed = true;
        }
        if (!parsed.empty())
            parsed += "\r\n  ";
        parsed += name;
        if (!ReparseModValFile(name, file))
            return false;
    }
    if (changed)
        return true;
    platform::show_message_box("MODVAL WARNING!",
                               "WARNING: No file changes detected.  Files parsed: \r\n  " +
                                   (parsed.empty() ? std::string("none") : parsed),
                               platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Warning);
    return false;
}

}  // namespace Lumo
