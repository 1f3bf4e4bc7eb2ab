// The farm's controllers: the list that advances and drops them, the flights of dropped
// products and bug items (timing, copies, saved flights landing), and the records.
#include "game/zeda/controller.h"
#include "game/zeda/drop_bug_item_controller.h"
#include "game/zeda/drop_product_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/factory.h"
#include "framework/display/Graphics.h"
#include "tests/game/zeda/field_test_support.h"

namespace tovek::harvora::test {

// A quest item as the items will make one: a stream object that can lie on the field.
class ControllerTestItem : public io::Object, public DroppedItem {
public:
    // Reading finds a class by this name. It is as long as the note's name below, so one can
    // replace the other inside a record without shifting a byte.
    static constexpr const char* stream_name = "class tovek::harvora::test::ControllerTestItem";
    // The name alone is written. An item read back therefore starts without a position, and any
    // position it has then came from the flight that carries it.
    void write(io::OStream& out) const override { out << name; }
    void read(io::IStream& in) override { in >> name; }
    void move_on_field(const math::Point2I& point) override {
        position = point;
        ++moves;
    }
    std::string name = "key";
    // A place no flight in these tests visits, so an item that was never moved can be told from
    // one that was.
    math::Point2I position{-1, -1};
    int moves = 0;
};
// Built before the tests run, so that records holding this item can be read back into an object.
const Factory<ControllerTestItem> controller_test_item_factory;

// A stream object that cannot lie on the field, and one that is no controller.
class ControllerTestNote : public io::Object {
public:
    static constexpr const char* stream_name = "class tovek::harvora::test::ControllerTestNote";
    void write(io::OStream& out) const override { out << text; }
    void read(io::IStream& in) override { in >> text; }
    std::string text = "key";
};
// The note needs a factory as well: it must be readable as an object, so that the refusal comes
// from its type and not from an unknown name.
const Factory<ControllerTestNote> controller_test_note_factory;

// Notes its updates and draws.
class CountingController : public Controller {
public:
    // The log is borrowed and may be null. Several controllers can share one, which makes the
    // order among them visible.
    explicit CountingController(std::vector<std::string>* log = nullptr, std::string name = "") : log(log), name(std::move(name)) {}
    void update(float) override {
        if (log) log->push_back("update " + name);
        // Counts down to zero and finishes there: a life of 1 finishes in the first update, while
        // the default of -1 moves away from zero and keeps the controller going.
        if (--life == 0) finish();
    }
    void draw(Lumo::Graphics&) override {
        if (log) log->push_back("draw " + name);
    }
    std::vector<std::string>* log;
    std::string name;
    int life = -1;
};

}  // namespace tovek::harvora::test

