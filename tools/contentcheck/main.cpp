// contentcheck: checks the game folder the content build made, with the game's own readers.
//
//     contentcheck [--loose] [--required <list>] [--images <list>] [--provenance <list>] [--contrast <list>]
//                  [--stamp <file>] <game folder>
//     contentcheck --xml-only <file>...
//
// The first form checks the layout (V1), every XML document of xml.pak (V2), the shipped
// configuration (V16), where every file comes from (V19; the build's content/provenance.tsv
// unless --provenance names another list), the resource lists (V3), what the screens read
// (V4, V5, V6, V12, V13, V15; the list is tools/contentcheck/required.txt unless --required
// names another), the cursors' hot spots, the farm's cross-references and the global map (V7), the location
// documents (V8), the items and skills documents (V10), marks and hints (V11), the sounds
// (V12), the music (V13), the
// pictures (V14; the picture list is content/art/images.tsv unless --images names another),
// the binary records (V15), every text against the fonts that draw it, named by the
// required list's "drawn" lines (V18), the archives' size against the budget (V20) and the texts'
// contrast against what is drawn behind them (V21; tools/contentcheck/contrast.txt unless
// --contrast names another list); --loose accepts loose copies of archived files that equal
// their entry;
// on success it writes the stamp file. The second form checks XML files taken verbatim into
// the archive (V2) where they are written, so a fault names the source line. Every finding is
// printed as "file:line: V<n> <id>: text"; any finding ends the run with code 1.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/media/PakInterface.h"
#include "tools/contentcheck/archive_listing.h"
#include "tools/contentcheck/findings.h"
#include "tools/contentcheck/game_folder_check.h"
#include "tools/contentcheck/xml_check.h"
#include "tools/tool_output/OutputFile.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: contentcheck [--loose] [--required <list>] [--images <list>] [--provenance <list>] [--contrast <list>]\n"
                 "                    [--stamp <file>] <game folder>\n"
                 "       contentcheck --xml-only <file>...\n");
    return 2;
}

int Report(const harvora::tools::Findings& findings) {
    for (const harvora::tools::Finding& finding : findings.All()) std::fprintf(stderr, "%s\n", finding.Message().c_str());
    return findings.Empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    harvora::tools::Findings findings;
    if (!args.empty() && args[0] == "--xml-only") {
        if (args.size() < 2) return Usage();
        Lumo::PakInterface reader;  // no archive: the reader opens the files on disk
        for (std::size_t i = 1; i < args.size(); ++i) {
            std::string bytes;
            if (!harvora::tools::ReadArchiveEntry(reader, args[i], bytes)) {
                findings.Add(args[i], 0, "V2", args[i], "cannot be read");
                continue;
            }
            harvora::tools::CheckXmlDocument(args[i], args[i], bytes, findings);
        }
        return Report(findings);
    }

    bool loose = false;
    std::string stamp;
    std::string required = HARVORA_CONTENTCHECK_REQUIRED;
    std::string images = HARVORA_CONTENTCHECK_IMAGES;
    std::string provenance = HARVORA_CONTENTCHECK_PROVENANCE;
    std::string contrast = HARVORA_CONTENTCHECK_CONTRAST;
    std::string folder;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--loose") {
            loose = true;
        } else if (args[i] == "--required" && i + 1 < args.size()) {
            required = args[++i];
        } else if (args[i] == "--images" && i + 1 < args.size()) {
            images = args[++i];
        } else if (args[i] == "--provenance" && i + 1 < args.size()) {
            provenance = args[++i];
        } else if (args[i] == "--contrast" && i + 1 < args.size()) {
            contrast = args[++i];
        } else if (args[i] == "--stamp" && i + 1 < args.size()) {
            stamp = args[++i];
        } else if (folder.empty() && !args[i].empty() && args[i][0] != '-') {
            folder = args[i];
        } else {
            return Usage();
        }
    }
    if (folder.empty()) return Usage();

    harvora::tools::CheckGameFolder(folder, loose, {required, images, provenance, contrast}, findings);
    const int code = Report(findings);
    if (code == 0 && !stamp.empty() && !tool_output::WriteOutput(stamp, "checked\n")) {
        std::fprintf(stderr, "contentcheck: cannot write %s\n", stamp.c_str());
        return 1;
    }
    return code;
}
