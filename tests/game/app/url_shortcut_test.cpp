// The internet shortcut reader: the address of the first "URL=" line, and which addresses may
// be opened.
#include "game/base/url_shortcut.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

using tovek::harvora::is_openable_url;
using tovek::harvora::url_of_shortcut;

TEST(UrlShortcut, TheFirstUrlLineGivesTheAddress) {
    // Two answers are kept apart: a URL line with nothing after it gives an empty address, no such
    // line gives no value. The key is matched in either letter case and the blanks around line and
    // address are dropped, but XURL is not the key. In the last row a zero byte inside the address
    // survives: 23 bytes less the 4 of "URL=" leave 19.
    const struct {
        std::string text;
        std::optional<std::string> url;
    } cases[] = {
        {"[InternetShortcut]\r\nURL=https://harvora.example.org/\r\n", "https://harvora.example.org/"},
        {"[InternetShortcut]\r\nURL=\r\n", ""},
        {"[InternetShortcut]\nurl=  https://a.example/x  \n", "https://a.example/x"},
        {"URL=https://first.example\nURL=https://second.example", "https://first.example"},
        {"[InternetShortcut]\r\nIconIndex=0\r\n", std::nullopt},
        {"", std::nullopt},
        {"XURL=https://no.example\n", std::nullopt},
        {"  URL=https://indented.example", "https://indented.example"},
        {std::string("URL=https://a\0b.example", 23), std::string("https://a\0b.example", 19)},
    };
    for (const auto& c : cases) EXPECT_EQ(url_of_shortcut(c.text), c.url) << c.text;
}

// The scheme may be in capitals, but something must follow it, and a space or tab inside spoils
// the address.
TEST(UrlShortcut, OnlyWholeHttpsAddressesMayBeOpened) {
    const struct {
        const char* url;
        bool openable;
    } cases[] = {
        {"https://harvora.example.org/", true}, {"HTTPS://x.example", true}, {"http://x.example", false},
        {"https://", false},                   {"", false},                 {"file:///etc/passwd", false},
        {"https://a b", false},                {"https://a\tb", false},     {"ftp://x", false},
        {"/usr/bin/xterm", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_openable_url(c.url), c.openable) << c.url;
}

TEST(UrlShortcut, AFileIsReadWhole) {
    test_support::TempFolder temp;
    EXPECT_EQ(tovek::harvora::read_url_shortcut(temp.write("play.url", "[InternetShortcut]\r\nURL=https://p.example\r\n")),
              "https://p.example");
    // A file that isn't there gives the same answer as a text without a URL line, not an error.
    EXPECT_EQ(tovek::harvora::read_url_shortcut(temp.file("missing.url")), std::nullopt);
}

}  // namespace
