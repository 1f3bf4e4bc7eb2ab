/*
 * Maps display start-up results to fixed texts for messages.
 */
#include "framework/display/AppDisplay.h"

namespace Lumo {

std::string DisplayResultName(int result)
{
    // The texts do not always follow the enumerator names: kDisplayModeChangeFail gives
    // RESULT_DISPCHANGE_FAIL, so they cannot be derived from them.
    switch (result) {
        case kDisplayOk: return "RESULT_OK";
        case kDisplayFail: return "RESULT_FAIL";
        case kDisplayCreateFail: return "RESULT_DD_CREATE_FAIL";
        case kDisplaySurfaceFail: return "RESULT_SURFACE_FAIL";
        case kDisplayExclusiveFail: return "RESULT_EXCLUSIVE_FAIL";
        case kDisplayModeChangeFail: return "RESULT_DISPCHANGE_FAIL";
        case kDisplayInvalidColorDepth: return "RESULT_INVALID_COLORDEPTH";
        default: return "RESULT_UNKNOWN";
    }
}

}  // namespace Lumo
