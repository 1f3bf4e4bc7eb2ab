/*
 * Reads the list of font jobs and returns the one asked for. Each line goes through ParseJob(),
 * which takes name, face and pixel size, then the key=value options, and last the rules between
 * options. The whole list is checked on each call, so a bad line or a repeated name stops the bake
 * of an unrelated font as well. The parsing code counts on Fail() not returning.
 */
#include "tools/fontbake/font_job.h"

#include <algorithm>
#include <map>

#include "tools/table_reader/table_reader.h"

namespace harvora::tools {

namespace {

// 191 characters, the space first: 95 from the ASCII range and 96 from the upper half, without the
// control codes between. The counter is an int because a byte could never pass 0xFF to end the
// second loop.
std::vector<std::uint8_t> AllLatin1() {
    std::vector<std::uint8_t> chars;
    for (int c = 0x20; c <= 0x7E; ++c) chars.push_back(static_cast<std::uint8_t>(c));
    for (int c = 0xA0; c <= 0xFF; ++c) chars.push_back(static_cast<std::uint8_t>(c));
    return chars;
}

std::uint32_t Color(const TableLine& line, const std::string& key, const std::string& text) {
    long value = 0;
    // The digits are checked first because stol() alone would also take a sign, leading blanks or
    // "0x". Six digits leave the top byte empty, where the baking puts the alpha: "FF8000" gives
    // 0x00FF8000.
    if (text.size() != 6 || text.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
        line.Fail(key + " \"" + text + "\" is not RRGGBB");
    value = std::stol(text, nullptr, 16);
    return static_cast<std::uint32_t>(value);
}

// Each byte is one character code, so a character that the list stores in two bytes would count as
// two. The order given is the order on the image.
std::vector<std::uint8_t> Characters(const TableLine& line, const std::string& key, const std::string& text) {
    std::vector<std::uint8_t> chars;
    for (const char c : text) {
        const auto code = static_cast<std::uint8_t>(c);
        if (std::find(chars.begin(), chars.end(), code) != chars.end())
            line.Fail(key + " lists '" + std::string(1, c) + "' twice");
        chars.push_back(code);
    }
    if (chars.empty()) line.Fail(key + " is empty");
    return chars;
}

FontJob ParseJob(const TableLine& line) {
    static const std::vector<std::string> kKeys{"chars", "color", "shadow", "shadow_tag", "outline", "outline_color", "strip"};
    FontJob job;
    job.name = line.fields[0];
    if (job.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
        line.Fail("font name \"" + job.name + "\" is not lower-case letters, digits and '_'");
    job.face = line.fields[1];
    // The length test stands before substr(), which would throw for a name shorter than four
    // characters. "a.ttf" is the shortest name accepted.
    if (job.face.find('/') != std::string::npos || job.face.size() < 5 || job.face.substr(job.face.size() - 4) != ".ttf")
        line.Fail("face \"" + job.face + "\" is not a .ttf file name of the face folder");
    job.pixels = static_cast<int>(line.Integer(2, 6, 96, "pixel size"));
    const auto options = KeyValues(line, 3, kKeys);
    const auto option = [&](const std::string& key) {
        const auto found = options.find(key);
        return found == options.end() ? std::string() : found->second;
    };

    job.chars = AllLatin1();
    if (options.count("chars")) {
        job.chars = Characters(line, "chars", option("chars"));
        // A list without a space gets one in front: "AB" becomes " AB".
        if (std::find(job.chars.begin(), job.chars.end(), ' ') == job.chars.end()) job.chars.insert(job.chars.begin(), ' ');
    }
    if (options.count("strip")) {
        if (options.count("chars")) line.Fail("a strip lists its characters in strip=, not chars=");
        job.strip = true;
        job.chars = Characters(line, "strip", option("strip"));
    }
    if (options.count("color")) job.color = Color(line, "color", option("color"));

    if (options.count("shadow")) {
        // A copy of the line with its fields replaced, so that the number checks used for table
        // fields also serve for the three parts. "2,2,0.5" gives "2", "2" and "0.5"; an empty part
        // is kept and counted, so "1,,0.5" still has three and is left to the number check.
        TableLine parts = line;
        parts.fields.clear();
        std::string text = option("shadow");
        for (std::size_t start = 0;;) {
            const std::size_t comma = text.find(',', start);
            parts.fields.push_back(text.substr(start, comma == std::string::npos ? comma : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (parts.fields.size() != 3) line.Fail("shadow \"" + text + "\" is not dx,dy,alpha");
        job.shadow = true;
        job.shadowX = static_cast<int>(parts.Integer(0, -8, 8, "shadow dx"));
        job.shadowY = static_cast<int>(parts.Integer(1, -8, 8, "shadow dy"));
        job.shadowAlpha = parts.Number(2, 0.0, 1.0, "shadow alpha");
        job.shadowTag = option("shadow_tag");
        if (job.shadowTag.empty()) line.Fail("a shadow needs its shadow_tag=");
        if (job.shadowTag.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
            line.Fail("shadow_tag \"" + job.shadowTag + "\" is not lower-case letters, digits and '_'");
    } else if (options.count("shadow_tag")) {
        line.Fail("shadow_tag without shadow=");
    }

    if (options.count("outline")) {
        long width = 0;
        // The width sets how many copies of the glyph layer the descriptor gets, from 8 at 1 pixel
        // to 36 at 3.
        if (!ParseInteger(option("outline"), 1, 3, width)) line.Fail("outline \"" + option("outline") + "\" is not 1 to 3 pixels");
        job.outline = static_cast<int>(width);
        if (!options.count("outline_color")) line.Fail("an outline needs its outline_color=");
        job.outlineColor = Color(line, "outline_color", option("outline_color"));
    } else if (options.count("outline_color")) {
        line.Fail("outline_color without outline=");
    }
    // These rules join several options, so they wait until each has been read.
    if (job.strip && (job.shadow || job.outline)) line.Fail("a strip has one layer: no shadow or outline");
    if (job.strip && std::find(job.chars.begin(), job.chars.end(), ' ') != job.chars.end())
        line.Fail("a strip's space is its width file's first number, not a glyph");
    // An explicit color=FFFFFF passes, as only the resulting value is compared.
    if (job.outline && job.color != 0xFFFFFF) line.Fail("an outline tints white glyphs: no color= with outline=");
    return job;
}

}  // namespace

FontJob ReadFontJob(const std::string& listFile, const std::string& name) {
    TableFormat format;
    format.minFields = 3;
    // Three fixed fields and at most one for each of the seven option keys.
    format.maxFields = 10;
    std::map<std::string, int> seen;
    FontJob wanted;
    bool found = false;
    for (const TableLine& line : ReadTable(listFile, format)) {
        FontJob job = ParseJob(line);
        const auto [first, added] = seen.emplace(job.name, line.number);
        // emplace() keeps the first entry, so the message can name the line where the font first
        // appeared.
        if (!added) line.Fail("font " + job.name + " given twice (first on line " + std::to_string(first->second) + ")");
        if (job.name == name) {
            wanted = std::move(job);
            found = true;
        }
    }
    if (!found) throw TableError(listFile, 0, "no font job named " + name);
    return wanted;
}

}  // namespace harvora::tools
