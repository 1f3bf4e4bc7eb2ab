// The product version of a program file. Only this program's own file carries one here (the
// version it was built as); every other file gives "".
#include "framework/app/LumoAppBase.h"
#include "platform/file_identity.h"
#include "platform/folders.h"

namespace Lumo {

std::string LumoAppBase::GetProductVersion(const std::string& path)
{
    if (path.empty() || !platform::same_file(path, platform::executable_path()))
        return std::string();
    return HARVORA_PRODUCT_VERSION;
}

}  // namespace Lumo
