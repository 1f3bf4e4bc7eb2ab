#pragma once
// Counts what happens on the game's farms into the game's skill events: every product harvested
// from a planted vegetation counts "new_product_specific_<vegetation>", every bug killed on a
// farm counts "attack_specific_<bug>" (SkillEvents says how a count pays). The game makes one
// through its parts and keeps it registered on its broadcaster for its whole life.
//
//     SkillEventCounter counter(game.skill_events());
//     game.events().add_listener(&counter);
#include "game/world/events_broadcaster.h"

namespace tovek::harvora {

class SkillEvents;

class SkillEventCounter : public GameEventsListener {
public:
    explicit SkillEventCounter(SkillEvents& events) : events_(events) {}

    // A bug killed on a farm counts its attack event.
    void on_bug_die(Bug* bug) override;
    // The harvest of a planted vegetation counts its product event.
    void on_product_harvest(Vegetation* vegetation, Product* product) override;

private:
    SkillEvents& events_;
};

}  // namespace tovek::harvora
