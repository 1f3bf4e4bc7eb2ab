// A small program on the foundation library that starts the way the game does: it closes
// every log level first, so that only what its filter file ("harvora_log_demo.log.ini",
// beside the program or beside its log under the application data) opens again is written
// to "harvora_log_demo.log". It then writes a few messages on the library's channels, a
// failure report, and a file through the library's file layer.
//
// With an argument it writes that text as an info message on "Harvora.Main" too.
#include <iostream>
#include <stdexcept>
#include <string>

#include "foundation/error_report.h"
#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/writable_location.h"

int main(int argc, char** argv) {
    tovek::lower_log_limits(tovek::all_log_kinds, -2147483647);

    tovek::harvora_main_log.open(1) << "demo started" << std::endl;
    tovek::harvora_main_log.open(5) << "detail at level 5" << std::endl;
    tovek::info_log.default_stream() << "default info" << std::endl;
    tovek::error_log.default_stream() << "default error" << std::endl;
    tovek::io_error_log.open(2) << "io error at level 2" << std::endl;
    tovek::io_error_log.open(4) << "io error at level 4" << std::endl;
    tovek::io_warning_log.open(4) << "io warning at level 4" << std::endl;
    tovek::report_failure(TOVEK_SOURCE_LOCATION, std::runtime_error("demo failure"));
    if (argc > 1) tovek::harvora_main_log.default_stream() << argv[1] << std::endl;

    tovek::io::File file;
    if (!tovek::open_in_writable_location(file, "harvora_log_demo.txt", tovek::io::mode_out | tovek::io::mode_trunc)) {
        std::cerr << "cannot write harvora_log_demo.txt\n";
        return 1;
    }
    const std::string text = "written by the log demo\n";
    const std::string path = file.path();
    const bool written = file.write(text.data(), text.size()) == static_cast<std::int64_t>(text.size());
    if (!file.close() || !written) return 1;
    std::cout << path << "\n";
    return 0;
}
