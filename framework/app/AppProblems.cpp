// Problems reported without a box: on standard error, where a player who started the program
// from a terminal sees them, and in the debugger output. The in-house application adds its log.
#include <cstdio>

#include "framework/app/LumoAppBase.h"
#include "platform/debug.h"

namespace Lumo {

void LumoAppBase::ReportProblem(const std::string& text) { TellPlayer(text); }

void LumoAppBase::TellPlayer(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", productName.c_str(), text.c_str());
    std::fflush(stderr);
    platform::debug_output(text + "\r\n");
}

}  // namespace Lumo
