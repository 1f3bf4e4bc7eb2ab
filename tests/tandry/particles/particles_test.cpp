/*
 * Checks the particle system from the bottom up: the shared random sequence, colour packing, a
 * single emitter's emission, motion and ageing, and the group that steps, caps, kills and draws
 * emitters. Time is passed in by the tests, so the counts follow from rate times step length. The
 * random generator is one state shared by all emitters; a test that depends on its values seeds it
 * first and must then draw in the same order as the emitter does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/game_random.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "platform/clock.h"
#include "tandry/particles/particles.h"
#include "tandry/particles/particles_random.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace tovek::tandry;

// A white, opaque square of the given side.
void particles_white_square(Lumo::MemoryImage& image, int side) {
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(side * side), 0xFFFFFFFFu);
    image.SetBits(bits.data(), side, side);
}

// Long-lived white particles that stand still, emitted at the rate given, from an endless
// emitter.
ParticleEmitterSettings particles_steady(int emission) {
    // Speed, gravity and accelerations stay at their defaults. With a life of 100 s no particle
    // ends during a test, so the live count equals the number emitted.
    ParticleEmitterSettings s;
    s.emission = emission;
    s.lifetime = -1.0f;
    s.particle_life_min = 100.0f;
    s.particle_life_max = 100.0f;
    s.color_start = {1.0f, 1.0f, 1.0f, 1.0f};
    s.color_end = {1.0f, 1.0f, 1.0f, 1.0f};
    return s;
}

TEST(ParticleRandom, SequenceOfTheSharedSeed) {
    particle_random_seed(1);
    tovek::GameRandom game(1);
    // The values are the upper 16 bits of the generator's state. A range of 0 to 65535 makes the
    // float equal to that number, so the sequence can be read off directly.
    const std::uint32_t high_halves[] = {41, 51235, 6334, 59268};
    for (std::uint32_t half : high_halves) {
        EXPECT_FLOAT_EQ(particle_random_float(0.0f, 65535.0f), static_cast<float>(half));
        // The runtime generator returns the lower 15 of these bits: 51235 - 32768 = 18467.
        EXPECT_EQ(static_cast<std::int32_t>(half & 0x7FFF), game.next()) << "the runtime generator's steps";
    }
    particle_random_seed(1);
    // The draw is scaled by 65535, so both ends of the range can be reached: the first draw gives
    // -1 + 41 / 65535 * 2.
    EXPECT_FLOAT_EQ(particle_random_float(-1.0f, 1.0f), static_cast<float>(-1.0 + 41.0 / 65535.0 * 2.0));
    particle_random_seed(1);
    // The upper bound belongs to the range, as the 15 shows.
    for (int expected : {13, 14, 15, 11})
        EXPECT_EQ(particle_random_int(10, 15), expected);

    platform::ManualClock clock(1234567000);
    platform::ScopedClock use(clock);
    particle_random_seed(0);
    EXPECT_EQ(particle_random_state(), clock.tick_count()) << "0 seeds from the clock";
}

TEST(ParticleColor, ChannelsAreHeldInRangeWhenPacked) {
    // The fraction is cut off and not rounded: 0.5 * 255 = 127.5 becomes 0x7F. Alpha takes the
    // highest byte, then red, green and blue.
    EXPECT_EQ((ParticleColor{1.0f, 0.5f, 0.0f, 1.0f}.packed()), 0xFFFF7F00u);
    // Values above 1 count as 1 and values below 0 as 0, so no channel can spill into its
    // neighbour.
    EXPECT_EQ((ParticleColor{1.5f, -0.2f, 0.5f, 2.0f}.packed()), 0xFFFF007Fu);
    // NaN has to end up as 0, although it compares false with both limits.
    EXPECT_EQ((ParticleColor{NAN, 0.0f, -3.0f, -0.5f}.packed()), 0x00000000u);
    const Lumo::Color c = ParticleColor{0.2f, 0.4f, 0.6f, 0.8f}.color();
    EXPECT_EQ(c, Lumo::Color(51, 102, 153, 204));
}

TEST(ParticleEmitter, EmissionResidueAndLifetime) {
    ParticleEmitterSettings settings = particles_steady(30);
    ParticleEmitter emitter(settings, 0.0f);
    EXPECT_EQ(emitter.age(), ParticleEmitter::stopped_age);
    emitter.update(0.01f);
    EXPECT_EQ(emitter.live_count(), 0) << "a stopped emitter emits nothing";
    // Firing an emitter with a negative lifetime gives it the endless age, so it never runs out.
    emitter.fire_at(5.0f, 6.0f);
    EXPECT_EQ(emitter.age(), ParticleEmitter::endless_age);
    std::vector<int> counts;
    for (int i = 0; i < 8; ++i) {
        emitter.update(0.01f);
        counts.push_back(emitter.live_count());
    }
    // 30 a second make 0.3 particles a step, and the fraction is carried on: 0.3, 0.6, 0.9, then
    // 1.2 gives the first particle and keeps 0.2. Three steps later 1.1 gives the second.
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2}));

    settings = particles_steady(100);
    settings.lifetime = 0.5f;
    ParticleEmitter finite(settings, 0.0f);
    finite.fire_at(0.0f, 0.0f);
    EXPECT_EQ(finite.age(), 0.0f);
    for (int i = 0; i < 50; ++i)
        finite.update(0.01f);
    EXPECT_GT(finite.age(), 0.49f) << "fifty f32 steps of 0.01 stay below 0.5";
    EXPECT_EQ(finite.live_count(), 50);
    // This step takes the age past 0.5. The emitter stops before it emits, but the particles
    // already made go on living.
    finite.update(0.01f);
    EXPECT_EQ(finite.age(), ParticleEmitter::stopped_age);
    EXPECT_EQ(finite.live_count(), 50) << "the 51st step emits nothing";
    // The argument true also clears the living particles; stopping by age did not.
    finite.stop(true);
    EXPECT_EQ(finite.live_count(), 0);

    // An update period from the rate: at most one step of one period per call.
    ParticleEmitter paced(particles_steady(100), 50.0f);
    paced.fire_at(0.0f, 0.0f);
    // 50 updates a second make a period of 0.02 s. 0.01 s is less, so the time is only saved up.
    paced.update(0.01f);
    EXPECT_EQ(paced.live_count(), 0);
    paced.update(0.05f);  // residue 0.06 >= 0.02: one step of 0.02
    // The step is one period long, so 100 a second * 0.02 s = 2 particles, although 0.06 s had
    // gathered.
    EXPECT_EQ(paced.live_count(), 2);
}

TEST(ParticleEmitter, ParticlesEndAtTheirTerminalAgeAndAreCapped) {
    ParticleEmitterSettings settings = particles_steady(100);
    settings.particle_life_min = 0.025f;
    settings.particle_life_max = 0.025f;
    ParticleEmitter emitter(settings, 0.0f);
    emitter.fire_at(0.0f, 0.0f);
    std::vector<int> counts;
    for (int i = 0; i < 5; ++i) {
        emitter.update(0.01f);
        counts.push_back(emitter.live_count());
    }
    // A particle is made at age 0 after the others have moved. It is 0.01 and 0.02 old after the
    // next two steps and goes at 0.03, past 0.025, so from the third step on one goes as one
    // comes.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 3, 3})) << "each lives through two steps after its own";

    settings = particles_steady(1000000);
    ParticleEmitter flood(settings, 0.0f);
    flood.fire_at(0.0f, 0.0f);
    flood.update(0.01f);
    // The rate asks for 1000000 * 0.01 = 10000 particles in this step; the cap cuts that down.
    EXPECT_EQ(flood.live_count(), max_particles_per_emitter);

    // A terminal age of 0 or less gives zero deltas instead of a division by zero.
    settings = particles_steady(100);
    settings.particle_life_min = 0.0f;
    settings.particle_life_max = 0.0f;
    // Size and colour end at other values than they start with, so the deltas are divisions by the
    // life of 0 unless that case is caught.
    settings.size_end = 8.0f;
    settings.color_end = {0.0f, 0.0f, 0.0f, 0.0f};
    ParticleEmitter instant(settings, 0.0f);
    instant.fire_at(0.0f, 0.0f);
    instant.update(0.01f);
    ASSERT_EQ(instant.live_count(), 1);
    EXPECT_EQ(instant.particle(0).size_delta, 0.0f);
    EXPECT_EQ(instant.particle(0).color_delta.alpha, 0.0f);
    instant.update(0.01f);
    // The first particle ends in the step after its birth, and the same step emits its successor.
    EXPECT_EQ(instant.live_count(), 1) << "the old one went, a new one came";
}

// A particle's flight: the first particle drawn from the seed, then N steps of motion, pinned
// by a checksum over every field of every particle.
TEST(ParticleEmitter, FlightAtAFixedSeed) {
    ParticleEmitterSettings s;
    s.emission = 400;
    s.lifetime = 0.3f;
    s.particle_life_min = 0.2f;
    s.particle_life_max = 0.6f;
    s.direction = 0.5f;
    s.spread = 1.0f;
    s.speed_min = 0.5f;
    s.speed_max = 2.0f;
    s.gravity_min = 1.0f;
    s.gravity_max = 3.0f;
    s.radial_acceleration_min = -1.0f;
    s.radial_acceleration_max = 1.0f;
    s.tangential_acceleration_min = 0.5f;
    s.tangential_acceleration_max = 1.5f;
    s.size_start = 1.0f;
    s.size_end = 3.0f;
    s.size_variation = 0.5f;
    s.spin_start = 0.0f;
    s.spin_end = 6.0f;
    s.spin_variation = 0.25f;
    s.color_start = {1.0f, 0.5f, 0.25f, 1.0f};
    s.color_end = {0.0f, 0.0f, 1.0f, 0.0f};
    s.color_variation = 0.5f;
    s.alpha_variation = 0.1f;

    // The seed is set before the emitter makes its first particle and set again below, so the test
    // can repeat the draws.
    particle_random_seed(20250101);
    ParticleEmitter emitter(s, 0.0f);
    emitter.fire_at(100.0f, 50.0f);
    emitter.update(0.01f);
    // 400 a second * 0.01 s = 4 particles.
    ASSERT_EQ(emitter.live_count(), 4);

    // The first particle, drawn in the documented order.
    particle_random_seed(20250101);
    // From here each draw must match one of the emitter's, in the same order. Every call moves the
    // shared sequence on, so even the unused value below has to be drawn; skipping it would shift
    // all later ones.
    const float terminal = particle_random_float(0.2f, 0.6f);
    const float along = particle_random_float(0.0f, 1.0f);
    (void)along;  // the emitter has not moved, so the point is the emitter's
    // The start point is scattered by up to 2 in each direction around the emitter.
    const float x = 100.0f + particle_random_float(-2.0f, 2.0f);
    const float y = 50.0f + particle_random_float(-2.0f, 2.0f);
    // A quarter turn is taken off the direction, so direction 0 points up the screen. The spread
    // of 1 lies half on each side, which puts the angle between -1.5708 and -0.5708.
    const float angle = 0.5f - 1.5707964f + particle_random_float(0.0f, 1.0f) - 0.5f;
    const float speed = particle_random_float(0.5f, 2.0f);
    const Particle& first = emitter.particle(0);
    EXPECT_FLOAT_EQ(first.terminal_age, terminal);
    EXPECT_FLOAT_EQ(first.location.x, x);
    EXPECT_FLOAT_EQ(first.location.y, y);
    EXPECT_FLOAT_EQ(first.velocity.x, std::cos(angle) * speed);
    EXPECT_FLOAT_EQ(first.velocity.y, std::sin(angle) * speed);
    EXPECT_FLOAT_EQ(first.age, 0.0f) << "made after the step moved the others";
    const float gravity = particle_random_float(1.0f, 3.0f);
    EXPECT_FLOAT_EQ(first.gravity, gravity);

    // One step of motion for it.
    const Particle before = first;
    // The particle was copied above because "first" refers into the emitter and shows the new
    // values after this update.
    emitter.update(0.01f);
    const Particle& moved = emitter.particle(0);
    // The direction from the emitter to the particle, taken before the step and brought to length
    // 1. The radial acceleration acts along it, the tangential one along its perpendicular (-ay,
    // ax).
    const float dx = before.location.x - 100.0f, dy = before.location.y - 50.0f;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float ax = dx / length, ay = dy / length;
    const float vx = before.velocity.x + (ax * before.radial_acceleration - ay * before.tangential_acceleration) * 0.01f;
    const float vy = before.velocity.y + (ay * before.radial_acceleration + ax * before.tangential_acceleration) * 0.01f +
                     before.gravity * 0.01f;
    EXPECT_NEAR(moved.velocity.x, vx, 1e-5) << "fast inverse square root, close to the exact one";
    EXPECT_NEAR(moved.velocity.y, vy, 1e-5);
    // The velocity is updated first, then added whole, without the step's 0.01: it is a distance
    // per step, while accelerations and deltas are per second.
    EXPECT_FLOAT_EQ(moved.location.x, before.location.x + moved.velocity.x);
    EXPECT_FLOAT_EQ(moved.size, before.size + before.size_delta * 0.01f);
    EXPECT_FLOAT_EQ(moved.color.blue, before.color.blue + before.color_delta.blue * 0.01f);
    // The delta spreads the whole change over the particle's life, so the end colour is reached
    // just as the life ends.
    EXPECT_FLOAT_EQ(before.color_delta.blue, (1.0f - before.color.blue) / before.terminal_age);

    // Together with the two steps above this makes 42 steps, or 0.42 s. The emitter stopped after
    // 0.3 s, but particles live up to 0.6 s, so part of them are still flying.
    for (int i = 0; i < 40; ++i)
        emitter.update(0.01f);
    // The checksum depends on order as well as on values. Drawing random numbers in another order,
    // or storing the particles in another order, changes it too.
    std::uint64_t checksum = 1469598103934665603ull;
    for (int i = 0; i < emitter.live_count(); ++i) {
        const Particle& p = emitter.particle(i);
        const float fields[] = {p.location.x, p.location.y, p.velocity.x, p.velocity.y, p.spin, p.size,
                                p.color.red,  p.color.green, p.color.blue, p.color.alpha, p.age, p.terminal_age};
        for (float f : fields) {
            std::uint32_t bits = 0;
            // Takes the exact bits of each float, so even a difference in the last place counts.
            std::memcpy(&bits, &f, sizeof bits);
            checksum = (checksum ^ bits) * 1099511628211ull;
        }
    }
    EXPECT_EQ(emitter.age(), ParticleEmitter::stopped_age);
    EXPECT_EQ(emitter.live_count(), 99);
    EXPECT_EQ(checksum, 13299777505181499413ull) << "pinned after the first particle was checked above";
}

TEST(ParticleEmitter, ReadsItsOwnSettingsFileAsStored) {
    test_support::TempFolder temp("harvora-particles");
    std::string bytes(128, '\0');
    const float speed = 150.0f;
    std::memcpy(&bytes[32], &speed, 4);
    // Byte 2 is the third byte of the blend value stored lowest byte first, so this writes
    // 0x00020000.
    bytes[2] = 0x02;  // normal blending
    const std::string path = temp.write("spark.psi", bytes);
    Lumo::MemoryImage image;
    const ParticleEmitter emitter(path, &image, 0.0f);
    // This constructor keeps the stored 150, unlike load_particle_settings(), which would divide
    // it by 100.
    EXPECT_EQ(emitter.settings().speed_min, 150.0f);
    EXPECT_FALSE(emitter.is_additive());
    EXPECT_EQ(emitter.settings().image, &image);
    EXPECT_EQ(emitter.age(), ParticleEmitter::stopped_age);

    // A missing file leaves zeroed settings and an emitter that can still be used but emits
    // nothing.
    const ParticleEmitter missing(temp.path() + "/none.psi", &image, 0.0f);
    EXPECT_EQ(missing.settings().emission, 0);
    EXPECT_EQ(missing.settings().color_end[3], 0.0f);
    EXPECT_EQ(missing.age(), ParticleEmitter::stopped_age);
    EXPECT_EQ(missing.live_count(), 0);
}

TEST(ParticleEmitterGroup, StepsBacklogCapsAndKills) {
    Lumo::MemoryImage image;
    particles_white_square(image, 2);
    ParticleEmitterGroup group(0.0f);
    ParticleEmitter* first = group.spawn(&image, particles_steady(100), 0.0f, 0.0f);
    ASSERT_NE(first, nullptr);
    // Without an image there is nothing to draw, so no emitter is made and the caller gets null.
    EXPECT_EQ(group.spawn(nullptr, particles_steady(100), 0.0f, 0.0f), nullptr);

    // Of the 2 s one is taken, as 100 steps of 0.01 s with one particle each.
    group.update(2.0f);
    EXPECT_EQ(first->live_count(), 100) << "at most one second of backlog";
    group.update(0.005f);
    EXPECT_EQ(first->live_count(), 100);
    // Two calls of 0.005 s add up to one full step; the first was saved up instead of lost.
    group.update(0.005f);
    EXPECT_EQ(first->live_count(), 101) << "the half step was kept";

    // The first emitter is already in the group, so the loop starts at 1 and fills the group to
    // its cap of 100.
    std::vector<ParticleEmitter*> handles{first};
    for (int i = 1; i < max_emitters_per_group; ++i)
        handles.push_back(group.spawn(&image, particles_steady(0), static_cast<float>(i), 0.0f));
    EXPECT_EQ(group.emitter_count(), 100);
    EXPECT_EQ(group.spawn(&image, particles_steady(0), 0.0f, 0.0f), nullptr) << "the 101st";

    // The last emitter fills the gap, so positions in the group change. The handles stay good
    // because they name the emitter and not its place.
    group.kill(handles[3]);
    EXPECT_FALSE(group.is_alive(handles[3]));
    EXPECT_TRUE(group.is_alive(handles[99])) << "the last moved into the hole";
    EXPECT_EQ(group.emitter_count(), 99);
    group.kill(handles[3]);
    EXPECT_EQ(group.emitter_count(), 99) << "a dead handle is ignored";
    EXPECT_FALSE(group.is_alive(nullptr));

    // A stopped emitter leaves on the first step that finds it without particles.
    ParticleEmitterSettings burst = particles_steady(100);
    burst.lifetime = 0.02f;
    burst.particle_life_min = burst.particle_life_max = 0.015f;
    group.kill_all();
    EXPECT_FALSE(group.has_emitters());
    ParticleEmitter* short_lived = group.spawn(&image, burst, 0.0f, 0.0f);
    std::vector<bool> alive;
    for (int i = 0; i < 5; ++i) {
        group.update(0.01f);
        alive.push_back(group.is_alive(short_lived));
    }
    // The first step emits one particle, the second reaches 0.02 s and stops the emitter. In the
    // third the particle is 0.02 old, past its 0.015, and the group drops the empty emitter.
    EXPECT_EQ(alive, (std::vector<bool>{true, true, false, false, false}));
}

// The emitter draws what direct rotated blits with the particle's colour as tint draw, and
// gives the Graphics back as it was.
TEST(ParticleEmitterGroup, DrawsLikeDirectBlitsAndRestoresTheGraphics) {
    Lumo::MemoryImage sprite;
    particles_white_square(sprite, 4);
    ParticleEmitterSettings settings = particles_steady(300);
    // Equal start and end values keep spin and colour the same for a particle's whole life, so one
    // colour and a simple angle are enough to repeat the drawing.
    settings.spin_start = settings.spin_end = 2.0f;
    settings.color_start = settings.color_end = {0.5f, 0.25f, 1.0f, 0.75f};
    for (const bool normal : {false, true}) {
        settings.normal_blending = normal;
        particle_random_seed(7);
        ParticleEmitterGroup group(0.0f);
        group.set_offset(3.0f, -2.0f);
        ParticleEmitter* emitter = group.spawn(&sprite, settings, 10.0f, 12.0f);
        group.update(0.02f);
        // Two steps of 300 * 0.01 = 3 particles each.
        ASSERT_EQ(emitter->live_count(), 6);

        std::vector<std::uint32_t> background(32 * 32, 0xFF402010u);
        Lumo::MemoryImage drawn, expected;
        drawn.SetBits(background.data(), 32, 32);
        expected.SetBits(background.data(), 32, 32);

        Lumo::Graphics graphics(&drawn);
        graphics.SetDrawMode(normal ? 1 : 0);  // the opposite of what the emitter needs
        graphics.SetColor(Lumo::Color(1, 2, 3, 4));
        group.draw(graphics);
        // The draw mode, the colour and the tint switch must all be back as the caller had them,
        // even though drawing needed other values.
        EXPECT_EQ(graphics.GetDrawMode(), normal ? 1 : 0);
        EXPECT_EQ(graphics.GetColor(), Lumo::Color(1, 2, 3, 4));
        EXPECT_FALSE(graphics.GetTintImages());

        Lumo::Graphics direct(&expected);
        direct.SetDrawMode(normal ? 0 : 1);
        direct.SetTintImages(true);
        // The particle's colour in whole numbers, fractions cut off: 0.5 gives 127, 0.25 gives 63,
        // 1 gives 255 and 0.75 gives 191.
        direct.SetColor(Lumo::Color(127, 63, 255, 191));
        for (int i = 0; i < emitter->live_count(); ++i) {
            const Particle& p = emitter->particle(i);
            // The corner is the particle's place plus the group's offset (3, -2), less 2 for half
            // of the 4-pixel sprite. The sprite turns around its middle (2, 2) by spin times age.
            direct.DrawImageRotated(&sprite, static_cast<int>(p.location.x + 3.0f - 2.0f),
                                    static_cast<int>(p.location.y - 2.0f - 2.0f), p.spin * p.age, 2, 2);
        }
        // Both canvases are compared bit for bit, so the blits must also come in the same order
        // and be rounded alike.
        EXPECT_EQ(std::memcmp(drawn.GetBits(), expected.GetBits(), 32 * 32 * 4), 0) << "normal " << normal;
        int changed = 0;
        for (int i = 0; i < 32 * 32; ++i)
            changed += drawn.GetBits()[i] != 0xFF402010u;
        // Two untouched canvases would be equal as well. More than 16 changed pixels means more
        // than one unrotated 4 by 4 sprite was drawn.
        EXPECT_GT(changed, 16) << "something was drawn";
    }
}

}  // namespace
