// CPU time of the sound mixer for 10 ms of output (441 frames at 44.1 kHz), each beside a
// reference measured in the same run:
// - the whole block: 32 resampled, panned sample voices, a 4-channel module and an Ogg Vorbis
//   stream;
// - the mixer's own part: the 32 voices alone, beside SDL_MixAudioFormat adding the same 32
//   voices (already at 44.1 kHz: no resampling, no pan, one volume);
// - the module through libopenmpt, beside libxmp rendering the same module;
// - the stream through Tremor, beside libvorbisfile decoding the same file (in a program of
//   its own: the two libraries share symbol names).
// The counter "time_per_second_of_sound" is the time one second of output costs (printed as a
// time: 7ms is 0.7 % of real time); the goals are under 50ms for the whole block, and the
// mixer's own part at most twice SDL's.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xmp.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/ratios.h"
#include "platform/audio_decoders.h"
#include "platform/audio_mixer.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace {

// Builds one set of test sounds in memory and times how long 10 ms blocks of them take through the
// platform mixer, its decoders and the reference libraries. The sounds sit in one shared read-only
// fixture, made at its first use and outside the timed loops, so both sides of a comparison work
// on the same data. The benchmarks count one iteration as one block and end in the same reporting
// helper, which keeps their rates comparable. The libvorbisfile figure comes from a child process
// run while the fixture is built.
constexpr std::size_t kBlock = 441;
constexpr int kVoices = 32;

// Module header words are big-endian, so 256 goes out as the bytes 1, 0. Bits above the low 16 are
// dropped.
void Put16Be(std::string& out, int value)
{
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
    out.push_back(static_cast<char>(value & 0xFF));
}

// A ProTracker module whose 4 channels play a note on every row of one 64-row pattern.
std::string BusyModule()
{
    std::string out(20, '\0');
    for (int s = 0; s < 31; ++s) {
        // Each of the 31 headers takes 30 bytes: 22 for the name, then 2, 1, 1, 2 and 2. Only the
        // first describes a sound; the others must still be written, because the fields after them
        // are found by fixed offsets.
        out += std::string(22, '\0');
        Put16Be(out, s == 0 ? 256 : 0);  // 512 bytes
        out.push_back(0);
        out.push_back(s == 0 ? 48 : 0);
        Put16Be(out, 0);
        // Lengths count 16-bit words: with a repeat start of 0, 256 words loop the whole 512-byte
        // sample, so a note sounds until the next one replaces it.
        Put16Be(out, s == 0 ? 256 : 1);
    }
    out.push_back(1);
    out.push_back(127);
    out += std::string(128, '\0');
    out += "M.K.";
    const int periods[] = {428, 381, 339, 320, 285, 254, 226, 214};
    for (int row = 0; row < 64; ++row)
        for (int channel = 0; channel < 4; ++channel) {
            // Channels read the table three steps apart, and odd channels halve the period, which
            // raises them an octave. In row 0 the four periods are 428, 320 / 2 = 160, 226 and 381
            // / 2 = 190.
            const int period = periods[(row + channel * 3) % 8] / (channel % 2 + 1);
            out.push_back(static_cast<char>((period >> 8) & 0x0F));
            out.push_back(static_cast<char>(period & 0xFF));
            // The upper four bits are the low part of the sample number, so this picks sample 1,
            // the one with data. The lower four bits and the next byte leave the cell without an
            // effect.
            out.push_back(0x10);
            out.push_back(0);
        }
    // A cycle takes 64 steps, so 512 bytes hold 8 full cycles and the loop joins without a jump.
    // The peak of 90 fits a signed byte.
    for (int i = 0; i < 512; ++i) out.push_back(static_cast<char>(std::lround(90 * std::sin(2 * M_PI * i / 64.0))));
    return out;
}

// Runs the reference program through the shell, waits for it and returns what it printed. If the
// pipe can't be opened the result is empty, which the caller's atof turns into 0.
std::string RunReference(const std::string& command, const std::string& path)
{
    const std::string line = std::string(HARVORA_VORBIS_REFERENCE) + " " + command + " '" + path + "'";
    std::string out;
    if (FILE* pipe = popen(line.c_str(), "r")) {
        char buffer[128];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        pclose(pipe);
    }
    return out;
}

