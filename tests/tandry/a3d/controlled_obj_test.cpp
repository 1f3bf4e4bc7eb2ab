// Controller lists: binding, update order, removal, copies (reverse order, bound to the copy)
// and the list record with the entries it refuses.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/object_copy.h"
#include "tandry/a3d/controlled_obj.h"
#include "tandry/a3d/material.h"
#include "tandry/a3d/stream_names.h"
#include "tests/tandry/a3d/a3d_test_support.h"

namespace {

using a3d_test::Bytes;
using a3d_test::CountingController;
using a3d_test::Reader;
using a3d_test::written;
using tovek::Ptr;
namespace a3d = tovek::tandry::a3d;
namespace g = tovek::g;

// A controller class nobody registered a factory for.
class UnknownController : public g::Controller {
public:
    void update(float) override {}
};

// The controllers of the list, front to back.
std::vector<const g::Controller*> listed(const g::ControlledObj& object) {
    std::vector<const g::Controller*> entries;
    // The pointers are borrowed from the list, and an empty entry gives a null pointer, so a test
    // can name it as nullptr in the expected order.
    for (const auto& controller : object.controllers()) entries.push_back(controller.get());
    return entries;
}

Ptr<g::Controller> counting() { return Ptr<g::Controller>(new CountingController); }

// Each new entry goes in front of the earlier ones, so adding first and then second leaves the
// list as {second, first}.
TEST(ControllerLists, AddAtTheFrontAndUpdateFrontToBackBindingEachToTheirOwner) {
    g::ControlledObj owner;
    g::Controller* first = owner.add_controller(counting());
    g::Controller* second = owner.add_controller(counting());
    EXPECT_EQ(first->target(), &owner);
    EXPECT_EQ(listed(owner), (std::vector<const g::Controller*>{second, first}));
    // Adding already bound the controller. Clearing its target here is what makes the last_target
    // check below prove that update binds again; without this line the binding made on adding
    // would satisfy it.
    first->set_target(nullptr);
    owner.update(2.5f);
    for (g::Controller* controller : {first, second}) {
        const auto& counted = static_cast<CountingController&>(*controller);
        EXPECT_EQ(counted.updates, 1);
        EXPECT_EQ(counted.last_time, 2.5f);
        EXPECT_EQ(counted.last_target, &owner) << "bound again before the update";
    }
}

TEST(ControllerLists, EmptyEntriesArePassedOverAndFlaggedControllersDroppedUnapplied) {
    g::ControlledObj owner;
    g::Controller* kept = owner.add_controller(counting());
    // An empty pointer is stored as an entry of its own. Before the update the list is {dropped,
    // null, kept}, so kept is reached only if the walk goes on past both entries in front of it.
    owner.add_controller(Ptr<g::Controller>());
    g::Controller* dropped = owner.add_controller(counting());
    dropped->set_remove_flag(true);
    // The update takes the flagged entry out of the list, which may have held the last reference
    // to it, so dropped is not read after this call.
    owner.update(1.0f);
    EXPECT_EQ(listed(owner), (std::vector<const g::Controller*>{nullptr, kept}));
    EXPECT_EQ(static_cast<CountingController*>(kept)->updates, 1);
}

TEST(ControllerLists, RemoveControllerErasesTheEntryOfThatAddressOnly) {
    g::ControlledObj owner;
    g::Controller* first = owner.add_controller(counting());
    g::Controller* second = owner.add_controller(counting());
    // This controller was never added, so its address matches no entry and both must remain.
    CountingController stranger;
    owner.remove_controller(&stranger);
    EXPECT_EQ(owner.controllers().size(), 2u);
    owner.remove_controller(second);
    EXPECT_EQ(listed(owner), (std::vector<const g::Controller*>{first}));
}

TEST(ControllerLists, ACopyHoldsCopiesInReverseOrderBoundToTheCopy) {
    a3d::Material source;
    auto* first = static_cast<CountingController*>(source.add_controller(counting()));
    auto* second = static_cast<CountingController*>(source.add_controller(counting()));
    // The counters serve as marks that survive copying. The source list is {second, first}, or 2
    // then 1 by its marks, so the reversed copy must show 1 then 2.
    first->updates = 1;
    second->updates = 2;
    const a3d::Material copy(source);
    const std::vector<const g::Controller*> copied = listed(copy);
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_NE(copied[0], first);
    EXPECT_EQ(static_cast<const CountingController*>(copied[0])->updates, 1) << "the source's last entry comes first";
    EXPECT_EQ(static_cast<const CountingController*>(copied[1])->updates, 2);
    for (const g::Controller* controller : copied) EXPECT_EQ(controller->target(), &copy);
    // The copy registry is in place only while a copy is being made. It must be gone once the
    // constructor has returned.
    EXPECT_EQ(tovek::current_copy_registry(), nullptr);
}

TEST(ControllerLists, CopyingAControllerWithoutAFactoryRaisesTheFactoryException) {
    g::ControlledObj source;
    source.add_controller(Ptr<g::Controller>(new UnknownController));
    // The exception leaves the copy constructor, so the object named copy never comes into being.
    EXPECT_THROW(g::ControlledObj copy(source), tovek::FactoryExc);
}

// A base record of a controller that is enabled, loops and has the range [0, 1].
std::string counting_body() { return Bytes().u16(0xFF02).u8(1).u8(0).i32(0).i32(1).f32s({0, 1, 0, 1}); }

TEST(ControllerListRecords, ReadingAppendsAtTheBackWithoutClearing) {
    g::ControlledObj source;
    source.add_controller(counting());
    source.add_controller(counting());
    const std::string bytes = written([&](tovek::io::OStream& out) { source.write(out); });
    // The record opens with the number of entries as an int32, and the entries follow it.
    EXPECT_EQ(bytes.substr(0, 4), Bytes().i32(2).str());

    g::ControlledObj owner;
    g::Controller* present = owner.add_controller(counting());
    Reader reader(bytes);
    owner.read(reader.in());
    ASSERT_TRUE(reader->good());
    // The one entry already present plus the two read make three. The count in the record is the
    // number to read, not the final size of the list.
    ASSERT_EQ(owner.controllers().size(), 3u);
    EXPECT_EQ(owner.controllers().front().get(), present);
}

TEST(ControllerListRecords, CountsOfZeroOrLessReadNothingAndNullEntriesStay) {
    for (int count : {0, -5}) {
        g::ControlledObj owner;
        Reader reader(Bytes().i32(count));
        owner.read(reader.in());
        EXPECT_TRUE(reader->good());
        EXPECT_TRUE(owner.controllers().empty());
    }
    g::ControlledObj owner;
    // The count of two includes the null entry: reference 0 stands for no object, then a new
    // controller follows under the number 2.
    Reader reader(Bytes().i32(2).i32(0).object(2, CountingController::stream_name, counting_body()));
    owner.read(reader.in());
    ASSERT_TRUE(reader->good());
    EXPECT_EQ(owner.controllers().size(), 2u);
    EXPECT_FALSE(owner.controllers().front());
}

TEST(ControllerListRecords, AnEntryThatIsNoNewControllerFailsTheStream) {
    // The body of a texture sequence. It is a well-formed record, so that case fails over the
    // class of the object and not over its bytes.
    const std::string sequence = Bytes().i32(0).f32(0.1f).f32(0).i32(3);
    const struct {
        const char* name;
        std::string bytes;
        // The number of entries still in the list after the failure. In the first case the new
        // controller was taken before the second entry referred back to number 2, so one stays; in
        // the other the first entry is already refused.
        std::size_t kept;
    } cases[] = {
        {"a reference to an entry read before",
         Bytes().i32(2).object(2, CountingController::stream_name, counting_body()).i32(2), 1},
        {"an object of another class", Bytes().i32(1).object(2, a3d::stream_names::texture_sequence, sequence), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g::ControlledObj owner;
        Reader reader(c.bytes);
        owner.read(reader.in());
        EXPECT_TRUE(reader->failed());
        EXPECT_EQ(owner.controllers().size(), c.kept) << "nothing owned twice, nothing leaked";
    }
}

}  // namespace
