// propmerge: merges property fragments into one of the game's two property files.
//
//     propmerge <common|lang> <output> <fragment>...
//
// Every fragment whose header names the manager adds its groups (fragment_merge.h); the
// fragments are taken in name order, so numbered elements count the same way on every run.
// The file is written by the property manager's own writer, exactly as the game would save
// it. The first fault stops the run with "file:line: text" and writes nothing.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tandry/properties/tandry_property_manager.h"
#include "tools/propmerge/fragment_merge.h"
#include "tools/table_reader/table_reader.h"
#include "tools/tool_output/OutputFile.h"

int main(int argc, char** argv) {
    if (argc < 3 || (std::string_view(argv[1]) != "common" && std::string_view(argv[1]) != "lang")) {
        std::fprintf(stderr, "usage: propmerge <common|lang> <output> <fragment>...\n");
        return 2;
    }
    const auto wanted = std::string_view(argv[1]) == "common" ? harvora::tools::FragmentManager::Common
                                                              : harvora::tools::FragmentManager::Language;
    const std::string output = argv[2];
    std::vector<std::string> fragments(argv + 3, argv + argc);
    std::sort(fragments.begin(), fragments.end());

    tovek::tandry::TandryPropertyManager manager;
    manager.suppress_saving();  // written below, by name, never by the manager itself
    try {
        harvora::tools::FragmentMerge merge(manager, wanted);
        for (const std::string& fragment : fragments) merge.Add(fragment);
    } catch (const harvora::tools::TableError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::vector<std::string> skipped;
    const std::string text = manager.to_text(&skipped);
    if (!skipped.empty()) {
        for (const std::string& what : skipped) std::fprintf(stderr, "propmerge: %s cannot be written\n", what.c_str());
        return 1;
    }
    if (!tool_output::WriteOutput(output, text)) {
        std::fprintf(stderr, "propmerge: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
