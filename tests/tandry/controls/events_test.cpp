/*
 * Checks the input state, the events that read it, and the references that notice when their owner
 * dies. Events are built on a pointer to an Input and ask it for keys and cursor, so the Input has
 * to outlive them, and later key changes show through. The vitality tests take LivenessRef objects
 * from a VitalityInformer and let either side go first.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tandry/controls/events.h"
#include "tandry/controls/input.h"
#include "tandry/base/vitality_informer.h"

namespace {

using namespace tovek::tandry;
using tovek::math::Point2I;
using tovek::math::Vector2I;

TEST(Input, StartsAtOriginWithKeysUpAndIgnoresCodesOutsideTheTable) {
    Input input;
    EXPECT_EQ(input.cursor_position(), Point2I(0, 0));
    // Key codes run from 0 to 255. Setting -1, 256 or 1000 has no effect, and asking for them
    // gives false.
    for (int key : {-1, 0, 16, 255, 256, 1000}) {
        input.set_key_state(key, true);
        EXPECT_EQ(input.is_key_down(key), key >= 0 && key < 256) << key;
    }
    input.move_cursor(Vector2I(3, -4));
    EXPECT_EQ(input.cursor_position(), Point2I(3, -4));
}

TEST(Events, CursorEventsReadTheSnapshot) {
    Input input;
    input.set_cursor_position(Point2I(10, 20));
    PositionEvent move(&input, Vector2I(10, 20));
    EXPECT_EQ(move.cursor_position(), Point2I(10, 20));
    EXPECT_EQ(move.offset(), Vector2I(10, 20));
    // Pressed after the event was made, yet the event reports it below: it reads the Input itself
    // and holds no copy of the keys.
    input.set_key_state(1, true);
    const events::Event& as_event = move;
    ASSERT_NE(dynamic_cast<const CursorEvent*>(&as_event), nullptr);
    EXPECT_TRUE(dynamic_cast<const CursorEvent&>(as_event).is_key_down(1));
    EXPECT_EQ(dynamic_cast<const SelectPressEvent*>(&as_event), nullptr);
}

TEST(Events, TakerMarkStartsEmptyAndCopiesWithTheEvent) {
    Input input;
    SelectPressEvent press(&input);
    EXPECT_EQ(press.processed_by(), nullptr);
    auto* taker = reinterpret_cast<Control*>(&input);  // only compared, never used
    press.set_processed_by(taker);
    SelectPressEvent copy = press;
    EXPECT_EQ(copy.processed_by(), taker);
}

TEST(Events, KeyAndCharEvents) {
    Input input;
    KeyReleaseEvent release(&input, 65);
    EXPECT_FALSE(release.is_repeat());
    EXPECT_EQ(release.key_code(), 65);
    KeyPressEvent press(&input, 65, true);
    EXPECT_TRUE(press.is_repeat());
    // Only the low byte of the character is kept: 0x0141 becomes 0x41.
    CharEvent wide_char(&input, 0x0141, false);
    EXPECT_EQ(wide_char.character(), 0x41);
}

TEST(Events, ModifierSelection) {
    struct Case {
        int key;
        Modifiers selection;
        bool expected;
    };
    // The default selection covers all five modifier codes. The last three rows show that the
    // first flag governs 16 and the fourth 92: a pressed key whose flag is off does not count.
    const Case cases[] = {
        {0, Modifiers{}, false},
        {16, Modifiers{}, true},
        {17, Modifiers{}, true},
        {18, Modifiers{}, true},
        {91, Modifiers{}, true},
        {92, Modifiers{}, true},
        {65, Modifiers{}, false},
        {16, Modifiers{false, true, true, true}, false},
        {92, Modifiers{false, false, false, true}, true},
        {92, Modifiers{true, true, true, false}, false},
    };
    for (const Case& c : cases) {
        Input input;
        // Key 0 stands for nothing pressed in this table.
        if (c.key)
            input.set_key_state(c.key, true);
        KeyboardEvent event(&input);
        EXPECT_EQ(event.modifiers_down(c.selection), c.expected) << c.key;
        // Unlike modifiers_down, this ignores the selection: 16 counts even in the row where its
        // flag is off.
        EXPECT_EQ(event.any_modifier_down(), c.key != 0 && c.key != 65) << c.key;
    }
}

TEST(Events, AnswersDefaultToFalse) {
    EXPECT_FALSE(EventFilterResult().value);
    EXPECT_TRUE(EventFilterResult(true).value);
    EXPECT_FALSE(EventResult().value);
    EXPECT_TRUE(EventResult(true).value);
}

struct Watched : VitalityInformer {};

// GCC follows the owner's freed address into the references' answers, which the record's
// liveness keeps null: nothing reads the freed object.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
TEST(Vitality, ReferencesSeeTheOwnerDieAndFreeTheRecordLast) {
    auto owner = std::make_unique<Watched>();
    LivenessRef<Watched> first(owner.get());
    LivenessRef<Watched> second = first;
    // Taken from the owner directly, while second is a copy of first; both ways must lead to a
    // reference that sees the owner die.
    LivenessRef<Watched> third(owner.get());
    EXPECT_EQ(first.get(), owner.get());
    owner.reset();
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(second.get(), nullptr);
    EXPECT_EQ(third.get(), nullptr);
    LivenessRef<Watched> empty;
    EXPECT_EQ(empty.get(), nullptr);
}  // the record is freed by the last reference (LeakSanitizer checks it)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(Vitality, OwnerWithoutReferencesMakesNoRecord) {
    Watched owner;
    { LivenessRef<Watched> ref(&owner); EXPECT_TRUE(ref.alive()); }
    // The earlier reference is gone while the owner lives on, and a new one must still find it
    // alive.
    LivenessRef<Watched> again(&owner);
    EXPECT_TRUE(again.alive());
}

}  // namespace