class Fixture {
public:
    Fixture()
    {
        // The process id keeps two runs at the same time out of each other's folder; the
        // destructor removes the whole folder.
        folder_ = platform::temp_folder() + "/harvora-bench-sound-" + std::to_string(::getpid());
        platform::make_directories(folder_);
        const std::string ogg = folder_ + "/stream.ogg";
        // Encoding must come first: both the read into memory and the timed decode below need the
        // file it leaves.
        RunReference("encode", ogg);
        if (auto bytes = platform::read_file(ogg)) oggBytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
        vorbisfileNanoseconds = std::atof(RunReference("decode", ogg).c_str());
        module = BusyModule();
        for (int v = 0; v < kVoices; ++v) {
            auto data = std::make_shared<platform::PcmData>();
            data->format = platform::PcmFormat{1, 22050, 16};
            // One second of mono 16-bit sound, two bytes a sample. The tones are whole numbers of
            // hertz, from 200 to 1347, so each buffer ends on a full cycle and can repeat without
            // a click.
            data->bytes.resize(22050 * 2);
            auto* samples = reinterpret_cast<std::int16_t*>(data->bytes.data());
            for (int i = 0; i < 22050; ++i)
                samples[i] = static_cast<std::int16_t>(std::lround(3000 * std::sin(2 * M_PI * (200 + 37 * v) * i / 22050.0)));
            voiceData.push_back(data);
            std::vector<std::int16_t> plain(kBlock * 2);
            // SDL's input is the first 441 samples as they stand, each copied to left and right,
            // so a voice has the same stereo layout and size as the output block.
            for (std::size_t i = 0; i < kBlock; ++i) plain[2 * i] = plain[2 * i + 1] = samples[i];
            sdlVoices.push_back(std::move(plain));
        }
    }
    ~Fixture() { platform::remove_tree(folder_); }

    // Starts the 32 voices on the given mixer, each with its own settings, and hands them to the
    // caller's vector, which both callers keep until their loop is done.
    void AddVoices(const std::shared_ptr<platform::Mixer>& mixer, std::vector<std::unique_ptr<platform::SampleVoice>>& out) const
    {
        for (int v = 0; v < kVoices; ++v) {
            auto voice = std::make_unique<platform::SampleVoice>(mixer, voiceData[v]);
            // Rates run from 22050 to 31691, so none equals the 44100 of the output.
            voice->set_frequency(22050 + 311 * static_cast<std::uint32_t>(v));  // every voice resampled
            voice->set_volume(-100 * (v % 10));
            // Runs from -3000 to 3200 in steps of 200; voice 15 gets 0.
            voice->set_pan(-3000 + 200 * v);
            voice->play(true);
            out.push_back(std::move(voice));
        }
    }

    std::string folder_;
    platform::SharedBytes oggBytes;
    double vorbisfileNanoseconds = 0;
    std::string module;
    std::vector<std::shared_ptr<const platform::PcmData>> voiceData;
    std::vector<std::vector<std::int16_t>> sdlVoices;
};

// Built by the first benchmark that asks, and destroyed at program exit. Callers fetch it before
// their timed loop, so the encoding and decoding runs are not measured.
const Fixture& fixture()
{
    static const Fixture instance;
    return instance;
}

