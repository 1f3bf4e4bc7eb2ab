/*
 * Turns table text into checked records and reads typed values out of their fields. ReadTable
 * loads a file and hands it to ParseTable, which splits the text into lines, checks their bytes
 * and splits each record into fields. Callers then take values by index through TableLine, or by
 * name through KeyValues and KeyNumber. Both ways end in the same number parsers, and bad content
 * leaves as a TableError that carries its place.
 */
#include "tools/table_reader/table_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace harvora::tools {

namespace {

std::string Located(const std::string& file, int line, const std::string& text) {
    return line > 0 ? file + ":" + std::to_string(line) + ": " + text : file + ": " + text;
}

std::vector<std::string> SplitFields(const TableLine& where, std::string_view text, TableFormat::Split split) {
    std::vector<std::string> fields;
    if (split == TableFormat::Split::Tabs) {
        std::size_t start = 0;
        while (true) {
            const std::size_t tab = text.find('\t', start);
            // Without a further tab the count is npos, which takes the rest of the line. A tab at
            // the end of a line therefore yields an empty last field and fails, as "a\t" does at
            // field 2.
            const std::string_view field = text.substr(start, tab == std::string_view::npos ? tab : tab - start);
            if (field.empty()) where.Fail("empty field " + std::to_string(fields.size() + 1) + " (two tabs in a row?)");
            if (field.find_first_not_of(' ') == std::string_view::npos || field.front() == ' ' || field.back() == ' ')
                where.Fail("field " + std::to_string(fields.size() + 1) + " begins or ends with a blank");
            fields.emplace_back(field);
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        return fields;
    }
    std::size_t pos = 0;
    while (true) {
        pos = text.find_first_not_of(" \t", pos);
        if (pos == std::string_view::npos) break;
        // The last field has no blank after it; npos is the largest size, so min turns it into the
        // end of the text.
        const std::size_t end = std::min(text.find_first_of(" \t", pos), text.size());
        fields.emplace_back(text.substr(pos, end - pos));
        pos = end;
    }
    return fields;
}

}  // namespace

// The base class is initialised before the members, so Located reads file and text before they are
// moved from.
TableError::TableError(std::string file, int line, std::string text)
    : std::runtime_error(Located(file, line, text)), file_(std::move(file)), line_(line), text_(std::move(text)) {}

void TableLine::Fail(const std::string& text) const { throw TableError(file, number, text); }

long TableLine::Integer(std::size_t index, long low, long high, std::string_view name) const {
    long value = 0;
    if (index >= fields.size()) Fail(std::string(name) + " is missing");
    if (!ParseInteger(fields[index], low, high, value))
        Fail(std::string(name) + " \"" + fields[index] + "\" is not a whole number from " + std::to_string(low) +
             " to " + std::to_string(high));
    return value;
}

double TableLine::Number(std::size_t index, double low, double high, std::string_view name) const {
    double value = 0;
    if (index >= fields.size()) Fail(std::string(name) + " is missing");
    if (!ParseNumber(fields[index], low, high, value)) {
        // The stream prints a bound such as 0.5 as it is, where std::to_string would give
        // 0.500000.
        std::ostringstream range;
        range << low << " to " << high;
        Fail(std::string(name) + " \"" + fields[index] + "\" is not a number from " + range.str());
    }
    return value;
}

std::vector<TableLine> ParseTable(std::string_view file, std::string_view text, const TableFormat& format) {
    std::vector<TableLine> lines;
    int number = 0;
    std::size_t start = 0;
    // A line break at the very end starts no further line: "a\n" has size 2, and start is 2 after
    // the first pass.
    while (start < text.size()) {
        ++number;
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view content = text.substr(start, end - start);
        start = end + 1;
        // Only one carriage return is taken off, so a second one before the line feed is caught by
        // the byte check below.
        if (!content.empty() && content.back() == '\r') content.remove_suffix(1);

        TableLine line{std::string(file), number, {}};
        // The check runs before comments are skipped, so a comment line must be printable ASCII
        // too.
        for (const char c : content) {
            // Plain char may be signed, and a byte such as 0xE9 would then be negative and miss
            // the upper limit.
            const auto byte = static_cast<unsigned char>(c);
            if (byte == '\r') line.Fail("a carriage return inside the line (lines end with LF or CR LF)");
            if ((byte < 0x20 && byte != '\t') || byte > 0x7E) {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02X", byte);
                line.Fail(std::string("byte ") + code + " is not printable ASCII");
            }
        }
        const std::size_t first = content.find_first_not_of(" \t");
        // A '#' starts a comment only as the first non-blank character; later in a line it is
        // field text. Skipped lines have already been counted, so record numbers match the file.
        if (first == std::string_view::npos || content[first] == '#') continue;
        line.fields = SplitFields(line, content, format.split);
        if (line.fields.size() < format.minFields || line.fields.size() > format.maxFields) {
            const std::string wanted = format.minFields == format.maxFields
                                           ? std::to_string(format.minFields)
                                           : std::to_string(format.minFields) + " to " + std::to_string(format.maxFields);
            line.Fail(std::to_string(line.fields.size()) + " fields where " + wanted + " belong");
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<TableLine> ReadTable(const std::string& path, const TableFormat& format) {
    // Binary mode hands line ends over unchanged, so ParseTable judges the same bytes on every
    // platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw TableError(path, 0, "cannot be read");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw TableError(path, 0, "cannot be read");
    return ParseTable(path, text, format);
}

std::map<std::string, std::string> KeyValues(const TableLine& line, std::size_t first,
                                             const std::vector<std::string>& allowed) {
    std::map<std::string, std::string> values;
    for (std::size_t i = first; i < line.fields.size(); ++i) {
        const std::string& field = line.fields[i];
        // The first '=' divides the field: "a=b=c" gives key a with value "b=c", and "a=" gives an
        // empty value.
        const std::size_t equals = field.find('=');
        if (equals == std::string::npos || equals == 0) line.Fail("\"" + field + "\" is not key=value");
        const std::string key = field.substr(0, equals);
        if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            line.Fail("unknown key \"" + key + "\"");
        // emplace leaves an existing entry alone and reports false, which is how a repeated key
        // shows.
        if (!values.emplace(key, field.substr(equals + 1)).second) line.Fail("key \"" + key + "\" given twice");
    }
    return values;
}

double KeyNumber(const TableLine& line, const std::map<std::string, std::string>& values, const std::string& key,
                 double low, double high, double fallback) {
    const auto found = values.find(key);
    if (found == values.end()) return fallback;
    // The copy keeps file and line number but holds the value as its only field, so Number does
    // the parsing and fails at the original line under the key's name.
    TableLine where = line;
    where.fields = {found->second};
    return where.Number(0, low, high, key);
}

bool ParseInteger(std::string_view text, long low, long high, long& value) {
    long parsed = 0;
    // from_chars accepts no leading blank or plus sign and reports overflow as an error. Comparing
    // end with the end of the text rejects leftovers, as in "12x". The caller's value changes only
    // on success.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    if (parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

bool ParseNumber(std::string_view text, double low, double high, double& value) {
    double parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    // from_chars also reads "inf" and "nan". NaN compares false with both limits, so the range
    // test alone would let it through.
    if (!std::isfinite(parsed) || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

}  // namespace harvora::tools
