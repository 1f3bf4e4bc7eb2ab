/*
 * Reads the text that sets log levels per channel and applies it to a LogLevelTable. FilterReader
 * cuts the stream into tokens with one character of look-ahead, and apply_log_filter() walks them
 * once, keeping the current section and the previous token, so a level takes effect as soon as it
 * is read and the order of the text matters. read_log_filter_file() opens the process's file and
 * runs this on the shared table with log_lock() held.
 */
#include "foundation/log_filter.h"

#include <climits>
#include <cstdint>

#include "foundation/exception.h"
#include "foundation/file.h"
#include "foundation/file_buf.h"
#include "foundation/path.h"
#include "foundation/writable_location.h"

namespace tovek {

namespace {

using Traits = std::char_traits<char>;

bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

enum class TokenType { End, Directive, Comment, Unknown, Section, KindSelector, Level };

struct Token {
    TokenType type = TokenType::Unknown;
    std::string text;  // section name, or the level value text ("+*", "-12", "*")
    int kind = 0;      // for kind selectors

    Token() = default;
    explicit Token(TokenType t, std::string value = {}, int k = 0) : type(t), text(std::move(value)), kind(k) {}
};

class FilterReader {
public:
    explicit FilterReader(std::istream& in) : in_(in) {}

    Token next() {
        skip_blanks();
        token_line_ = line_;
        const int c = get();
        if (c == Traits::eof()) return Token(TokenType::End);
        switch (c) {
        case '#':
            // "#name", blanks, and the rest of the line.
            skip_rest_of_line();
            return Token(TokenType::Directive);
        case ';':
            skip_rest_of_line();
            return Token(TokenType::Comment);
        case '/':
            if (peek() == '/') {
                skip_rest_of_line();
                return Token(TokenType::Comment);
            }
            get();
            return Token(TokenType::Unknown);
        case '[':
            return Token(TokenType::Section, section_name());
        case 'e':
        case 'w':
        case 'i':
            while (is_letter(peek())) get();
            return Token(TokenType::KindSelector, {}, c == 'e' ? log_error : c == 'w' ? log_warning : log_info);
        case '*':
            return Token(TokenType::Level, "+*");
        case '=':
            return Token(TokenType::Level, value_after_equals());
        case '+':
        case '-':
            skip_blanks();
            // "+=" and "-=" are reserved and have no meaning yet: the reading ends there, with
            // the tokens before them applied.
            if (peek() == '=') throw_exception("NOT IMPLEMENTED");
            return Token(TokenType::Level, value_after_sign(static_cast<char>(c)));
        default:
            return Token(TokenType::Unknown);
        }
    }

    // The line (from 1) where the token last read began.
    int token_line() const { return token_line_; }

private:
    int peek() { return in_.peek(); }
    // Characters are consumed only through here, since this is where the lines are counted.
    int get() {
        const int c = in_.get();
        if (c == '\n') ++line_;
        return c;
    }

    void skip_blanks() {
        while (is_blank(peek())) get();
    }

    void skip_rest_of_line() {
        for (int c = get(); c != Traits::eof() && c != '\n'; c = get()) {
        }
    }

    static char unescape(int c) {
        switch (c) {
        case 'a': return '\a';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'v': return '\v';
        default: return static_cast<char>(c);
        }
    }

    // Reads up to the terminator (or an unescaped ']'), which is consumed.
    std::string name_until(int terminator) {
        // A ']' inside a name must be escaped even within quotes: "a\]b" gives a]b. The end of
        // input also ends the name, which is kept as read so far.
        std::string name;
        for (int c = get(); c != Traits::eof() && c != terminator && c != ']'; c = get()) {
            if (c == '\\') {
                const int escaped = get();
                if (escaped == Traits::eof()) break;
                name += unescape(escaped);
            } else {
                name += static_cast<char>(c);
            }
        }
        return name;
    }

    std::string section_name() {
        skip_blanks();
        const int quote = peek();
        if (quote == '"' || quote == '\'') {
            get();
            std::string name = name_until(quote);
            skip_blanks();
            get();  // the closing bracket, not checked
            return name;
        }
        // Blanks before the closing bracket stay part of an unquoted name: "[io ]" names "io ".
        return name_until(']');
    }

    std::string value_after_equals() {
        skip_blanks();
        std::string sign;
        if (peek() == '+' || peek() == '-') sign = static_cast<char>(get());
        return value_body(sign);
    }

