/*
 * Reads voices from key=value table lines and gathers the ones that make up a named sound.
 * ReadVoice checks the keys of a single voice and serves both the recipes here and the samples of
 * a song score, with VoicePitch telling it whether the pitch comes from the line. ReadSoundRecipe
 * goes through the whole recipe file, checks each line whichever sound it belongs to, and keeps
 * only the voices and format of the sound asked for.
 */
#include "tools/sfxgen/sound_recipe.h"

#include <map>

namespace harvora::tools {

namespace {

// The values format= accepts. The failure message in ReadSoundRecipe lists them as well, so a new
// format goes into both, and into FormatExtension.
const std::map<std::string, SoundFormat> kFormats{
    {"wav", SoundFormat::Wave}, {"ogg", SoundFormat::Ogg}, {"au-mulaw", SoundFormat::AuMuLaw}, {"au-linear", SoundFormat::AuLinear}};

}  // namespace

std::string FormatExtension(SoundFormat format) {
    switch (format) {
        case SoundFormat::Wave: return ".wav";
        case SoundFormat::Ogg: return ".ogg";
        case SoundFormat::AuMuLaw:
        case SoundFormat::AuLinear: return ".au";
    }
    // Reached only by a value outside the enumerators. With no default in the switch, a compiler
    // can warn about a format that lacks its case.
    return ".wav";
}

Voice ReadVoice(const TableLine& line, const std::map<std::string, std::string>& values, VoicePitch pitch) {
    static const std::map<std::string, Wave> kWaves{
        {"sine", Wave::Sine}, {"square", Wave::Square}, {"triangle", Wave::Triangle}, {"saw", Wave::Saw}, {"noise", Wave::Noise}};
    Voice voice;
    const auto wave = values.find("wave");
    if (wave == values.end()) line.Fail("a voice needs its wave=");
    const auto kind = kWaves.find(wave->second);
    if (kind == kWaves.end()) line.Fail("unknown wave \"" + wave->second + "\" (sine, square, triangle, saw, noise)");
    voice.wave = kind->second;
    // wave and length have no default. The 0 handed to KeyNumber below is never used, because a
    // missing length has already failed.
    if (!values.count("length")) line.Fail("a voice needs its length=");
    voice.length = KeyNumber(line, values, "length", 0.001, 10.0, 0);
    voice.start = KeyNumber(line, values, "start", 0.0, 10.0, 0);
    voice.attack = KeyNumber(line, values, "attack", 0.0, 10.0, 0);
    voice.release = KeyNumber(line, values, "release", 0.0, 10.0, 0);
    // The fades lie inside the length and may fill it exactly, but not overlap. ScoreVoices keeps
    // to this when it shortens a voice.
    if (voice.attack + voice.release > voice.length) line.Fail("attack and release are longer than the voice");
    voice.gain = KeyNumber(line, values, "gain", 0.0, 1.0, 0.5);
    if (voice.wave == Wave::Noise) {
        if (values.count("freq") || values.count("to")) line.Fail("noise has no freq= or to=");
        // A double holds each whole number up to 4294967295 exactly, so the largest seed survives
        // the cast.
        voice.seed = static_cast<std::uint32_t>(KeyNumber(line, values, "seed", 1, 4294967295.0, 1));
    } else {
        if (values.count("seed")) line.Fail("only noise has a seed=");
        // With FromNotes, freq and to stay 0 here and ScoreVoices fills them in for each note.
        if (pitch == VoicePitch::OwnKeys) {
            if (!values.count("freq")) line.Fail("a tone needs its freq=");
            voice.freq = KeyNumber(line, values, "freq", 20.0, 11000.0, 0);
            // to falls back to the freq just read, which gives a steady tone, so freq must be read
            // first.
            voice.to = KeyNumber(line, values, "to", 20.0, 11000.0, voice.freq);
        }
    }
    return voice;
}

SoundRecipe ReadSoundRecipe(const std::string& recipeFile, const std::string& name) {
    static const std::vector<std::string> kKeys{"wave", "freq", "to", "start", "length", "attack", "release", "gain", "seed", "format"};
    TableFormat format;
    format.minFields = 2;
    format.maxFields = 12;
    SoundRecipe recipe;
    recipe.name = name;
    std::map<std::string, int> formatLines;  // sound -> the line naming its format
    for (const TableLine& line : ReadTable(recipeFile, format)) {
        const std::string& sound = line.fields[0];
        // Dots and capitals are refused along with empty path parts: "buttons/click" passes, while
        // "/click", "a//b" and "click.wav" fail.
        if (sound.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_/") != std::string::npos || sound.front() == '/' ||
            sound.back() == '/' || sound.find("//") != std::string::npos)
            line.Fail("sound name \"" + sound + "\" is not a lower-case path");
        const auto values = KeyValues(line, 1, kKeys);
        const Voice voice = ReadVoice(line, values, VoicePitch::OwnKeys);
        const auto named = values.find("format");
        if (named != values.end()) {
            const auto known = kFormats.find(named->second);
            if (known == kFormats.end())
                line.Fail("unknown format \"" + named->second + "\" (wav, ogg, au-mulaw, au-linear)");
            // emplace leaves an existing entry alone and returns it, so earlier points at the line
            // that named the format first. The map covers all sounds, so a repeated format fails
            // even for one not asked for.
            const auto [earlier, first] = formatLines.emplace(sound, line.number);
            if (!first)
                line.Fail("the format of " + sound + " is named again (line " + std::to_string(earlier->second) +
                          " names it): once a sound");
            if (sound == name) recipe.format = known->second;
        }
        // Voices keep the order of their lines, and lines of other sounds may stand between them.
        if (sound == name) recipe.voices.push_back(voice);
    }
    if (recipe.voices.empty()) throw TableError(recipeFile, 0, "no recipe for the sound " + name);
    return recipe;
}

}  // namespace harvora::tools
