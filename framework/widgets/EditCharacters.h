#pragma once
// The characters that Ctrl and a letter type, which the text widgets act on.
namespace Lumo {

constexpr wchar_t kCharSelectAll = 1;  // Ctrl+A
constexpr wchar_t kCharCopy = 3;       // Ctrl+C
constexpr wchar_t kCharCut = 24;       // Ctrl+X
constexpr wchar_t kCharPaste = 22;     // Ctrl+V
constexpr wchar_t kCharUndo = 26;      // Ctrl+Z

}  // namespace Lumo
