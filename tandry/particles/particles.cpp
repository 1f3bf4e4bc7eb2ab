/*
 * Simulates and draws the particles of emitters held in groups. A group collects frame time and
 * spends it in fixed steps; in each, an emitter ages, moves its live particles and then spawns new
 * ones, while drawing only reads the result. Live entries fill the front of each array up to its
 * count, and a removed entry is replaced by the last, so order is not stable and loops that remove
 * must look at the same index again.
 */
#include "tandry/particles/particles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/profiler.h"
#include "framework/app/LumoAppBase.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/display/Transform2D.h"
#include "tandry/particles/particles_random.h"

namespace tovek::tandry {

namespace {

constexpr float quarter_turn = 1.5707964f;

// 0.5 gives 127.5 and so 127. Both limits are tested before the cast because converting a float
// outside the integer's range is undefined.
std::uint32_t channel(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;  // negative or not a number
    return scaled >= 255.0f ? 255u : static_cast<std::uint32_t>(scaled);
}

// The fast inverse square root with one refinement step; a zero vector stays zero.
math::Vector2F normalised(const math::Vector2F& v) {
    const float squared = v.x * v.x + v.y * v.y;
    if (squared == 0.0f)
        return math::Vector2F(0.0f, 0.0f);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &squared, sizeof bits);
    // Shifting the bits halves the exponent, which gives a first guess at 1 / sqrt(squared); the
    // next step refines it. For the vector (2, 0), squared is 4, y comes out near 0.5 and the
    // result near (1, 0). The length is close to 1, not exact.
    bits = 0x5F3759DFu - (bits >> 1);
    float y = 0;
    std::memcpy(&y, &bits, sizeof y);
    y = y * (1.5f - 0.4999f * squared * y * y);
    return math::Vector2F(v.x * y, v.y * y);
}

// A value between start and start + (end - start) x variation.
float varied(float start, float end, float variation) {
    return particle_random_float(start, start + (end - start) * variation);
}

// The change per second that brings value to end at terminal_age: from 2 to 1 over 4 seconds is
// -0.25. A life of zero gives no change instead of a division by zero.
float delta_over_life(float end, float value, float terminal_age) {
    return terminal_age > 0.0f ? (end - value) / terminal_age : 0.0f;
}

bool draws_in_3d() { return Lumo::gApplication != nullptr && Lumo::gApplication->Is3DAccelerated(); }

}  // namespace

// Red 1, green 0.5, blue 0 and alpha 1 pack to 0xFFFF7F00.
std::uint32_t ParticleColor::packed() const {
    return channel(alpha) << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue);
}

ParticleEmitter::ParticleEmitter(const ParticleEmitterSettings& settings, float rate)
    : settings_(settings), additive_(!settings.normal_blending), update_period_(rate != 0.0f ? 1.0f / rate : 0.0f) {
    particle_random_seed_once();
}

ParticleEmitter::ParticleEmitter(const std::string& settings_file, Lumo::Image* image, float rate)
    : ParticleEmitter(ParticleEmitterSettings{}, rate) {
    // The load replaces the whole struct, so the image and the blending flag, which the delegated
    // constructor took from empty settings, must be set after it. After a failed load the emission
    // is 0 and the emitter spawns nothing.
    load_particle_settings(settings_file, settings_, ParticleMotionUnits::as_stored);
    settings_.image = image;
    additive_ = !settings_.normal_blending;
}

void ParticleEmitter::fire_at(float x, float y) {
    // Stopping first makes move_to set the previous location to the new point as well. Otherwise
    // the first particles would be strewn along the line from the old place.
    stop(false);
    move_to(x, y);
    fire();
}

void ParticleEmitter::fire() {
    // Only a lifetime of exactly -1 means endless. The emission residue is not reset, so a
    // fraction of a particle carries over from an earlier firing.
    age_ = settings_.lifetime == -1.0f ? endless_age : 0.0f;
    period_residue_ = 0.0f;
}

void ParticleEmitter::stop(bool kill) {
    age_ = stopped_age;
    // Dropping the count is enough: the slots beyond it are not read and spawning overwrites them.
    if (kill)
        live_count_ = 0;
}

