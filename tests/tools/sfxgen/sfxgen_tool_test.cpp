// Runs the sound maker as the build does and loads what it wrote with the game's sound loader:
// WAV, Ogg Vorbis and both AU encodings, and song scores rendered as Ogg Vorbis streams.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "framework/media/DSoundManager.h"
#include "platform/audio_decoders.h"
#include "platform/audio_output.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_run.h"
#include "tools/sfxgen/sound_files.h"

namespace {

// Reads a little-endian word by starting at the highest byte and shifting it up. The cast to
// unsigned char matters where char is signed: a byte of 0x80 would otherwise spread ones over the
// upper bits. The caller makes sure that four bytes exist.
std::uint32_t U32At(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Little-endian as well: the second byte is shifted before the two are joined, so 22 56 gives
// 0x5622, which is 22050. Samples need a cast to int16_t afterwards to get their sign back.
std::uint16_t U16At(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Writes the recipes as sfx.txt and asks for one sound by name. The refusal messages start with
// the path of that file.
tool_test::ToolRun MakeSound(const test_support::TempFolder& temp, const std::string& recipes, const std::string& name,
                             const std::string& output) {
    temp.write("sfx.txt", recipes);
    return tool_test::RunTool(HARVORA_SFXGEN_TOOL, temp, {temp.file("sfx.txt"), name, temp.file(output)});
}

// Both click lines belong to one sound and are mixed, even with another sound between them. The
// noise ends at 0.02 s and the tone at 0.01 + 0.1 = 0.11 s, so the later end sets the length.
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
    // A header of 44 bytes and two bytes a frame make 4896. It must hold before the fixed offsets
    // below are read.
    ASSERT_EQ(wave.size(), 44u + 2 * frames);
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes, so of the 44 header bytes 36 are counted.
    EXPECT_EQ(U32At(wave, 4), 36 + 2 * frames);
    EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32At(wave, 16), 16u);
    EXPECT_EQ(U16At(wave, 20), 1);      // PCM
    EXPECT_EQ(U16At(wave, 22), 1);      // mono
    EXPECT_EQ(U32At(wave, 24), 22050u);
    // Bytes a second: 22050 frames of one 16-bit channel, so twice the rate. The next field is the
    // size of one frame, 2.
    EXPECT_EQ(U32At(wave, 28), 44100u);
    EXPECT_EQ(U16At(wave, 32), 2);
    EXPECT_EQ(U16At(wave, 34), 16);
    EXPECT_EQ(wave.substr(36, 4), "data");
    EXPECT_EQ(U32At(wave, 40), 2 * frames);
    // Not silent, and it fades to nothing at its end.
    int loudest = 0;
    for (std::size_t i = 44; i < wave.size(); i += 2)
        loudest = std::max(loudest, std::abs(static_cast<std::int16_t>(U16At(wave, i))));
    // A gain of 0.6 puts the tone's peak near 19660 of 32767, so 10000 leaves room for the
    // envelope and the mix.
    EXPECT_GT(loudest, 10000);
    EXPECT_LE(std::abs(static_cast<std::int16_t>(U16At(wave, wave.size() - 2))), 20);

    // Set before the manager is built, so that it finds a device.
    platform::headless::set_audio_device_available(true);
    Lumo::DSoundManager manager(platform::WindowId{1}, false);
    ASSERT_TRUE(manager.ReadWaveSound(3, temp.file("out/sounds/click.wav")));
    // Counts bytes rather than frames, hence the factor of 2.
    EXPECT_EQ(manager.GetBufferSize(3), 2 * frames);

    // The same recipe gives the same bytes; another line of the list changes nothing.
    ASSERT_EQ(MakeSound(temp, std::string(kRecipes) + "other wave=saw freq=100 length=1\n", "click", "again.wav").exitCode, 0);
    // The noise voice has a fixed seed, which is what makes a comparison byte for byte possible.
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
        {"click wave=sine freq=300 length=0.1 format=mp3", ":2: unknown format \"mp3\" (wav, ogg, au-mulaw, au-linear)"},
        {"other wave=sine freq=300 length=0.1 format=ogg\nother wave=sine freq=600 length=0.1 format=ogg",
         ":3: the format of other is named again (line 2 names it): once a sound"},
    };
    for (const Case& c : cases) {
        test_support::TempFolder temp;
        const tool_test::ToolRun run =
            MakeSound(temp, std::string("click wave=sine freq=300 length=0.1\n") + c.line + "\n", "click", "click.wav");
        EXPECT_EQ(run.exitCode, 1) << c.line;
        // Some faulty lines describe a sound other than the one asked for, and the run still
        // fails: the whole list is checked, not just the recipe in use.
        EXPECT_EQ(run.err.rfind(temp.file("sfx.txt") + c.message, 0), 0u) << c.line << ": " << run.err;
        EXPECT_FALSE(temp.exists("click.wav")) << c.line;
    }
    test_support::TempFolder temp;
    // A sound that is not in the list has no line to name, so only the file is given.
    EXPECT_EQ(MakeSound(temp, kRecipes, "missing", "x.wav").err, temp.file("sfx.txt") + ": no recipe for the sound missing\n");
    // The output takes the extension of the recipe's format.
    const tool_test::ToolRun run = MakeSound(temp, "tick wave=sine freq=900 length=0.05 format=au-mulaw\n", "tick", "tick.wav");
    EXPECT_EQ(run.exitCode, 1);
    // The recipe is good and the output name is not, so the message begins with the tool's name
    // instead of a place in sfx.txt.
    EXPECT_EQ(run.err, "sfxgen: " + temp.file("tick.wav") +
                           ": the recipe of tick makes a .au file, so the file name ends in \".au\"\n");
    EXPECT_FALSE(temp.exists("tick.wav"));
}

