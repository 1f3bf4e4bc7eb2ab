#include "platform/startup_times.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/files.h"

namespace platform {

namespace {

double to_ms(const timespec& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6; }

double to_ms(const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1e3; }

// The kernel's start time of this process on the boot clock, in milliseconds; nothing when
// /proc cannot tell.
std::optional<double> process_start_ms()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    // The command name in parentheses may hold spaces; the fields are counted after it.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // State is field 3 and the start time field 22: the 20th after the name.
    for (int i = 0; i < 20 && fields >> field; ++i) {
    }
    if (!fields) return std::nullopt;
    const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
    if (ticks_per_second <= 0) return std::nullopt;
    return std::stod(field) * 1000.0 / static_cast<double>(ticks_per_second);
}

struct Recorder {
    std::mutex mutex;
    std::string path;
    double start_ms = 0.0;
    std::vector<StartupMilestone> milestones;
    bool written = false;

    Recorder()
    {
        const char* target = std::getenv("HARVORA_STARTUP_TIMES");
        if (target == nullptr || *target == '\0') return;
        const std::optional<double> start = process_start_ms();
        if (!start) return;
        path = target;
        start_ms = *start;
        milestones.push_back({"process_start", 0.0, 0.0});
    }

    bool active() const { return !path.empty(); }

    // Caller holds the lock.
    void note(std::string_view name)
    {
        if (std::any_of(milestones.begin(), milestones.end(), [&](const StartupMilestone& m) { return m.name == name; }))
            return;
        timespec now{};
        ::clock_gettime(CLOCK_BOOTTIME, &now);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        milestones.push_back({std::string(name), to_ms(now) - start_ms, to_ms(usage.ru_utime) + to_ms(usage.ru_stime)});
    }

    // Caller holds the lock.
    void write() const
    {
        std::string text;
        char line[160];
        for (const StartupMilestone& m : milestones) {
            std::snprintf(line, sizeof line, "%s %.1f %.1f\n", m.name.c_str(), m.wall_ms, m.cpu_ms);
            text += line;
        }
        // Written again as milestones come: a timing file, so no ".bak" of an earlier state.
        if (!write_file_atomic(path, text, Backup::Keep))
            std::fprintf(stderr, "could not write the start-up times to %s\n", path.c_str());
    }
};

Recorder& recorder()
{
    static Recorder instance;
    return instance;
}

}  // namespace

void mark_startup(std::string_view milestone)
{
    Recorder& r = recorder();
    if (!r.active()) return;
    std::lock_guard lock(r.mutex);
    const std::size_t before = r.milestones.size();
    r.note(milestone);
    // One after the first frame (the main menu's, say) goes into the file at once.
    if (r.written && r.milestones.size() != before) r.write();
}

void mark_first_present()
{
    Recorder& r = recorder();
    if (!r.active()) return;
    std::lock_guard lock(r.mutex);
    if (r.written) return;
    r.written = true;
    r.note("first_present");
    r.write();
}

std::vector<StartupMilestone> startup_milestones()
{
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    return r.milestones;
}

std::optional<std::vector<StartupMilestone>> read_startup_times(const std::string& path)
{
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::vector<StartupMilestone> milestones;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        StartupMilestone m;
        std::string rest;
        if (!(fields >> m.name >> m.wall_ms >> m.cpu_ms) || (fields >> rest)) return std::nullopt;
        milestones.push_back(std::move(m));
    }
    return milestones;
}

}  // namespace platform
