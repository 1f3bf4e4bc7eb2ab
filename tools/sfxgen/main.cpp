// sfxgen: makes one sound of the recipe list, or renders a song score as an Ogg Vorbis stream.
//
//     sfxgen <recipe list> <sound name> <output file>
//     sfxgen --song <score> <output.ogg>
//
// A sound is the sum of its recipe's voices (sound_recipe.h), one channel at 22050 samples a
// second, written in the format its recipe names: 16-bit PCM WAV, Ogg Vorbis (quality 3),
// or Sun AU (8-bit mu-law or linear); the output's extension must be that format's. A score
// (song_score.h) is rendered note by note with the same voices, as long as its orders play.
// Ogg streams come from the encoder program (ogg_encoder_run.h), with a serial number taken
// from the output's file name. Bad recipes stop the run with "file:line: text"; nothing is
// written then.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/sfxgen/ogg_encoder_run.h"
#include "tools/sfxgen/song_score.h"
#include "tools/sfxgen/sound_files.h"
#include "tools/sfxgen/sound_recipe.h"
#include "tools/sfxgen/synth.h"
#include "tools/table_reader/table_reader.h"
#include "tools/tool_output/OutputFile.h"

namespace {

using namespace harvora::tools;

struct Failure {
    std::string message;
};

std::string FileOf(const std::vector<std::int16_t>& samples, SoundFormat format, const std::string& output) {
    switch (format) {
        case SoundFormat::Wave: return WaveFile(samples, kSampleRate);
        case SoundFormat::AuMuLaw: return AuFile(samples, AuEncoding::MuLaw, kSampleRate);
        case SoundFormat::AuLinear: return AuFile(samples, AuEncoding::Linear8, kSampleRate);
        case SoundFormat::Ogg: break;
    }
    std::string stream;
    std::string error;
    if (!EncodeOgg(HARVORA_OGGENC_PROGRAM, samples, kSampleRate, OggSerialFor(output), stream, error)) throw Failure{error};
    return stream;
}

void RequireExtension(const std::string& output, SoundFormat format, const std::string& why) {
    const std::string extension = FormatExtension(format);
    if (std::filesystem::path(output).extension().string() != extension)
        throw Failure{output + ": " + why + ", so the file name ends in \"" + extension + "\""};
}

void Write(const std::string& output, const std::string& bytes) {
    if (!tool_output::WriteOutput(output, bytes)) throw Failure{"cannot write " + output};
}

void MakeSound(const std::string& recipes, const std::string& name, const std::string& output) {
    const SoundRecipe recipe = ReadSoundRecipe(recipes, name);
    RequireExtension(output, recipe.format, "the recipe of " + name + " makes a " + FormatExtension(recipe.format) + " file");
    Write(output, FileOf(Synthesize(recipe.voices), recipe.format, output));
}

void RenderSong(const std::string& scoreFile, const std::string& output) {
    const Score score = ReadScore(scoreFile);
    RequireExtension(output, SoundFormat::Ogg, "a score is rendered as an Ogg Vorbis stream");
    std::vector<std::int16_t> samples = Synthesize(ScoreVoices(score));
    // Exactly the song's length, so the stream loops in time.
    samples.resize(static_cast<std::size_t>(std::lround(score.Seconds() * kSampleRate)), 0);
    Write(output, FileOf(samples, SoundFormat::Ogg, output));
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() != 3) {
        std::fprintf(stderr,
                     "usage: sfxgen <recipe list> <sound name> <output file>\n"
                     "       sfxgen --song <score> <output.ogg>\n");
        return 2;
    }
    try {
        if (args[0] == "--song")
            RenderSong(args[1], args[2]);
        else
            MakeSound(args[0], args[1], args[2]);
    } catch (const TableError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "sfxgen: %s\n", failure.message.c_str());
        return 1;
    }
    return 0;
}
