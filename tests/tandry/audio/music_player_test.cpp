// The music player over play lists: order and random mode, fades, stopping, pausing, songs
// that do not load, and the play list format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/game_random.h"
#include "tests/tandry/support/sound_test_support.h"
#include "tandry/audio/music_player.h"
#include "tandry/audio/song_functions.h"
#include "tests/tandry/support/tandry_test_support.h"
#include "tests/support/temp_folder.h"

namespace tandry_test {
namespace {

using tovek::tandry::MusicPlayer;
using tovek::tandry::parse_playlist_lines;

TEST(PlaylistLines, EveryLineReadIsAnEntryWithOneLineEndRemoved)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // Longer than the 1023 characters one read takes, so the line must come out as two entries:
    // 1023 and 1500 - 1023 = 477 characters.
    const std::string long_line(1500, 'x');
    // One character is removed at the end of an entry. With "\r\n" that is the line feed and the
    // carriage return stays; in "a\rb\r", which has no line feed, it is the last carriage return.
    // In the last case the 1023 characters fill a read exactly, so their line feed is left for the
    // next one and becomes an empty entry.
    const std::vector<Case> cases = {
        {"a.ogg\nb.ogg\n", {"a.ogg", "b.ogg"}},
        {"a.ogg\r\nb.ogg\r\n", {"a.ogg\r", "b.ogg\r"}},
        {"a.ogg\n\n\nb.ogg", {"a.ogg", "", "", "b.ogg"}},
        {"\n\n", {"", ""}},
        {"", {}},
        {"only.ogg", {"only.ogg"}},
        {"a\rb\r", {"a\rb"}},
        {" b.ogg \n", {" b.ogg "}},
        {long_line + "\n", {std::string(1023, 'x'), std::string(477, 'x')}},
        {std::string(1023, 'y') + "\nz", {std::string(1023, 'y'), "", "z"}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_playlist_lines(c.text), c.lines) << c.text.substr(0, 40);
}

class MusicPlayerTest : public SoundFixture {
protected:
    std::string write_list(const std::string& name, const std::string& text) { return folder_.write(name, text); }

    // Ends the current song and lets the player move on; the fade of the song before
    // advances with each music update.
    void finish_current(MusicPlayer& player) {
        // The order matters: the song is marked as finished, the music update advances the fades,
        // and only then does the player look, find its song over and start the next one.
        music_->finish(player.current_song());
        music_->Update();
        player.update();
    }

    // Reads the songs from the fade-ins, in the order they were started; a song played twice is
    // listed twice. A song that fails to load has no fade-in and is missing here, so tests of
    // failures count loadAttempts instead.
    std::vector<std::string> loaded_files() const {
        std::vector<std::string> files;
        for (int id : music_->ids_of("fade_in")) files.push_back(music_->files.at(id));
        return files;
    }

