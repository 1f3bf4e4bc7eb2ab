// Profiler trees over a tick source that moves by one tick on every read.
#include <gtest/gtest.h>

#include <thread>

#include "foundation/profiler.h"

namespace {

using tovek::ProfileNode;
using tovek::ProfileRecord;

// Each thread counts its own ticks from zero, so reads made on the worker thread of the last test
// never lengthen an interval measured on this one.
thread_local std::int64_t t_ticks = 0;
std::int64_t stepping_ticks() { return ++t_ticks; }

const char kOuter[] = "outer";
const char kInner[] = "inner";
const char kRecursive[] = "recursive";
// Two separate arrays have different addresses even with equal text. Two equal string literals
// might share one address, and the test of names told apart by address would then prove nothing.
const char kSameTextA[] = "same";
const char kSameTextB[] = "same";

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both calls come before a test opens its first region, because that region runs the
        // calibration again and has to measure it in ticks of this source.
        tovek::set_profile_tick_source(&stepping_ticks);
        tovek::reset_profile_calibration();
    }
    void TearDown() override { tovek::set_profile_tick_source(nullptr); }

    // The record of a region opened at the top of this thread, each test a region of its own.
    static const ProfileRecord& top(const char* name) {
        // Names are matched by address, so pass the same pointer the region was opened with. A
        // region never recorded makes at() throw instead of adding an empty record.
        return tovek::current_thread_profile()->root.children.at(name);
    }
};

__attribute__((noinline)) void recurse(int depth) {
    // The node stays open during the deeper call, so recurse(3) gives three regions nested in one
    // another.
    ProfileNode node(kRecursive);
    if (depth > 1) recurse(depth - 1);
}

TEST_F(ProfilerTest, FirstRegionCalibratesWithAHundredNestedEntries) {
    const char* const name = "calibrating region";
    { ProfileNode node(name); }
    const ProfileRecord& record = top(name);
    EXPECT_EQ(record.calls, 1);
    ASSERT_EQ(record.children.size(), 1u);
    const auto& [child_name, child] = *record.children.begin();
    EXPECT_EQ(child_name, tovek::kProfileCalibrationName);
    EXPECT_EQ(child.calls, 100);
    EXPECT_GT(tovek::profile_entry_overhead(), 0u);
    EXPECT_GE(record.overhead_ticks, 100 * tovek::profile_entry_overhead()) << "the calibration is bookkeeping";
}

TEST_F(ProfilerTest, RepeatsNestingAndRecursion) {
    { ProfileNode warm_up("warm up"); }  // the calibration happens there
    {
        // This entry holds two inner regions and the recursion, the second entry holds nothing.
        // That makes two calls on one record with two children, inner and recursive.
        ProfileNode outer(kOuter);
        { ProfileNode inner(kInner); }
        { ProfileNode inner(kInner); }
        recurse(3);
    }
    { ProfileNode outer(kOuter); }
    const ProfileRecord& outer = top(kOuter);
    EXPECT_EQ(outer.calls, 2);
    EXPECT_EQ(outer.active_scope, nullptr);
    ASSERT_EQ(outer.children.size(), 2u);
    EXPECT_EQ(outer.children.at(kInner).calls, 2);
    EXPECT_TRUE(outer.children.at(kInner).children.empty());
    // Walks down from outer one recursion level at a time. Each level is a child record of its own
    // with one call, not one shared record with three.
    const ProfileRecord* level = &outer;
    for (int depth = 1; depth <= 3; ++depth) {
        SCOPED_TRACE(depth);
        ASSERT_EQ(level->children.count(kRecursive), 1u);
        level = &level->children.at(kRecursive);
        EXPECT_EQ(level->calls, 1);
    }
    EXPECT_TRUE(level->children.empty());
    EXPECT_GT(outer.own_ticks, outer.children.at(kInner).own_ticks) << "the inner regions lie inside";
    EXPECT_EQ(tovek::current_thread_profile()->current_scope, nullptr);
}

TEST_F(ProfilerTest, RegionsAreToldApartByTheAddressOfTheirName) {
    { ProfileNode warm_up("warm up"); }
    { ProfileNode a(kSameTextA); }
    { ProfileNode b(kSameTextB); }
    EXPECT_EQ(top(kSameTextA).calls, 1);
    EXPECT_EQ(top(kSameTextB).calls, 1);
}

TEST_F(ProfilerTest, OwnTimeExcludesTheBookkeeping) {
    { ProfileNode warm_up("warm up"); }
    const char* const name = "timed";
    {
        ProfileNode node(name);
        // Moves the clock by hand, so the expected time is exact but for the few ticks that the
        // reads add.
        t_ticks += 1000;  // the region's work
    }
    const ProfileRecord& record = top(name);
    // From the reset at the end of entry to the reading at exit: the work plus the two reads.
    EXPECT_GE(record.own_ticks, 1000u);
    EXPECT_LT(record.own_ticks, 1010u);
    EXPECT_GE(record.overhead_ticks, tovek::profile_entry_overhead());
}

TEST_F(ProfilerTest, ASecondThreadBuildsItsOwnTree) {
    { ProfileNode warm_up("warm up"); }
    const char* const name = "on the worker";
    // Written by the worker and read only after join(), which orders the two accesses. The record
    // is still used then, so it has to outlive its thread.
    const tovek::ProfileThreadRecord* worker_record = nullptr;
    std::thread worker([&] {
        { ProfileNode node(name); }
        worker_record = tovek::current_thread_profile();
    });
    worker.join();
    ASSERT_NE(worker_record, nullptr);
    EXPECT_NE(worker_record, tovek::current_thread_profile());
    EXPECT_EQ(worker_record->root.children.at(name).calls, 1);
    EXPECT_EQ(tovek::current_thread_profile()->root.children.count(name), 0u);
    bool listed = false;
    for (const auto* record : tovek::profile_threads()) listed = listed || record == worker_record;
    EXPECT_TRUE(listed);
}

}  // namespace
