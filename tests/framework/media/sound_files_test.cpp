// Sound files: WAV, AU and Ogg readers, damaged files, and the sound cache.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "framework/media/DSoundManager.h"
#include "framework/media/PakInterface.h"
#include "tests/framework/media/media_test_util.h"
#include "tests/framework/media/sound_test_support.h"
#include "tests/support/allocation_watch.h"

namespace {

using testaudio::Fmt;
using testaudio::Riff;

std::string Au(std::uint32_t offset, std::uint32_t size, std::uint32_t encoding, std::uint32_t rate,
               std::uint32_t channels, const std::string& data)
{
    std::string out = ".snd";
    for (std::uint32_t v : {offset, size, encoding, rate, channels}) testaudio::PutBe(out, v, 4);
    out.resize(offset, '\0');
    return out + data;
}

std::vector<std::int16_t> Samples16(const platform::PcmData& data)
{
    std::vector<std::int16_t> out(data.bytes.size() / 2);
    std::memcpy(out.data(), data.bytes.data(), out.size() * 2);
    return out;
}

class SoundFilesTest : public SoundTest {
protected:
    std::unique_ptr<Lumo::DSoundManager> manager_ = MakeManager();
};

TEST_F(SoundFilesTest, WaveFormsAndDamage)
{
    const std::string data = testaudio::Samples16({100, -100, 200, -200});
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        platform::PcmFormat format;
    } cases[] = {
        {"stereo 16", Riff({{"fmt ", Fmt(2, 44100, 16)}, {"data", data}}), true, {2, 44100, 16}},
        {"no fmt: mono 22050 16-bit", Riff({{"data", data}}), true, {1, 22050, 16}},
        {"8-bit", Riff({{"fmt ", Fmt(1, 8000, 8)}, {"data", "\x10\x80\xF0"}}), true, {1, 8000, 8}},
        {"padded odd chunk", Riff({{"fmt ", Fmt(1, 8000, 16)}, {"LIST", "abc", true}, {"data", data}}), true, {1, 8000, 16}},
        {"fmt after data", Riff({{"data", data}, {"fmt ", Fmt(2, 8000, 8)}}), true, {1, 22050, 16}},
        {"float", Riff({{"fmt ", Fmt(1, 8000, 32, 3)}, {"data", data}}), false, {}},
        {"adpcm", Riff({{"fmt ", Fmt(1, 8000, 4, 2)}, {"data", data}}), false, {}},
        {"no channels", Riff({{"fmt ", Fmt(0, 8000, 16)}, {"data", data}}), false, {}},
        {"no bits", Riff({{"fmt ", Fmt(1, 8000, 0)}, {"data", data}}), false, {}},
        {"rate too high", Riff({{"fmt ", Fmt(1, 400000, 16)}, {"data", data}}), false, {}},
        {"no data", Riff({{"fmt ", Fmt(1, 8000, 16)}}), false, {}},
        {"not riff", "RIFX and more bytes", false, {}},
        {"empty", "", false, {}},
    };
    for (const auto& c : cases) {
        Write("w.wav", c.bytes);
        EXPECT_EQ(manager_->LoadSoundFile(5, "w"), c.loads) << c.name;
        EXPECT_EQ(manager_->HasBuffer(5), c.loads) << c.name;
        if (c.loads) {
            EXPECT_EQ(manager_->GetVoiceData(5)->format, c.format) << c.name;
        }
    }
    // A data size beyond the file (a decoder bomb) is refused before anything is allocated.
    std::string bomb = Riff({{"fmt ", Fmt(1, 8000, 16)}, {"data", data}});
    const std::uint32_t huge = 0xFFFFFFF0u;
    std::memcpy(bomb.data() + bomb.size() - data.size() - 4, &huge, 4);
    Write("w.wav", bomb);
    EXPECT_FALSE(manager_->LoadSoundFile(5, "w"));
    EXPECT_FALSE(manager_->HasBuffer(5));
    EXPECT_EQ(manager_->GetSourceName(5), "w");
}

