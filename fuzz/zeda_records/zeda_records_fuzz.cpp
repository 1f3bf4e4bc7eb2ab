// Fuzz target for the records of the farm field that the saved game holds: the first byte
// picks the reader (way map, way-map cell, obstacle, ridge, the day's weather, controller
// list, water storage, flying product), the rest is the stream, with or without its header.
//
// Whatever the bytes: a read that fails leaves its target as it was; a read that works gives
// a target that writes, reads back and writes again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/object_stream.h"
#include "fuzz/quiet_log.h"
#include "game/zeda/controller.h"
#include "game/zeda/flying_product.h"
#include "game/zeda/water_storage.h"
#include "game/zeda/obstacle.h"
#include "game/zeda/ridge.h"
#include "game/zeda/way_map.h"
#include "game/world/weather.h"

namespace {

using tovek::io::IStream;
using tovek::io::OStream;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "zeda record invariant broken: %s\n", what);
        std::abort();
    }
}

std::string write_all(const std::function<void(OStream&)>& write) {
    std::stringbuf buffer;
    OStream out(&buffer);
    out.write_header();
    try {
        write(out);
    } catch (const std::exception&) {
        check(false, "a record that was read writes");
    }
    check(out.good(), "a record that was read writes");
    return buffer.str();
}

// Whether the read worked.
bool read_all(const std::string& bytes, const std::function<void(IStream&)>& read) {
    std::stringbuf buffer(bytes);
    IStream in(&buffer);
    try {
        in.read_header();
        read(in);
    } catch (const std::exception&) {
        return false;
    }
    return !in.failed();
}

// Reads the input into a target made by make (with its starting value), then checks the
// invariants.
template <class T>
void exercise(const std::string& input, const std::function<void(T&)>& make,
              const std::function<void(OStream&, const T&)>& write, const std::function<void(IStream&, T&)>& read) {
    T target;
    make(target);
    const auto write_target = [&](const T& value) { return write_all([&](OStream& out) { write(out, value); }); };
    const std::string pristine = write_target(target);
    if (!read_all(input, [&](IStream& in) { read(in, target); })) {
        check(write_target(target) == pristine, "a failed read changes nothing");
        return;
    }
    const std::string first = write_target(target);
    T again;
    make(again);
    check(read_all(first, [&](IStream& in) { read(in, again); }), "what was written reads back");
    check(write_target(again) == first, "write, read, write gives the same bytes");
}

// A storage whose farm defines no levels: a record's bought level becomes none, so no picture
// (and no skin) is needed.
class NoLevels : public tovek::harvora::StorageHost {
public:
    std::vector<tovek::harvora::StorageLevel> storage_levels(const std::string&) override { return {}; }
    void place_dynamic_obstacle(const std::string&) override {}
    bool remove_dynamic_obstacle(const std::string&) override { return false; }
    void notify_inventory_changed() override {}
    std::optional<std::int32_t> products_held() override { return 0; }
    void remove_products(std::int32_t) override {}
    std::int32_t water_held() override { return 3; }
    void remove_water(std::int32_t) override {}
};

struct Barrels {
    NoLevels farm;
    tovek::harvora::WaterStorage storage{farm};
};

void farm_grid(tovek::harvora::WayMap& map) {
    map.init(800, 600, 25, 15);
    map.add_rect({100, 100}, {60, 40});
    map.add_occupant({300, 300}, 25);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_log();
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    using namespace tovek::harvora;
    switch (data[0] % 8) {
    case 0:
        exercise<WayMap>(input, farm_grid, write_way_map, [](IStream& in, WayMap& map) { read_way_map(in, map); });
        break;
    case 1:
        exercise<WayCell>(
            input, [](WayCell& cell) { cell = WayCell(3, 4); }, write_way_cell, read_way_cell);
        break;
    case 2:
        exercise<Obstacle>(
            input, [](Obstacle& obstacle) { obstacle = Obstacle({5, 6}, {7, 8}, "rock", {1, 2}); }, write_obstacle,
            read_obstacle);
        break;
    case 3:
        // A ridge is not copyable: each is made in place.
        exercise<Ridge>(
            input, [](Ridge&) {}, write_ridge, read_ridge);
        break;
    case 4:
        exercise<DayWeather>(
            input, [](DayWeather& weather) { weather = DayWeather{true, weather_rain}; }, write_day_weather, read_day_weather);
        break;
    case 5:
        exercise<ControllerList>(
            input, [](ControllerList&) {}, write_controller_list, read_controller_list);
        break;
    case 6:
        exercise<Barrels>(
            input, [](Barrels&) {}, [](OStream& out, const Barrels& barrels) { barrels.storage.write(out); },
            [](IStream& in, Barrels& barrels) { barrels.storage.read(in); });
        break;
    default:
        exercise<FlyingProduct>(
            input, [](FlyingProduct&) {}, write_flying_product, read_flying_product);
        break;
    }
    return 0;
}
