#pragma once
// Level records of the log: one global record ("!"), one default record ("*") and one record
// per channel name. A message of kind k at level L passes a record when the record is not
// suspended and L is at most the record's limit for k.
#include <atomic>
#include <climits>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tovek {

// Kinds of log messages. Where several kinds are named at once a bit set is used instead:
// 1 error, 2 warning, 4 info (7 = all three).
enum LogKind : int { log_error = 0, log_warning = 1, log_info = 2 };
inline constexpr int log_kind_bit(int kind) { return 1 << kind; }
inline constexpr int all_log_kinds = 7;

// One level record. The fields are atomics because the level test of an opened message reads
// them without taking log_lock(); every change of a limit is made under log_lock().
class LogLevels {
public:
    LogLevels() = default;
    LogLevels(const LogLevels& other) { copy_from(other); }
    LogLevels& operator=(const LogLevels& other) {
        copy_from(other);
        return *this;
    }

    // Suspend count at most 0 and level at most the limit of the kind.
    bool allows(int kind, int level) const {
        return suspend_.load(std::memory_order_relaxed) <= 0 &&
               level <= limits_[kind].load(std::memory_order_relaxed);
    }

    int suspend_count() const { return suspend_.load(std::memory_order_relaxed); }
    void suspend() { suspend_.fetch_add(1, std::memory_order_relaxed); }
    void resume() { suspend_.fetch_sub(1, std::memory_order_relaxed); }

    int limit(int kind) const { return limits_[kind].load(std::memory_order_relaxed); }
    void set_limit(int kind, int limit) { limits_[kind].store(limit, std::memory_order_relaxed); }

    // For each kind in the bit set: limit = max(limit, level).
    void raise_levels(int kinds, int level);
    // For each kind in the bit set: limit = min(limit, level - 1).
    void lower_levels(int kinds, int level);

    void copy_from(const LogLevels& other);

private:
    std::atomic<int> suspend_{0};
    std::atomic<int> limits_[3]{INT_MAX, INT_MAX, INT_MAX};
};

// The global record, the default record and the records by channel name. Entries are made on
// demand and never removed; they keep their address for the life of the table, so channels
// hold plain pointers to them. The process has one table (log_level_table()); tests make
// their own.
class LogLevelTable {
public:
    LogLevels& global_levels() { return global_; }
    LogLevels& default_levels() { return default_; }

    // "!" gives the global record, "*" the default record, any other name its entry or null.
    LogLevels* find_levels(std::string_view name);
    // As find_levels, but a missing entry is made as a copy of the default record as it is now.
    LogLevels& find_or_create_levels(std::string_view name);
    // The name as stored in the table (its address is stable), making the entry when missing.
    const std::string& stored_name(std::string_view name);

    // Copies the default record into every named entry.
    void copy_default_to_entries();

    // The test of a channel: the global record and the channel's own record both pass.
    bool allows(const LogLevels* own, int kind, int level) {
        return global_.allows(kind, level) && (own ? own : &default_)->allows(kind, level);
    }
    // The test of a message opened under a name: the entry of that name, or the default record.
    bool allows_name(std::string_view name, int kind, int level);

private:
    LogLevels global_;
    LogLevels default_;
    std::unordered_map<std::string, LogLevels> entries_;
};

// The process-wide records, made on first use and kept to the end.
LogLevelTable& log_level_table();

// One process-wide recursive lock over the channels and their records. It is never held while
// waiting for the lock of a log buffer (a thread holding a message may still take it).
std::recursive_mutex& log_lock();

LogLevels& global_levels();
LogLevels& default_levels();
LogLevels* find_levels(std::string_view name);
LogLevels& find_or_create_levels(std::string_view name);

// Under log_lock(): lower_levels(kinds, level) on the global and then on the default record.
// The program entry calls lower_log_limits(7, -2147483647) first of all, which closes every
// level until the filter file opens channels again.
void lower_log_limits(int kinds, int level);
// Under log_lock(): the test of the global record alone (false while the calling thread's
// logging is suspended).
bool global_allows(int kind, int level);
// Under log_lock(): the global record and the entry of the name (the default record when the
// name has none); false while the calling thread's logging is suspended.
bool levels_allow_name(std::string_view name, int kind, int level);
// Whether a LogSuspension of the calling thread is alive.
bool log_suspended_on_this_thread();

// Suspends the logging of the calling thread for the life of the object: the thread that
// creates the log file or reads the filter file must not log into them, while the messages of
// other threads only wait for the log buffer and are not lost. It takes no lock, so it may be
// made while a log buffer's lock is held.
class LogSuspension {
public:
    LogSuspension();
    ~LogSuspension();
    LogSuspension(const LogSuspension&) = delete;
    LogSuspension& operator=(const LogSuspension&) = delete;
};

}  // namespace tovek
