/*
 * Maps each cursor kind to a picture name and a framework cursor through one table, which both
 * public functions read through the same checked lookup.
 */
#include "game/base/cursor_kinds.h"

#include <array>

namespace tovek::harvora {

namespace {

struct KindEntry {
    const char* name;
    int framework_cursor;
};

// The rows are found by position, so their order must follow the enum: cursor_pour is 5 and finds
// the sixth row, "pour" with the wait cursor.
constexpr std::array<KindEntry, 10> kind_table{{
    {"", framework_cursor_none},
    {"normal", framework_cursor_arrow},
    {"gather_product", framework_cursor_hand},
    {"select", framework_cursor_hand},
    {"select_helper", framework_cursor_hand},
    {"pour", framework_cursor_wait},
    {"attack", framework_cursor_size_all},
    {"buy", framework_cursor_hand},
    {"sell", framework_cursor_hand},
    {"talk", framework_cursor_hand},
}};

// A value outside the table, such as -1 or 10, gets row 0, with its empty name and no cursor.
const KindEntry& kind_entry(int kind) {
    return kind >= 0 && kind < static_cast<int>(kind_table.size()) ? kind_table[static_cast<std::size_t>(kind)]
                                                                   : kind_table[0];
}

}  // namespace

std::string cursor_kind_name(CursorKind kind) { return kind_entry(kind).name; }
int cursor_kind_framework_cursor(CursorKind kind) { return kind_entry(kind).framework_cursor; }

}  // namespace tovek::harvora
