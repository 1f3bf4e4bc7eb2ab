// Sound effects and songs through the application's sound manager and music interface.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/game_random.h"
#include "framework/media/PakInterface.h"
#include "framework/media/PakWriter.h"
#include "platform/files.h"
#include "tests/tandry/support/sound_test_support.h"
#include "tandry/audio/song_functions.h"
#include "tandry/audio/sound_functions.h"
#include "tests/tandry/support/tandry_test_support.h"
#include "tests/support/temp_folder.h"

namespace tandry_test {
namespace {

using namespace tovek::tandry;

// The fixture adds nothing of its own; music_, sound_ and app_ come from SoundFixture, and the
// other two fixtures differ from it in name alone.
class SongFunctionsTest : public SoundFixture {};

TEST_F(SongFunctionsTest, IdsComeInOrderAndAFailedLoadUsesNone)
{
    music_->missing.insert("gone.ogg");
    const int first = load_song("a.ogg");
    ASSERT_NE(first, invalid_song_handle());
    EXPECT_EQ(load_song("gone.ogg"), invalid_song_handle());
    const int second = load_song("b.ogg");
    // The failed load lies between the two good ones, so an id used up by it would show here as
    // first + 2.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(music_->files[first], "a.ogg");
    EXPECT_EQ(music_->files[second], "b.ogg");
}

TEST_F(SongFunctionsTest, InANewStateIdsStartAtZeroAgain)
{
    load_song("a.ogg");
    load_song("b.ogg");
    // This state lasts to the end of the test. The ids 0 and 1 are given out afresh although two
    // songs were loaded before it, so the counter belongs to the state and not to the process.
    const tandry_test::FreshLibraryState next_run;
    EXPECT_EQ(load_song("c.ogg"), 0);
    EXPECT_EQ(load_song("d.ogg"), 1);
}

TEST_F(SongFunctionsTest, WithoutAnApplicationNothingLoads)
{
    // The id is taken while the application still exists, so the last check asks about a song that
    // did load, after app_ is gone. Both calls must cope with having no application to ask.
    const int before = load_song("a.ogg");
    app_.reset();
    EXPECT_EQ(load_song("b.ogg"), invalid_song_handle());
    EXPECT_FALSE(is_song_playing(before));
}

TEST_F(SongFunctionsTest, CallsReachTheMusicInterfaceWithTheirArguments)
{
    // Id 4 was never loaded here, yet the calls below go through: the song functions pass the id
    // on without checking that load_song gave it out.
    play_song(4, 7, true);
    fade_in_song(4, 0, 0.25, false);
    fade_out_song(4, true, 0.5);
    set_song_volume_percent(4, 50);
    set_song_volume_cap_percent(4, 30);
    stop_song(4);
    unload_song(4);
    ASSERT_EQ(music_->calls.size(), 7u);
    // One number is recorded per call: the 7 given to play, the fade's fraction, and percentages
    // as fractions, so 50 arrives as 0.5 and 30 as 0.3. Calls with no such number record 0.
    const std::vector<std::pair<std::string, double>> expected = {
        {"play", 7.0}, {"fade_in", 0.25}, {"fade_out", 0.5}, {"volume", 0.5},
        {"volume_cap", 0.3}, {"stop", 0.0}, {"unload", 0.0}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(music_->calls[i].what, expected[i].first) << i;
        EXPECT_EQ(music_->calls[i].id, 4) << i;
        EXPECT_DOUBLE_EQ(music_->calls[i].value, expected[i].second) << i;
    }
    // The song still counts as playing after stop_song and unload_song and stops counting once the
    // music interface has finished it, so the answer follows the interface and not the calls made
    // before.
    EXPECT_TRUE(is_song_playing(4));
    music_->finish(4);
    EXPECT_FALSE(is_song_playing(4));
}

class SoundFunctionsTest : public SoundFixture {};

TEST_F(SoundFunctionsTest, HandlesComeInOrderAndFinishedSoundsAreReleased)
{
    // Sounds are known by their name without the extension, so "click.wav" finds id 5 here.
    sound_->known["click"] = 5;
    const int first = play_sound("click.wav", false);
    const int second = play_sound("click.wav", true);
    ASSERT_NE(first, invalid_sound_handle);
    EXPECT_EQ(second, first + 1);
    ASSERT_EQ(sound_->instances.size(), 2u);
    // These refer to the instances themselves, not to elements of the vector, so they stay valid
    // when the third play below adds another instance.
    FakeSoundInstance& once = *sound_->instances[0];
    FakeSoundInstance& looping = *sound_->instances[1];
    EXPECT_EQ(once.soundId, 5);
    EXPECT_FALSE(once.playedLooping);
    EXPECT_TRUE(looping.playedLooping);
    // A looping sound is not left to free itself; stopping it through its handle, further down, is
    // what frees it.
    EXPECT_FALSE(looping.playedAutoRelease);
    EXPECT_TRUE(is_sound_playing(first));

    once.playing = false;  // played to its end
    // Starting another sound is what releases the ended one: no call on the first handle comes
    // between its end and freed turning true. This form of play_sound takes the sound id itself.
    // The new handle counts on from second and does not take up the number just released.
    const int third = play_sound(5, false);
    EXPECT_EQ(third, second + 1);
    EXPECT_TRUE(once.freed);
    EXPECT_FALSE(looping.freed);
    EXPECT_FALSE(stop_sound(first));
    EXPECT_TRUE(stop_sound(second));
    EXPECT_TRUE(looping.stopped);
    EXPECT_TRUE(looping.freed);
    // The stop above gave the handle up together with the instance, so a second stop finds nothing
    // and says so.
    EXPECT_FALSE(stop_sound(second));
}

// A state that goes forgets its kept sounds without a call to them (their manager may be
// gone); in a new state handles and the missing-sound reports start afresh.
TEST_F(SoundFunctionsTest, ForgottenSoundsAreLeftAloneAndHandlesStartAgain)
{
    sound_->known["click"] = 5;
    LogCapture log;
    int second = 0;
    {
        // The inner block bounds the state's life: both sounds are still playing when it ends,
        // which is the case to be checked. After it the surrounding state is in force again.
        const tandry_test::FreshLibraryState first_run;
        const int first = play_sound("click.wav", false);
        second = play_sound("click.wav", true);
        ASSERT_EQ(first, 1);
        ASSERT_EQ(second, 2);
        // Nothing is known by this name, so the load is reported in the log. The same load after
        // the block must be reported again, which a record shared between states would suppress.
        load_sound("nowhere_forgotten");
    }
    for (const auto& instance : sound_->instances) {
        EXPECT_FALSE(instance->freed);
        EXPECT_FALSE(instance->stopped);
        instance->playing = false;  // its manager would free it
    }
    // The number 2 was given out by the state that has gone, so here it must name nothing, even
    // though its instance was neither stopped nor freed.
    EXPECT_FALSE(is_sound_playing(second));
    EXPECT_FALSE(stop_sound(second));
    // Sound handles start at 1, unlike song ids, which start at 0.
    EXPECT_EQ(play_sound("click.wav", false), 1);
    load_sound("nowhere_forgotten");
    const std::string text = log.text();
    const auto reported = text.find("nowhere_forgotten");
    ASSERT_NE(reported, std::string::npos) << text;
    // The search goes on one character past the first hit, so it needs a second mention of the
    // name to succeed.
    EXPECT_NE(text.find("nowhere_forgotten", reported + 1), std::string::npos) << "reported again: " << text;
}

TEST_F(SoundFunctionsTest, SlashesAndBackslashesLoadTheSameSound)
{
    sound_->known["data\\sounds\\x"] = 3;
    EXPECT_EQ(load_sound("data/sounds/x.wav"), 3);
    EXPECT_EQ(load_sound("data\\sounds\\x.wav"), 3);
    EXPECT_EQ(load_sound("data/sounds\\x"), 3);
    // The manager is asked under one spelling, with backslashes and no extension. Three loads make
    // three requests, so load_sound keeps no ids of its own for names it has met.
    EXPECT_EQ(sound_->loadedNames, (std::vector<std::string>{"data\\sounds\\x", "data\\sounds\\x", "data\\sounds\\x"}));
}

// A missing sound plays nothing this time; its silent stand-in is written in the writable
// copy of its path (the data folder is never written) and the next load of the name reads it,
// until the sound itself is there. Without a writable root nothing is written.
TEST_F(SoundFunctionsTest, AMissingSoundWritesItsSilentStandInForTheNextLoad)
{
    test_support::TempFolder folder("harvora-sound");
    // The length must be given because the bytes contain zeros: built from the bare literal, the
    // string would end at the first zero, after five bytes.
    const std::string silent(
        "RIFF\x2A\0\0\0WAVEfmt \x12\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xAC\0\0\x02\0\x10\0\0\0data\x04\0\0\0\0\0\0\0",
        50);
    const std::string name = "data/sounds/nowhere_unique_1";
    {
        LogCapture log;
        EXPECT_EQ(load_sound(name), invalid_sound_id);
        // play_sound loads by name too, so this is the second failed load in the same state. The
        // log check below relies on that: two failures, one mention.
        EXPECT_EQ(play_sound(name, false), invalid_sound_handle);
        EXPECT_TRUE(sound_->instances.empty());
        EXPECT_FALSE(std::filesystem::exists("data/sounds/nowhere_unique_1.wav")) << "no writable root: nothing is written";
        const std::string text = log.text();
        const auto first = text.find("nowhere_unique_1");
        ASSERT_NE(first, std::string::npos) << text;
        EXPECT_EQ(text.find("nowhere_unique_1", first + 1), std::string::npos) << "logged once: " << text;
    }

    const ScopedWritableRoot root(folder.file("writable"));
    // The path is asked for once the root is set, because the writable copy lies under that root.
    const std::string stand_in = writable_copy_path("data\\sounds\\nowhere_unique_1");
    sound_->loadedNames.clear();
    EXPECT_EQ(load_sound(name), invalid_sound_id) << "this time it plays nothing";
    EXPECT_EQ(folder.read("writable/data/sounds/nowhere_unique_1.wav"), silent);
    EXPECT_EQ(sound_->loadedNames, std::vector<std::string>{"data\\sounds\\nowhere_unique_1"});

    sound_->known[stand_in] = 9;
    sound_->loadedNames.clear();
    EXPECT_EQ(load_sound(name), 9) << "the next load reads the stand-in";
    EXPECT_EQ(sound_->loadedNames, (std::vector<std::string>{"data\\sounds\\nowhere_unique_1", stand_in}));
    EXPECT_NE(play_sound(name, false), invalid_sound_handle);

    sound_->known["data\\sounds\\nowhere_unique_1"] = 4;
    EXPECT_EQ(load_sound(name), 4) << "the sound itself, once it is there";
    EXPECT_EQ(folder.read("writable/data/sounds/nowhere_unique_1.wav"), silent);
}

// The stand-in lies in the player's folder and is read as the player's files are: what is no
// regular file where it, or another of a sound's forms, would lie is never handed to the sound
// manager (whose open would wait on a pipe for ever) but kept aside, which is logged with the
// reason; the stand-in is written again.
TEST_F(SoundFunctionsTest, WhatIsNoSilentStandInIsKeptAsideAndLogged)
{
    test_support::TempFolder folder("harvora-sound");
    const ScopedWritableRoot root(folder.file("writable"));
    const std::string name = "data/sounds/nowhere_unique_2";
    const std::string stand_in = writable_copy_path("data\\sounds\\nowhere_unique_2");
    const std::string file = platform::to_system_path(stand_in);
    sound_->known[stand_in] = 9;
    folder.make_folder("writable/data/sounds");
    struct Case {
        const char* form;
        std::vector<std::string> handed;  // the names the manager is asked for
        int id;
    } cases[] = {
        {".wav", {"data\\sounds\\nowhere_unique_2"}, invalid_sound_id},
        // Beside the stand-in written again.
        {".ogg", {"data\\sounds\\nowhere_unique_2", stand_in}, 9},
    };
    for (const auto& c : cases) {
        const std::string path = file + c.form;
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << c.form;
        // A new capture for each case keeps the first case's messages from satisfying the second
        // case's checks.
        LogCapture log;
        sound_->loadedNames.clear();
        EXPECT_EQ(load_sound(name), c.id) << c.form;
        EXPECT_EQ(sound_->loadedNames, c.handed) << c.form;
        const std::string text = log.text();
        EXPECT_NE(text.find("'" + path + "' of sound 'data\\sounds\\nowhere_unique_2' is not read: it is a pipe, not a file"),
                  std::string::npos) << text;
        EXPECT_NE(text.find("'" + path + ".broken'"), std::string::npos) << "where it was kept: " << text;
        // What was kept is still a pipe, so it was renamed rather than copied or replaced.
        EXPECT_TRUE(std::filesystem::is_fifo(path + ".broken")) << c.form;
        EXPECT_TRUE(std::filesystem::is_regular_file(file + ".wav")) << "the stand-in is there";
    }
}

TEST_F(SoundFunctionsTest, NoFreeChannelGivesNoHandle)
{
    sound_->known["a"] = 1;
    // The sound itself loads, so the invalid handle comes from the manager having no instance to
    // give.
    sound_->channelsFree = false;
    EXPECT_EQ(play_sound("a", false), invalid_sound_handle);
}

TEST_F(SoundFunctionsTest, VolumesOfPlayingSoundsAndHandlesNotInUse)
{
    sound_->known["a"] = 1;
    const int handle = play_sound("a", true);
    set_playing_volume_percent(handle, 37);
    EXPECT_DOUBLE_EQ(sound_->instances[0]->volume, 0.37);
    EXPECT_EQ(playing_volume_percent(handle), 37);
    set_playing_volume(handle, 0.5);
    EXPECT_DOUBLE_EQ(playing_volume(handle), 0.5);

    // This number was never given out. Setting its volume must do nothing, and reading it gives 0
    // rather than an error.
    const int unused = handle + 1000;
    set_playing_volume(unused, 0.1);
    EXPECT_DOUBLE_EQ(playing_volume(unused), 0.0);
    EXPECT_FALSE(is_sound_playing(unused));
    EXPECT_FALSE(is_sound_playing(invalid_sound_handle));

    // The argument is the sound id under which "a" is known, not the handle of the playing sound.
    release_sound(1);
    EXPECT_EQ(sound_->freedSounds, std::vector<int>{1});
}

TEST_F(SoundFunctionsTest, ApplicationVolumesInPercent)
{
    set_sound_volume(40);
    set_music_volume(73);
    EXPECT_DOUBLE_EQ(app_->GetSfxVolume(), 0.4);
    EXPECT_EQ(sound_volume(), 40);
    EXPECT_DOUBLE_EQ(app_->GetMusicVolume(), 0.73);
    // The expectation is computed with the same cast because percentages need not survive the trip
    // through a double: 0.29 * 100 comes out just under 29 and truncates to 28.
    EXPECT_EQ(music_volume(), static_cast<int>(0.73 * 100.0));
    EXPECT_EQ(sound_manager(), sound_);
}

TEST(SoundPaths, BasePathAndBackslashes)
{
    // The extension goes and the last separator becomes a backslash, while earlier slashes stay as
    // they are. A dot in a folder name, as in a.b, does not start an extension. Turning the
    // remaining slashes is the separate task of to_backslashes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"data\\sounds\\x.wav", "data\\sounds\\x"},
        {"data/sounds/x.ogg", "data/sounds\\x"},
        {"x.wav", "x"},
        {"x", "x"},
        {"data\\a.b\\x", "data\\a.b\\x"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(sound_base_path(path), expected) << path;
    std::string path = "a/b\\c/d";
    to_backslashes(path);
    EXPECT_EQ(path, "a\\b\\c\\d");
}

TEST(EmptyWav, WritesTheSilentFileOnceAndNeverOverAnExistingOne)
{
    test_support::TempFolder folder("harvora-wav");
    // Neither folder exists yet, so create_empty_wav has to make them on the way.
    const std::string path = folder.path() + "/made/here/x.wav";
    ASSERT_TRUE(create_empty_wav(path));
    const std::string expected(
        "RIFF\x2A\0\0\0WAVEfmt \x12\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xAC\0\0\x02\0\x10\0\0\0data\x04\0\0\0\0\0\0\0",
        50);
    EXPECT_EQ(folder.read("made/here/x.wav"), expected);

    folder.write("made/here/y.wav", "keep me");
    // False here means that nothing was written, since the file was already there. Its content
    // shows that it was not truncated either.
    EXPECT_FALSE(create_empty_wav(folder.path() + "/made/here/y.wav"));
    EXPECT_EQ(folder.read("made/here/y.wav"), "keep me");
}

class RandomSoundTest : public SoundFixture {};

TEST_F(RandomSoundTest, PicksAVariantWithTheGameGeneratorAtAFixedSeed)
{
    test_support::TempFolder folder("harvora-random");
    // The numbering has a gap at 3, which ends the count: hit_4 is never picked, and the choice
    // runs over 0 to 2.
    for (const char* file : {"s/hit_0.wav", "s/hit_1.ogg", "s/hit_2.wav", "s/hit_4.wav"}) folder.write(file, "x");
    const std::string base = folder.path() + "/s";
    std::string loaded_base = base;
    to_backslashes(loaded_base);
    for (int n = 0; n < 3; ++n) sound_->known[loaded_base + "\\hit_" + std::to_string(n)] = 10 + n;

    // A second generator with the same seed runs in step with the game's. This holds only while
    // play_random_sound draws once per call; one extra draw would set the two apart from the next
    // round on.
    tovek::GameRandom expected(1234);
    tovek::game_random().seed(1234);
    for (int round = 0; round < 20; ++round) {
        const int r = expected.next();
        // The draw is scaled to the highest index and rounded: r = 8191 gives 0, 8192 gives 1 and
        // 24576 gives 2. The middle variant therefore covers twice the span of either end, so the
        // choice is not even.
        const int index = static_cast<int>(std::lround(2.0 * r / 32767.0));
        sound_->loadedNames.clear();
        ASSERT_NE(play_random_sound(base + "/hit", false), invalid_sound_handle);
        // One request per play means that the variants were counted without going through the
        // manager.
        ASSERT_EQ(sound_->loadedNames.size(), 1u);
        EXPECT_EQ(sound_->loadedNames[0], loaded_base + "\\hit_" + std::to_string(index)) << round;
    }
}

TEST_F(RandomSoundTest, VariantsWithAnExtensionAndNoVariantAtAll)
{
    test_support::TempFolder folder("harvora-random");
    folder.write("s/step_0.ogg", "x");
    folder.write("s/step_1.wav", "x");  // another extension: not a variant of step.ogg
    const std::string base = folder.path() + "/s";
    std::string loaded_base = base;
    to_backslashes(loaded_base);
    tovek::game_random().seed(7);
    // With an extension in the name, files of that extension alone count, so step_0.ogg is the
    // single candidate and the result does not depend on the seed.
    play_random_sound(base + "/step.ogg", false);
    play_random_sound(base + "/none.wav", false);
    // The extension is dropped before loading in both cases. With no variant found the plain name
    // is asked for, with no number added.
    EXPECT_EQ(sound_->loadedNames, (std::vector<std::string>{loaded_base + "\\step_0", loaded_base + "\\none"}));
}

// Variants are looked for on the disk alone: those inside an archive are not seen, and the
// name itself is played.
TEST_F(RandomSoundTest, VariantsInsideAnArchiveAreNotLookedFor)
{
    test_support::TempFolder folder("harvora-random");
    Lumo::PakWriter writer;
    // Both names fit the numbering, so a search that looked into the archive would ask for chime_0
    // or chime_1 below.
    for (const char* file : {"sounds/chime_0.wav", "sounds/chime_1.ogg"})
        ASSERT_TRUE(writer.AddFile(file, std::vector<std::uint8_t>{'x'}));
    ASSERT_TRUE(writer.Write(folder.file("main.pak")));
    Lumo::PakInterface reader;
    ASSERT_TRUE(reader.AddArchive(folder.file("main.pak")));
    tovek::game_random().seed(7);
    for (int round = 0; round < 5; ++round) {
        sound_->loadedNames.clear();
        play_random_sound("sounds/chime", false);
        EXPECT_EQ(sound_->loadedNames, std::vector<std::string>{"sounds\\chime"});
    }
}

}  // namespace
}  // namespace tandry_test