    test_support::TempFolder folder_{"harvora-music"};
};

TEST_F(MusicPlayerTest, InOrderModePlaysTheListRoundAndRoundWithFreshIds)
{
    MusicPlayer player;
    // Read in text mode: the carriage returns do not reach the list.
    ASSERT_TRUE(player.load_playlist(write_list("list.txt", "a.ogg\r\nb.ogg\r\nc.ogg\r\n")));
    EXPECT_EQ(player.songs(), (std::vector<std::string>{"a.ogg", "b.ogg", "c.ogg"}));
    player.play();
    EXPECT_TRUE(player.is_playing());
    // The first song comes from play() and four more from this loop. The list wraps after "c.ogg",
    // so the fifth song is "b.ogg" at index 1.
    for (int i = 0; i < 4; ++i) finish_current(player);
    EXPECT_EQ(loaded_files(), (std::vector<std::string>{"a.ogg", "b.ogg", "c.ogg", "a.ogg", "b.ogg"}));
    EXPECT_EQ(player.current_index(), 1);
    const std::vector<int> ids = music_->ids_of("fade_in");
    // A song played again gets a new id like any other, so an old one that is still fading out can
    // be told from the new one.
    for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[i - 1] + 1);
    EXPECT_EQ(player.current_song(), ids.back());
    for (const FakeMusic::Call& call : music_->calls) {
        if (call.what == "fade_in" || call.what == "fade_out") {
            EXPECT_DOUBLE_EQ(call.value, 0.002);
        }
    }
    // Songs start from the beginning and without looping. A looping song would not end, and the
    // player waits for the end to move on.
    EXPECT_EQ(music_->lastOffset, 0);
    EXPECT_TRUE(music_->lastNoLoop);
}

TEST_F(MusicPlayerTest, FadedSongsAreUnloadedOnceTheirFadeHasEnded)
{
    MusicPlayer player;
    player.set_fade_out_speed(0.01);
    ASSERT_TRUE(player.load_playlist(write_list("one.txt", "a.ogg\n")));
    player.play();
    const int first = player.current_song();
    // With one song in the list, the next song is the same file again, loaded under a new id while
    // the first is still fading.
    player.play_next();  // the first song fades out over three music updates
    const int second = player.current_song();
    EXPECT_NE(second, first);
    EXPECT_EQ(music_->ids_of("fade_out"), std::vector<int>{first});
    // The calls are the first fade-in, the fade-out of the first song and the fade-in of the
    // second. The speed set above applies to the fade-out; the fade-in keeps 0.002.
    ASSERT_EQ(music_->calls.size(), 3u);
    EXPECT_EQ(music_->calls[1].what, "fade_out");
    EXPECT_DOUBLE_EQ(music_->calls[1].value, 0.01);
    EXPECT_DOUBLE_EQ(music_->calls[2].value, 0.002);  // the fade in
    // The player has to be updated after the music each time, because it is the player that
    // unloads a song once its fade is over. Two rounds are too few; the third below ends the fade.
    for (int update = 0; update < 2; ++update) {
        music_->Update();
        player.update();
        EXPECT_TRUE(music_->ids_of("unload").empty());
    }
    music_->Update();
    player.update();
    EXPECT_EQ(music_->ids_of("unload"), std::vector<int>{first});
    EXPECT_EQ(player.current_song(), second);
    EXPECT_EQ(loaded_files(), (std::vector<std::string>{"a.ogg", "a.ogg"}));
}

TEST_F(MusicPlayerTest, APlayListLongerThanTheCapIsRefusedAndTheOldListStays)
{
    MusicPlayer player;
    ASSERT_TRUE(player.load_playlist(write_list("list.txt", "a.ogg\n")));
    // The cap is 65536 bytes and a line has 12, so 5461 lines make 65532 bytes. The resize adds 4
    // line feeds, which gives a file of exactly the cap with 5461 + 4 = 5465 entries.
    std::string at_cap;
    while (at_cap.size() + 12 <= MusicPlayer::max_playlist_bytes) at_cap += "song_01.ogg\n";
    at_cap.resize(MusicPlayer::max_playlist_bytes, '\n');
    ASSERT_TRUE(player.load_playlist(write_list("at_cap.txt", at_cap)));
    // The line feeds that fill it up are empty entries.
    const std::size_t at_cap_songs = MusicPlayer::max_playlist_bytes / 12 + MusicPlayer::max_playlist_bytes % 12;
    EXPECT_EQ(player.songs().size(), at_cap_songs);
    // The capture starts after the two lists that load, so the text it holds belongs to the
    // refused one.
    tandry_test::LogCapture log;
    // Six bytes over the cap are enough to refuse the whole file; it is not cut down to the part
    // that fits.
    EXPECT_FALSE(player.load_playlist(write_list("over.txt", at_cap + "b.ogg\n")));
    EXPECT_NE(log.text().find("over.txt' is longer than 65536 bytes"), std::string::npos) << log.text();
    EXPECT_EQ(player.songs().size(), at_cap_songs) << "the list before stays";
    EXPECT_EQ(player.playlist_file().find("at_cap.txt") != std::string::npos, true);
}

TEST_F(MusicPlayerTest, StopFadesOutAndPlayStartsAgainAtTheTop)
{
    MusicPlayer player;
    ASSERT_TRUE(player.load_playlist(write_list("list.txt", "a.ogg\nb.ogg\nc.ogg\n")));
    player.play();
    // Moves on to the second song, so that starting again at the top can be told from carrying on.
    finish_current(player);
    const int playing = player.current_song();
    // Stopping sets the index back to -1, one before the first song. That is why the next play()
    // begins with "a.ogg" and not with "c.ogg".
    player.stop();
    EXPECT_FALSE(player.is_playing());
    EXPECT_EQ(player.current_song(), -1);
    EXPECT_EQ(player.current_index(), -1);
    EXPECT_EQ(music_->ids_of("fade_out").back(), playing);
    player.update();  // stopped: nothing moves on
    EXPECT_EQ(loaded_files().size(), 2u);
    player.play();
    EXPECT_EQ(loaded_files().back(), "a.ogg");
}

TEST_F(MusicPlayerTest, PauseFreezesSongChanges)
{
    MusicPlayer player;
    ASSERT_TRUE(player.load_playlist(write_list("list.txt", "a.ogg\nb.ogg\n")));
    player.play();
    player.pause();
    EXPECT_TRUE(player.is_paused());
    // The song ends during the pause. The update must not react to it, but the end is not lost:
    // the first update after resume() starts "b.ogg".
    music_->finish(player.current_song());
    player.update();
    EXPECT_EQ(loaded_files().size(), 1u);
    player.resume();
    player.update();
    EXPECT_EQ(loaded_files(), (std::vector<std::string>{"a.ogg", "b.ogg"}));
    EXPECT_EQ(music_->ids_of("pause_all").size(), 1u);
    EXPECT_EQ(music_->ids_of("resume_all").size(), 1u);
}

// A song that does not load stops the music at it, an empty line's as any other: the player
// still counts as playing, and only play() or play_next() moves on.
TEST_F(MusicPlayerTest, ASongThatDoesNotLoadStopsTheMusicAtIt)
{
    struct Case {
        const char* what;
        const char* list;
    };
    const Case cases[] = {
        {"a missing file", "a.ogg\ngone.ogg\nb.ogg\n"},
        {"an empty line", "a.ogg\n\nb.ogg\n"},
    };
    // The empty name is listed as missing too, so the empty line fails in the same way as the file
    // that is not there.
    music_->missing = {"gone.ogg", ""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The music object is shared by both cases while the player is new for each, so the
        // records of the first case must be cleared before the second is counted.
        music_->calls.clear();
        music_->loadAttempts.clear();
        MusicPlayer player;
        ASSERT_TRUE(player.load_playlist(write_list("list.txt", c.list)));
        ASSERT_EQ(player.songs().size(), 3u);
        LogCapture log;
        player.play();
        finish_current(player);
        EXPECT_EQ(loaded_files(), std::vector<std::string>{"a.ogg"});
        // The attempts are "a.ogg" and the failing entry. The index stays at 1, on the failed
        // song, although no song is current.
        EXPECT_EQ(music_->loadAttempts.size(), 2u) << "the song after it is not tried";
        EXPECT_EQ(player.current_song(), -1);
        EXPECT_EQ(player.current_index(), 1);
        EXPECT_TRUE(player.is_playing());
        EXPECT_NE(log.text().find("could not be loaded"), std::string::npos) << log.text();
        for (int update = 0; update < 5; ++update) {
            music_->Update();
            player.update();
        }
        EXPECT_EQ(music_->loadAttempts.size(), 2u) << "the music stays stopped";
        // Continues from the index of the failed song, 1, to 2, which is "b.ogg".
        player.play_next();
        EXPECT_EQ(loaded_files(), (std::vector<std::string>{"a.ogg", "b.ogg"}));
    }
}

TEST_F(MusicPlayerTest, WhenNoSongLoadsThePlayerTriesTheFirstAndFallsSilent)
{
    music_->missing = {"x.ogg", "y.ogg", "z.ogg"};
    MusicPlayer player;
    ASSERT_TRUE(player.load_playlist(write_list("list.txt", "x.ogg\ny.ogg\nz.ogg\n")));
    player.play();
    // Three songs are listed but one attempt is made: a failure does not lead on to the next
    // entry, and the update below does not try again either.
    EXPECT_EQ(music_->loadAttempts, (std::vector<std::string>{"x.ogg"}));
    EXPECT_EQ(player.current_song(), -1);
    EXPECT_TRUE(player.is_playing());
    player.update();
    EXPECT_EQ(music_->loadAttempts.size(), 1u);
}

TEST_F(MusicPlayerTest, RandomModeDrawsFromTheGameGeneratorAtAFixedSeed)
{
    MusicPlayer player;
    ASSERT_TRUE(player.load_playlist(write_list("list.txt", "a.ogg\nb.ogg\nc.ogg\nd.ogg\n")));
    player.set_mode(MusicPlayer::at_random);
    EXPECT_EQ(player.mode(), 1);
    // The shared generator and the test's own start from the same seed. The sequences stay in step
    // as long as the player draws exactly one number per song, so an extra draw anywhere in it
    // would break this test.
    tovek::game_random().seed(99);
    tovek::GameRandom expected(99);
    player.play();
    // One song from play() and seven from here make the eight names worked out below, each the
    // next number modulo the 4 songs.
    for (int i = 0; i < 7; ++i) finish_current(player);
    std::vector<std::string> wanted;
    const char* names[] = {"a.ogg", "b.ogg", "c.ogg", "d.ogg"};
    for (int i = 0; i < 8; ++i) wanted.push_back(names[expected.next() % 4]);
    EXPECT_EQ(loaded_files(), wanted);
}

TEST_F(MusicPlayerTest, OtherModesAndAnEmptyListPlayNoFurtherSong)
{
    MusicPlayer player;
    player.play();  // no list yet
    EXPECT_TRUE(music_->loadAttempts.empty());
    ASSERT_TRUE(player.load_playlist(write_list("list.txt", "a.ogg\nb.ogg\n")));
    player.play_next();
    // The mode is changed while a song plays. The song goes on, and the unknown mode takes effect
    // when it ends: it is faded out and no other is chosen.
    player.set_mode(5);
    const int first = player.current_song();
    finish_current(player);
    EXPECT_EQ(player.current_song(), -1);
    EXPECT_EQ(music_->ids_of("fade_out"), std::vector<int>{first});
    EXPECT_EQ(loaded_files(), std::vector<std::string>{"a.ogg"});
}

TEST_F(MusicPlayerTest, WithoutAReadySoundManagerNothingStarts)
{
    // The player notes that it is playing but does not even try to load, so is_playing() alone
    // does not tell that music can be heard.
    sound_->ready = false;
    MusicPlayer player;
    ASSERT_TRUE(player.load_playlist(write_list("list.txt", "a.ogg\n")));
    player.play();
    EXPECT_TRUE(player.is_playing());
    EXPECT_TRUE(music_->loadAttempts.empty());
}

TEST_F(MusicPlayerTest, AMissingListChangesNothingAndANewListContinuesAfterTheOldIndex)
{
    MusicPlayer player;
    const std::string first_list = write_list("menu.txt", "a.ogg\nb.ogg\nc.ogg\n");
    ASSERT_TRUE(player.load_playlist(first_list));
    // A file that cannot be read must leave both the name and the songs of the list before as they
    // were.
    EXPECT_FALSE(player.load_playlist(folder_.file("nowhere.txt")));
    EXPECT_EQ(player.playlist_file(), first_list);
    EXPECT_EQ(player.songs().size(), 3u);

    player.play();
    finish_current(player);  // index 1
    const std::string second_list = write_list("game.txt", "x.ogg\ny.ogg\nz.ogg\n");
    // The new list replaces the names but not the index, which stays at 1. When "b.ogg" ends, the
    // player goes to index 2 of the new list and plays "z.ogg", not its first song.
    ASSERT_TRUE(player.load_playlist(second_list));
    EXPECT_EQ(player.playlist_file(), second_list);
    EXPECT_EQ(loaded_files().back(), "b.ogg");  // the current song plays on
    finish_current(player);
    EXPECT_EQ(loaded_files().back(), "z.ogg");
}

}  // namespace
}  // namespace tandry_test