TEST_F(SoundFilesTest, AuEncodingsAndSizes)
{
    const std::string bytes("\xFF\x7F\xEF\x80\x00", 5);
    Write("m.au", Au(24, 5, 1, 8000, 1, bytes));
    ASSERT_TRUE(manager_->LoadSoundFile(1, "m"));
    EXPECT_EQ(manager_->GetVoiceData(1)->format, (platform::PcmFormat{1, 8000, 16}));
    EXPECT_EQ(Samples16(*manager_->GetVoiceData(1)), (std::vector<std::int16_t>{0, 0, 128, 31616, -31616}));
    EXPECT_EQ(manager_->GetBufferSize(1), 10u);

    Write("l.au", Au(32, 4, 2, 11025, 2, std::string("\x00\x7F\x80\xFF", 4)));
    ASSERT_TRUE(manager_->LoadSoundFile(2, "l"));
    EXPECT_EQ(manager_->GetVoiceData(2)->format, (platform::PcmFormat{2, 11025, 8}));
    EXPECT_EQ(manager_->GetVoiceData(2)->bytes, (std::vector<std::uint8_t>{0x80, 0xFF, 0x00, 0x7F}));

    // A size short of the file's end takes that many bytes; data that ends where the file
    // does, none.
    Write("s.au", Au(24, 4, 2, 8000, 1, "abcdef"));
    ASSERT_TRUE(manager_->LoadSoundFile(3, "s"));
    EXPECT_EQ(manager_->GetBufferSize(3), 4u);
    Write("e.au", Au(28, 0, 2, 8000, 1, ""));
    ASSERT_TRUE(manager_->LoadSoundFile(5, "e"));
    EXPECT_EQ(manager_->GetBufferSize(5), 0u);
    // Data said to start past the end of the file has nothing to read there: any size but 0 is
    // a file cut short, and a size of 0 an empty sound.
    for (const std::uint32_t size : {0xFFFFFFFFu, 0u, 4u}) {
        std::string beyond = Au(24, size, 2, 8000, 1, "abcd");
        beyond[4] = 0;
        beyond[5] = 0;
        beyond[6] = 0;
        beyond[7] = static_cast<char>(beyond.size() + 1);  // big-endian data offset
        Write("x.au", beyond);
        EXPECT_EQ(manager_->LoadSoundFile(4, "x"), size == 0) << size;
        EXPECT_EQ(manager_->HasBuffer(4), size == 0) << size;
        if (size == 0) {
            EXPECT_EQ(manager_->GetBufferSize(4), 0u);
        }
        manager_->FreeSound(4);
    }
    Write("x.au", Au(24, 4, 3, 8000, 1, "abcd"));  // 16-bit linear: not taken
    EXPECT_FALSE(manager_->LoadSoundFile(4, "x"));
    Write("x.au", Au(24, 4, 2, 8000, 0, "abcd"));
    EXPECT_FALSE(manager_->LoadSoundFile(4, "x"));
    Write("x.au", "snd.");
    EXPECT_FALSE(manager_->LoadSoundFile(4, "x"));
}

// A file that ends before the data it announces is refused, whatever its form: no sound
// loads cut short, and the id stays free.
TEST_F(SoundFilesTest, FilesCutShortAreRefused)
{
    const std::string samples = testaudio::Samples16({100, -100, 200, -200});
    const std::string wave = Riff({{"fmt ", Fmt(1, 8000, 16)}, {"data", samples}});
    const std::string ogg = testaudio::MakeOgg(1, 22050, testaudio::Sine(4410, 440, 22050));
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
    } cases[] = {
        {"wav, two bytes short", "c.wav", wave.substr(0, wave.size() - 2)},
        {"ogg, a third of it", "c.ogg", ogg.substr(0, ogg.size() / 3)},
        {"au mu-law, 1000 announced, 6 there", "c.au", Au(24, 1000, 1, 8000, 1, "abcdef")},
        {"au linear, 7 announced, 6 there", "c.au", Au(24, 7, 2, 8000, 1, "abcdef")},
        {"au of unknown size (all ones)", "c.au", Au(24, 0xFFFFFFFFu, 2, 8000, 1, "abcdef")},
        {"au whose data starts at the end, of unknown size", "c.au", Au(28, 0xFFFFFFFFu, 2, 8000, 1, "")},
    };
    for (const auto& c : cases) {
        for (const char* other : {"c.wav", "c.ogg", "c.au"}) platform::remove_file(temp_.file(other));
        Write(c.file, c.bytes);
        EXPECT_FALSE(manager_->LoadSoundFile(6, "c")) << c.name;
        EXPECT_FALSE(manager_->HasBuffer(6)) << c.name;
    }
}