    std::string value_after_sign(char sign) { return value_body(std::string(1, sign)); }

    // Without a number the sign decides: "+" gives "+*", "-" gives "-*", and a bare "=" gives "*",
    // which level_number() turns into 0. Blanks, line ends included, may stand between sign and
    // number, so "- 12" becomes "-12".
    std::string value_body(const std::string& sign) {
        skip_blanks();
        if (peek() == '*') {
            get();
            return sign == "-" ? "-*" : "+*";
        }
        if (is_digit(peek())) {
            std::string value = sign;
            while (is_digit(peek())) value += static_cast<char>(get());
            return value;
        }
        return sign + "*";
    }

    std::istream& in_;
    int line_ = 1;
    int token_line_ = 1;
};

// The number of a level value. Values beyond 32 bits saturate to +-2147483647.
int level_number(const std::string& value) {
    if (value.size() == 2 && value[1] == '*') return value[0] == '-' ? -INT_MAX : INT_MAX;
    std::size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    std::int64_t number = 0;
    for (; i < value.size() && is_digit(value[i]); ++i) {
        number = number * 10 + (value[i] - '0');
        // Checked after each digit, so the 64-bit number cannot overflow however long the text is.
        // The bound is the same for both signs, which lets apply_level() negate the result without
        // overflow.
        if (number > INT_MAX) {
            number = INT_MAX;
            break;
        }
    }
    return static_cast<int>(negative ? -number : number);
}

// A positive d opens: 5 lifts a limit of 2 to 5 and leaves a limit of 9 alone. A negative d closes
// from that level up: -3 cuts the limit to at most 2, as lower_levels() subtracts 1. Zero makes
// the limit exactly 0, first cut to at most -1 and then raised. "-*" arrives as -INT_MAX and cuts
// the limit to at most -1, which closes level 0 and above.
void apply_level(LogLevels& levels, int kinds, int d) {
    if (d > 0) {
        levels.raise_levels(kinds, d);
    } else if (d == 0) {
        levels.lower_levels(kinds, 0);
        levels.raise_levels(kinds, 0);
    } else if (d != -INT_MAX) {
        levels.lower_levels(kinds, -d);
    } else {
        levels.lower_levels(kinds, 0);
    }
}

}  // namespace

void apply_log_filter(std::istream& in, LogLevelTable& table, int* line) {
    FilterReader reader(in);
    // The line where the reading ended, however it ended.
    struct LineTold {
        const FilterReader& reader;
        int* line;
        ~LineTold() {
            if (line) *line = reader.token_line();
        }
    } told{reader, line};
    std::string section;
    Token previous;  // none yet: selects all kinds
    for (Token token = reader.next(); token.type != TokenType::End; token = reader.next()) {
        switch (token.type) {
        case TokenType::Comment:
            continue;  // not a previous token
        case TokenType::Section:
            section = token.text;
            // Naming a channel is enough to make its entry, a copy of the default record at this
            // moment. "!" and "*" are records the table has from the start.
            if (section != "!" && section != "*") table.find_or_create_levels(section);
            break;
        case TokenType::Level: {
            // A selector holds for one level only, as that level then becomes the previous token:
            // "e+3 -5" applies +3 to errors alone and -5 to all three kinds.
            const int kinds = previous.type == TokenType::KindSelector ? log_kind_bit(previous.kind)
                                                                       : all_log_kinds;
            apply_level(table.find_or_create_levels(section), kinds, level_number(token.text));
            // This overwrites what earlier sections set for their channels: after "[a] -* [*] +5"
            // the entry of a equals the default record. Settings meant to differ from the default
            // must follow it.
            if (section == "*") table.copy_default_to_entries();
            break;
        }
        default:
            // A directive or an unknown token still becomes the previous one, so it cancels a
            // selector before it.
            break;
        }
        previous = token;
    }
}

std::string log_filter_file_name() { return module_name_with_suffix(".log.ini"); }

void read_log_filter_file(LogFilterPlace* place) {
    LogSuspension suspended;  // opening files logs on "tovek.io"
    io::File file;
    if (!open_in_writable_location(file, log_filter_file_name(), io::mode_in)) return;
    // Stored before the reading, so the caller knows the file even when the reading throws.
    if (place) place->file = file.path();
    io::FileBuf buffer(file.descriptor(), io::mode_in);
    std::istream in(&buffer);
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    apply_log_filter(in, log_level_table(), place ? &place->line : nullptr);
}

}  // namespace tovek