// Call it after the loop, when the iteration count is final. Items are output frames. The counter
// divides seconds of sound by time spent, then inverts: 1000 blocks are 10 s of sound, and if they
// took 70 ms the result is 0.07 / 10 = 7 ms.
void ShareOfRealTime(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBlock));
    state.counters["time_per_second_of_sound"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.010,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WholeBlock(benchmark::State& state)
{
    const Fixture& f = fixture();
    auto mixer = std::make_shared<platform::Mixer>();
    std::vector<std::unique_ptr<platform::SampleVoice>> voices;
    f.AddVoices(mixer, voices);
    platform::StreamVoice module(mixer, platform::open_module_stream(reinterpret_cast<const std::uint8_t*>(f.module.data()), f.module.size()));
    module.set_repeat(true);
    module.play(true);
    auto ogg = platform::open_ogg_stream(f.oggBytes);
    // Checked before the stream is moved into its voice; without it the block would lack one of
    // its three parts.
    if (!ogg) {
        state.SkipWithError("no Ogg stream (the reference program did not run)");
        return;
    }
    platform::StreamVoice stream(mixer, std::move(ogg));
    stream.set_repeat(true);
    stream.play(true);
    std::vector<std::int16_t> out(kBlock * 2);
    for (auto _ : state) {
        mixer->mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    ShareOfRealTime(state);
}
BENCHMARK(BM_WholeBlock);

void BM_Mixer_32Voices(benchmark::State& state)
{
    auto mixer = std::make_shared<platform::Mixer>();
    std::vector<std::unique_ptr<platform::SampleVoice>> voices;
    fixture().AddVoices(mixer, voices);
    std::vector<std::int16_t> out(kBlock * 2);
    for (auto _ : state) {
        mixer->mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    ShareOfRealTime(state);
}
BENCHMARK(BM_Mixer_32Voices);

void BM_SdlMixAudioFormat_32Voices(benchmark::State& state)
{
    const Fixture& f = fixture();
    std::vector<std::int16_t> out(kBlock * 2);
    for (auto _ : state) {
        // SDL adds into the destination, so without clearing, each block would pile onto the last
        // and soon sit at the clipping limit.
        std::memset(out.data(), 0, out.size() * 2);
        for (const auto& voice : f.sdlVoices)
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()), reinterpret_cast<const Uint8*>(voice.data()),
                               AUDIO_S16SYS, static_cast<Uint32>(kBlock * 4), SDL_MIX_MAXVOLUME);
        benchmark::DoNotOptimize(out.data());
    }
    ShareOfRealTime(state);
}
BENCHMARK(BM_SdlMixAudioFormat_32Voices);

void BM_Openmpt_Module(benchmark::State& state)
{
    const Fixture& f = fixture();
    auto module = platform::open_module_stream(reinterpret_cast<const std::uint8_t*>(f.module.data()), f.module.size());
    // The module has a single pattern, about 7.7 s at the format's default speed, which a long run
    // uses up; repeating keeps every read a full block.
    module->set_repeat(true);
    std::vector<std::int16_t> out(kBlock * 2);
    for (auto _ : state) benchmark::DoNotOptimize(module->read(out.data(), kBlock));
    ShareOfRealTime(state);
}
BENCHMARK(BM_Openmpt_Module);

void BM_Libxmp_Module(benchmark::State& state)
{
    const Fixture& f = fixture();
    xmp_context context = xmp_create_context();
    // The fixture is const, so the loader gets a writable copy of its own.
    std::string copy = f.module;
    if (xmp_load_module_from_memory(context, copy.data(), static_cast<long>(copy.size())) != 0 ||
        xmp_start_player(context, 44100, 0) != 0) {
        xmp_free_context(context);
        state.SkipWithError("libxmp refused the module");
        return;
    }
    std::vector<std::int16_t> out(kBlock * 2);
    // The size is in bytes: 441 frames of two 16-bit samples make 1764. The last 0 turns off the
    // loop check, so the module keeps playing past its end.
    for (auto _ : state) benchmark::DoNotOptimize(xmp_play_buffer(context, out.data(), static_cast<int>(kBlock * 4), 0));
    xmp_end_player(context);
    xmp_release_module(context);
    xmp_free_context(context);
    ShareOfRealTime(state);
}
BENCHMARK(BM_Libxmp_Module);

void BM_Tremor_OggStream(benchmark::State& state)
{
    auto stream = platform::open_ogg_stream(fixture().oggBytes);
    if (!stream) {
        state.SkipWithError("no Ogg stream (the reference program did not run)");
        return;
    }
    std::vector<std::int16_t> out(kBlock * 2);
    for (auto _ : state) {
        // A short read means the end of the stream, so the next block starts from the beginning.
        // The short block still counts as a whole one, and the rewind is part of the measured
        // time.
        if (stream->read(out.data(), kBlock) < kBlock) stream->rewind();
        benchmark::DoNotOptimize(out.data());
    }
    ShareOfRealTime(state);
}
BENCHMARK(BM_Tremor_OggStream);

// Timed by the reference program itself; each iteration stands for one 10 ms block.
void BM_Vorbisfile_OggStream(benchmark::State& state)
{
    const double nanoseconds = fixture().vorbisfileNanoseconds;
    if (nanoseconds <= 0) {
        state.SkipWithError("the libvorbisfile reference program did not run");
        return;
    }
    // The loop does no work and reports the same stored figure each time: 50,000 ns a block would
    // show as 5 ms per second of sound.
    for (auto _ : state) state.SetIterationTime(nanoseconds * 1e-9);
    ShareOfRealTime(state);
}
// Manual time makes the rates use the reported figure instead of the empty loop's. It also adds
// "/manual_time" to the benchmark's name, which the comparison below has to spell out.
BENCHMARK(BM_Vorbisfile_OggStream)->UseManualTime();

// The initialiser makes these calls before main runs; the && chain stops at the first one that
// returns false. Comparing items per second works because an item is one output frame in every
// benchmark here.
const bool kRatios = benchsupport::Compare("mixer (32 resampled voices) vs SDL_MixAudioFormat", "BM_Mixer_32Voices",
                                           "BM_SdlMixAudioFormat_32Voices", "items_per_second") &&
                     benchsupport::Compare("libopenmpt vs libxmp (module)", "BM_Openmpt_Module", "BM_Libxmp_Module",
                                           "items_per_second") &&
                     benchsupport::Compare("Tremor vs libvorbisfile (Ogg stream)", "BM_Tremor_OggStream",
                                           "BM_Vorbisfile_OggStream/manual_time", "items_per_second") &&
                     benchsupport::Note("BM_SdlMixAudioFormat", "SDL adds 44.1 kHz copies: no resampling, no pan, one volume");

}  // namespace