TEST_F(SoundFilesTest, OggDecodesAndDamagedOggFails)
{
    const auto tone = testaudio::Sine(4410, 440, 22050);
    const std::string ogg = testaudio::MakeOgg(1, 22050, tone);
    Write("sounds/tone.ogg", ogg);
    ASSERT_TRUE(manager_->LoadSoundFile(9, "sounds\\tone"));
    const auto* data = manager_->GetVoiceData(9).get();
    EXPECT_EQ(data->format, (platform::PcmFormat{1, 22050, 16}));
    EXPECT_EQ(data->bytes.size(), tone.size() * 2);
    // Lossy, but close to the tone it was made from.
    const auto decoded = Samples16(*data);
    double error = 0;
    for (std::size_t i = 1000; i < 3000; ++i) error += std::abs(decoded[i] - tone[i]);
    EXPECT_LT(error / 2000, 800);

    Write("cut.ogg", ogg.substr(0, ogg.size() / 3));
    EXPECT_FALSE(manager_->LoadSoundFile(10, "cut"));
    EXPECT_FALSE(manager_->HasBuffer(10));
    Write("junk.ogg", std::string(500, 'x'));
    EXPECT_FALSE(manager_->LoadSoundFile(10, "junk"));
}

namespace {

// The Ogg page checksum: CRC-32 with the polynomial 0x04C11DB7, not reflected, from 0.
std::uint32_t OggCrc(const std::string& page)
{
    std::uint32_t crc = 0;
    for (unsigned char byte : page) {
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The stream with its last page claiming `frames` frames in all (its checksum made to match).
std::string ClaimingFrames(std::string ogg, std::uint64_t frames)
{
    const std::size_t last = ogg.rfind("OggS");
    for (int i = 0; i < 8; ++i) ogg[last + 6 + i] = static_cast<char>(frames >> (8 * i));
    for (int i = 0; i < 4; ++i) ogg[last + 22 + i] = 0;
    const std::uint32_t crc = OggCrc(ogg.substr(last));
    for (int i = 0; i < 4; ++i) ogg[last + 22 + i] = static_cast<char>(crc >> (8 * i));
    return ogg;
}

}  // namespace

TEST_F(SoundFilesTest, AnOggClaimingMoreThanItHoldsIsRefusedWithoutAllocatingTheClaim)
{
    if (!test_support::AllocationWatch::available()) GTEST_SKIP() << "needs the address sanitizer's hooks";
    // Several pages of sound: a claim on the first would only shift where the stream starts.
    const auto tone = testaudio::Sine(4 * 22050, 440, 22050);
    const std::string ogg = testaudio::MakeOgg(1, 22050, tone);
    Write("shorter.ogg", ClaimingFrames(ogg, tone.size() - 1000));
    ASSERT_TRUE(manager_->LoadSoundFile(3, "shorter")) << "the last page's claim is what the stream holds";
    EXPECT_EQ(manager_->GetVoiceData(3)->bytes.size(), (tone.size() - 1000) * 2);

    // 67 million frames: 128 MB, at the decoded-size cap, from a file of a few KB.
    Write("lying.ogg", ClaimingFrames(ogg, std::uint64_t{1} << 26));
    test_support::AllocationWatch watch;
    EXPECT_FALSE(manager_->LoadSoundFile(4, "lying"));
    EXPECT_FALSE(manager_->HasBuffer(4));
    EXPECT_LT(watch.largest_allocation(), std::size_t{4} << 20) << "the buffer grows with what decodes";
}

TEST_F(SoundFilesTest, FirstFormWinsAndMp3NeedsTheFmodOption)
{
    Write("both.ogg", testaudio::MakeOgg(1, 22050, testaudio::Sine(2205, 440, 22050)));
    Write("both.au", Au(24, 4, 2, 8000, 1, "abcd"));
    ASSERT_TRUE(manager_->LoadSoundFile(1, "both"));
    EXPECT_EQ(manager_->GetVoiceData(1)->format.rate, 22050u);
    Write("only.mp3", testaudio::SilentMp3(20));
    EXPECT_FALSE(manager_->LoadSoundFile(2, "only"));
    EXPECT_FALSE(manager_->DecodeMp3Sound(2, "only.mp3"));  // without the option never tried
    auto withFmod = MakeManager(true);
    ASSERT_TRUE(withFmod->LoadSoundFile(2, "only"));
    const auto mp3 = withFmod->GetVoiceData(2);
    EXPECT_EQ(mp3->format, (platform::PcmFormat{1, 44100, 16}));
    EXPECT_GE(mp3->frames(), 1152u * 10);
    for (auto s : Samples16(*mp3)) ASSERT_EQ(s, 0);
    EXPECT_FALSE(ReadAll(temp_.file("cached/only.wav")).empty());  // decoded MP3 is cached too
    // With both present, the option decides which loads.
    Write("pair.mp3", testaudio::SilentMp3(20));
    Write("pair.ogg", testaudio::MakeOgg(1, 22050, testaudio::Sine(2205, 440, 22050)));
    withFmod->SetCacheFolder("");
    manager_->SetCacheFolder("");
    ASSERT_TRUE(withFmod->LoadSoundFile(3, "pair"));
    EXPECT_EQ(withFmod->GetVoiceData(3)->format.rate, 44100u);
    ASSERT_TRUE(manager_->LoadSoundFile(3, "pair"));
    EXPECT_EQ(manager_->GetVoiceData(3)->format.rate, 22050u);
}

class SoundCacheTest : public SoundFilesTest {
protected:
    void SetUp() override
    {
        SoundFilesTest::SetUp();
        tone_ = testaudio::Sine(2205, 440, 22050);
        ogg_ = testaudio::MakeOgg(1, 22050, tone_);
        source_ = Write("sounds/click.ogg", ogg_);
        SetTime(source_, 1700000000);
    }

    std::string CacheFile() { return temp_.file("cached/sounds/click.wav"); }

    std::vector<std::int16_t> tone_;
    std::string ogg_;
    std::string source_;
};

TEST_F(SoundCacheTest, CacheFileIsByteExact)
{
    ASSERT_TRUE(manager_->LoadSoundFile(7, "sounds\\click"));
    const auto data = manager_->GetVoiceData(7);
    const std::string cache = ReadAll(CacheFile());
    const std::string path = "sounds\\click.ogg";
    const std::uint32_t n = static_cast<std::uint32_t>(path.size());
    const std::uint32_t d = static_cast<std::uint32_t>(data->bytes.size());
    const std::uint64_t time = (1700000000ull * 10000000ull) + Lumo::kFileTimeUnixEpoch;
    std::string expected = "RIFF";
    testaudio::Put(expected, 63 + n + d, 4);
    expected += "WAVEfmt ";
    testaudio::Put(expected, 16, 4);
    expected += Fmt(1, 22050, 16);
    expected += "dep ";
    testaudio::Put(expected, n + 10, 4);
    testaudio::Put(expected, n, 2);
    expected += path;
    testaudio::Put(expected, static_cast<std::uint32_t>(time), 4);
    testaudio::Put(expected, static_cast<std::uint32_t>(time >> 32), 4);
    expected += "xor ";
    testaudio::Put(expected, 1, 4);
    expected += '\x3B';
    expected += "data";
    testaudio::Put(expected, d, 4);
    for (std::uint8_t b : data->bytes) expected += static_cast<char>(b ^ 0x3B);
    EXPECT_EQ(cache.size(), expected.size());
    EXPECT_TRUE(cache == expected);
    // The loaded sound itself is not scrambled.
    EXPECT_EQ(Samples16(*data).size(), tone_.size());
}

TEST_F(SoundCacheTest, NextLoadReadsTheCacheUntilTheSourceChanges)
{
    ASSERT_TRUE(manager_->LoadSoundFile(7, "sounds\\click"));
    const auto first = *manager_->GetVoiceData(7);
    // The source is spoilt but keeps its time: the cache is read and the source never opened.
    Write("sounds/click.ogg", "spoilt");
    SetTime(source_, 1700000000);
    ASSERT_TRUE(manager_->LoadSoundFile(7, "sounds\\click"));
    EXPECT_EQ(manager_->GetVoiceData(7)->bytes, first.bytes);
    // A new time makes the cache stale: the source is decoded again (and fails here).
    SetTime(source_, 1700000100);
    EXPECT_FALSE(manager_->LoadSoundFile(7, "sounds\\click"));
    // A good source with the new time rewrites the cache.
    Write("sounds/click.ogg", testaudio::MakeOgg(1, 11025, testaudio::Sine(1000, 440, 11025)));
    SetTime(source_, 1700000200);
    ASSERT_TRUE(manager_->LoadSoundFile(7, "sounds\\click"));
    EXPECT_EQ(manager_->GetVoiceData(7)->format.rate, 11025u);
    EXPECT_NE(ReadAll(CacheFile()).find("WAVEfmt "), std::string::npos);
    ASSERT_TRUE(manager_->LoadSoundFile(8, "sounds\\click"));
    EXPECT_EQ(manager_->GetVoiceData(8)->format.rate, 11025u);
}

// The cache lies in the player's folder. What is no regular file in a cache file's place is
// neither read nor waited on (a pipe would hang the load in its open): it counts as a cache that
// does not read, so the sound is decoded from its source, and its cache written again where a
// file can take that place.
TEST_F(SoundCacheTest, WhatIsNoCacheFileIsNotWaitedOn)
{
    const std::string cache = CacheFile();
    struct Case {
        const char* name;
        std::function<bool()> make;
        bool rewritten;
    } cases[] = {
        {"a pipe", [&] { return ::mkfifo(cache.c_str(), 0600) == 0; }, true},
        {"a device", [&] { return ::symlink("/dev/zero", cache.c_str()) == 0; }, true},
        {"a folder", [&] { return platform::make_directories(cache + "/inside"); }, false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(temp_.file("cached"));
        ASSERT_TRUE(platform::make_directories(temp_.file("cached/sounds")));
        Write("sounds/click.ogg", ogg_);
        SetTime(source_, 1700000000);
        ASSERT_TRUE(c.make()) << c.name;
        ASSERT_TRUE(manager_->LoadSoundFile(7, "sounds\\click")) << c.name;
        EXPECT_EQ(manager_->GetVoiceData(7)->bytes.size(), tone_.size() * 2) << c.name;
        // With the source spoilt but its time kept, only a cache that was written loads.
        Write("sounds/click.ogg", "spoilt");
        SetTime(source_, 1700000000);
        EXPECT_EQ(manager_->LoadSoundFile(8, "sounds\\click"), c.rewritten) << c.name;
    }
}

TEST_F(SoundCacheTest, CacheWrittenWithAnotherKeyStillLoads)
{
    std::string cache = Riff({{"fmt ", Fmt(1, 8000, 8)}, {"xor ", "\x11"}, {"data", "\x11\x10"}});
    Write("cached/keyed.wav", cache);
    ASSERT_TRUE(manager_->LoadSoundFile(1, "keyed"));
    EXPECT_EQ(manager_->GetVoiceData(1)->bytes, (std::vector<std::uint8_t>{0x00, 0x01}));
}

TEST_F(SoundCacheTest, NamesThatAreNeverCached)
{
    for (const char* name : {"ab", "\\snd\\x", "/snd/x", "C:\\snd\\x", "..\\escape", "sounds\\..\\..\\escape"})
        EXPECT_EQ(manager_->CachePathFor(name), "") << name;
    EXPECT_EQ(manager_->CachePathFor("abc"), temp_.file("cached") + "\\abc.wav");
    Write("up/x.ogg", ogg_);
    ASSERT_TRUE(platform::set_current_directory(temp_.file("sounds")));
    EXPECT_TRUE(manager_->LoadSoundFile(1, "..\\up\\x"));
    ASSERT_TRUE(platform::set_current_directory(temp_.path()));
    EXPECT_FALSE(platform::exists(temp_.file("up/x.wav")));
    EXPECT_FALSE(platform::exists(temp_.file("x.wav")));
}

TEST_F(SoundCacheTest, ArchiveSourcesUseTheArchiveTime)
{
    platform::remove_file(source_);
    const std::string pak = Write("data.pak", media_test::BuiltArchive({{"packed\\hit.ogg", ogg_}}));
    SetTime(pak, 1600000000);
    Lumo::PakInterface reader;
    ASSERT_TRUE(reader.AddArchive(pak));
    ASSERT_TRUE(manager_->LoadSoundFile(3, "packed\\hit"));
    std::uint64_t time = 0;
    ASSERT_TRUE(Lumo::DSoundManager::GetFileLastWriteTime("packed\\hit.ogg", time));
    EXPECT_EQ(time, 1600000000ull * 10000000ull + Lumo::kFileTimeUnixEpoch);
    const std::string cache = ReadAll(temp_.file("cached/packed/hit.wav"));
    ASSERT_FALSE(cache.empty());
    // The cache holds the archive's time, so it stays good until the archive changes.
    ASSERT_TRUE(manager_->LoadSoundFile(4, "packed\\hit"));
    EXPECT_EQ(ReadAll(temp_.file("cached/packed/hit.wav")), cache);
}

TEST_F(SoundCacheTest, UnwritableCacheLeavesTheSoundLoaded)
{
    Write("cached", "a file where the folder should be");
    EXPECT_TRUE(manager_->LoadSoundFile(7, "sounds\\click"));
    EXPECT_TRUE(manager_->HasBuffer(7));
    EXPECT_FALSE(manager_->WriteCachedWave(7, temp_.file("cached/sounds/click.wav"), "sounds\\click.ogg"));
    EXPECT_FALSE(manager_->WriteCachedWave(7, "", "x"));
    EXPECT_FALSE(manager_->WriteCachedWave(300, temp_.file("c.wav"), "x"));
}

}  // namespace