// Headless output, so the readers decode without a device.
class SfxgenFormatTest : public ::testing::Test {
protected:
    // GoogleTest calls this after building the fixture, so manager_ already exists when the device
    // is switched on. The reads come later, in the test body.
    void SetUp() override { platform::headless::set_audio_device_available(true); }
    // Each test gets a new fixture and with it a manager of its own, so sounds loaded in one test
    // are not there in the next.
    Lumo::DSoundManager manager_{platform::WindowId{1}, false};
};

TEST_F(SfxgenFormatTest, EachFormatLoadsWithTheGamesReaderAtTheRecipesLengthAndRate) {
    // FORMAT is replaced for each case. It stands on the first line only and holds for the whole
    // sound, while the second line adds noise to the mix.
    const char kRecipe[] =
        "beep wave=sine freq=880 length=0.2 attack=0.01 release=0.05 gain=0.6 FORMAT\n"
        "beep wave=noise start=0.1 length=0.15 release=0.1 gain=0.2 seed=3\n";
    // The noise runs longest, to 0.1 + 0.15 = 0.25 s. That is 5512.5 frames, rounded up.
    const std::uint32_t frames = 5513;  // 0.25 s at 22050 Hz, rounded
    struct Case {
        const char* format;
        const char* file;
        // The three loaders share one signature, so the table can hold the one that fits the
        // format as a pointer to member.
        bool (Lumo::DSoundManager::*read)(std::uint32_t, const std::string&);
        // Bits a sample after loading, not in the file: mu-law stores 8 bits and expands to 16,
        // while linear AU stays at 8.
        std::uint16_t bits;
    } cases[] = {
        {"", "beep.wav", &Lumo::DSoundManager::ReadWaveSound, 16},
        {"format=wav", "beep.wav", &Lumo::DSoundManager::ReadWaveSound, 16},
        {"format=ogg", "beep.ogg", &Lumo::DSoundManager::DecodeOggSound, 16},
        {"format=au-mulaw", "beep.au", &Lumo::DSoundManager::ReadAuSound, 16},
        {"format=au-linear", "beep.au", &Lumo::DSoundManager::ReadAuSound, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        test_support::TempFolder temp;
        std::string recipe = kRecipe;
        // The first case has no format and removes the placeholder, which shows that WAV is the
        // default.
        recipe.replace(recipe.find("FORMAT"), 6, c.format);
        const tool_test::ToolRun run = MakeSound(temp, recipe, "beep", c.file);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The inner parentheses are needed because a call binds tighter than the .* operator.
        ASSERT_TRUE((manager_.*c.read)(2, temp.file(c.file)));
        const std::shared_ptr<const platform::PcmData> data = manager_.GetVoiceData(2);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->format, (platform::PcmFormat{1, 22050, c.bits}));
        // Holds for the lossy Ogg stream too: padding from the encoder's blocks must not show up
        // in the decoded length.
        EXPECT_EQ(data->frames(), frames);
        // Loud where the tone plays, whatever the encoding.
        int loudest = 0;
        for (std::size_t i = 0; i < data->frames(); ++i) {
            // 8-bit samples are unsigned around 128. Taking off 128 and multiplying by 256 puts
            // them on the 16-bit scale, so 0 becomes -32768 and 255 becomes 32512, and one
            // threshold serves both widths.
            const int value = c.bits == 16 ? static_cast<std::int16_t>(data->bytes[2 * i] | data->bytes[2 * i + 1] << 8)
                                           : (data->bytes[i] - 128) * 256;
            loudest = std::max(loudest, std::abs(value));
        }
        EXPECT_GT(loudest, 12000);
        // The same recipe gives the same bytes.
        ASSERT_EQ(MakeSound(temp, recipe, "beep", std::string("again/") + c.file).exitCode, 0);
        // The copy goes to another folder under the same file name. For Ogg the name has to match,
        // since the stream's serial number depends on it.
        EXPECT_EQ(temp.read(std::string("again/") + c.file), temp.read(c.file));
        // Empties slot 2, so the next case cannot pass on the sound this one left behind.
        manager_.FreeSound(2);
    }
}

