/*
 * Keeps a refilling well as two amounts of seconds: the pause still to run, and the fill, which
 * grows toward the refill time. Emptying sets both anew, update works off the pause and then
 * raises the fill, and water_amount turns the filled share into whole units of water.
 */
#include "game/zeda/well.h"

#include <algorithm>
#include <utility>

#include "foundation/object_stream.h"
#include "foundation/stream_operators.h"
#include "game/world/record_checks.h"

namespace tovek::harvora {

Well::Well(const std::string& name, std::int32_t delay, std::int32_t fill_time, std::int32_t water_capacity,
           std::int32_t pail_height)
    : name_(name), delay_(delay), fill_time_(fill_time), water_capacity_(water_capacity), pail_height_(pail_height) {}

float Well::fraction() const {
    // A well without refill time would divide by zero: it counts as full.
    if (fill_time_ == 0)
        return 1.0f;
    return fill_ / static_cast<float>(fill_time_);
}

// A tick serves either the pause or the fill. What is left of the tick that ends the pause is
// dropped: with 0.1 s of pause, a tick of 0.5 s leaves delay_left_ at -0.4 and fill_ unchanged.
void Well::update(float seconds) {
    if (delay_left_ > 0.0f)
        delay_left_ -= seconds;
    else
        fill_ = std::min(fill_ + seconds, static_cast<float>(fill_time_));
}

void Well::refill() {
    fill_ = static_cast<float>(fill_time_);
    delay_left_ = 0.0f;
}

void Well::empty() {
    fill_ = 0.0f;
    delay_left_ = static_cast<float>(delay_);
}

// The cast cuts, so 0.5 is added first: capacity 5, refill time 10 and fill 5 give 2.5 + 0.5 = 3.
std::int32_t Well::water_amount() const {
    return static_cast<std::int32_t>(static_cast<float>(water_capacity_) * fraction() + 0.5f);
}

void Well::write(io::OStream& out) const {
    out << record_version << name_ << delay_ << fill_time_ << water_capacity_ << pail_height_ << delay_left_ << fill_;
}

void Well::read(io::IStream& in) {
    // Version, name length, four numbers and two floats at the least.
    constexpr std::int64_t least_bytes = 4 + 4 + 4 * 4 + 2 * 4;
    const std::int64_t left = in.bytes_left();
    if (in.good() && left >= 0 && left < least_bytes) {
        refuse_record(in, "well", "the record is cut short.");
        return;
    }
    // Values gather in locals and reach the members only after the last check, so an early return
    // changes nothing.
    std::int32_t version = 0;
    std::string name;
    std::int32_t numbers[4] = {0, 0, 0, 0};
    float delay_left = 0.0f;
    float fill = 0.0f;
    if (!read_record_version(in, "well", record_version, version) ||
        !read_record_string(in, "well name", max_name, name))
        return;
    for (std::int32_t& number : numbers)
        in >> number;
    if (in.failed() || !read_finite_float(in, "well delay left", delay_left) ||
        !read_finite_float(in, "well fill", fill))
        return;
    name_ = std::move(name);
    delay_ = numbers[0];
    fill_time_ = numbers[1];
    water_capacity_ = numbers[2];
    pail_height_ = numbers[3];
    delay_left_ = delay_left;
    fill_ = fill;
}

}  // namespace tovek::harvora
