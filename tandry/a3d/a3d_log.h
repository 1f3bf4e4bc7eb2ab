#pragma once
// The log channels of the mesh animations: "animationA3d".
#include "foundation/log.h"

namespace tovek::tandry::a3d {

extern const LogChannel a3d_info_log;   // textures not found (report mode 0)

}  // namespace tovek::tandry::a3d
