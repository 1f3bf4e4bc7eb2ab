// Fuzz target for the tables the content tools read: the first byte picks the reader (tab
// table, blank table with key=value fields, property fragment header), the rest is the file.
// A bad input must end in a TableError naming the file and a line that exists, never in a
// crash or any other exception.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/table_reader/fragment_header.h"
#include "tools/table_reader/table_reader.h"

namespace {

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "tool_table fuzz: %s\n", what);
    std::abort();
}

int CountLines(std::string_view text) {
    int lines = 1;
    for (const char c : text)
        if (c == '\n') ++lines;
    return lines;
}

void ReadAsTable(std::string_view text, harvora::tools::TableFormat::Split split) {
    harvora::tools::TableFormat format;
    format.split = split;
    format.minFields = 2;
    format.maxFields = 6;
    const auto lines = harvora::tools::ParseTable("fuzz.txt", text, format);
    for (const auto& line : lines) {
        Require(line.fields.size() >= 2 && line.fields.size() <= 6, "field count inside the format");
        for (const std::string& field : line.fields) Require(!field.empty(), "no empty field");
        line.Integer(1, -1000, 1000, "count");
        harvora::tools::KeyValues(line, 2, {"width", "height", "seed"});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (data[0] % 3) {
            case 0: ReadAsTable(text, harvora::tools::TableFormat::Split::Tabs); break;
            case 1: ReadAsTable(text, harvora::tools::TableFormat::Split::Blanks); break;
            default: harvora::tools::ReadFragmentHeader("fuzz.txt", text); break;
        }
    } catch (const harvora::tools::TableError& error) {
        Require(error.file() == "fuzz.txt", "the error names the file");
        Require(error.line() >= 1 && error.line() <= CountLines(text), "the error names a line of the file");
        Require(std::string_view(error.what()).substr(0, 9) == "fuzz.txt:", "the message starts with file:line");
    }
    return 0;
}
