#pragma once
// The tutorial hints the farm queues the first time the player runs out of water or of room
// ("first_no_water", "first_no_room" in the "zeda_location_1" context), and the help that comes
// with the first: the first barrel's worth of water, one item after another over half a second
// of farm updates (each as a bonus of water: nothing once the storage is full). A moment the
// hint took is no warning: `took_last` tells the view, which shows the warning otherwise.
//
//     FirstRunHints first_run(game);                   // the farm's rewards hold one
//     first_run.no_water(farm);                        // a thirsty plant clicked without water
//     first_run.update(dt);                            // every farm update
#include <cstdint>

namespace tovek::harvora {

class Game;
class Zeda;

class FirstRunHints {
public:
    enum class Moment { no_water, no_room };

    explicit FirstRunHints(Game& game) : game_(game) {}
    FirstRunHints(const FirstRunHints&) = delete;
    FirstRunHints& operator=(const FirstRunHints&) = delete;

    // Queues the hint for a player who has not seen it; the first of no water also starts the
    // water of the farm's first barrel.
    void no_water(Zeda& farm);
    void no_room();
    // Pours the water due by now.
    void update(float dt);

    // Whether the last moment of the kind queued its hint.
    [[nodiscard]] bool took_last(Moment moment) const {
        return moment == Moment::no_water ? took_no_water_ : took_no_room_;
    }
    // Water items still to come, and how many come per second.
    std::int32_t pending_water() const { return pending_water_; }
    float water_rate() const { return water_rate_; }

private:
    // Whether the hint is queued now for a player who has not seen it.
    bool queue(const char* hint);

    Game& game_;
    bool took_no_water_ = false;
    bool took_no_room_ = false;
    std::int32_t pending_water_ = 0;
    float water_progress_ = 0.0f;
    float water_rate_ = 1.0f;
};

}  // namespace tovek::harvora
