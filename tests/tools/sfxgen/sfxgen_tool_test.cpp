// Runs the sound maker as the build does and loads what it wrote with the game's sound loader.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "framework/media/DSoundManager.h"
#include "platform/audio_output.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_run.h"

namespace {

std::uint32_t U32At(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::uint16_t U16At(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

tool_test::ToolRun MakeSound(const test_support::TempFolder& temp, const std::string& recipes, const std::string& name,
                             const std::string& output) {
    temp.write("sfx.txt", recipes);
    return tool_test::RunTool(HARVORA_SFXGEN_TOOL, temp, {temp.file("sfx.txt"), name, temp.file(output)});
}

const char kRecipes[] =
    "# two sounds\n"
    "click  wave=noise length=0.02 release=0.01 gain=0.3 seed=5\n"
    "other  wave=square freq=440 length=0.5\n"
    "click  wave=sine freq=600 to=900 start=0.01 length=0.1 attack=0.002 release=0.05 gain=0.6\n";

TEST(SfxgenToolTest, WritesAPcmWaveTheGameLoads) {
    test_support::TempFolder temp;
    const tool_test::ToolRun run = MakeSound(temp, kRecipes, "click", "out/sounds/click.wav");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string wave = temp.read("out/sounds/click.wav");
    const std::uint32_t frames = 2426;  // 0.11 s at 22050 Hz, rounded
    ASSERT_EQ(wave.size(), 44u + 2 * frames);
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    EXPECT_EQ(U32At(wave, 4), 36 + 2 * frames);
    EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32At(wave, 16), 16u);
    EXPECT_EQ(U16At(wave, 20), 1);      // PCM
    EXPECT_EQ(U16At(wave, 22), 1);      // mono
    EXPECT_EQ(U32At(wave, 24), 22050u);
    EXPECT_EQ(U32At(wave, 28), 44100u);
    EXPECT_EQ(U16At(wave, 32), 2);
    EXPECT_EQ(U16At(wave, 34), 16);
    EXPECT_EQ(wave.substr(36, 4), "data");
    EXPECT_EQ(U32At(wave, 40), 2 * frames);
    // Not silent, and it fades to nothing at its end.
    int loudest = 0;
    for (std::size_t i = 44; i < wave.size(); i += 2)
        loudest = std::max(loudest, std::abs(static_cast<std::int16_t>(U16At(wave, i))));
    EXPECT_GT(loudest, 10000);
    EXPECT_LE(std::abs(static_cast<std::int16_t>(U16At(wave, wave.size() - 2))), 20);

    platform::headless::set_audio_device_available(true);
    Lumo::DSoundManager manager(platform::WindowId{1}, false);
    ASSERT_TRUE(manager.ReadWaveSound(3, temp.file("out/sounds/click.wav")));
    EXPECT_EQ(manager.GetBufferSize(3), 2 * frames);

    // The same recipe gives the same bytes; another line of the list changes nothing.
    ASSERT_EQ(MakeSound(temp, std::string(kRecipes) + "other wave=saw freq=100 length=1\n", "click", "again.wav").exitCode, 0);
    EXPECT_EQ(temp.read("again.wav"), wave);
    ASSERT_EQ(MakeSound(temp, kRecipes, "other", "other.wav").exitCode, 0);
    EXPECT_NE(temp.read("other.wav"), wave);
}

TEST(SfxgenToolTest, BadRecipesAreRefusedWithFileAndLine) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"click wave=organ length=1", ":2: unknown wave \"organ\""},
        {"click wave=sine length=1", ":2: a tone needs its freq="},
        {"click wave=sine freq=5 length=1", ":2: freq \"5\" is not a number from 20 to 11000"},
        {"click wave=noise freq=300 length=1", ":2: noise has no freq= or to="},
        {"click wave=sine freq=300", ":2: a voice needs its length="},
        {"click wave=sine freq=300 length=0.1 attack=0.1 release=0.1", ":2: attack and release are longer"},
        {"click wave=sine freq=300 length=0.1 gain=2", ":2: gain \"2\" is not a number from 0 to 1"},
        {"Click wave=sine freq=300 length=0.1", ":2: sound name \"Click\" is not a lower-case path"},
        {"click wave=sine freq=300 length=0.1 pitch=2", ":2: unknown key \"pitch\""},
    };
    for (const Case& c : cases) {
        test_support::TempFolder temp;
        const tool_test::ToolRun run =
            MakeSound(temp, std::string("click wave=sine freq=300 length=0.1\n") + c.line + "\n", "click", "click.wav");
        EXPECT_EQ(run.exitCode, 1) << c.line;
        EXPECT_EQ(run.err.rfind(temp.file("sfx.txt") + c.message, 0), 0u) << c.line << ": " << run.err;
        EXPECT_FALSE(temp.exists("click.wav")) << c.line;
    }
    test_support::TempFolder temp;
    EXPECT_EQ(MakeSound(temp, kRecipes, "missing", "x.wav").err, temp.file("sfx.txt") + ": no recipe for the sound missing\n");
}

}  // namespace
