/*
 * Finds the address in an Internet shortcut's text and hands it to the system if it passes a
 * strict test. open_url_of_shortcut runs the whole path: the file is read, its lines are searched
 * for the key, the address is checked by is_openable_url and only then opened.
 */
#include "game/base/url_shortcut.h"

#include <algorithm>
#include <ostream>

#include "foundation/log.h"
#include "platform/files.h"
#include "platform/shell.h"

namespace tovek::harvora {

namespace {

bool is_blank_in_line(char c) { return c == ' ' || c == '\t' || c == '\r'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The size is tested first because std::equal reads as many characters of the text as the prefix
// has.
bool starts_with_folded(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) { return lower(a) == lower(b); });
}

std::string_view line_trimmed(std::string_view text) {
    while (!text.empty() && is_blank_in_line(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank_in_line(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<std::string> url_of_shortcut(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = line_trimmed(text.substr(0, end));
        // The line is cut off before it is tested, so the loop always moves on; a last line
        // without a line end takes the rest of the text.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A line "Url= abc" ending in CR gives "abc". The first such line decides, even when its
        // address is empty.
        if (starts_with_folded(line, "url=")) return std::string(line_trimmed(line.substr(4)));
    }
    return std::nullopt;
}

std::optional<std::string> read_url_shortcut(const std::string& path) {
    const std::optional<std::vector<std::uint8_t>> bytes = platform::read_file(path);
    if (!bytes) return std::nullopt;
    return url_of_shortcut(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool is_openable_url(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    // The scheme alone is refused, as the size must be greater. Without the cast, bytes above 127
    // would be negative where char is signed and count as control characters.
    return url.size() > scheme.size() && starts_with_folded(url, scheme) &&
           std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 32 || c == 127; });
}

bool open_url_of_shortcut(const std::string& path) {
    if (!platform::exists(path)) return false;
    const std::optional<std::string> url = read_url_shortcut(path);
    if (!url || url->empty()) return false;
    if (!is_openable_url(*url)) {
        warning_log.default_stream() << "'" << path << "' names '" << *url << "', which is not opened (https only)"
                                     << std::endl;
        return false;
    }
    if (platform::open_url(*url)) return true;
    error_log.default_stream() << "'" << *url << "' could not be opened" << std::endl;
    return false;
}

}  // namespace tovek::harvora