TEST_F(SfxgenFormatTest, AnOggStreamsSerialComesFromItsFileName) {
    test_support::TempFolder temp;
    const std::string recipe = "beep wave=sine freq=440 length=0.1 format=ogg\n";
    ASSERT_EQ(MakeSound(temp, recipe, "beep", "a/beep.ogg").exitCode, 0);
    ASSERT_EQ(MakeSound(temp, recipe, "beep", "b/beep.ogg").exitCode, 0);
    ASSERT_EQ(MakeSound(temp, recipe, "beep", "a/boop.ogg").exitCode, 0);
    const std::string first = temp.read("a/beep.ogg");
    EXPECT_EQ(temp.read("b/beep.ogg"), first) << "the folder changes nothing";
    const std::string other = temp.read("a/boop.ogg");
    // Makes sure the serial's bytes are there before they are cut out below.
    ASSERT_GT(first.size(), 18u);
    ASSERT_EQ(first.substr(0, 4), "OggS");
    // The serial number: bytes 14 to 17 of every page; only it differs.
    EXPECT_NE(first.substr(14, 4), other.substr(14, 4));
    // Sizes are compared and not contents, because the checksum in an Ogg page also covers the
    // serial number and changes with it.
    EXPECT_EQ(first.size(), other.size());
}

