// Fuzz target for the log filter file's reader: the input is the text of a filter file,
// applied to tables of the target's own. Whatever the bytes, the reader goes to the end of the
// text (or to a reserved "+=" or "-=", where it ends), and the text's effect is settled:
// applying it a second time changes no level record.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/log_levels.h"
#include "foundation/exception.h"
#include "foundation/log_filter.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "log filter invariant broken: %s\n", what);
        std::abort();
    }
}

// Applies the text and checks that the reader took all of it, unless it met a reserved "+=" or
// "-=", where the reading ends with the tokens before it applied.
void Apply(const std::string& text, tovek::LogLevelTable& table) {
    std::istringstream in(text);
    try {
        tovek::apply_log_filter(in, table);
    } catch (const tovek::Exception& reserved) {
        Check(std::string_view(reserved.what()).find("NOT IMPLEMENTED") != std::string_view::npos,
              "only a reserved token ends the reading early");
        return;
    }
    Check(in.peek() == std::char_traits<char>::eof(), "the reader goes to the end of the text");
}

bool SameLimits(const tovek::LogLevels* a, const tovek::LogLevels* b) {
    if ((a == nullptr) != (b == nullptr)) return false;
    if (!a) return true;
    for (int kind = tovek::log_error; kind <= tovek::log_info; ++kind)
        if (a->limit(kind) != b->limit(kind)) return false;
    return a->suspend_count() == b->suspend_count();
}

// Channel names the text seems to select: what stands between '[' and the next ']', as
// written (quotes and escapes included, so some are misspelt on purpose), and a few fixed ones.
std::vector<std::string> NamedChannels(std::string_view text) {
    std::vector<std::string> names = {"", "tovek", "tovek.io", "Lumo", "!", "*"};
    for (std::size_t open = text.find('['); open != std::string_view::npos && names.size() < 40;
         open = text.find('[', open + 1)) {
        const std::size_t close = text.find(']', open + 1);
        names.emplace_back(text.substr(open + 1, close == std::string_view::npos ? std::string_view::npos
                                                                                 : close - open - 1));
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    tovek::LogLevelTable once;
    Apply(text, once);
    tovek::LogLevelTable twice;
    Apply(text, twice);
    Apply(text, twice);

    Check(SameLimits(&once.global_levels(), &twice.global_levels()), "the global record is settled");
    Check(SameLimits(&once.default_levels(), &twice.default_levels()), "the default record is settled");
    for (const std::string& name : NamedChannels(text)) {
        Check(SameLimits(once.find_levels(name), twice.find_levels(name)), "a channel's record is settled");
        for (int kind = tovek::log_error; kind <= tovek::log_info; ++kind) {
            for (int level : {INT_MIN, -1, 0, 1, INT_MAX}) {
                Check(once.allows_name(name, kind, level) == twice.allows_name(name, kind, level),
                      "a channel lets the same messages through");
            }
        }
    }
    return 0;
}
