/*
 * Tells whether a tracer is attached and passes debug text to standard error and an installed
 * sink. One channel for the process holds the sink and its mutex; writing text and installing a
 * sink both take that mutex, so another thread cannot replace a sink while it runs.
 */
#include "platform/debug.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

namespace platform {

namespace {

struct DebugChannel {
    // Recursive: a sink that itself writes debug output must not lock up its thread.
    std::recursive_mutex mutex;
    std::function<void(std::string_view)> sink;
};

DebugChannel& channel() {
    static DebugChannel* instance = new DebugChannel();  // usable during static destruction
    return *instance;
}

void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t put = ::write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR) continue;
        // Gives up on an error or a write of nothing; after a partial write the loop goes on, so
        // 10 bytes of which 4 were taken leave 6.
        if (put <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(put));
    }
}

}  // namespace

bool debugger_attached() {
    int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string status;
    char buffer[1024];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        status.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    // The leading line end ties the match to the start of a line; the whole text is read first, so
    // no field is split between two reads.
    static constexpr std::string_view kField = "\nTracerPid:";
    auto position = status.find(kField);
    if (position == std::string::npos) return false;
    position += kField.size();
    while (position < status.size() && (status[position] == ' ' || status[position] == '\t')) ++position;
    // The first digit decides: "0" means no tracer, "4321" means one.
    return position < status.size() && status[position] >= '1' && status[position] <= '9';
}

void debug_output(std::string_view text) {
    DebugChannel& shared = channel();
    std::lock_guard<std::recursive_mutex> lock(shared.mutex);
    if (std::getenv("HARVORA_DEBUG_OUTPUT")) write_all(STDERR_FILENO, text);
    if (shared.sink) {
        auto sink = shared.sink;  // the sink may replace itself while it runs
        sink(text);
    }
}

void set_debug_output_sink(std::function<void(std::string_view)> sink) {
    DebugChannel& shared = channel();
    std::lock_guard<std::recursive_mutex> lock(shared.mutex);
    shared.sink = std::move(sink);
}

}  // namespace platform
