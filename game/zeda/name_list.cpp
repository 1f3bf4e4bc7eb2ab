/*
 * Cuts a text at each ';' and keeps the trimmed pieces that are not blank, in order and with
 * duplicates.
 */
#include "game/zeda/name_list.h"

namespace tovek::harvora {

std::vector<std::string> split_names(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    std::vector<std::string> names;
    std::size_t start = 0;
    // With "a;" the second round starts at 2, the text's size, finds an empty piece and moves
    // start to 3, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view name = text.substr(start, end - start);
        const std::size_t first = name.find_first_not_of(blanks);
        if (first != std::string_view::npos) {
            name = name.substr(first, name.find_last_not_of(blanks) - first + 1);
            names.emplace_back(name);
        }
        start = end + 1;
    }
    return names;
}

}  // namespace tovek::harvora
