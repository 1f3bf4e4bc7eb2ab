#pragma once
// A scripted farm day on the test farm, shared by the tests and the benchmarks: a new game, the
// generator seeded, location_1 entered, then update after update with the player's actions at
// fixed ticks (watering, gathering from nodes and from the field, planting a bought bluebell,
// buying a barrel, selling full boxes), the day's end and half of the next day. Its digest is a canonical text of
// the farm's state.
//
//     farm_test::FarmGame world;
//     farm_test::run_scripted_day(world);
//     const std::string text = farm_test::farm_digest(world);
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/game_random.h"
#include "game/world/events_broadcaster.h"
#include "game/world/inventory.h"
#include "game/zeda/drop_product_controller.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tests/game/zeda/farm_test_support.h"

namespace farm_test {

// Floats as C's %.9g: every float apart, the same text on every compiler.
inline std::string exact(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Appended piece by piece: GCC 12 at -O3 takes `"(" + std::string&&` for an oversized copy
// (-Wstringop-overflow, a false alarm of its string code) and the build treats warnings as errors.
inline std::string point_text(const tovek::math::Point2I& point) {
    std::string text = "(";
    text += std::to_string(point.x);
    text += ',';
    text += std::to_string(point.y);
    text += ')';
    return text;
}

inline void inventory_digest(std::ostringstream& out, const char* owner, const tovek::harvora::InventoryManager& inventory) {
    for (const auto& [category, section] : inventory.sections()) {
        for (const auto& [name, items] : section.items()) {
            out << owner << " " << category << "/" << name << " " << items.size() << "\n";
        }
    }
}

inline std::string farm_digest(tovek::harvora::Game& game, tovek::harvora::Zeda& farm) {
    std::ostringstream out;
    out << "day " << game.day() << " time " << exact(farm.time_left()) << " weather " << farm.weather()
        << (farm.day_weather().chosen ? " chosen" : "") << "\n";
    out << "money " << game.money() << " exp " << game.experience() << " level " << game.level() << "\n";
    out << "random " << tovek::game_random().state() << "\n";
    int index = 0;
    for (const auto& ridge : farm.ridges()) {
        out << "ridge " << index++ << " " << point_text(ridge->position());
        if (auto plant = std::dynamic_pointer_cast<tovek::harvora::Vegetation>(ridge->vegetation())) {
            out << " " << plant->name() << " life " << exact(plant->life()) << " water " << exact(plant->water_left())
                << "/" << exact(plant->water_period()) << " timer " << exact(plant->product_timer()) << " upgrade "
                << exact(plant->upgrade_left()) << (plant->is_hungry() ? " hungry" : "") << (plant->is_dead() ? " dead" : "");
            for (const auto& product : plant->products().slots()) out << " [" << (product ? product->name() : "") << "]";
        }
        out << "\n";
    }
    for (const auto& flying : farm.flying_products()) {
        out << "flying " << flying.product()->name() << " (" << exact(flying.position().x) << ","
            << exact(flying.position().y) << ") occupant " << flying.occupant_id()
            << (flying.controller() ? " falling" : " landed") << "\n";
    }
    out << "barrels " << farm.water_storage().barrel_count() << " fill " << exact(farm.water_storage().fill())
        << " boxes " << farm.product_storage().box_count() << " fill " << exact(farm.product_storage().fill()) << "\n";
    inventory_digest(out, "farm", farm.inventory());
    inventory_digest(out, "game", game.inventory());
    long long counted = 0;
    int blocked = 0;
    for (const std::int32_t counter : farm.way_map().counters()) {
        counted += counter;
        blocked += counter != 0;
    }
    out << "way map " << counted << " counts on " << blocked << " cells, next occupant "
        << farm.way_map().next_occupant_id() << "\n";
    return out.str();
}

inline std::string farm_digest(FarmGame& world) { return farm_digest(world.game(), world.farm()); }

// The player's round at a tick: thirsty plants are watered, products gathered from their nodes,
// landed products picked up.
inline void player_round(tovek::harvora::Zeda& farm) {
    for (const auto& plant : farm.planted()) {
        if (plant->is_hungry()) farm.click(plant->ridge()->position());
        const auto& slots = plant->products().slots();
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (slots[i]) farm.click(plant->draw_base() + plant->products().nodes()[i]->offset);
        }
    }
    std::vector<tovek::math::Point2I> landed;
    for (auto& flying : farm.flying_products()) {
        flying.follow();
        if (flying.has_landed()) {
            landed.emplace_back(static_cast<int>(flying.position().x), static_cast<int>(flying.position().y));
        }
    }
    for (const auto& point : landed) farm.click(point);
}

// Sells every stored product when the boxes are full.
inline void sell_when_full(tovek::harvora::Game& game, tovek::harvora::Zeda& farm) {
    tovek::harvora::InventorySection* products = farm.inventory().section("product");
    if (!products || products->total_count() < farm.product_storage_capacity()) return;
    for (const auto& [name, items] : products->items()) {
        for (const auto& item : items) {
            item->mark_removed();
            game.add_money(item->sell_price());
        }
    }
    farm.inventory().remove_taken();
    farm.product_storage().update_fill();
}

// The script; ends half-way through the second day.
inline void run_scripted_day(FarmGame& world) {
    tovek::harvora::Game& game = world.game();
    tovek::harvora::Zeda& farm = world.farm();
    game.set_money(200);
    farm.start_day();
    bool second_day = false;
    for (int tick = 0; tick < 9000; ++tick) {
        if (farm.day_over()) {
            if (second_day) break;
            game.events().day_end();
            game.remove_taken_items();
            farm.start_day();
            game.start_new_day();
            second_day = true;
        }
        if (tick == 300) {
            auto bluebell = std::make_shared<tovek::harvora::Vegetation>();
            bluebell->set_name("bluebell");
            game.add_money(-bluebell->buy_price());
            game.add_item(bluebell);
            farm.plant_vegetation(bluebell);
        }
        if (tick == 700 && farm.can_add_storage_level(tovek::harvora::StorageKind::water)) {
            game.add_money(-farm.next_storage_price(tovek::harvora::StorageKind::water));
            farm.add_storage_level(tovek::harvora::StorageKind::water);
        }
        if (tick % 40 == 0) {
            player_round(farm);
            sell_when_full(game, farm);
        }
        farm.update(0.01f);
    }
}

}  // namespace farm_test
