/*
 * Checks how the 128 bytes of a particle settings file become emitter settings. The tests build
 * such a file byte by byte, write it to a temporary folder and load it, either directly or by way
 * of a path named in the skin. Speeds and accelerations are stored times one hundred and come out
 * divided. A file that cannot be used leaves the settings zeroed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tandry/particles/particle_settings.h"
#include "tandry/particles/particles.h"
#include "tandry/skin/skin.h"
#include "tests/tandry/support/fx_skin_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace tovek::tandry;

// The raw bytes of a settings file, zero wherever a test puts nothing, so each test names only the
// offsets it cares about.
struct SettingsBytes {
    std::uint8_t bytes[128] = {};
    void put_u32(std::size_t at, std::uint32_t value) {
        // Writes the lowest byte first, whatever the byte order of the machine: 0x00020000 at
        // offset 0 puts the 2 into byte 2.
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    void put_f32(std::size_t at, float value) {
        std::uint32_t bits = 0;
        // Copies the bits of the float unchanged, so NaN and infinity can be written too.
        std::memcpy(&bits, &value, sizeof bits);
        put_u32(at, bits);
    }
    // The length is given explicitly because the content is full of zero bytes, which would
    // otherwise end the string.
    std::string text() const { return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes); }
};

// A valid file with distinct values in the fields the tests read, so a field taken from a wrong
// offset shows up.
SettingsBytes sample() {
    SettingsBytes s;
    s.put_u32(0, 0x00020000u);
    s.put_u32(4, 40);
    s.put_f32(8, -1.0f);
    s.put_f32(20, 1.5f);
    s.bytes[28] = 1;
    s.put_f32(32, 150.0f);
    s.put_f32(44, -300.0f);
    s.put_f32(60, 50.0f);
    s.put_f32(64, 2.0f);
    s.put_f32(88, 1.0f);
    s.put_f32(116, 0.25f);
    s.put_f32(124, 0.75f);
    return s;
}

TEST(ParticleSettings, FieldsAndPerHundredValues) {
    test_support::TempFolder temp("harvora-psi");
    const std::string path = temp.write("spark.psi", sample().text());
    ParticleEmitterSettings settings;
    // Set beforehand to show that loading overwrites what the caller had.
    settings.emission = 99;
    ASSERT_TRUE(load_particle_settings(path, settings));
    EXPECT_TRUE(settings.normal_blending);
    EXPECT_EQ(settings.emission, 40);
    EXPECT_EQ(settings.lifetime, -1.0f);
    EXPECT_EQ(settings.direction, 1.5f);
    EXPECT_TRUE(settings.relative);
    // Speeds, gravity and accelerations are divided by 100: 150 gives 1.5, -300 gives -3 and 50
    // gives 0.5. Sizes, colours and the direction come through unscaled.
    EXPECT_FLOAT_EQ(settings.speed_min, 1.5f);
    EXPECT_FLOAT_EQ(settings.gravity_max, -3.0f);
    EXPECT_FLOAT_EQ(settings.tangential_acceleration_max, 0.5f);
    EXPECT_EQ(settings.size_start, 2.0f);
    EXPECT_EQ(settings.color_start[0], 1.0f);
    EXPECT_EQ(settings.color_end[3], 0.25f);
    EXPECT_EQ(settings.alpha_variation, 0.75f);
    EXPECT_EQ(settings.image, nullptr);
}

TEST(ParticleSettings, BadFilesGiveZeroedSettings) {
    test_support::TempFolder temp("harvora-psi");
    SettingsBytes not_finite = sample();
    not_finite.put_f32(72, std::numeric_limits<float>::quiet_NaN());
    SettingsBytes infinite = sample();
    infinite.put_f32(36, std::numeric_limits<float>::infinity());
    // The four ways to fail: one byte short of 128, a NaN, an infinity, and no file at all.
    const std::string files[] = {
        temp.write("short.psi", sample().text().substr(0, 127)),
        temp.write("nan.psi", not_finite.text()),
        temp.write("inf.psi", infinite.text()),
        temp.file("missing.psi"),
    };
    for (const std::string& file : files) {
        ParticleEmitterSettings settings;
        settings.emission = 7;
        EXPECT_FALSE(load_particle_settings(file, settings)) << file;
        // Neither the caller's 7 nor the 40 stored in the file may remain, so a failure found
        // halfway leaves no half-filled settings.
        EXPECT_EQ(settings.emission, 0) << file;
        EXPECT_EQ(settings.speed_min, 0.0f) << file;
        EXPECT_FALSE(settings.normal_blending) << file;
    }
}

class SkinParticleSettings : public fx_test::SkinFixture {};

TEST_F(SkinParticleSettings, FileNamedByTheSkinPathBelowTheDataFolder) {
    // The skin gives the path without the data folder: "fx/sparks.psi" is looked for at
    // data/fx/sparks.psi.
    make_skins("<root/>", R"(<root><menu><back psi="fx/sparks.psi"/><empty/></menu></root>)");
    SettingsBytes bytes;
    bytes.put_f32(32, 150.0f);
    temp_.write("data/fx/sparks.psi", bytes.text());
    // The loader turns the stored per-second speed into a per-step one.
    EXPECT_FLOAT_EQ(skin_particle_settings(*common_skin(), "root/menu/back").speed_min, 1.5f);
    // An element without a psi attribute gives zeroed settings and not an error.
    EXPECT_FLOAT_EQ(skin_particle_settings(*common_skin(), "root/menu/empty").speed_min, 0.0f);
}

}  // namespace
