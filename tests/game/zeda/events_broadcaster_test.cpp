// The events broadcaster: listeners held once in the order they were last added, each event's
// sound played before the listeners hear of it.
#include "game/world/events_broadcaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/tandry/support/sound_test_support.h"

namespace {

using tovek::harvora::Bug;
using tovek::harvora::Game;
using tovek::harvora::GameEvents;
using tovek::harvora::GameEventsListener;
using tovek::harvora::Product;
using tovek::harvora::QuestItem;
using tovek::harvora::Vegetation;

// Objects the events only pass along: any address serves.
Bug* const a_bug = reinterpret_cast<Bug*>(0x10);
// These addresses point at no object. They may be passed on and compared, but neither the
// broadcaster nor a listener may read through them.
Vegetation* const a_plant = reinterpret_cast<Vegetation*>(0x20);
Product* const a_product = reinterpret_cast<Product*>(0x30);
QuestItem* const an_item = reinterpret_cast<QuestItem*>(0x40);
Game* const a_game = reinterpret_cast<Game*>(0x50);

// Writes what it hears, with the sounds played until then, into a shared log.
class RecordingListener : public GameEventsListener {
public:
    // The log is kept by reference and has to outlive the listener. The sounds function is called
    // at each note, not here, so an entry shows the count at the moment the event was heard.
    RecordingListener(std::string name, std::vector<std::string>& log, std::function<std::size_t()> sounds)
        : name_(std::move(name)), log_(log), sounds_(std::move(sounds)) {}

    // std::to_string writes six decimals, so 0.01f becomes "update 0.010000", the text the table
    // of cases expects.
    void on_update(float dt) override { note("update " + std::to_string(dt)); }
    // Exact comparison of floats works because 2.5 has an exact binary form and the value is
    // passed on without arithmetic. The same goes for the 4.0 of on_vegetation_attacked.
    void on_bug_hit(Bug* bug, float damage) override { note("bug_hit", bug == a_bug && damage == 2.5f); }
    void on_bug_die(Bug* bug) override { note("bug_die", bug == a_bug); }
    void on_product_appear(Vegetation* v, Product* p) override { note("product_appear", v == a_plant && p == a_product); }
    void on_product_harvest(Vegetation* v, Product* p) override { note("product_harvest", v == a_plant && p == a_product); }
    void on_quest_item_gather(QuestItem* item, Game* game) override { note("quest_item_gather", item == an_item && game == a_game); }
    void on_vegetation_attacked(Vegetation* v, float damage) override { note("vegetation_attacked", v == a_plant && damage == 4.0f); }
    void on_vegetation_eaten(Vegetation* v) override { note("vegetation_eaten", v == a_plant); }
    void on_vegetation_dried(Vegetation* v) override { note("vegetation_dried", v == a_plant); }
    void on_vegetation_hungry(Vegetation* v) override { note("vegetation_hungry", v == a_plant); }
    void on_vegetation_poured(Vegetation* v) override { note("vegetation_poured", v == a_plant); }
    void on_day_end() override { note("day_end"); }
    void on_no_room(Vegetation* v, Product* p) override { note("no_room", v == a_plant && p == a_product); }
    void on_no_water(Vegetation* v) override { note("no_water", v == a_plant); }

private:
    // Makes entries such as "first bug_hit after 1 sounds". Wrong arguments change the text
    // instead of failing on the spot, so the comparison of the whole log catches them and names
    // the listener concerned.
    void note(const std::string& what, bool arguments_passed = true) {
        log_.push_back(name_ + " " + what + (arguments_passed ? "" : " (wrong arguments)") + " after " +
                       std::to_string(sounds_()) + " sounds");
    }

