#pragma once
// What a click would do, shown by the mouse cursor. Every kind has a picture name under
// "data/cursors/" and the framework cursor that stands for it when the game's own pictures
// are off.
#include <string>

namespace tovek::harvora {

enum CursorKind : int {
    cursor_none = 0,
    cursor_normal = 1,
    cursor_gather_product = 2,
    cursor_select = 3,
    cursor_select_helper = 4,
    cursor_pour = 5,
    cursor_attack = 6,
    cursor_buy = 7,
    cursor_sell = 8,
    cursor_talk = 9,
};

// The framework's cursor numbers the kinds use (LumoAppBase::SetCursor).
inline constexpr int framework_cursor_arrow = 0;
inline constexpr int framework_cursor_hand = 1;
inline constexpr int framework_cursor_size_all = 5;
inline constexpr int framework_cursor_wait = 10;
inline constexpr int framework_cursor_none = 11;

// "normal", "gather_product", ... "talk" for kinds 1 to 9; empty for 0 and any other value.
std::string cursor_kind_name(CursorKind kind);
// The framework cursor of the kind: 0 arrow for 1, 10 wait for 5, 5 size-all for 6, 1 hand for
// the other kinds of 2 to 9, 11 (no cursor) for 0 and any other value.
int cursor_kind_framework_cursor(CursorKind kind);

}  // namespace tovek::harvora
