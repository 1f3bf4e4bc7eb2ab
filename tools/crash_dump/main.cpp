// Prints a crash dump ("<program>.dmp") that a crash of the program left behind:
//     harvora_crash_dump ~/.local/share/harvora/harvora.dmp
// A file that is not a whole dump is refused with the reason and exit code 1.
#include <cstdio>
#include <string>

#include "foundation/crash_dump.h"
#include "platform/files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <dump file>\n", argc > 0 ? argv[0] : "harvora_crash_dump");
        return 2;
    }
    const auto bytes = platform::read_file(argv[1]);
    if (!bytes) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    tovek::CrashDump dump;
    std::string error;
    if (!tovek::decode_crash_dump(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), dump,
                                  error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string listing = tovek::print_crash_dump(dump);
    std::fwrite(listing.data(), 1, listing.size(), stdout);
    return 0;
}
