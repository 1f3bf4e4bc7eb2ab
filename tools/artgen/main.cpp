// artgen: writes the SVG sources of generated art.
//
//     artgen <palette.txt> <recipe.txt> <output folder> [image...]
//
// Every image of the recipe (or only those named) becomes "<output folder>/<image>.svg",
// drawn with the palette's colours. The same palette and recipe always give the same bytes.
// A fault in either file stops the run with "file:line: message" before anything is written.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/artgen/Palette.h"
#include "tools/artgen/Recipe.h"
#include "tools/artgen/SvgWriter.h"
#include "tools/table_reader/table_reader.h"
#include "tools/tool_output/OutputFile.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <palette.txt> <recipe.txt> <output folder> [image...]\n",
                     argc > 0 ? argv[0] : "artgen");
        return 2;
    }
    try {
        const artgen::Palette palette = artgen::Palette::Read(argv[1]);
        const artgen::Recipe recipe = artgen::Recipe::Read(argv[2], palette);
        std::vector<const artgen::ArtImage*> chosen;
        for (int i = 4; i < argc; ++i) {
            const artgen::ArtImage* image = recipe.Find(argv[i]);
            if (!image) throw harvora::tools::TableError(argv[2], 0, std::string("no image \"") + argv[i] + "\"");
            chosen.push_back(image);
        }
        if (argc == 4)
            for (const artgen::ArtImage& image : recipe.Images()) chosen.push_back(&image);
        for (const artgen::ArtImage* image : chosen) {
            const std::string path = std::string(argv[3]) + "/" + image->name + ".svg";
            if (!tool_output::WriteOutput(path, artgen::WriteSvg(*image, recipe, palette))) {
                std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    } catch (const harvora::tools::TableError& error) {
        std::fprintf(stderr, "artgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