void ParticleEmitter::move_to(float x, float y) {
    previous_location_ = age_ == stopped_age ? math::Point2F(x, y) : location_;
    location_ = math::Point2F(x, y);
}

void ParticleEmitter::update(float seconds) {
    if (update_period_ == 0.0f) {
        step(seconds);
        return;
    }
    period_residue_ += seconds;
    // At most one step runs per call, and fmod drops further whole periods. With a period of 0.02,
    // an update of 0.05 steps once by 0.02 and keeps about 0.01.
    if (period_residue_ >= update_period_) {
        step(update_period_);
        period_residue_ = std::fmod(period_residue_, update_period_);
    }
}

void ParticleEmitter::step(float seconds) {
    // An endless age of -1 fails this test and so never grows. An emitter whose lifetime runs out
    // here emits nothing in this step, but its particles fly on.
    if (age_ >= 0.0f) {
        age_ += seconds;
        if (age_ >= settings_.lifetime)
            age_ = stopped_age;
    }
    // Existing particles move before new ones are spawned, so a particle is first moved in the
    // step after its birth.
    move_particles(seconds);
    if (age_ != stopped_age)
        emit(seconds);
    // Comes after emit, which spreads the new particles between the two locations.
    previous_location_ = location_;
}

void ParticleEmitter::move_particles(float dt) {
    for (int i = 0; i < live_count_;) {
        Particle& p = particles_[static_cast<std::size_t>(i)];
        p.age += dt;
        if (p.age >= p.terminal_age) {
            // The last live particle takes the slot and i stays put, because that particle has not
            // been moved in this step yet.
            p = particles_[static_cast<std::size_t>(live_count_ - 1)];
            --live_count_;
            continue;
        }
        const math::Vector2F a = normalised(math::Vector2F(location_, p.location));
        // The first direction turned by a quarter: (1, 0) gives (0, 1). Tangential acceleration
        // acts along it.
        const math::Vector2F b(-a.y, a.x);
        p.velocity.x += (a.x * p.radial_acceleration + b.x * p.tangential_acceleration) * dt;
        p.velocity.y += (a.y * p.radial_acceleration + b.y * p.tangential_acceleration) * dt;
        p.velocity.y += p.gravity * dt;
        // Velocity is added without dt because it is in pixels per step, while accelerations and
        // the other changes are scaled by dt. A velocity of 2 covers 200 pixels in 100 steps, so
        // changing the step length changes how fast particles fly.
        p.location = p.location + p.velocity;
        p.spin += p.spin_delta * dt;
        p.size += p.size_delta * dt;
        p.color.red += p.color_delta.red * dt;
        p.color.green += p.color_delta.green * dt;
        p.color.blue += p.color_delta.blue * dt;
        p.color.alpha += p.color_delta.alpha * dt;
        ++i;
    }
}

void ParticleEmitter::emit(float dt) {
    // The fraction is carried to the next step, so low rates still emit. At 30 per second and
    // steps of 0.01 the sum runs 0.3, 0.6, 0.9, 1.2: the fourth step spawns one particle and keeps
    // 0.2.
    const float needed = static_cast<float>(settings_.emission) * dt + emission_residue_;
    const float whole = std::trunc(needed);
    emission_residue_ = needed - whole;
    const float room = static_cast<float>(max_particles_per_emitter - live_count_);
    // Held to the free slots while still a float, so a huge emission cannot overflow the cast.
    // With 498 live particles at most two are added; the surplus is dropped, not saved up.
    const int count = whole > 0.0f ? static_cast<int>(std::min(whole, room)) : 0;
    for (int i = 0; i < count; ++i)
        spawn_particle(particles_[static_cast<std::size_t>(live_count_++)]);
}

