// Fuzz target for the internet shortcut reader ("play.url", "website.url"): the input is the
// file's text. An address read is one line without blanks at its ends, and an address that may
// be opened is an https address without blanks or control characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/base/url_shortcut.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> url = tovek::harvora::url_of_shortcut(text);
    if (!url) return 0;
    if (url->size() > size || url->find('\n') != std::string::npos) std::abort();
    if (!url->empty() && (url->front() == ' ' || url->back() == ' ' || url->back() == '\r')) std::abort();
    if (tovek::harvora::is_openable_url(*url)) {
        if (url->size() <= 8) std::abort();
        for (char c : *url)
            if (static_cast<unsigned char>(c) <= 32 || c == 127) std::abort();
    }
    return 0;
}
