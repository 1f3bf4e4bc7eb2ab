#pragma once
// A pest on a farm field. The bug waves bring it in through the farm (Zeda::spawn_bug); its
// mover walks it to a planted ridge and eats the plant, or wanders when nothing is planted. The
// player's clicks and the helper hit it; at no life left it dies, or, when its type names a
// "reincorn" type, it plays its transformation and comes back as a fresh bug of that type.
// A dying bug drops the quest items it carries.
//
//     auto bug = std::make_shared<Bug>("snail", math::Point2F(400, 300), &farm);
//     bug->init();                 // its properties and animations; an Exception when they fail
//     bug->update(0.01f);
//     bug->hit(2.5f);
//     if (bug->is_dead()) ...
//
// A type is the language property group "root/bugs/<type>": "speed" (50), "attack" (1), "life"
// (5.0), "exp" (5), "obst_radius" (25), "click_radius" (25), "reincorn" (""), "items" ("", a
// ';' list), followed live. Its animations "move", "stand", "eat", "hit" and, with a reincorn
// type, "reincorn" come from bug_animation.h.
//
// Record: int32 version 0; the type name; the life (float32); the mover's record
// (bug_mover.h). Reading takes the rest from the type's properties; the hint waits again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math_types.h"
#include "game/world/bug_animation.h"
#include "game/zeda/bug_mover.h"
#include "game/zeda/visual_object.h"

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::tandry {
class AnimationSpot;
class TandryPropertyHolder;
}  // namespace tovek::tandry

namespace tovek::harvora {

class Zeda;

class Bug : public VisualObject {
public:
    static constexpr std::int32_t record_version = 0;
    static constexpr std::int32_t max_name = 256;
    // Seconds from a bug's making (or loading) to its tutorial hint.
    static constexpr float hint_delay = 3.0f;

    // A new bug of the type at the position; it blocks its square of the way map at once. Its
    // properties and animations load in init.
    Bug(const std::string& name, const math::Point2F& position, Zeda* farm);
    // An empty bug for loading: it blocks nothing until its record is read.
    explicit Bug(Zeda* farm);
    ~Bug() override;
    Bug(const Bug&) = delete;
    Bug& operator=(const Bug&) = delete;

    // set_name with its own name (the square blocked anew with the type's obst_radius), then
    // load_animations.
    void init();
    // Clears the items and the reincorn type, takes the name, loads its properties and gives it
    // the type's full life.
    void set_name(const std::string& name);
    void load_properties();
    void load_animations();

    void update(float dt);
    // Ignored at a life of exactly 0. Restarts the hit animation in all directions, takes the
    // damage, and at no life left sets the life to 0 and, when the bug is dead then, drops its
    // items; then tells the game's events (also for the killing hit).
    void hit(float damage);
    // No life left, and no transformation to come (or its animation has ended).
    bool is_dead() const;
    // The tutorial hint "bug" of the farm's context, its balloon at the bug
    // (Zeda::queue_bug_hint).
    void queue_hint();

    // VisualObject: half the current frame's width plus the y position, truncated.
    int draw_priority() override;
    void draw(Lumo::Graphics& graphics) override;

    const std::string& name() const { return name_; }
    Zeda* zeda() { return farm_; }
    const Zeda* zeda() const { return farm_; }
    const math::Point2F& position() const { return mover_->position(); }
    const WayPath& path() const { return mover_->path(); }
    const BugMover& mover() const { return *mover_; }
    BugMover& mover() { return *mover_; }
    std::int32_t speed() const { return speed_; }
    std::int32_t attack() const { return attack_; }
    std::int32_t obst_radius() const { return obst_radius_; }
    std::int32_t click_radius() const { return click_radius_; }
    std::int32_t exp() const { return exp_; }
    float life() const { return life_; }
    float max_life() const { return max_life_; }
    const std::string& reincorn() const { return reincorn_; }
    const std::vector<std::string>& items() const { return items_; }
    bool hit_state() const { return hit_state_; }
    bool hit_requested() const { return hit_request_; }
    // The set the bug shows now, and its spot of the bug's direction (null before animations).
    const BugAnimationSet& current_animation() const;
    tandry::AnimationSpot* current_spot() const;
    const BugAnimationSet& reincorn_set() const { return reincorn_set_; }
    const BugAnimationSet& hit_set() const { return hit_set_; }

    // The helper's attack plans its own path around everything but the bug it goes for.
    void release_cells() { mover_->release(); }
    void occupy_cells() { mover_->occupy(); }

private:
    friend void write_bug(io::OStream& out, const Bug& bug);
    friend void read_bug(io::IStream& in, Bug& bug);

    void transform();
    void count_down_hint(float dt);
    math::Point2I rounded_position() const;

    Zeda* farm_;
    std::string name_;
    std::int32_t speed_ = 50;
    std::int32_t attack_ = 1;
    float life_ = 5.0f;
    float max_life_ = 5.0f;
    std::int32_t exp_ = 5;
    std::int32_t obst_radius_ = 25;
    std::int32_t click_radius_ = 25;
    std::string reincorn_;
    float hint_delay_ = hint_delay;
    bool hit_state_ = false;
    bool hit_request_ = false;
    std::unique_ptr<BugMover> mover_;
    std::vector<std::string> items_;
    BugAnimationSet move_set_;
    BugAnimationSet stand_set_;
    BugAnimationSet eat_set_;
    BugAnimationSet hit_set_;
    BugAnimationSet reincorn_set_;
    // Last, so its updaters go before the members they write.
    std::unique_ptr<tandry::TandryPropertyHolder> properties_;
};

// The game's picture cache holds the type's pictures of "stand" (loaded ahead or by a bug of
// the type): the farm screen asks it for every type its waves can bring.
bool bug_images_loaded(const Zeda& farm, const std::string& type);

void write_bug(io::OStream& out, const Bug& bug);
// Refuses a negative version, a name longer than max_name and a life that is not finite (the
// stream fails); the life is kept as saved, below 0 too. Then loads the type's properties and
// animations (which may raise).
void read_bug(io::IStream& in, Bug& bug);

}  // namespace tovek::harvora