// The slot may still hold a dead particle, so every field is set here. The terminal age is drawn
// first because the changes per second divide by it.
void ParticleEmitter::spawn_particle(Particle& p) {
    const ParticleEmitterSettings& s = settings_;
    p.age = 0.0f;
    p.terminal_age = particle_random_float(s.particle_life_min, s.particle_life_max);

    // A random point on the path covered since the last step, so a fast emitter leaves a trail and
    // not separate clumps. The jitter below adds up to 2 pixels each way.
    const float along = particle_random_float(0.0f, 1.0f);
    p.location = math::Point2F(previous_location_.x + (location_.x - previous_location_.x) * along,
                               previous_location_.y + (location_.y - previous_location_.y) * along);
    p.location.x += particle_random_float(-2.0f, 2.0f);
    p.location.y += particle_random_float(-2.0f, 2.0f);

    // Direction 0 without spread gives the velocity (0, -speed). The spread is centred: 1 radian
    // reaches half a radian to either side of the direction.
    float angle = s.direction - quarter_turn + particle_random_float(0.0f, s.spread) - s.spread / 2.0f;
    if (s.relative) {
        const math::Vector2F motion(location_, previous_location_);
        // The quarter turn added here cancels the one taken off above, so the direction then
        // counts from the angle of the motion vector.
        angle += std::atan2(motion.y, motion.x) + quarter_turn;
    }
    const float speed = particle_random_float(s.speed_min, s.speed_max);
    p.velocity = math::Vector2F(std::cos(angle) * speed, std::sin(angle) * speed);

    p.gravity = particle_random_float(s.gravity_min, s.gravity_max);
    p.radial_acceleration = particle_random_float(s.radial_acceleration_min, s.radial_acceleration_max);
    p.tangential_acceleration =
        particle_random_float(s.tangential_acceleration_min, s.tangential_acceleration_max);

    // With start 10, end 20 and variation 0.5 the size begins between 10 and 15; the change below
    // then leads it to 20 at the end of its life.
    p.size = varied(s.size_start, s.size_end, s.size_variation);
    p.size_delta = delta_over_life(s.size_end, p.size, p.terminal_age);
    p.spin = varied(s.spin_start, s.spin_end, s.spin_variation);
    p.spin_delta = delta_over_life(s.spin_end, p.spin, p.terminal_age);

    p.color.red = varied(s.color_start[0], s.color_end[0], s.color_variation);
    p.color.green = varied(s.color_start[1], s.color_end[1], s.color_variation);
    p.color.blue = varied(s.color_start[2], s.color_end[2], s.color_variation);
    p.color.alpha = varied(s.color_start[3], s.color_end[3], s.alpha_variation);
    p.color_delta.red = delta_over_life(s.color_end[0], p.color.red, p.terminal_age);
    p.color_delta.green = delta_over_life(s.color_end[1], p.color.green, p.terminal_age);
    p.color_delta.blue = delta_over_life(s.color_end[2], p.color.blue, p.terminal_age);
    p.color_delta.alpha = delta_over_life(s.color_end[3], p.color.alpha, p.terminal_age);
}

void ParticleEmitter::draw(Lumo::Graphics& graphics) const {
    Lumo::Image* image = settings_.image;
    if (!image || live_count_ == 0)
        return;
    // Only modes 0 and 1 are switched between; another mode is left as it is.
    const int mode = graphics.GetDrawMode();
    if (additive_ && mode == 0)
        graphics.SetDrawMode(1);
    else if (!additive_ && mode == 1)
        graphics.SetDrawMode(0);
    const bool tinted = graphics.GetTintImages();
    const Lumo::Color color = graphics.GetColor();
    graphics.SetTintImages(true);

    const bool in_3d = draws_in_3d();
    const float half = static_cast<float>(image->GetWidth()) / 2.0f;
    for (int i = 0; i < live_count_; ++i) {
        const Particle& p = particles_[static_cast<std::size_t>(i)];
        graphics.SetColor(p.color.color());
        // Computed from the present spin and the whole age, not added up step by step: a spin of 2
        // at age 0.5 gives 1 radian.
        const float angle = p.spin * p.age;
        if (in_3d) {
            Lumo::Transform2D transform;
            transform.RotateRad(angle);
            transform.Scale(p.size, p.size);
            graphics.DrawImageTransformF(image, transform, p.location.x + offset_.x, p.location.y + offset_.y);
        } else {
            // The 2-D path turns the image but does not size it.
            graphics.DrawImageRotated(image, static_cast<int>(p.location.x + offset_.x - half),
                                      static_cast<int>(p.location.y + offset_.y - half), angle,
                                      static_cast<int>(half), static_cast<int>(half));
        }
    }

    graphics.SetColor(color);
    graphics.SetTintImages(tinted);
    graphics.SetDrawMode(mode);
}

