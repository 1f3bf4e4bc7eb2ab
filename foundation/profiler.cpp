/*
 * Times nested regions and corrects for the cost of the timing itself. Entering a node makes it
 * the thread's current scope and finds its record under the parent's; the destructor adds the
 * elapsed ticks and makes the parent current again, so nodes must end in reverse order of
 * creation. Trees are written without a lock, since a node reaches only its own thread's; the
 * mutex guards the list of threads.
 */
#include "foundation/profiler.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>

#include "foundation/cpu_info.h"

namespace tovek {

const char kProfileCalibrationName[] = "one_profile_time_measure";

namespace {

constexpr int kCalibrationEntries = 100;

std::atomic<TickSource> g_tick_source{nullptr};

std::int64_t profile_ticks() {
    const TickSource source = g_tick_source.load(std::memory_order_relaxed);
    return source ? source() : cpu_ticks();
}

struct ThreadList {
    std::mutex lock;
    std::list<std::unique_ptr<ProfileThreadRecord>> records;
};

// Never destroyed: regions may still end during static destruction.
ThreadList& thread_list() {
    static ThreadList* list = new ThreadList;
    return *list;
}

thread_local ProfileThreadRecord* t_thread_record = nullptr;

std::atomic<bool> g_calibrated{false};
std::atomic<std::uint64_t> g_entry_overhead{0};

// A clock that steps back gives a negative count, which is taken as 0; cast directly, -5 would
// become a number near 2^64.
std::uint64_t unsigned_ticks(std::int64_t ticks) { return ticks > 0 ? static_cast<std::uint64_t>(ticks) : 0; }

}  // namespace

ProfileNode::ProfileNode(const char* name) : timer_(0, &profile_ticks, &cpu_ticks_per_second), name_(name) {
    if (!t_thread_record) {
        ThreadList& list = thread_list();
        std::lock_guard<std::mutex> guard(list.lock);
        list.records.push_back(std::make_unique<ProfileThreadRecord>());
        t_thread_record = list.records.back().get();
    }
    thread_record_ = t_thread_record;
    enter();
}

void ProfileNode::enter() {
    if (entered_) return;
    TickTimer bookkeeping(0, &profile_ticks, &cpu_ticks_per_second);
    parent_ = thread_record_->current_scope;
    thread_record_->current_scope = this;
    auto& siblings = parent_ ? parent_->record_->children : thread_record_->root.children;
    // Map nodes do not move when siblings are added, so record_ stays valid while other regions
    // are entered.
    record_ = &siblings[name_];
    record_->active_scope = this;

    // The flag is set before the loop, so the measuring regions skip this block instead of
    // recursing, and of threads arriving together only one calibrates.
    if (!g_calibrated.exchange(true)) {
        g_entry_overhead.store(0);
        TickTimer calibration(0, &profile_ticks, &cpu_ticks_per_second);
        for (int i = 0; i < kCalibrationEntries; ++i) ProfileNode measure(kProfileCalibrationName);
        const std::uint64_t total = unsigned_ticks(calibration.ticks());
        // What the regions booked themselves is taken off, leaving the cost they cannot see: 5000
        // ticks in total and 3000 booked over 100 entries give 20 per entry.
        const std::uint64_t measured = record_->children[kProfileCalibrationName].overhead_ticks;
        // A tick source that jumps back (another core's counter) must not wrap the cost around.
        g_entry_overhead.store(total > measured ? (total - measured) / kCalibrationEntries : 0);
    }

    ++record_->calls;
    entered_ = true;
    record_->overhead_ticks += unsigned_ticks(bookkeeping.ticks()) + g_entry_overhead.load();
    // Restarted last, so that neither the bookkeeping nor a calibration run counts as time in the
    // region.
    timer_.set_elapsed_ticks(0);
}

ProfileNode::~ProfileNode() {
    TickTimer bookkeeping(0, &profile_ticks, &cpu_ticks_per_second);
    if (entered_) {
        // Nested regions are not subtracted: these ticks include theirs.
        record_->own_ticks += unsigned_ticks(timer_.ticks());
        record_->active_scope = nullptr;
        thread_record_->current_scope = parent_;
        entered_ = false;
    }
    record_->overhead_ticks += unsigned_ticks(bookkeeping.ticks());
}

const ProfileThreadRecord* current_thread_profile() { return t_thread_record; }

std::vector<const ProfileThreadRecord*> profile_threads() {
    ThreadList& list = thread_list();
    std::lock_guard<std::mutex> guard(list.lock);
    std::vector<const ProfileThreadRecord*> result;
    for (const auto& record : list.records) result.push_back(record.get());
    return result;
}

std::uint64_t profile_entry_overhead() { return g_entry_overhead.load(); }

void set_profile_tick_source(TickSource source) { g_tick_source.store(source); }

void reset_profile_calibration() {
    g_calibrated.store(false);
    g_entry_overhead.store(0);
}

}  // namespace tovek