TEST_F(SfxgenFormatTest, MuLawBytesComeBackThroughTheGamesExpansion) {
    // An AU file of every byte, expanded by the game's reader, and each value encoded again.
    std::string au = ".snd";
    // The rest of the AU header as big-endian words: data offset 24, data size 256, encoding 1 for
    // mu-law, 8000 Hz and one channel. With the four bytes of ".snd" that makes the 24 bytes the
    // offset promises.
    for (const std::uint32_t value : {24u, 256u, 1u, 8000u, 1u})
        for (int shift = 24; shift >= 0; shift -= 8) au += static_cast<char>((value >> shift) & 0xFF);
    for (int b = 0; b < 256; ++b) au += static_cast<char>(b);
    test_support::TempFolder temp;
    temp.write("all.au", au);
    ASSERT_TRUE(manager_.ReadAuSound(1, temp.file("all.au")));
    const std::shared_ptr<const platform::PcmData> data = manager_.GetVoiceData(1);
    ASSERT_NE(data, nullptr);
    // One byte a frame on one channel, so frame b holds the expansion of byte b.
    ASSERT_EQ(data->frames(), 256u);
    for (int b = 0; b < 256; ++b) {
        const auto value = static_cast<std::int16_t>(data->bytes[2 * b] | data->bytes[2 * b + 1] << 8);
        // 127 and 255 both stand for 0, written as 255.
        EXPECT_EQ(harvora::tools::MuLawByte(value), b == 127 ? 255 : b) << "byte " << b << " expands to " << value;
    }
    // Between two codes, the nearer one.
    EXPECT_EQ(harvora::tools::MuLawByte(32000), 128);
    // Lies beyond the loudest mu-law value, so it is held at the most negative code. Its positive
    // counterpart does not fit in 16 bits, so the encoder has to work in a wider type.
    EXPECT_EQ(harvora::tools::MuLawByte(-32768), 0);
    EXPECT_EQ(harvora::tools::MuLawByte(70), 246);   // 72 (code 9) lies nearer than 64 (code 8)
    EXPECT_EQ(harvora::tools::MuLawByte(-75), 118);  // -72 (code 9, negative)
}

namespace song_tests {

// With --song the tool takes a score and an output path and no sound name. The score has the same
// name on each call, and the refusals begin with its path.
tool_test::ToolRun RenderSong(const test_support::TempFolder& temp, const std::string& score, const std::string& output) {
    temp.write("tune.ogg.song", score);
    return tool_test::RunTool(HARVORA_SFXGEN_TOOL, temp, {"--song", temp.file("tune.ogg.song"), temp.file(output)});
}

// Cells times step must fill the 16 rows: 4 by 4, 8 by 2 and 2 by 8. "C4:lead" plays a single cell
// with another sample than the line's own. The two order lines join into a, b, a.
const char kScore[] =
    "# three patterns of 16 rows at 0.12 s a row\n"
    "song bpm=125 speed=6 rows=16\n"
    "sample lead wave=triangle length=0.6 attack=0.01 release=0.2 gain=0.5\n"
    "sample hat  wave=noise length=0.05 release=0.04 gain=0.2 seed=4\n"
    "pattern a 1 lead step=4 C5 E5 G5 ^\n"
    "pattern a 4 hat step=2 C4 . C4 . C4 . C4 C4:lead\n"
    "pattern b 1 lead step=8 G4 .\n"
    "order a b\n"
    "order a\n";

TEST_F(SfxgenFormatTest, AScoreRendersAsAnOggStreamOfItsLength) {
    test_support::TempFolder temp;
    const tool_test::ToolRun run = RenderSong(temp, kScore, "music/tune.ogg");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(manager_.DecodeOggSound(4, temp.file("music/tune.ogg")));
    const std::shared_ptr<const platform::PcmData> data = manager_.GetVoiceData(4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->format, (platform::PcmFormat{1, 22050, 16}));
    // 3 * 16 * 0.12 s is 5.76 s, and at 22050 Hz that gives exactly 127008 frames. Notes that
    // would sound past the end do not lengthen the stream.
    EXPECT_EQ(data->frames(), 127008u);  // 3 patterns x 16 rows x 0.12 s
    // Sounding in each pattern. In the third (from 3.84 s) the silence ("^") of row 12 (1.44 s
    // into it) cuts the lead, the hat of that row is over 0.05 s later, and the next note
    // comes at row 14 (1.68 s): quiet between, though the G5 of row 8 would last to 1.56 s.
    auto loudest = [&](double from, double to) {
        int peak = 0;
        // Turns seconds into frame numbers, dropping the fraction. The end is not checked against
        // the data, so a window has to lie within the 5.76 s.
        for (auto i = static_cast<std::size_t>(from * 22050); i < static_cast<std::size_t>(to * 22050); ++i)
            peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(data->bytes[2 * i] | data->bytes[2 * i + 1] << 8))));
        return peak;
    };
    EXPECT_GT(loudest(0.0, 0.3), 8000);
    // 1.92 s is 16 rows of 0.12 s, the start of pattern b, whose G4 sounds for up to 0.6 s.
    EXPECT_GT(loudest(1.92, 2.5), 8000);
    // The limit is above zero because Vorbis is lossy and can leave faint noise where the score is
    // silent.
    EXPECT_LT(loudest(3.84 + 1.52, 3.84 + 1.66), 500);
    ASSERT_EQ(RenderSong(temp, kScore, "again/tune.ogg").exitCode, 0);
    EXPECT_EQ(temp.read("again/tune.ogg"), temp.read("music/tune.ogg"));
}

