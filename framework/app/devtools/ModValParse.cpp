/*
 * Reads tuning values back out of a source file and stores them in the records of the file's
 * markers. ReparseModValFile loads the file and splits it into lines; the walker then tracks
 * strings, comments and character literals, so that only value sites in real code count. At the
 * first site of a marked line it tries the string, integer and floating-point parsers in turn. The
 * first error shows a box and ends the walk, while values stored before it stay stored.
 */
#include "framework/app/devtools/ModValParse.h"

#include <optional>
#include <vector>

#include "framework/base/FormatString.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace Lumo {

namespace {

bool IsModDigit(char c) { return c >= '0' && c <= '9'; }

bool IsModLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsNameChar(char c) { return IsModLetter(c) || IsModDigit(c) || c == '_'; }

// Gives -1 for a character that is no hexadecimal digit, which ParseModInt takes as the end of a
// valid number.
int HexDigitValue(char c)
{
    if (IsModDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void ShowReparseError(const std::string& text)
{
    platform::show_message_box("MODVAL ERROR", text, platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::None);
}

// The lines are views into `bytes`, which must outlive them. A last line without a line break is
// kept, and a break at the very end adds no empty line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> SplitSourceLines(const std::vector<std::uint8_t>& bytes)
{
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool EndsWithBackslash(std::string_view line) { return !line.empty() && line.back() == '\\'; }

// M( or M1( to M9(, the M not preceded by a letter; the parenthesis is at `at`.
bool IsValueSite(std::string_view line, std::size_t at)
{
    // The length test comes first so that the look behind the M stays inside the line. In "x =
    // M(5)" the parenthesis is at 5 and a space precedes the M, so it counts; in "SUM(5)" the U
    // rules it out.
    if (at >= 2 && line[at - 1] == 'M' && !IsModLetter(line[at - 2]))
        return true;
    return at >= 3 && line[at - 1] >= '1' && line[at - 1] <= '9' && line[at - 2] == 'M' && !IsModLetter(line[at - 3]);
}

// The position after a character literal that opens at `at`, or the line's end when it is
// not closed there.
std::size_t SkipCharacterLiteral(std::string_view line, std::size_t at)
{
    for (std::size_t i = at + 1; i < line.size(); ++i) {
        // A backslash takes the next character with it, so the escaped quote in '\'' does not end
        // the literal.
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '\'')
            return i + 1;
    }
    return line.size();
}

// What the walker is inside of. It carries over from line to line, and a file has to end in Code.
enum class SourceSpan { Code, String, LineComment, BlockComment };

// Walks a source file line by line, passing over strings, character literals and comments,
// and stores the literal of each value site that has a marker on its line.
class ModValSourceWalker {
public:
    // Keeps a reference to the name and iterators into the file's lines, so both must outlive the
    // walker. The marker position and the line number only move forward, so one walker serves one
    // walk.
    ModValSourceWalker(const std::string& name, const ModValFile& file)
        : name_(name), next_(file.lines.begin()), end_(file.lines.end())
    {
    }

    bool Walk(const std::vector<std::string_view>& lines)
    {
        for (const std::string_view line : lines) {
            // Counted before the line is walked, so the first line is 1.
            ++lineNumber_;
            if (!WalkLine(line))
                return false;
        }
        // A span still open after the last line is an error. A line comment gets here only when
        // the last line ended in a backslash.
        switch (span_) {
            case SourceSpan::String:
                return Fail("Error parsing quotes");
            case SourceSpan::LineComment:
                return Fail("Error parsing c++ comment");
            case SourceSpan::BlockComment:
                return Fail("Error parsing c comment");
            case SourceSpan::Code:
                break;
        }
        return true;
    }

private:
    // False means that the error box has already been shown; the caller only has to stop.
    bool WalkLine(std::string_view line)
    {
        if (span_ == SourceSpan::LineComment) {
            // The line before ended in a backslash: this one belongs to the comment.
            if (!EndsWithBackslash(line))
                span_ = SourceSpan::Code;
            return true;
        }
        // These start afresh on each line, so a slash at the end of one line and one at the start
        // of the next make no comment, and a backslash that continues a string does not escape the
        // next line's first character.
        char previous = 0;
        bool escaped = false;
        bool inNumber = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            // What the next character will see as its predecessor; it is set to 0 where this one
            // is used up and must not pair again.
            char remembered = c;
            if (span_ == SourceSpan::String) {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    span_ = SourceSpan::Code;
            } else if (span_ == SourceSpan::BlockComment) {
                if (previous == '*' && c == '/') {
                    span_ = SourceSpan::Code;
                    remembered = 0;  // "*/*" does not open another comment
                }
            } else {
                // A quote inside a number is a digit separator (1'000), elsewhere a character.
                inNumber = IsModDigit(c) ? inNumber || !IsNameChar(previous)
                                         : inNumber && (IsNameChar(c) || c == '.' || c == '\'');
                if (c == '"') {
                    span_ = SourceSpan::String;
                } else if (c == '\'' && !inNumber) {
                    // One less than the position after the literal, because the loop's own step
                    // adds it back. An unclosed literal ends the line this way.
                    i = SkipCharacterLiteral(line, i) - 1;
                    remembered = 0;
                } else if (previous == '/' && c == '/') {
                    span_ = SourceSpan::LineComment;
                    // The rest of the line is comment text; the check after the loop decides
                    // whether the comment reaches the next line.
                    break;
                } else if (previous == '/' && c == '*') {
                    span_ = SourceSpan::BlockComment;
                    remembered = 0;  // "/*/" does not close it
                } else if (c == '(' && IsValueSite(line, i) && !StoreValueSite(line.substr(i + 1))) {
                    return false;
                }
            }
            previous = remembered;
        }
        // A string may run on to the next line only after a backslash, so a missing quote is
        // reported on its own line and does not swallow the code below.
        if (span_ == SourceSpan::String && !EndsWithBackslash(line))
            return Fail("Error parsing quotes");
        if (span_ == SourceSpan::LineComment && !EndsWithBackslash(line))
            span_ = SourceSpan::Code;
        return true;
    }

    // The first value site of a marked line takes the line's marker; later ones find none.
    bool StoreValueSite(std::string_view literal)
    {
        // Passes over markers of earlier lines where no site was found. This works in one sweep
        // because the map is ordered by line and the walker's line number only rises.
        while (next_ != end_ && next_->first < lineNumber_)
            ++next_;
        if (next_ == end_ || next_->first != lineNumber_)
            return true;
        const ModValMarkerEntry entry = (next_++)->second;

        std::string text;
        std::int32_t integer = 0;
        double floating = 0.0;
        // The order matters: the string parser needs an opening quote, and the integer parser
        // gives up at a point or an "f", which leaves "2.5)" and "2f)" to the floating-point
        // parser. "25)" is taken as an integer.
        bool parsed = ParseModString(literal, text);
        if (!parsed) {
            // A string that fails halfway leaves its first part in `text`, which must not reach
            // the record.
            text.clear();
            parsed = ParseModInt(literal, integer);
            if (!parsed) {
                integer = 0;
                parsed = ParseModDouble(literal, floating);
            }
        }
        if (!parsed) {
            ShowReparseError(FormatToString("ERROR in %s on line %d.  Parsing Error.", name_.c_str(), lineNumber_));
            return false;
        }
        ModValRecord* record = ModValRecordOf(entry.marker);
        // All three values are written, so nothing of an earlier reload remains: after a string
        // literal both numbers are 0.
        record->intValue = integer;
        record->floatValue = floating;
        record->stringValue = text;
        record->overridden = 1;
        return true;
    }

    // Returns false in each case, so that a caller can report and stop in one statement.
    bool Fail(const char* what)
    {
        ShowReparseError(FormatToString("ERROR in %s on line %d: %s", name_.c_str(), lineNumber_, what));
        return false;
    }

    const std::string& name_;
    std::map<std::int32_t, ModValMarkerEntry>::const_iterator next_;
    std::map<std::int32_t, ModValMarkerEntry>::const_iterator end_;
    SourceSpan span_ = SourceSpan::Code;
    int lineNumber_ = 0;
};

}  // namespace

// The quote must be the very first character, with no white space before it. On failure `value`
// may hold the part read so far.
bool ParseModString(std::string_view text, std::string& value)
{
    value.clear();
    if (text.empty() || text[0] != '"')
        return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            return true;  // white space after it, and whatever follows, is left alone
        if (c != '\\') {
            value += c;
            continue;
        }
        // A backslash that ends the text has nothing to escape, and the closing quote is missing
        // as well.
        if (++i == text.size())
            return false;
        switch (text[i]) {
            case '"':
                value += '"';
                break;
            case '\\':
                value += '\\';
                break;
            case 'n':
                value += '\n';
                break;
            case 't':
                value += '\t';
                break;
            // Other escapes, such as \r or \x41, are refused rather than copied as they stand.
            default:
                return false;
        }
    }
    return false;
}

