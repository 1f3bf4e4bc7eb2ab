/*
 * Turns a failure into a report followed by a standard exception; the three raisers differ only in
 * the exception type they give the shared template.
 */
#include "foundation/reported_exceptions.h"

#include <stdexcept>

#include "foundation/error_report.h"

namespace tovek {

namespace {

template <class E>
[[noreturn]] void report_then_throw(const SourceLocation& location, const char* message) {
    // The standard exceptions cannot be built from a null char pointer, so null becomes empty
    // text.
    const char* text = message ? message : "";
    bool stop = false;
    {
        const E reported(text);
        stop = report_failure(location, reported);
    }
    if (stop) break_into_debugger();
    throw E(text);
}

}  // namespace

void throw_logic_error(const SourceLocation& location, const char* message) {
    report_then_throw<std::logic_error>(location, message);
}

void throw_domain_error(const SourceLocation& location, const char* message) {
    report_then_throw<std::domain_error>(location, message);
}

void throw_runtime_error(const SourceLocation& location, const char* message) {
    report_then_throw<std::runtime_error>(location, message);
}

}  // namespace tovek
