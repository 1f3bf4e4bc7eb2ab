/*
 * Checks particles that are set up from the common skin: the emitter group's spawning by skin
 * path, and the control that owns such a group and advances it while drawing. The fixture supplies
 * a skin with one complete entry and one without an image, a settings file and a small picture. A
 * clock moved by hand decides how much time passes between two draws. At 100 particles a second
 * one step of 10 ms makes one particle, so the live count tells how many steps were taken.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/helpers.h"
#include "framework/display/DrawnLook.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "platform/clock.h"
#include "tandry/particles/particles_static.h"
#include "tests/tandry/support/fx_skin_fixture.h"

namespace {

using namespace tovek::tandry;
using tovek::math::Point2F;
using tovek::math::Point2I;

const char* particles_common_skin = R"(<root>
  <fx>
    <spark path="img/spark.png" psi="fx/spark.psi" position="30; 40"/>
    <dud psi="fx/spark.psi"/>
  </fx>
</root>)";

// Settings bytes: normal blending, 100 particles a second, endless, particles live 10 s,
// speed 150 per second.
std::string particles_spark_bytes() {
    std::string bytes(128, '\0');
    // Copies four raw bytes to an offset, which serves integers and floats alike.
    auto put = [&bytes](std::size_t at, const void* value) { std::memcpy(&bytes[at], value, 4); };
    const std::uint32_t blend = 0x00020000u;
    const std::int32_t emission = 100;
    const float lifetime = -1.0f, life = 10.0f, speed = 150.0f, one = 1.0f;
    put(0, &blend);
    put(4, &emission);
    put(8, &lifetime);
    put(12, &life);
    put(16, &life);
    put(32, &speed);
    put(36, &speed);
    // Sets the eight floats from offset 88 to 119, the start and the end colour, to 1, so the
    // particles stay opaque white.
    for (std::size_t at = 88; at < 120; at += 4)
        put(at, &one);
    return bytes;
}

class StaticParticlesTest : public fx_test::SkinFixture {
protected:
    void SetUp() override {
        make_skins("<root/>", particles_common_skin);
        temp_.write("data/fx/spark.psi", particles_spark_bytes());
        // The picture exists only in the test host, which also counts how often it is loaded.
        host_.add_file("data/img/spark.png", 4, 4);
    }
};

TEST_F(StaticParticlesTest, EmittersFromTheCommonSkin) {
    ParticleEmitterGroup group(0.0f);
    ParticleEmitter* spark = group.spawn_from_skin("root/fx/spark");
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->location(), Point2F(30.0f, 40.0f)) << "the skin's position";
    EXPECT_FLOAT_EQ(spark->settings().speed_min, 1.5f) << "per step";
    EXPECT_FALSE(spark->is_additive());
    ASSERT_NE(spark->settings().image, nullptr);
    EXPECT_EQ(spark->settings().image->GetWidth(), 4);

    // A position given by the caller replaces the one in the skin, whether it comes as whole or as
    // fractional numbers.
    EXPECT_EQ(group.spawn_from_skin("root/fx/spark", Point2I(5, 6))->location(), Point2F(5.0f, 6.0f));
    EXPECT_EQ(group.spawn_from_skin("root/fx/spark", 1.5f, 2.5f)->location(), Point2F(1.5f, 2.5f));
    EXPECT_EQ(group.spawn_from_skin("root/fx/dud"), nullptr) << "no image";
    // The three emitters that had an image; the refused one takes no place.
    EXPECT_EQ(group.emitter_count(), 3);

    group.kill_all();
    // One emitter is made for each point of the list.
    group.spawn_from_skin("root/fx/spark", std::vector<Point2F>{{1, 1}, {2, 2}, {3, 3}});
    EXPECT_EQ(group.emitter_count(), 3);
    group.spawn_from_skin("root/fx/dud", std::vector<Point2F>{{1, 1}});
    EXPECT_EQ(group.emitter_count(), 3) << "a list of points with no image spawns nothing";
    // Every spawn above used the same picture, but the host had to load it just once.
    EXPECT_EQ(host_.loads["data/img/spark.png"], 1) << "the skin's cache serves every spawn";
}

// With auto update on, the drawing moves the particles on by the time on the control's timer:
// only after more than 5 ms, at most 100 ms a draw; the updates of the control move nothing.
TEST_F(StaticParticlesTest, AutoUpdateAdvancesByTheTimeBetweenDraws) {
    platform::ManualClock clock(1000000);
    // The clock must be in place before the control is made, because the control's timer starts at
    // its construction.
    platform::ScopedClock use(clock);
    Lumo::MemoryImage canvas;
    canvas.CreateEmpty(64, 64);
    Lumo::Graphics graphics(&canvas);

    StaticParticles particles;
    ParticleEmitter* spark = particles.add_emitter("root/fx/spark", 10.0f, 10.0f);
    ASSERT_TRUE(particles.is_alive(spark));
    clock.advance_ms(50);
    // With auto update off a draw neither advances the particles nor restarts the timer, so these
    // 50 ms still count once it is switched on.
    particles.on_draw(graphics);
    EXPECT_EQ(spark->live_count(), 0) << "auto update is off";

    particles.set_auto_update(true);
    particles.on_calculate(0.1f);
    EXPECT_EQ(spark->live_count(), 0) << "an update of the control advances nothing";
    particles.on_draw(graphics);
    // 50 ms are five steps of 10 ms with one particle each. They live for 10 s, so none ends
    // during the test and the count only grows.
    EXPECT_EQ(spark->live_count(), 5) << "the 50 ms since the control was made: five steps";
    clock.advance_ms(5);
    particles.on_draw(graphics);
    EXPECT_EQ(spark->live_count(), 5) << "5 ms or less: nothing, the timer runs on";
    clock.advance_ms(5);
    particles.on_draw(graphics);
    // The draw at 5 ms left the timer alone, so 5 + 5 = 10 ms have gathered and give one step.
    EXPECT_EQ(spark->live_count(), 6) << "the 10 ms since the last advance";
    clock.advance_ms(250);
    particles.on_draw(graphics);
    // Of the 250 ms just 100 count, which is ten steps: 6 + 10 = 16. The rest is dropped and not
    // made up for at a later draw.
    EXPECT_EQ(spark->live_count(), 16) << "at most 100 ms a draw";
    Lumo::DrawnLook look;
    EXPECT_FALSE(particles.describe_look(look)) << "drawn at every update while it has emitters";
    clock.advance_ms(50);
    EXPECT_FALSE(particles.describe_look(look));
    EXPECT_EQ(spark->live_count(), 16) << "telling the look advances nothing";

    // A direct update goes past the timer and the auto update rule: 0.05 s are five steps, 16 + 5
    // = 21.
    particles.update(0.05f);
    EXPECT_EQ(spark->live_count(), 21);
    particles.kill_all();
    EXPECT_FALSE(particles.is_alive(spark));
    EXPECT_FALSE(particles.has_emitters());
    EXPECT_EQ(particles.add_emitter("root/fx/dud", Point2I(0, 0)), nullptr);
}

}  // namespace
