// fontbake: bakes one bitmap font of the job list from a DejaVu face.
//
//     fontbake <job list> <font name> <face folder> <output folder> [<width file folder>]
//
// A font job gives <output folder>/<name>.png and <name>.txt, a descriptor with the glyph
// layer, the face's kerning pairs and the shadow or outline layers the job asks for. A strip
// job gives <name>.png and <width file folder>/<name>_widths.txt. The glyph metrics are the
// face's own (FreeType, hinted, whole pixels). Bad jobs stop the run with "file:line: text",
// a face whose metrics are out of measure with a message naming it; nothing is written then.
#include <cstdio>
#include <memory>
#include <string>

#include "framework/media/ImageLib.h"
#include "platform/font_raster.h"
#include "tools/fontbake/bake.h"
#include "tools/fontbake/font_job.h"
#include "tools/table_reader/table_reader.h"
#include "tools/tool_output/OutputFile.h"

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: fontbake <job list> <font name> <face folder> <output folder> [<width file folder>]\n");
        return 2;
    }
    harvora::tools::FontJob job;
    try {
        job = harvora::tools::ReadFontJob(argv[1], argv[2]);
    } catch (const harvora::tools::TableError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    if (job.strip && argc != 6) {
        std::fprintf(stderr, "fontbake: %s is a strip: its width file needs a folder\n", job.name.c_str());
        return 2;
    }
    const std::string face = std::string(argv[3]) + "/" + job.face;
    std::unique_ptr<platform::RasterFont> font = platform::RasterFont::open_file(face, job.pixels);
    if (!font) {
        std::fprintf(stderr, "fontbake: cannot open the face %s\n", face.c_str());
        return 1;
    }
    if (const std::string damage = harvora::tools::DamagedMetrics(job, *font); !damage.empty()) {
        std::fprintf(stderr, "fontbake: the face %s has damaged metrics: %s\n", face.c_str(), damage.c_str());
        return 1;
    }
    const harvora::tools::BakedFont baked = harvora::tools::Bake(job, *font);

    const std::string base = std::string(argv[4]) + "/" + job.name;
    const auto writePng = [&](const std::string& path) {
        return Lumo::WritePngImage(path, baked.width, baked.height, baked.pixels.data());
    };
    if (!tool_output::WriteOutputWith(base + ".png", writePng)) {
        std::fprintf(stderr, "fontbake: cannot write %s.png\n", base.c_str());
        return 1;
    }
    const std::string text = job.strip ? std::string(argv[5]) + "/" + job.name + "_widths.txt" : base + ".txt";
    if (!tool_output::WriteOutput(text, job.strip ? baked.widthFile : baked.descriptor)) {
        std::fprintf(stderr, "fontbake: cannot write %s\n", text.c_str());
        return 1;
    }
    return 0;
}
