// a3dgen: writes a mesh animation (".a3d") from its scene source.
//
//     a3dgen <source.a3d.txt> <output.a3d>
//
// The scene (scene_source.h) is built in memory and written with the mesh-animation library's
// own writer, then read back with its reader and checked as the game checks a file it loads.
// A bad source stops the run with "file:line: text"; nothing is written then.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/file_stream.h"
#include "tandry/a3d/a3d_classes.h"
#include "tandry/a3d/a3d_file.h"
#include "tandry/a3d/animation.h"
#include "tools/a3dgen/scene_source.h"
#include "tools/table_reader/table_reader.h"
#include "tools/tool_output/OutputFile.h"

namespace {

// What stops the file from reading back whole and sound, or empty.
std::string ReadBackFault(const std::string& path) {
    tovek::io::IFStream in(path, tovek::io::mode_in, 0);
    if (!in.is_open()) return "cannot be opened again";
    tovek::tandry::a3d::Animation animation;
    animation.read(in);
    if (in.state() != 0) return "does not read back with the mesh-animation reader";
    return animation.damage();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: a3dgen <source.a3d.txt> <output.a3d>\n");
        return 2;
    }
    const std::string output = argv[2];
    if (std::filesystem::path(output).extension() != ".a3d") {
        std::fprintf(stderr, "a3dgen: %s: a mesh animation's file name ends in \".a3d\"\n", output.c_str());
        return 1;
    }
    tovek::tandry::a3d::require_a3d_classes();
    std::unique_ptr<tovek::tandry::a3d::Animation> animation;
    try {
        animation = harvora::tools::ReadScene(argv[1]);
    } catch (const harvora::tools::TableError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    const bool written = tool_output::WriteOutputWith(output, [&](const std::string& path) {
        try {
            tovek::tandry::a3d::save_a3d_animation(*animation, path);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    });
    if (!written) {
        std::fprintf(stderr, "a3dgen: cannot write %s\n", output.c_str());
        return 1;
    }
    if (const std::string fault = ReadBackFault(output); !fault.empty()) {
        std::filesystem::remove(output);
        std::fprintf(stderr, "a3dgen: %s: %s\n", output.c_str(), fault.c_str());
        return 1;
    }
    return 0;
}