TEST(SfxgenSongTest, BadScoresAreRefusedWithFileAndLine) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"song bpm=125", "song bpm=20", ":2: bpm \"20\" is not a number from 32 to 255"},
        {"song bpm=125 speed=6 rows=16\n", "song bpm=125 speed=6 rows=16\nsong\n", ":3: the song line comes first, once"},
        {"step=4 C5 E5 G5 ^", "step=4 C5 E5 G5", ":5: 3 cells of 4 rows where the song's 16 rows belong"},
        {"C5 E5 G5 ^", "C5 E5 H5 ^", ":5: \"H5\" is not a note (C4, F#3, Bb2), \".\" or \"^\""},
        {"C5 E5 G5 ^", "C5 E5 G9 ^", ":5: \"G9\" is not a note (C4, F#3, Bb2), \".\" or \"^\""},
        {"C5 E5 G5 ^", "C0 E5 G5 ^", ":5: the note C0 lies outside 20 to 11000 Hz"},
        {"C4:lead", "C4:bass", ":6: no sample \"bass\" is defined before this line"},
        {"pattern b 1 lead", "pattern b 5 lead", ":7: channel \"5\" is not a whole number from 1 to 4"},
        {"pattern b 1 lead step=8 G4 .", "pattern a 1 lead step=8 G4 .", ":7: channel 1 of the pattern \"a\" is given twice"},
        {"order a\n", "order c\n", ":9: no pattern \"c\" is defined before this line"},
        {"order a b\n", "order a\n", ":7: the pattern \"b\" is never played"},
        {"seed=4", "seed=4 base=C4", ":4: noise has no base="},
        {"gain=0.5", "gain=0.5 freq=440", ":3: unknown key \"freq\""},
        {"sample hat", "voice hat", ":4: unknown record \"voice\" (song, sample, pattern, order)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        test_support::TempFolder temp;
        std::string score = kScore;
        // The text to replace must occur in kScore; if it did not, find would return npos and
        // replace would throw.
        score.replace(score.find(c.from), std::strlen(c.from), c.to);
        const tool_test::ToolRun run = RenderSong(temp, score, "tune.ogg");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.rfind(temp.file("tune.ogg.song") + c.message, 0), 0u) << run.err;
        EXPECT_FALSE(temp.exists("tune.ogg"));
    }
    test_support::TempFolder temp;
    // A bare song line is accepted, so bpm, speed and rows may be left out. The complaint is about
    // the whole score and carries no line number.
    EXPECT_EQ(RenderSong(temp, "song\n", "tune.ogg").err, temp.file("tune.ogg.song") + ": no order line: the song plays nothing\n");
    // The score itself is good here, so only the ending of the output name can cause the refusal.
    EXPECT_EQ(RenderSong(temp, kScore, "tune.mod").err,
              "sfxgen: " + temp.file("tune.mod") + ": a score is rendered as an Ogg Vorbis stream, so the file name ends in \".ogg\"\n");
}

}  // namespace song_tests

}  // namespace
