#include "platform/error.h"

#include <cstring>

namespace platform {

namespace {
thread_local int t_last_error = 0;
}

int last_error() { return t_last_error; }

void set_last_error(int code) { t_last_error = code; }

std::string error_text(int code) {
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return text ? std::string(text) : std::string("Unknown error ") + std::to_string(code);
}

std::string error_text(int code, std::string_view path) { return error_text(code) + " ('" + std::string(path) + "')"; }

}  // namespace platform
