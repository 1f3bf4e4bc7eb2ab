/*
 * Maps the animation time onto a controller's own time, and copies and stores the state that its
 * subclasses share. local_time() scales and shifts the time, fits it into the range and keeps the
 * result in current_, which a disabled controller goes on returning. read() tells the record forms
 * apart by their leading tag and passes the object reference in each to read_target().
 */
#include "tandry/a3d/controller.h"

#include <cmath>

#include "foundation/object_copy.h"
#include "foundation/shared_objects.h"
#include "foundation/stream_registry.h"

namespace tovek::g {

namespace {

// Whether the whole number f (from floor) is even; numbers too large for an int are even.
bool even_period(float f) { return !std::isfinite(f) || std::fmod(f, 2.0f) == 0.0f; }

}  // namespace

Controller::Controller(const Controller& other) : io::Object(other) { *this = other; }

// read_target_ is left out: an object held by a record stays owned by the controller that read it,
// and the copy never deletes it.
Controller& Controller::operator=(const Controller& other) {
    if (this == &other) return *this;
    target_ = find_copy(other.target_);
    enabled_ = other.enabled_;
    remove_ = other.remove_;
    mode_ = other.mode_;
    range_start_ = other.range_start_;
    range_end_ = other.range_end_;
    offset_ = other.offset_;
    scale_ = other.scale_;
    current_ = other.current_;
    return *this;
}

void Controller::write(io::OStream& out) const {
    // The zero fills the place of the object reference, so the target is not saved and has to be
    // bound again after reading.
    out << tag_current << static_cast<std::uint8_t>(enabled_) << static_cast<std::uint8_t>(remove_) << std::int32_t(0)
        << mode_ << range_start_ << range_end_ << offset_ << scale_;
}

void Controller::read(io::IStream& in) {
    std::uint16_t tag = 0;
    in >> tag;
    // An untagged record starts directly with its int32 enabled. A value below 0xFF00 is half of
    // that number, so both bytes are given back and read again.
    if (tag < tag_oldest) {
        in.seekg(-2, std::ios_base::cur);
        tag = tag_oldest;
    }
    if (tag == tag_oldest) {
        std::int32_t enabled = 0;
        in >> enabled;
        enabled_ = enabled != 0;
        read_target(in);
        return;
    }
    std::uint8_t enabled = 0;
    std::uint8_t remove = 0;
    in >> enabled;
    if (tag != tag_without_remove) in >> remove;
    enabled_ = enabled != 0;
    remove_ = remove != 0;
    read_target(in);
    in >> mode_ >> range_start_ >> range_end_ >> offset_ >> scale_;
}

void Controller::read_target(io::IStream& in) {
    const io::IStream::ObjectRead read = in.read_object_record(nullptr);
    io::Object* target = in.hand_out(read);
    // A new object is this controller's; an object read before belongs to whoever read it.
    read_target_.reset(read.created ? target : nullptr);
    target_ = target;
}

float Controller::local_time(float time) {
    if (!enabled_) return current_;
    current_ = time * scale_ + offset_;
    // Looping needs a finite length. An unbounded range falls through to the clamp, where only its
    // start has an effect.
    if (mode_ != mode_clamp && range_end_ != unbounded) {
        const float length = range_end_ - range_start_;
        if (length <= 0.0f) {
            current_ = range_start_;
        } else {
            // floor() keeps the fraction in 0 to 1 before the start too. With range 2 to 5, time 6
            // is period 1, fraction 1/3, which ping-pong turns into 4; time 1 is period -1,
            // fraction 2/3, giving 4 looped and 3 in ping-pong.
            const float periods = (current_ - range_start_) / length;
            const float period = std::floor(periods);
            const float fraction = periods - period;
            if (mode_ == mode_loop || even_period(period)) {
                current_ = range_start_ + length * fraction;
            } else {
                current_ = range_end_ - length * fraction;
            }
        }
    } else {
        // The end is tested last, so it wins when the range is reversed.
        if (current_ < range_start_) current_ = range_start_;
        if (current_ > range_end_) current_ = range_end_;
    }
    return current_;
}

std::string first_damage(std::initializer_list<std::string> damages) {
    for (const std::string& damage : damages) {
        if (!damage.empty()) return damage;
    }
    return std::string();
}

}  // namespace tovek::g
