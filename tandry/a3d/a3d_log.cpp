/*
 * Defines the channel on which mesh animations report textures not found.
 */
#include "tandry/a3d/a3d_log.h"

namespace tovek::tandry::a3d {

const LogChannel a3d_info_log("animationA3d", 4, 0);

}  // namespace tovek::tandry::a3d
