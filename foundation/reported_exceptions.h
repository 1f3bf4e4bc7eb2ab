#pragma once
// Raisers of the standard exception kinds that leave the library's failure trail first: the
// failure is reported at its source location (report_failure), then thrown.
//
//     throw_domain_error(TOVEK_SOURCE_LOCATION, "Cannot convert value to Int");
#include "foundation/exception.h"

namespace tovek {

[[noreturn]] void throw_logic_error(const SourceLocation& location, const char* message);
[[noreturn]] void throw_domain_error(const SourceLocation& location, const char* message);
[[noreturn]] void throw_runtime_error(const SourceLocation& location, const char* message);

}  // namespace tovek
