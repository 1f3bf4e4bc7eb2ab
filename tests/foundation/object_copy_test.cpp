// Copies by class name with the copy registry: what the copy is, how objects copied together
// find each other's copies, and what is left behind when a copy fails.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/object_copy.h"
#include "tests/foundation/stream_test_support.h"

namespace object_copy_test {

using namespace stream_test;
using tovek::CopyScope;
using tovek::copy_object;
using tovek::current_copy_registry;
using tovek::find_copy;

// Points at an object it does not own; a copy points at the copy of that object made in the
// same copy, else at nothing.
class Follower : public Object, public Counted {
public:
    static constexpr const char* stream_name = "class tovek::test::Follower";
    Follower() = default;
    Follower(const Follower& other) : Object(other), Counted(other), leader(find_copy(other.leader)) {}
    void write(OStream&) const override {}
    void read(IStream&) override {}
    Object* leader = nullptr;
};

// Owns a follower that points back at it; a copy copies the follower by its class name.
class Leader : public Object, public Counted {
public:
    static constexpr const char* stream_name = "class tovek::test::Leader";
    Leader() = default;
    Leader(const Leader& other) : Object(other), Counted(other) {
        CopyScope scope;
        scope.registry().add(&other, this);
        if (other.follower) follower.reset(static_cast<Follower*>(copy_object(*other.follower)));
    }
    void write(OStream&) const override {}
    void read(IStream&) override {}
    std::unique_ptr<Follower> follower;
};

tovek::Factory<Follower> follower_factory;
tovek::Factory<Leader> leader_factory;

using ObjectCopy = NoLeaks<>;

TEST_F(ObjectCopy, ByClassNameMakesAnObjectOfTheDynamicClassWithTheSameFields) {
    const LoudNote source(7, "seven");
    std::unique_ptr<Object> copy(copy_object(static_cast<const Note&>(source)));
    const auto* loud = dynamic_cast<LoudNote*>(copy.get());
    ASSERT_NE(loud, nullptr);
    EXPECT_EQ(loud->value, 7);
    EXPECT_EQ(loud->text, "seven");
    EXPECT_EQ(loud->volume, 11);
    EXPECT_EQ(current_copy_registry(), nullptr) << "the temporary registry served that copy only";
}

TEST_F(ObjectCopy, ObjectsCopiedTogetherPointAtEachOthersCopies) {
    Leader leader;
    leader.follower = std::make_unique<Follower>();
    leader.follower->leader = &leader;
    std::unique_ptr<Object> copy(copy_object(leader));
    auto* leader_copy = dynamic_cast<Leader*>(copy.get());
    ASSERT_NE(leader_copy, nullptr);
    ASSERT_NE(leader_copy->follower, nullptr);
    EXPECT_NE(leader_copy->follower.get(), leader.follower.get());
    EXPECT_EQ(leader_copy->follower->leader, leader_copy);

    // Copied on its own, nothing of its leader is being copied.
    const Follower alone(*leader.follower);
    EXPECT_EQ(alone.leader, nullptr);
}

TEST_F(ObjectCopy, ScopesInsideACopyShareItsRegistry) {
    const Note source(1, "one");
    Note copy(2, "two");
    CopyScope outer;
    outer.registry().add(&source, &copy);
    {
        CopyScope inner;
        EXPECT_EQ(&inner.registry(), &outer.registry());
        EXPECT_EQ(find_copy(&source), &copy);
    }
    EXPECT_EQ(current_copy_registry(), &outer.registry());
    EXPECT_EQ(find_copy(nullptr), nullptr);
}

TEST_F(ObjectCopy, AClassWithoutAFactoryRaisesTheFactoryExceptionAndLeavesNoRegistry) {
    const Stranger stranger;
    EXPECT_THROW(std::unique_ptr<Object>(copy_object(stranger)), tovek::FactoryExc);
    EXPECT_EQ(current_copy_registry(), nullptr);
}

}  // namespace object_copy_test
