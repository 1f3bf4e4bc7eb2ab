#pragma once
// Reads the line tables of the content sources: one record a line, fields split at tabs (or
// at runs of blanks), '#' starting a comment line, empty lines skipped. Every complaint
// names the file and the line, as "file:line: text", so a build that stops on bad content
// points at it.
#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace harvora::tools {

// A bad table or a bad value in it. what() is "file:line: text" (line 0: the file itself);
// text() is the text alone, for a report that names the place itself.
class TableError : public std::runtime_error {
public:
    TableError(std::string file, int line, std::string text);
    const std::string& file() const { return file_; }
    int line() const { return line_; }
    const std::string& text() const { return text_; }

private:
    std::string file_;
    int line_;
    std::string text_;
};

struct TableFormat {
    enum class Split { Tabs, Blanks };
    Split split = Split::Blanks;
    std::size_t minFields = 1;
    std::size_t maxFields = 64;
};

// One record: where it stands and its fields, each non-empty.
struct TableLine {
    std::string file;
    int number = 0;
    std::vector<std::string> fields;

    // Throws a TableError at this line.
    [[noreturn]] void Fail(const std::string& text) const;

    // The field at index as a whole number or a number within [low, high]; the name is the
    // one the message gives it.
    long Integer(std::size_t index, long low, long high, std::string_view name) const;
    double Number(std::size_t index, double low, double high, std::string_view name) const;
};

// Parses a table's text. Throws a TableError at the first bad line: a field count outside
// the format's range, an empty field between two tabs, a control character or a byte above
// 126 (sources are ASCII), or a line end other than LF or CR LF.
std::vector<TableLine> ParseTable(std::string_view file, std::string_view text, const TableFormat& format);

// Reads the file and parses it; a file that cannot be read is a TableError at line 0.
std::vector<TableLine> ReadTable(const std::string& path, const TableFormat& format);

// Fields from index first on of the form key=value, as a map. A field without '=', an empty
// key, a key not in allowed (when allowed is not empty) or a key given twice fails at the line.
std::map<std::string, std::string> KeyValues(const TableLine& line, std::size_t first,
                                             const std::vector<std::string>& allowed);

// The value of key among values (as KeyValues gives them) as a number within [low, high], or
// fallback when the key is absent. A value outside the range fails at the line, naming the key.
double KeyNumber(const TableLine& line, const std::map<std::string, std::string>& values, const std::string& key,
                 double low, double high, double fallback);

// Parses text as a number within [low, high]; the whole text must be the number.
bool ParseInteger(std::string_view text, long low, long high, long& value);
bool ParseNumber(std::string_view text, double low, double high, double& value);

}  // namespace harvora::tools
