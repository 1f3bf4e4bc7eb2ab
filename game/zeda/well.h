#pragma once
// The farm's well: its water refills over time after a pause. Pouring hands the available water
// to the farm's water storage (Zeda::pour_well), empties the well and starts the pause before it
// refills. Every day begins with a full well. The farm updates, refills and saves it; the farm
// screen's WellControl draws it and turns a click into a pour.
//
//     Well well("pail", 10, 10, 5, 16);
//     well.update(dt);                        // every tick
//     int water = well.water_amount();
//
// Record: int32 0 (version, not checked), the name, delay, fill_time, water_capacity and
// pail_height (int32 each), delay_left and fill (float each).
#include <cstdint>
#include <string>

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::harvora {

class Well {
public:
    static constexpr std::int32_t record_version = 0;
    // Longest well name a record may hold.
    static constexpr std::int32_t max_name = 256;

    // An empty well for loading: no name.
    Well() = default;
    Well(const std::string& name, std::int32_t delay, std::int32_t fill_time, std::int32_t water_capacity,
         std::int32_t pail_height);

    // Runs the pause down, then refills.
    void update(float seconds);
    // Full, without pause.
    void refill();
    // Empty, and the pause starts.
    void empty();
    // water_capacity * fill / fill_time, rounded; the whole capacity when fill_time is 0.
    [[nodiscard]] std::int32_t water_amount() const;
    // How full the well is, fill / fill_time; a well without refill time (0) is always full. A
    // negative fill time gives 0 while the pause runs after a pour and 1 otherwise.
    [[nodiscard]] float fraction() const;
    std::int32_t capacity() const { return water_capacity_; }
    const std::string& name() const { return name_; }
    std::int32_t delay() const { return delay_; }
    std::int32_t fill_time() const { return fill_time_; }
    std::int32_t pail_height() const { return pail_height_; }
    float delay_left() const { return delay_left_; }
    float fill() const { return fill_; }

    void write(io::OStream& out) const;
    // A damaged record fails the stream and leaves the well as it was.
    void read(io::IStream& in);

private:
    std::string name_;
    std::int32_t delay_ = 0;
    std::int32_t fill_time_ = 0;
    std::int32_t water_capacity_ = 0;
    std::int32_t pail_height_ = 0;
    float delay_left_ = 0.0f;
    float fill_ = 0.0f;
};

}  // namespace tovek::harvora
