#pragma once
// Fuzz targets feed damaged inputs that log a great deal; the log is not what they test.
#include "foundation/log_levels.h"

namespace fuzz_support {

// Closes every log level once for the whole run.
inline void quiet_log() {
    static const bool closed = [] {
        tovek::lower_log_limits(tovek::all_log_kinds, -2147483647);
        return true;
    }();
    (void)closed;
}

}  // namespace fuzz_support
