#pragma once
// The busy farm of the farm's benchmarks: location_1 with a day that does not end, 20 ridges in
// four rows, a plant kind of three nodes that thirsts slowly, and 30 products dropped on the
// field.
#include <memory>
#include <string>

#include "game/zeda/product.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tests/game/zeda/farm_test_support.h"

namespace bench_busy_farm {

inline std::string busy_language() {
    std::string ridges;
    for (int i = 0; i < 20; ++i) {
        ridges += "<ridge_" + std::to_string(i + 1) + " position=\"" + std::to_string(40 + (i % 5) * 140) + "; " +
                  std::to_string(120 + (i / 5) * 110) + "\" dimensions=\"60; 40\"/>";
    }
    return "<root><common gold_at_start=\"60\" vegetations_at_start=\"\" water_at_start=\"5\"/>"
           "<locations><location_1><zeda><ridges><at_start ridges_count=\"20\">" +
           ridges +
           "</at_start></ridges></zeda></location_1></locations>"
           "<vegetations><busy image_offset=\"-20; -60\" min_product_delay=\"1\" max_product_delay=\"3\" "
           "hunger_min=\"100000\" hunger_max=\"100000\" life=\"10\">"
           "<nodes nodes_count=\"3\"><node_1 offset=\"5; 10\"/><node_2 offset=\"20; 10\"/><node_3 offset=\"35; "
           "10\"/></nodes>"
           "<products available_products=\"1\"><product_1 product=\"p_romashka_1\" probability=\"1\"/></products>"
           "</busy></vegetations></root>";
}

inline std::string long_day() {
    std::string location = farm_test::location_1_xml;
    location.replace(location.find("time=\"60\""), 9, "time=\"1000000\"");
    return location;
}

// A "busy" plant on every ridge, the day started, 30 products dropped near the field's middle.
inline void plant_and_drop(tovek::harvora::Zeda& farm) {
    for (int i = 0; i < 20; ++i) {
        auto plant = std::make_shared<tovek::harvora::Vegetation>();
        plant->set_name("busy");
        farm.plant_vegetation(plant);
    }
    farm.start_day();
    int dropped = 0;
    for (int tries = 0; dropped < 30 && tries < 1000; ++tries) {
        auto product = std::make_shared<tovek::harvora::Product>();
        product->set_name("p_romashka_1");
        dropped += farm.drop_flying_product({400, 300}, 250, product, *farm.planted().front());
    }
}

}  // namespace bench_busy_farm
