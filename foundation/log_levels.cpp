#include "foundation/log_levels.h"

#include <algorithm>

namespace tovek {

void LogLevels::raise_levels(int kinds, int level) {
    for (int kind = 0; kind < 3; ++kind) {
        if (kinds & log_kind_bit(kind)) set_limit(kind, std::max(limit(kind), level));
    }
}

void LogLevels::lower_levels(int kinds, int level) {
    // level - 1 cannot overflow for the values the filter reader hands in (at least -2147483647).
    const int new_limit = level == INT_MIN ? INT_MIN : level - 1;
    for (int kind = 0; kind < 3; ++kind) {
        if (kinds & log_kind_bit(kind)) set_limit(kind, std::min(limit(kind), new_limit));
    }
}

void LogLevels::copy_from(const LogLevels& other) {
    suspend_.store(other.suspend_count(), std::memory_order_relaxed);
    for (int kind = 0; kind < 3; ++kind) set_limit(kind, other.limit(kind));
}

LogLevels* LogLevelTable::find_levels(std::string_view name) {
    if (name == "!") return &global_;
    if (name == "*") return &default_;
    auto found = entries_.find(std::string(name));
    return found == entries_.end() ? nullptr : &found->second;
}

LogLevels& LogLevelTable::find_or_create_levels(std::string_view name) {
    if (LogLevels* levels = find_levels(name)) return *levels;
    return entries_.emplace(std::string(name), default_).first->second;
}

const std::string& LogLevelTable::stored_name(std::string_view name) {
    auto found = entries_.find(std::string(name));
    if (found == entries_.end()) found = entries_.emplace(std::string(name), default_).first;
    return found->first;
}

void LogLevelTable::copy_default_to_entries() {
    for (auto& entry : entries_) entry.second.copy_from(default_);
}

bool LogLevelTable::allows_name(std::string_view name, int kind, int level) {
    if (!global_.allows(kind, level)) return false;
    auto found = entries_.find(std::string(name));
    const LogLevels& own = found == entries_.end() ? default_ : found->second;
    return own.allows(kind, level);
}

LogLevelTable& log_level_table() {
    // Kept to the end of the process: channels may log from static destructors.
    static LogLevelTable* table = new LogLevelTable;
    return *table;
}

std::recursive_mutex& log_lock() {
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

LogLevels& global_levels() { return log_level_table().global_levels(); }
LogLevels& default_levels() { return log_level_table().default_levels(); }
LogLevels* find_levels(std::string_view name) { return log_level_table().find_levels(name); }
LogLevels& find_or_create_levels(std::string_view name) {
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    return log_level_table().find_or_create_levels(name);
}

void lower_log_limits(int kinds, int level) {
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    global_levels().lower_levels(kinds, level);
    default_levels().lower_levels(kinds, level);
}

namespace {
// Suspensions of this thread. Per thread, not in the global record: a suspension is made by
// the thread that creates the log file while it holds the log buffer's lock, and the other
// threads' messages must wait for that buffer rather than be dropped meanwhile.
thread_local int t_suspensions = 0;
}  // namespace

bool log_suspended_on_this_thread() { return t_suspensions > 0; }

bool global_allows(int kind, int level) {
    if (log_suspended_on_this_thread()) return false;
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    return global_levels().allows(kind, level);
}

bool levels_allow_name(std::string_view name, int kind, int level) {
    if (log_suspended_on_this_thread()) return false;
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    return log_level_table().allows_name(name, kind, level);
}

LogSuspension::LogSuspension() { ++t_suspensions; }

LogSuspension::~LogSuspension() { --t_suspensions; }

}  // namespace tovek
