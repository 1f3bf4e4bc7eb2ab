/*
 * Supplies the weather's effect on the farm: it keeps a factor per weather kind and effect, draws
 * the kind of a new day, and saves and restores it. The factors follow the language properties
 * through updaters that write straight into the three columns, so a lookup is a plain array read
 * after a range check.
 */
#include "game/world/weather.h"

#include <cmath>
#include <string>

#include "foundation/game_random.h"
#include "foundation/log.h"
#include "foundation/object_stream.h"
#include "foundation/value_updater.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"

namespace tovek::harvora {

namespace {

constexpr const char* whether_groups[weather_kinds] = {"root/common/whether/normal", "root/common/whether/sun",
                                                       "root/common/whether/rain"};

}  // namespace

WhetherCoefficients::WhetherCoefficients() {
    // Without a property manager no holder is made, and the factors stay at 1.0 for the object's
    // life.
    if (!tandry::lang_property_manager()) return;
    for (std::int32_t kind = weather_kinds - 1; kind >= 0; --kind) {
        auto holder = std::make_unique<tandry::TandryPropertyHolder>(whether_groups[kind], false);
        for (Column* column : {&bug_arrive_, &hungry_, &product_}) {
            const char* key = column == &bug_arrive_ ? "bug_arrive" : column == &hungry_ ? "hungry" : "product";
            float& slot = (*column)[static_cast<std::size_t>(kind)];
            // The updater keeps a reference into this object, which is why the class cannot be
            // copied. The holders are declared after the columns and so are destroyed before them.
            // A value that is not finite leaves the last good one in place.
            holder->get_float(key, 1.0f, properties::make_property_value_updater<float>([&slot](float value) {
                                  if (std::isfinite(value)) slot = value;
                              }));
        }
        holders_[static_cast<std::size_t>(kind)] = std::move(holder);
    }
}

// Defined here because the header merely declares the holder type, and unique_ptr needs the full
// type to delete it.
WhetherCoefficients::~WhetherCoefficients() = default;

std::size_t WhetherCoefficients::checked(WeatherKind kind) {
    // The enum has a fixed int32 base, so a cast can give it a value outside the three kinds,
    // which would index past the column.
    if (kind < 0 || kind >= weather_kinds) {
        const std::string text = "Unknown weather kind " + std::to_string(kind);
        throw Exception(text.c_str());
    }
    return static_cast<std::size_t>(kind);
}

const WhetherCoefficients::Column& WhetherCoefficients::column(const std::string& key) const {
    if (key == "bug_arrive") return bug_arrive_;
    if (key == "hungry") return hungry_;
    if (key == "product") return product_;
    throw WhetherKeyError();
}

void write_day_weather(io::OStream& out, const DayWeather& weather) { out << weather.chosen << weather.kind; }

void read_day_weather(io::IStream& in, DayWeather& weather) {
    if (!in.good()) return;
    bool chosen = false;
    std::int32_t kind = weather_normal;
    in >> chosen >> kind;
    if (in.failed()) return;
    // Checked as a plain integer before the cast. The chosen flag is kept even when the kind is
    // replaced: a record of true and 7 gives a chosen, normal day.
    if (kind < 0 || kind >= weather_kinds) {
        warning_log.default_stream() << "The farm's weather kind " << kind << " is unknown; the day is normal."
                                     << std::endl;
        kind = weather_normal;
    }
    weather = DayWeather{chosen, static_cast<WeatherKind>(kind)};
}

WeatherKind draw_weather_kind(std::int32_t game_day) {
    // Days 1 to 4 return before the generator is touched, so they use up no random number.
    if (game_day <= 4) return weather_normal;
    return static_cast<WeatherKind>(game_random().next() % weather_kinds);
}

}  // namespace tovek::harvora
