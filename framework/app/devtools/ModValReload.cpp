#include "framework/app/devtools/ModValReload.h"

#include "platform/message_box.h"

namespace Lumo {

bool ReloadModValues()
{
    // No value is marked, so no source file is parsed and none can have changed.
    platform::show_message_box("MODVAL WARNING!", "WARNING: No file changes detected.  Files parsed: \r\n  none",
                               platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Warning);
    return false;
}

}  // namespace Lumo
