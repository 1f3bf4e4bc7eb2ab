/*
 * Turns a bug's death and a product's harvest into named counts: each handler joins a prefix and
 * the kind's name, and passes that with a fallback name to the shared SkillEvents.
 */
#include "game/zeda/skill_event_counter.h"

#include <string>

#include "game/world/game.h"
#include "game/world/skill_events.h"
#include "game/zeda/bug.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"

namespace tovek::harvora {

void SkillEventCounter::on_bug_die(Bug* bug) {
    if (bug == nullptr || bug->zeda() == nullptr)
        return;
    events_.count_event(bug->zeda()->game().skills(), SkillEvents::bug_prefix + bug->name(),
                        SkillEvents::bug_fallback);
}

void SkillEventCounter::on_product_harvest(Vegetation* vegetation, Product*) {
    if (vegetation == nullptr)
        return;
    // A vegetation on no ridge has no game, so its harvest counts nothing.
    Game* game = vegetation->game();
    if (game == nullptr)
        return;
    events_.count_event(game->skills(), SkillEvents::product_prefix + std::string(vegetation->name()),
                        SkillEvents::product_fallback);
}

}  // namespace tovek::harvora
