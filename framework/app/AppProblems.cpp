// Problems reported without a box: on standard error, where a player who started the program
// from a terminal sees them, and in the program's log.
#include <cstdio>

#include "foundation/log.h"
#include "framework/app/LumoAppBase.h"
#include "platform/debug.h"

namespace Lumo {

void LumoAppBase::ReportProblem(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", productName.c_str(), text.c_str());
    std::fflush(stderr);
    tovek::error_log.default_stream() << text << std::endl;
    platform::debug_output(text + "\r\n");
}

}  // namespace Lumo
