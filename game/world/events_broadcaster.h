#pragma once
// The game's events broadcaster: everything that happens on a farm and that more than one part
// of the game reacts to is raised here. Most events first play their sound effect, then reach
// every registered listener in the order the listeners were (last) added. The broadcaster owns
// no listener; a listener removes itself before it goes, and none adds or removes listeners
// from inside an event. An event may raise another from inside (the farm's rewards tell theirs
// from inside a harvest or a pour).
//
//     class Hints : public GameEventsListener {
//         void on_no_room(Vegetation*, Product*) override { show("first_no_room"); }
//     };
//     events.add_listener(&hints);
//     events.no_room(vegetation, product);   // plays "data/sounds/no_room", then tells hints
//
// Object arguments are valid for the call only.
#include <vector>

namespace tovek::harvora {

class Bug;
struct FarmReward;
class Game;
class Product;
class QuestItem;
class Vegetation;

// Every operation does nothing unless a listener overrides it.
class GameEventsListener {
public:
    virtual ~GameEventsListener() = default;

    virtual void on_update(float dt) { (void)dt; }
    virtual void on_bug_hit(Bug* bug, float damage) {
        (void)bug;
        (void)damage;
    }
    virtual void on_bug_die(Bug* bug) { (void)bug; }
    virtual void on_product_appear(Vegetation* vegetation, Product* product) {
        (void)vegetation;
        (void)product;
    }
    virtual void on_product_harvest(Vegetation* vegetation, Product* product) {
        (void)vegetation;
        (void)product;
    }
    virtual void on_quest_item_gather(QuestItem* item, Game* game) {
        (void)item;
        (void)game;
    }
    virtual void on_vegetation_attacked(Vegetation* vegetation, float damage) {
        (void)vegetation;
        (void)damage;
    }
    virtual void on_vegetation_eaten(Vegetation* vegetation) { (void)vegetation; }
    virtual void on_vegetation_dried(Vegetation* vegetation) { (void)vegetation; }
    virtual void on_vegetation_hungry(Vegetation* vegetation) { (void)vegetation; }
    virtual void on_vegetation_poured(Vegetation* vegetation) { (void)vegetation; }
    virtual void on_day_end() {}
    virtual void on_no_room(Vegetation* vegetation, Product* product) {
        (void)vegetation;
        (void)product;
    }
    virtual void on_no_water(Vegetation* vegetation) { (void)vegetation; }
    virtual void on_farm_reward(const FarmReward& reward) { (void)reward; }
};

class GameEvents {
public:
    // Removes every entry of the listener, then appends it: a listener is held once, and adding
    // it again moves it to the end.
    void add_listener(GameEventsListener* listener);
    // Removes every entry of the listener; nothing when it is not registered.
    void remove_listener(GameEventsListener* listener);
    const std::vector<GameEventsListener*>& listeners() const { return listeners_; }

    // Once per farm update, before the farm's controllers advance. No sound.
    void update(float dt);
    // "data/sounds/bug_hit": a bug took damage (also the killing hit).
    void bug_hit(Bug* bug, float damage);
    // "data/sounds/bug_die": the player or the helper killed a bug.
    void bug_die(Bug* bug);
    // "data/sounds/product_appear": a product grew on a plant.
    void product_appear(Vegetation* vegetation, Product* product);
    // "data/sounds/product_harvest": a product is gathered, before it goes to the inventory.
    void product_harvest(Vegetation* vegetation, Product* product);
    // A dropped quest item is picked up, before it goes to the inventory. No sound.
    void quest_item_gather(QuestItem* item, Game* game);
    // A plant took damage. No sound.
    void vegetation_attacked(Vegetation* vegetation, float damage);
    // "data/sounds/vegetation_die": damage brought a plant's health to 0.
    void vegetation_eaten(Vegetation* vegetation);
    // "data/sounds/vegetation_die": a plant's time without water ran out.
    void vegetation_dried(Vegetation* vegetation);
    // "data/sounds/vegetation_hunger": less than half of a plant's time without water is left.
    void vegetation_hungry(Vegetation* vegetation);
    // A plant's new water period began. No sound.
    void vegetation_poured(Vegetation* vegetation);
    // "data/sounds/day_end": the farm's day is over.
    void day_end();
    // "data/sounds/no_room": a gathered product found the storage full and stays.
    void no_room(Vegetation* vegetation, Product* product);
    // "data/sounds/no_water": a thirsty plant was clicked without water in the inventory.
    void no_water(Vegetation* vegetation);
    // The farm gave experience for gathering or watering (game/zeda/farm_rewards.h). No sound.
    void farm_reward(const FarmReward& reward);

private:
    template <class Call>
    void notify(Call call);

    std::vector<GameEventsListener*> listeners_;
};

}  // namespace tovek::harvora