ParticleEmitterGroup::ParticleEmitterGroup(float rate) : rate_(rate) {}

ParticleEmitterGroup::~ParticleEmitterGroup() = default;

ParticleEmitter* ParticleEmitterGroup::spawn(Lumo::Image* image, const ParticleEmitterSettings& settings, float x,
                                             float y) {
    if (!image || count_ >= max_emitters_per_group)
        return nullptr;
    auto emitter = std::make_unique<ParticleEmitter>(settings, rate_);
    emitter->set_additive(!settings.normal_blending);
    emitter->set_image(image);
    emitter->fire_at(x, y);
    emitter->set_offset(offset_.x, offset_.y);
    // Moving the pointer between slots leaves the emitter at its address, so the handle returned
    // stays the same when remove_at shifts entries.
    emitters_[static_cast<std::size_t>(count_)] = std::move(emitter);
    return emitters_[static_cast<std::size_t>(count_++)].get();
}

void ParticleEmitterGroup::update(float seconds) {
    ProfileNode scope("ParticleEmitterGroup::update()");
    // The cap limits the catch-up after a long pause to about 100 steps. Zero or negative time
    // adds nothing.
    if (seconds > 0.0f)
        time_residue_ = std::min(time_residue_ + seconds, 1.0f);
    // An update of 0.025 seconds runs two steps and leaves about 0.005 for the next call.
    while (time_residue_ >= particle_step_seconds) {
        time_residue_ -= particle_step_seconds;
        for (int i = 0; i < count_;) {
            ParticleEmitter& emitter = *emitters_[static_cast<std::size_t>(i)];
            emitter.update(particle_step_seconds);
            // A stopped emitter stays until its last particle is gone. Removal destroys it, so
            // callers must ask is_alive before using a handle after an update.
            if (emitter.age() == ParticleEmitter::stopped_age && emitter.live_count() == 0) {
                remove_at(i);
                continue;
            }
            ++i;
        }
    }
}

void ParticleEmitterGroup::draw(Lumo::Graphics& graphics) const {
    ProfileNode scope("ParticleEmitterGroup::draw()");
    for (int i = 0; i < count_; ++i)
        emitters_[static_cast<std::size_t>(i)]->draw(graphics);
}

bool ParticleEmitterGroup::is_alive(const ParticleEmitter* handle) const {
    for (int i = 0; i < count_; ++i)
        if (emitters_[static_cast<std::size_t>(i)].get() == handle)
            return handle != nullptr;
    return false;
}

void ParticleEmitterGroup::kill(const ParticleEmitter* handle) {
    for (int i = 0; i < count_; ++i) {
        if (handle != nullptr && emitters_[static_cast<std::size_t>(i)].get() == handle) {
            remove_at(i);
            return;
        }
    }
}

void ParticleEmitterGroup::kill_all() {
    // Slots from count_ on are already empty, so this frees every emitter. The offset and the time
    // not yet stepped are kept.
    for (int i = 0; i < count_; ++i)
        emitters_[static_cast<std::size_t>(i)].reset();
    count_ = 0;
}

void ParticleEmitterGroup::set_offset(float x, float y) {
    // Kept in the group as well, because spawn hands it to later emitters.
    offset_ = math::Vector2F(x, y);
    for (int i = 0; i < count_; ++i)
        emitters_[static_cast<std::size_t>(i)]->set_offset(x, y);
}

void ParticleEmitterGroup::remove_at(int index) {
    const std::size_t last = static_cast<std::size_t>(count_ - 1);
    // The assignment destroys the emitter at index. When index is the last slot, the self-move
    // leaves the pointer unchanged and the reset below destroys the emitter instead. The index
    // must be below count_.
    emitters_[static_cast<std::size_t>(index)] = std::move(emitters_[last]);
    emitters_[last].reset();
    --count_;
}

}  // namespace tovek::tandry
