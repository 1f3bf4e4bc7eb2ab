#include "tools/sfxgen/sound_recipe.h"

#include <map>

#include "tools/table_reader/table_reader.h"

namespace harvora::tools {

namespace {

Voice ParseVoice(const TableLine& line) {
    static const std::vector<std::string> kKeys{"wave", "freq", "to", "start", "length", "attack", "release", "gain", "seed"};
    const auto values = KeyValues(line, 1, kKeys);
    const auto number = [&](const std::string& key, double low, double high, double fallback) {
        const auto found = values.find(key);
        if (found == values.end()) return fallback;
        double value = 0;
        if (!ParseNumber(found->second, low, high, value)) {
            TableLine where = line;
            where.fields = {found->second};
            where.Number(0, low, high, key);  // reports the range
        }
        return value;
    };
    static const std::map<std::string, Wave> kWaves{
        {"sine", Wave::Sine}, {"square", Wave::Square}, {"triangle", Wave::Triangle}, {"saw", Wave::Saw}, {"noise", Wave::Noise}};
    Voice voice;
    const auto wave = values.find("wave");
    if (wave == values.end()) line.Fail("a voice needs its wave=");
    const auto kind = kWaves.find(wave->second);
    if (kind == kWaves.end()) line.Fail("unknown wave \"" + wave->second + "\" (sine, square, triangle, saw, noise)");
    voice.wave = kind->second;
    if (!values.count("length")) line.Fail("a voice needs its length=");
    voice.length = number("length", 0.001, 10.0, 0);
    voice.start = number("start", 0.0, 10.0, 0);
    voice.attack = number("attack", 0.0, 10.0, 0);
    voice.release = number("release", 0.0, 10.0, 0);
    if (voice.attack + voice.release > voice.length) line.Fail("attack and release are longer than the voice");
    voice.gain = number("gain", 0.0, 1.0, 0.5);
    if (voice.wave == Wave::Noise) {
        if (values.count("freq") || values.count("to")) line.Fail("noise has no freq= or to=");
        voice.seed = static_cast<std::uint32_t>(number("seed", 1, 4294967295.0, 1));
    } else {
        if (!values.count("freq")) line.Fail("a tone needs its freq=");
        if (values.count("seed")) line.Fail("only noise has a seed=");
        voice.freq = number("freq", 20.0, 11000.0, 0);
        voice.to = number("to", 20.0, 11000.0, voice.freq);
    }
    return voice;
}

}  // namespace

SoundRecipe ReadSoundRecipe(const std::string& recipeFile, const std::string& name) {
    TableFormat format;
    format.minFields = 2;
    format.maxFields = 12;
    SoundRecipe recipe;
    recipe.name = name;
    for (const TableLine& line : ReadTable(recipeFile, format)) {
        const std::string& sound = line.fields[0];
        if (sound.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_/") != std::string::npos || sound.front() == '/' ||
            sound.back() == '/' || sound.find("//") != std::string::npos)
            line.Fail("sound name \"" + sound + "\" is not a lower-case path");
        Voice voice = ParseVoice(line);
        if (sound == name) recipe.voices.push_back(voice);
    }
    if (recipe.voices.empty()) throw TableError(recipeFile, 0, "no recipe for the sound " + name);
    return recipe;
}

}  // namespace harvora::tools
