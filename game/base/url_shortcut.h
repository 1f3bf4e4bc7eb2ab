#pragma once
// Internet shortcut files ("play.url", "website.url"): an "[InternetShortcut]" section with a
// line "URL=<address>". Only the address is read; nothing in the file decides more.
#include <optional>
#include <string>
#include <string_view>

namespace tovek::harvora {

// The address of the first "URL=" line of the text (the key in any case, blanks around the
// address dropped, a CR LF or LF line end), or nothing when no line has one. An empty address
// is returned as the empty text.
std::optional<std::string> url_of_shortcut(std::string_view text);
// The same from a file; nothing when it cannot be read.
std::optional<std::string> read_url_shortcut(const std::string& path);
// Whether the address may be opened: "https://" (any case) and something after it, with no
// blank or control character in it.
bool is_openable_url(std::string_view url);
// Opens the shortcut's address in the browser when it is openable; the file itself never goes
// to a desktop opener. A missing file or an empty address does nothing; a refused address and
// one the system could not open are logged. Whether it was opened.
bool open_url_of_shortcut(const std::string& path);

}  // namespace tovek::harvora
