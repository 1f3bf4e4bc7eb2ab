#pragma once
// The weather of a farm day and the factors it puts on the farm. Each day has a kind, 0 normal,
// 1 sun or 2 rain; each kind has three factors, read from the language's properties
// "root/common/whether/normal", ".../sun" and ".../rain" and followed live: "product"
// multiplies the delay until a plant's next product, "hungry" the time a plant lasts between
// waterings, "bug_arrive" the delays of the bug waves. Above 1 things come more slowly.
//
//     WhetherCoefficients factors;                // one per game
//     delay *= factors.product(farm.weather());
//
// The farm keeps whether the coming day's weather is chosen and its kind (DayWeather); its
// record is the chosen flag (one byte), then the kind (int32).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/exception.h"

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::tandry {
class TandryPropertyHolder;
}

namespace tovek::harvora {

// The kinds of a day's weather, as the farm's record stores them (int32).
enum WeatherKind : std::int32_t { weather_normal = 0, weather_sun = 1, weather_rain = 2 };
inline constexpr std::int32_t weather_kinds = 3;

// Asked for a list of factors under a key other than "bug_arrive", "hungry" and "product".
class WhetherKeyError : public Exception {
public:
    WhetherKeyError() : Exception("Unknown whether k type") {}
    const char* class_name() const noexcept override { return "class tovek::harvora::WhetherKeyError"; }
};

class WhetherCoefficients {
public:
    using Column = std::array<float, weather_kinds>;

    // Every factor 1.0; then, with the language's property manager, the nine properties are
    // read (missing ones are made with 1.0) and followed. A value that is not a finite number
    // is not taken.
    WhetherCoefficients();
    ~WhetherCoefficients();
    WhetherCoefficients(const WhetherCoefficients&) = delete;
    WhetherCoefficients& operator=(const WhetherCoefficients&) = delete;

    // The factor of a kind; a kind outside 0..2 raises an Exception.
    float product(WeatherKind kind) const { return product_[checked(kind)]; }
    float hungry(WeatherKind kind) const { return hungry_[checked(kind)]; }
    float bug_arrive(WeatherKind kind) const { return bug_arrive_[checked(kind)]; }
    // The factors of a key by kind; WhetherKeyError for another key.
    const Column& column(const std::string& key) const;

private:
    static std::size_t checked(WeatherKind kind);

    Column product_{1.0f, 1.0f, 1.0f};
    Column hungry_{1.0f, 1.0f, 1.0f};
    Column bug_arrive_{1.0f, 1.0f, 1.0f};
    std::array<std::unique_ptr<tandry::TandryPropertyHolder>, weather_kinds> holders_;
};

// The weather of the farm's coming day.
struct DayWeather {
    bool chosen = false;
    WeatherKind kind = weather_normal;

    friend bool operator==(const DayWeather&, const DayWeather&) = default;
};

void write_day_weather(io::OStream& out, const DayWeather& weather);
// A kind outside 0..2 becomes normal, with a log line; a short record fails the stream and
// leaves the weather as it was.
void read_day_weather(io::IStream& in, DayWeather& weather);

// The kind of a newly drawn day: normal up to the game's fourth day, then one of the three
// drawn with the game's random generator.
WeatherKind draw_weather_kind(std::int32_t game_day);

}  // namespace tovek::harvora
