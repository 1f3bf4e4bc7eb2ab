// psigen: writes a particle settings file (128 bytes) from its text source.
//
//     psigen <source.psi.txt> <output.psi>
//
// Every field of the file is given once in the source, as "key = value" (particle_fields.h);
// a value out of its range, not a finite number, a missing, repeated or unknown field stops
// the run with "file:line: text", and nothing is written then.
#include <cstdio>
#include <string>

#include "tools/psigen/particle_fields.h"
#include "tools/table_reader/table_reader.h"
#include "tools/tool_output/OutputFile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: psigen <source.psi.txt> <output.psi>\n");
        return 2;
    }
    std::string bytes;
    try {
        bytes = harvora::tools::ReadParticleSource(argv[1]);
    } catch (const harvora::tools::TableError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    if (!tool_output::WriteOutput(argv[2], bytes)) {
        std::fprintf(stderr, "psigen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
