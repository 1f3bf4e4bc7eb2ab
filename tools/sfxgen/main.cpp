// sfxgen: makes one sound of the recipe list as a WAV file.
//
//     sfxgen <recipe list> <sound name> <output file>
//
// The sound is the sum of its recipe's voices (sound_recipe.h), 16-bit PCM, one channel,
// 22050 samples a second. Bad recipes stop the run with "file:line: text"; nothing is
// written then.
#include <cstdio>
#include <string>

#include "tools/sfxgen/sound_recipe.h"
#include "tools/sfxgen/synth.h"
#include "tools/table_reader/table_reader.h"
#include "tools/tool_output/OutputFile.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: sfxgen <recipe list> <sound name> <output file>\n");
        return 2;
    }
    harvora::tools::SoundRecipe recipe;
    try {
        recipe = harvora::tools::ReadSoundRecipe(argv[1], argv[2]);
    } catch (const harvora::tools::TableError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    if (!tool_output::WriteOutput(argv[3], harvora::tools::WaveFile(harvora::tools::Synthesize(recipe)))) {
        std::fprintf(stderr, "sfxgen: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