// Succeeds only when the closing parenthesis directly follows the digits: "-12)" gives -12 and
// "0x1F)" gives 31, while "12 )" fails. On failure `value` is left as it was.
bool ParseModInt(std::string_view text, std::int32_t& value)
{
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++i;
    // Unsigned arithmetic: a literal beyond 32 bits wraps as the 32-bit value it stands for.
    std::uint32_t magnitude = 0;
    bool hex = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ')') {
            // Negating in unsigned arithmetic also covers the lowest value: "-2147483648)" has a
            // magnitude one beyond the signed range and still comes out right.
            value = static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
            return true;
        }
        // The x counts only at index 1 after a zero digit, so "0x10)" gives 16. In "-0x10)" it
        // stands at index 2 and the parse fails.
        if ((c == 'x' || c == 'X') && i == 1 && magnitude == 0 && !hex) {
            hex = true;
            continue;
        }
        const int digit = hex ? HexDigitValue(c) : (IsModDigit(c) ? c - '0' : -1);
        if (digit < 0)
            return false;
        magnitude = magnitude * (hex ? 16u : 10u) + static_cast<std::uint32_t>(digit);
    }
    return false;
}

// Takes an optional minus, digits, an optional fraction, an optional "f" and then the parenthesis;
// an exponent such as "1e3)" fails. "1.25f)" adds up 1 + 2 * 0.1 + 5 * 0.01. On failure `value` is
// left as it was.
bool ParseModDouble(std::string_view text, double& value)
{
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++i;
    double result = 0.0;
    for (; i < text.size() && IsModDigit(text[i]); ++i)
        result = result * 10.0 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        double weight = 0.1;
        for (++i; i < text.size() && IsModDigit(text[i]); ++i) {
            result += (text[i] - '0') * weight;
            weight *= 0.1;
        }
    }
    if (i < text.size() && text[i] == 'f')
        ++i;
    if (i >= text.size() || text[i] != ')')
        return false;
    value = negative ? -result : result;
    return true;
}

// False when the file cannot be read or the walk meets an error; a box has been shown in both
// cases.
bool ReparseModValFile(const std::string& name, const ModValFile& file)
{
    const std::optional<std::vector<std::uint8_t>> bytes = platform::read_file(name);
    if (!bytes) {
        platform::show_message_box("MODVAL ERROR!", "ERROR: Unable to open " + name + " for reparsing.",
                                   platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Error);
        return false;
    }
    // The lines and the walker live only for this statement, and `bytes`, which the lines point
    // into, outlasts them.
    return ModValSourceWalker(name, file).Walk(SplitSourceLines(*bytes));
}

}  // namespace Lumo
