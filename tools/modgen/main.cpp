// modgen: writes a song score (tools/sfxgen/song_score.h) as a four-channel "M.K." module.
//
//     modgen <score> <output.mod>
//
// The samples are made in place from the score's voices (module_writer.h); the module's title
// is the output's name without extension, '_' read as a blank. A bad score stops the run with
// "file:line: text"; nothing is written then.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/modgen/module_writer.h"
#include "tools/sfxgen/song_score.h"
#include "tools/table_reader/table_reader.h"
#include "tools/tool_output/OutputFile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: modgen <score> <output.mod>\n");
        return 2;
    }
    const std::string output = argv[2];
    if (std::filesystem::path(output).extension() != ".mod") {
        std::fprintf(stderr, "modgen: %s: a module's file name ends in \".mod\"\n", output.c_str());
        return 1;
    }
    std::string module;
    try {
        std::string title = std::filesystem::path(output).stem().string();
        std::replace(title.begin(), title.end(), '_', ' ');
        module = harvora::tools::ModuleFile(argv[1], harvora::tools::ReadScore(argv[1]), title);
    } catch (const harvora::tools::TableError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    if (!tool_output::WriteOutput(output, module)) {
        std::fprintf(stderr, "modgen: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
