#pragma once
// A scoped, per-thread hierarchical profiler. A ProfileNode on the stack marks a region named
// by a string literal; each thread builds its own tree of regions, where a region's record
// sits under the record of the region open on the same thread when it began. Regions are
// told apart by the address of their name literal, not its text. The trees live until the
// process ends; nothing in the program reads them back, the accessors serve tests and tools.
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/helpers.h"

namespace tovek {

class ProfileNode;

struct ProfileRecord {
    // By the address of the name literal: looked up by name only, nothing walks it in order.
    std::map<const char*, ProfileRecord> children;
    // Time inside the region, between the end of entry and the start of exit bookkeeping.
    std::uint64_t own_ticks = 0;
    // The profiler's own bookkeeping on entry and exit plus the calibrated per-entry cost.
    std::uint64_t overhead_ticks = 0;
    std::int32_t calls = 0;
    ProfileNode* active_scope = nullptr;
};

struct ProfileThreadRecord {
    ProfileNode* current_scope = nullptr;
    ProfileRecord root;  // its children are the thread's outermost regions
};

// The name of the regions the first region of the process opens 100 times, nested under
// itself, to measure the profiler's per-entry cost.
extern const char kProfileCalibrationName[];

class ProfileNode {
public:
    explicit ProfileNode(const char* name);
    ~ProfileNode();
    ProfileNode(const ProfileNode&) = delete;
    ProfileNode& operator=(const ProfileNode&) = delete;

private:
    void enter();

    ProfileRecord* record_ = nullptr;
    ProfileNode* parent_ = nullptr;
    TickTimer timer_;
    const char* name_;
    bool entered_ = false;
    ProfileThreadRecord* thread_record_ = nullptr;
};

// The calling thread's record, null before its first region.
const ProfileThreadRecord* current_thread_profile();
// Every thread record, in the order the threads opened their first region.
std::vector<const ProfileThreadRecord*> profile_threads();
// The calibrated cost of one entry, 0 before the first region.
std::uint64_t profile_entry_overhead();

// Replaces cpu_ticks() as the profiler's tick source (nullptr puts it back); for tests.
void set_profile_tick_source(TickSource source);
// Forgets the calibration, so that the next region entered calibrates again; for tests.
void reset_profile_calibration();

}  // namespace tovek
