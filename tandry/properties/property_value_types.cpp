/*
 * Turns colours into text and back, and passes font names to a lookup function kept in the library
 * state in use. The colour readers share one integer list parser and one list conversion, and
 * differ in which list lengths they accept and in what they do with the rest. Both read functions
 * leave the caller's value untouched when they return false.
 */
#include "tandry/properties/property_value_types.h"

#include <vector>

#include "foundation/helpers.h"
#include "tandry/base/library_state.h"

namespace tovek::properties {

namespace {

struct InstalledFontLookup {
    FontLookup lookup;
};

FontLookup& font_lookup() { return tandry::LibraryState::in_use().part<InstalledFontLookup>().lookup; }

// The list must hold at least three numbers, which callers check first. Numbers after the fourth
// are ignored.
Lumo::Color color_of(const std::vector<std::int32_t>& list) {
    return list.size() >= 4 ? Lumo::Color(list[0], list[1], list[2], list[3]) : Lumo::Color(list[0], list[1], list[2]);
}

}  // namespace

std::string color_to_string(const Lumo::Color& color) {
    return std::to_string(color.red) + "; " + std::to_string(color.green) + "; " + std::to_string(color.blue) + "; " +
           std::to_string(color.alpha);
}

Lumo::Color parse_color(std::string_view text) {
    std::vector<std::int32_t> list;
    parse_int_list(list, text);
    return list.size() >= 3 ? color_of(list) : Lumo::Color(0, 0, 0, 255);
}

void set_font_lookup(FontLookup lookup) { font_lookup() = std::move(lookup); }

// An empty lookup must not be called, as an empty std::function throws; this test turns that case
// into null.
Lumo::Font* find_font(const std::string& name) { return font_lookup() ? font_lookup()(name) : nullptr; }

bool ValueText<Lumo::Color>::read(const std::string& text, Lumo::Color& value) {
    std::vector<std::int32_t> list;
    parse_int_list(list, text);
    // Five numbers are refused here, while SetterText accepts them and uses the first four.
    if (list.size() != 3 && list.size() != 4) return false;
    value = color_of(list);
    return true;
}

bool SetterText<Lumo::Color>::read(const std::string& text, Lumo::Color& value) {
    std::vector<std::int32_t> list;
    parse_int_list(list, text);
    if (list.size() < 3) return false;
    value = color_of(list);
    return true;
}

}  // namespace tovek::properties