    std::string name_;
    std::vector<std::string>& log_;
    std::function<std::size_t()> sounds_;
};

// Hears only what the skill counter hears.
class SkillCounter : public GameEventsListener {
public:
    void on_bug_die(Bug*) override { ++heard; }
    void on_product_harvest(Vegetation*, Product*) override { ++heard; }
    // Grows by one for either of the two events, so it tells how many were heard but not which.
    int heard = 0;
};

// GoogleTest makes a new fixture object for each test, so the log and the listeners start out
// empty every time.
class GameEventsTest : public tandry_test::SoundFixture {
protected:
    // Counts the names recorded by the sound fixture. Playing the same sound twice adds two names,
    // so the count grows even when the name repeats.
    std::size_t sounds() const { return sound_->loadedNames.size(); }
    std::vector<std::string> log_;
    // The listeners are locals of a test body and are gone before this member is destroyed, so no
    // event may be raised once the body has ended.
    GameEvents events_;
};

TEST_F(GameEventsTest, EachEventPlaysItsSoundThenTellsEveryListenerInOrder) {
    RecordingListener first("first", log_, [this] { return sounds(); });
    RecordingListener second("second", log_, [this] { return sounds(); });
    events_.add_listener(&first);
    events_.add_listener(&second);
    const struct {
        const char* event;
        std::function<void()> raise;
        const char* sound;  // null: none
    } cases[] = {
        {"update 0.010000", [&] { events_.update(0.01f); }, nullptr},
        {"bug_hit", [&] { events_.bug_hit(a_bug, 2.5f); }, "data\\sounds\\bug_hit"},
        {"bug_die", [&] { events_.bug_die(a_bug); }, "data\\sounds\\bug_die"},
        {"product_appear", [&] { events_.product_appear(a_plant, a_product); }, "data\\sounds\\product_appear"},
        {"product_harvest", [&] { events_.product_harvest(a_plant, a_product); }, "data\\sounds\\product_harvest"},
        {"quest_item_gather", [&] { events_.quest_item_gather(an_item, a_game); }, nullptr},
        {"vegetation_attacked", [&] { events_.vegetation_attacked(a_plant, 4.0f); }, nullptr},
        {"vegetation_eaten", [&] { events_.vegetation_eaten(a_plant); }, "data\\sounds\\vegetation_die"},
        {"vegetation_dried", [&] { events_.vegetation_dried(a_plant); }, "data\\sounds\\vegetation_die"},
        {"vegetation_hungry", [&] { events_.vegetation_hungry(a_plant); }, "data\\sounds\\vegetation_hunger"},
        {"vegetation_poured", [&] { events_.vegetation_poured(a_plant); }, nullptr},
        {"day_end", [&] { events_.day_end(); }, "data\\sounds\\day_end"},
        {"no_room", [&] { events_.no_room(a_plant, a_product); }, "data\\sounds\\no_room"},
        {"no_water", [&] { events_.no_water(a_plant); }, "data\\sounds\\no_water"},
    };
    // The count runs on through the table. Up to vegetation_attacked there are 4 sounds; eaten
    // makes it 5 and dried 6, though both play the same name, and poured then leaves the 7 reached
    // by hungry unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        // The log is emptied for each case, but the recorded sounds are not, which is why the
        // count is taken afresh below.
        log_.clear();
        const std::size_t before = sounds();
        c.raise();
        // The listeners must report this count, not the one before. If they were told first and
        // the sound played afterwards, their entries would be one short, and so the order of the
        // two steps is tested.
        const std::size_t after = before + (c.sound ? 1 : 0);
        ASSERT_EQ(sounds(), after);
        // Without a sound the last name belongs to an earlier case or, at the first case, doesn't
        // exist, so back() may be read only here.
        if (c.sound) {
            EXPECT_EQ(sound_->loadedNames.back(), c.sound);
        }
        const std::string tail = std::string(" after ") + std::to_string(after) + " sounds";
        EXPECT_EQ(log_, (std::vector<std::string>{"first " + std::string(c.event) + tail,
                                                  "second " + std::string(c.event) + tail}));
    }
}

TEST_F(GameEventsTest, AListenerIsHeldOnceAndReAddingMovesItToTheEnd) {
    RecordingListener first("first", log_, [this] { return sounds(); });
    RecordingListener second("second", log_, [this] { return sounds(); });
    events_.add_listener(&first);
    events_.add_listener(&second);
    // Adding a listener again takes it out of its old place: first, second becomes second, first,
    // and the size stays 2.
    events_.add_listener(&first);
    EXPECT_EQ(events_.listeners(), (std::vector<GameEventsListener*>{&second, &first}));
    events_.vegetation_poured(a_plant);
    // One entry per listener shows that the second adding did not make it hear the event twice.
    // The count is 0 because pouring has no sound.
    EXPECT_EQ(log_, (std::vector<std::string>{"second vegetation_poured after 0 sounds",
                                              "first vegetation_poured after 0 sounds"}));
    events_.remove_listener(&first);
    // Removing a listener that is no longer held has no effect; second must remain.
    events_.remove_listener(&first);
    EXPECT_EQ(events_.listeners(), (std::vector<GameEventsListener*>{&second}));
    events_.remove_listener(&second);
    EXPECT_TRUE(events_.listeners().empty());
}

TEST_F(GameEventsTest, WithoutListenersTheSoundStillPlays) {
    events_.day_end();
    // The whole list is compared, so a second or different sound would fail too.
    EXPECT_EQ(sound_->loadedNames, (std::vector<std::string>{"data\\sounds\\day_end"}));
}

// Of the eight events raised, the counter overrides the handlers of two, bug_die and
// product_harvest. The others reach the defaults of the base class, which must leave the count
// alone.
TEST_F(GameEventsTest, AListenerHearsOnlyWhatItOverrides) {
    SkillCounter counter;
    events_.add_listener(&counter);
    events_.update(0.01f);
    events_.bug_hit(a_bug, 1.0f);
    events_.bug_die(a_bug);
    events_.product_appear(a_plant, a_product);
    events_.product_harvest(a_plant, a_product);
    events_.vegetation_eaten(a_plant);
    events_.day_end();
    events_.no_room(a_plant, a_product);
    EXPECT_EQ(counter.heard, 2);
}

}  // namespace