namespace {

using field_test::Bytes;
using tovek::harvora::Controller;
using tovek::harvora::ControllerList;
using tovek::harvora::DropBugItemController;
using tovek::harvora::DropProductController;
using tovek::harvora::test::ControllerTestItem;
using tovek::harvora::test::CountingController;
using tovek::math::Dimensions2I;
using tovek::math::Point2F;
using tovek::math::Point2I;

// The log tells the whole story: both update, only "b" is drawn, then "b" goes on alone. A
// finished controller is skipped by draw at once but leaves the list with the next update.
TEST(ControllerListTest, AControllerThatFinishedIsDroppedOnTheNextPassAndNoLongerDrawn) {
    std::vector<std::string> log;
    auto first = std::make_shared<CountingController>(&log, "a");
    auto second = std::make_shared<CountingController>(&log, "b");
    first->life = 1;
    ControllerList list;
    list.add(first);
    // A null controller is ignored, so the list holds two and needs no null checks later.
    list.add(nullptr);
    list.add(second);
    EXPECT_EQ(list.size(), 2u);
    auto target = field_test::picture(2, 2, [](int, int) { return 0u; });
    // Drawing needs a target; the controllers here paint nothing, so the smallest picture will do.
    Lumo::Graphics graphics(target.get());

    list.update(0.01f);
    EXPECT_TRUE(first->is_finished());
    EXPECT_EQ(list.size(), 2u) << "it stays until the next pass";
    list.draw(graphics);
    // This pass removes "a" without updating it again, so "update a" stands in the log once.
    list.update(0.01f);
    EXPECT_EQ(list.size(), 1u);
    list.draw(graphics);
    EXPECT_EQ(log, (std::vector<std::string>{"update a", "update b", "draw b", "update b", "draw b"}));
}

// The distance flown after n steps of dt, as the flight sums it.
float distance_after(int steps, float dt) {
    float flown = 0.0f;
    // The time is added up step by step and not multiplied, so it carries the same float rounding
    // as the flight. For 20 steps of 0.01 it is 0.2, which gives 0.2 * 520 = 104 px.
    for (int i = 0; i < steps; ++i) flown += dt;
    return flown * (500.0f + 100.0f * flown);
}

// The step counts follow from t * (500 + 100 * t). For 100 px, 19 steps reach 98.6 and 20 reach
// 104; for 50 px, 9 reach 45.8 and 10 reach 51; for 300 px, 54 reach 299.2 and 55 reach 305.3.
TEST(DropFlightTest, AFlightGoes500TPlus100TSquaredAndFinishesExactlyAtTheEnd) {
    const struct {
        const char* name;
        Point2I start, end;
        int steps;  // the update at which it finishes
    } cases[] = {
        {"100 pixels to the right", {0, 0}, {100, 0}, 20},
        {"a diagonal of 50", {10, 10}, {40, 50}, 10},
        {"upwards 300", {400, 500}, {400, 200}, 55},
        {"no way at all", {7, 7}, {7, 7}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DropProductController flight(c.start, c.end);
        EXPECT_EQ(flight.position(), Point2F(c.start.x, c.start.y));
        const float length = std::hypot(static_cast<float>(c.end.x - c.start.x), static_cast<float>(c.end.y - c.start.y));
        int steps = 0;
        // The bound keeps a flight that never finishes from hanging the test.
        while (!flight.is_finished() && steps < 1000) {
            flight.update(0.01f);
            ++steps;
            // The formula holds up to the last step, which overshoots and is cut to the end point.
            // The check also keeps the way of length zero from being divided by, as that flight
            // finishes in its first update.
            if (!flight.is_finished()) {
                const float along = distance_after(steps, 0.01f);
                EXPECT_LT(along, length);
                EXPECT_NEAR(flight.position().x, c.start.x + (c.end.x - c.start.x) * along / length, 1e-3f);
                EXPECT_NEAR(flight.position().y, c.start.y + (c.end.y - c.start.y) * along / length, 1e-3f);
            }
        }
        EXPECT_EQ(steps, c.steps);
        // The end must be met exactly, not within a tolerance, and a further update must not carry
        // the flight past it.
        EXPECT_EQ(flight.position(), Point2F(c.end.x, c.end.y));
        flight.update(0.01f);
        EXPECT_EQ(flight.position(), Point2F(c.end.x, c.end.y));
    }
}

// The flight is first taken 25.25 px along, so a step that wrongly reset it would show as well as
// one that moved it. Not-a-number would spoil the summed time for good, and infinity would land
// the flight at once.
TEST(DropFlightTest, StepsThatAreNoTimeMoveNothing) {
    DropProductController flight({0, 0}, {100, 0});
    flight.update(0.05f);
    const Point2F before = flight.position();
    for (float dt : {std::nanf(""), -0.01f, INFINITY}) {
        flight.update(dt);
        EXPECT_EQ(flight.position(), before);
        EXPECT_FALSE(flight.is_finished());
    }
}

// The twin is a flight never copied, given the same steps as the original and later as the copy.
// Comparing against it shows that a copy carries on from the same point of the same path.
TEST(DropFlightTest, ACopyFliesOnItsOwnPathWhereTheOriginalStands) {
    const struct {
        const char* name;
        bool through_factory;
        int steps_before;
    } cases[] = {
        {"copy constructor, before the start", false, 0},
        {"copy constructor, mid flight", false, 7},
        {"the factory's copy, mid flight", true, 12},
        {"the factory's copy, landed", true, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The original is held by pointer so that it can be destroyed while the copy is still
        // flying.
        auto original = std::make_unique<DropProductController>(Point2I(20, 30), Point2I(220, 130));
        DropProductController twin(Point2I(20, 30), Point2I(220, 130));
        for (int i = 0; i < c.steps_before; ++i) {
            original->update(0.01f);
            twin.update(0.01f);
        }
        std::unique_ptr<DropProductController> copy;
        if (c.through_factory) {
            tovek::AbstractFactory* factory = tovek::find_factory(DropProductController::stream_name);
            ASSERT_NE(factory, nullptr);
            // The factory hands out raw memory and copies the flight into it, as the stream code
            // would; from here on the unique pointer owns the result.
            copy.reset(static_cast<DropProductController*>(factory->uninitialized_copy(factory->allocate(), original.get())));
        } else {
            copy = std::make_unique<DropProductController>(*original);
        }
        EXPECT_EQ(copy->position(), original->position());
        EXPECT_EQ(copy->is_finished(), original->is_finished());
        // The copy needs a path object of its own. Had it kept a pointer to the original's path,
        // that would dangle after the reset below.
        EXPECT_NE(&copy->flight().path(), &original->flight().path());
        original.reset();  // the copy's flight must not lean on the original's path
        // The way is 223.6 px, covered in 42 updates, so 60 are enough even for the case copied
        // before the start.
        for (int i = 0; i < 60; ++i) {
            copy->update(0.01f);
            twin.update(0.01f);
            ASSERT_EQ(copy->position(), twin.position()) << "step " << i;
            ASSERT_EQ(copy->is_finished(), twin.is_finished());
        }
        EXPECT_TRUE(copy->is_finished());
    }
}

// The flight keeps its exact place and gives the item whole pixels: the first step goes 5.01 px,
// so x = 15.01 becomes 15. Were the rounded value fed back into the flight, the errors would add
// up.
TEST(DropFlightTest, ABugItemFollowsItsFlightInWholePixels) {
    auto item = std::make_shared<ControllerTestItem>();
    DropBugItemController flight({10, 10}, {60, 10}, item);
    EXPECT_EQ(item->position, Point2I(10, 10)) << "moved to the start at once";
    flight.update(0.01f);
    EXPECT_EQ(item->position, Point2I(15, 10)) << "10.01 + 5.01 px, rounded";
    EXPECT_EQ(flight.position(), item->position);
    while (!flight.is_finished()) flight.update(0.01f);
    // The item has to arrive at the end as well, so the finishing step moves it too.
    EXPECT_EQ(item->position, Point2I(60, 10));
    EXPECT_EQ(flight.item().get(), item.get());

    DropBugItemController copy(flight);
    EXPECT_EQ(copy.item().get(), item.get()) << "a copy shares the item";
}

// ---- records ----

TEST(ControllerRecordTest, ASavedFlightLandsAtOnce) {
    // Two flights are saved after one step, far from their ends. Reading them does not resume the
    // flight: both come back finished at the end point, with the item already moved there.
    auto item = std::make_shared<ControllerTestItem>();
    ControllerList list;
    auto product = std::make_shared<DropProductController>(Point2I(100, 100), Point2I(300, 400));
    auto bug_item = std::make_shared<DropBugItemController>(Point2I(50, 60), Point2I(80, 90), item);
    list.add(product);
    list.add(bug_item);
    list.update(0.01f);
    // Makes sure the saved flight was really under way; otherwise landing on read would prove
    // nothing.
    ASSERT_FALSE(product->is_finished());
    const std::string bytes = field_test::written([&](auto& out) {
        tovek::harvora::write_controller_list(out, list);
        // The product is written a second time into the same stream, through the base type the
        // reader asks for, to see that the stream keeps track of shared objects.
        tovek::io::write_shared_ptr(out, std::shared_ptr<Controller>(product));
    });

    ControllerList read;
    std::shared_ptr<Controller> shared;
    ASSERT_EQ(field_test::read_failure(bytes,
                                       [&](auto& in) {
                                           // The reads must follow the order of the writes and
                                           // share one stream, since the second one refers back to
                                           // an object from the first.
                                           tovek::harvora::read_controller_list(in, read);
                                           tovek::io::read_shared_ptr(in, shared);
                                       }),
              "");
    ASSERT_EQ(read.size(), 2u);
    auto* landed = dynamic_cast<DropProductController*>(read.controllers().front().get());
    ASSERT_NE(landed, nullptr);
    EXPECT_TRUE(landed->is_finished());
    EXPECT_EQ(landed->position(), Point2F(300.0f, 400.0f));
    EXPECT_EQ(shared.get(), landed) << "a controller written twice reads back as one";
    auto* dropped = dynamic_cast<DropBugItemController*>(read.controllers().back().get());
    ASSERT_NE(dropped, nullptr);
    EXPECT_TRUE(dropped->is_finished());
    EXPECT_EQ(dropped->position(), Point2I(80, 90));
    auto read_item = std::dynamic_pointer_cast<ControllerTestItem>(dropped->item());
    ASSERT_NE(read_item, nullptr);
    // The item's own record has no position, so this one was set by the landing flight.
    EXPECT_EQ(read_item->position, Point2I(80, 90));
    EXPECT_EQ(read_item->name, "key");

    // Landed flights write, read and write to the same bytes.
    const std::string again = field_test::written([&](auto& out) { tovek::harvora::write_controller_list(out, read); });
    // A second round of reading and writing must give the same bytes, which shows that reading
    // drops nothing the record holds.
    ControllerList third;
    ASSERT_EQ(field_test::read_failure(again, [&](auto& in) { tovek::harvora::read_controller_list(in, third); }), "");
    EXPECT_EQ(field_test::written([&](auto& out) { tovek::harvora::write_controller_list(out, third); }), again);
    read.update(0.01f);
    EXPECT_TRUE(read.empty()) << "landed flights go on the next pass";
}

TEST(ControllerRecordTest, TheRecordsByHand) {
    // The start (1, 2) does not appear in the bytes while the end (3, 4) does; that is why a
    // flight read back can do nothing but land.
    DropProductController product({1, 2}, {3, 4});
    EXPECT_EQ(field_test::written([&](auto& out) { product.write(out); }),
              std::string(Bytes().i32(0).i32(0).byte(0).i32(3).i32(4)));
    DropBugItemController empty_handed;
    // The compared part is six 4-byte numbers and one byte, 25 in all. What follows belongs to the
    // item pointer and is left out.
    EXPECT_EQ(field_test::written([&](auto& out) { empty_handed.write(out); }).substr(0, 25),
              std::string(Bytes().i32(0).i32(0).byte(0).i32(0).i32(0).i32(0).i32(0)));
}

// Each damaged record must fail with its own message and leave the target list as it was.
TEST(ControllerRecordTest, DamagedRecordsAreRefused) {
    const auto list_of = [](const std::function<void(tovek::io::OStream&)>& write) {
        return field_test::written(write);
    };
    // A sound record holding both kinds of flight, used as the base for the swapped item and for
    // the cut-off records.
    const std::string good = list_of([](auto& out) {
        ControllerList list;
        list.add(std::make_shared<DropProductController>(Point2I(0, 0), Point2I(5, 5)));
        list.add(std::make_shared<DropBugItemController>(Point2I(0, 0), Point2I(5, 5), std::make_shared<ControllerTestItem>()));
        tovek::harvora::write_controller_list(out, list);
    });
    const std::string note = list_of([](auto& out) {
        // The head of a list is written by hand, first 0 and then a count of 1, because the list
        // itself would not accept an object that is no controller.
        out << std::int32_t(0) << std::int32_t(1);
        tovek::io::write_shared_ptr(out, std::make_shared<tovek::harvora::test::ControllerTestNote>());
    });
    const std::string stray_item = list_of([](auto& out) {
        out << std::int32_t(0) << std::int32_t(1);
        auto flight = std::make_shared<DropBugItemController>();
        tovek::io::write_shared_ptr(out, std::shared_ptr<Controller>(flight));
    });
    // The bug item flight's item, swapped for an object that cannot lie on the field.
    std::string not_droppable = good;
    const std::string item_name = ControllerTestItem::stream_name;
    const std::string note_name = tovek::harvora::test::ControllerTestNote::stream_name;
    // Equal lengths let the name be swapped in place, so the object type is the one thing wrong
    // with the record.
    ASSERT_EQ(item_name.size(), note_name.size());
    const auto at = not_droppable.find(item_name);
    ASSERT_NE(at, std::string::npos);
    not_droppable.replace(at, item_name.size(), note_name);
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"a count beyond the bytes", Bytes().i32(0).i32(3), "Controller list: invalid count 3"},
        {"a count beyond the cap", Bytes().i32(0).i32(70000).raw(std::string(70000 * 8, '\0')), "invalid count 70000"},
        {"a negative count", Bytes().i32(0).i32(-5), "invalid count -5"},
        {"an object that is no controller", note, "not of the expected type"},
        {"an item that cannot lie on the field", not_droppable, "Bug item flight: its item cannot lie on the field"},
    };
    // The count of 70000 comes with 560000 zero bytes, so it is refused for passing the cap and
    // not for lack of data; the count of 3 has no bytes behind it at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerList list;
        // The list starts with one controller. Finding it still there shows that a failed read
        // neither clears the list nor leaves part of the record in it.
        list.add(std::make_shared<CountingController>());
        const std::string failure =
            field_test::read_failure(c.bytes, [&](auto& in) { tovek::harvora::read_controller_list(in, list); });
        EXPECT_NE(failure, "");
        EXPECT_TRUE(field_test::contains(failure, c.message)) << failure;
        EXPECT_EQ(list.size(), 1u) << "the list is kept";
    }
    // The counterpart to the refusals: a missing item is allowed, while an item of the wrong kind
    // is not.
    ControllerList empty_flight;
    EXPECT_EQ(field_test::read_failure(stray_item, [&](auto& in) { tovek::harvora::read_controller_list(in, empty_flight); }),
              "")
        << "a flight without an item reads";
    // Cuts the sound record at each length from empty to one byte short. No prefix may pass for a
    // complete list, and none may leave a controller behind.
    for (std::size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        ControllerList list;
        EXPECT_NE(field_test::read_failure(good.substr(0, size),
                                           [&](auto& in) { tovek::harvora::read_controller_list(in, list); }),
                  "");
        EXPECT_TRUE(list.empty());
    }
}

}  // namespace
