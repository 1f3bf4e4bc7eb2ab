/*
 * Gives each key and mouse button a one-byte code, and computes the codes that lie in unbroken
 * runs. Letters, digits, function keys and numeric pad digits are named only at some points of
 * their run; letter(), digit(), function_key() and numpad() reach the others. These helpers do not
 * check their argument, so a value outside the run gives the code of some other key or of none
 * listed here.
 */
#pragma once
// Virtual-key codes carried in wParam of key messages: the numbering the framework and the
// game test against ("key 13", "key 17"), independent of the keyboard layout for the
// non-character keys. Letters and digits use their upper-case ASCII codes.
#include <cstdint>

namespace platform::vk {

// Mouse buttons share the numbering with the keys. Cancel sits between them, so MButton is not
// RButton + 1.
inline constexpr std::uint8_t LButton = 0x01;
inline constexpr std::uint8_t RButton = 0x02;
inline constexpr std::uint8_t Cancel = 0x03;
inline constexpr std::uint8_t MButton = 0x04;
inline constexpr std::uint8_t Back = 0x08;
inline constexpr std::uint8_t Tab = 0x09;
inline constexpr std::uint8_t Clear = 0x0C;
// 13 in decimal, the "key 13" of the program's tests; Control below is 17.
inline constexpr std::uint8_t Return = 0x0D;
// Shift, Control and Menu do not tell the side; the codes from LShift to RMenu do.
inline constexpr std::uint8_t Shift = 0x10;
inline constexpr std::uint8_t Control = 0x11;
inline constexpr std::uint8_t Menu = 0x12;  // Alt
inline constexpr std::uint8_t Pause = 0x13;
inline constexpr std::uint8_t Capital = 0x14;  // Caps Lock
inline constexpr std::uint8_t Escape = 0x1B;
inline constexpr std::uint8_t Space = 0x20;
inline constexpr std::uint8_t Prior = 0x21;  // Page Up
inline constexpr std::uint8_t Next = 0x22;   // Page Down
inline constexpr std::uint8_t End = 0x23;
inline constexpr std::uint8_t Home = 0x24;
// The four arrows are consecutive in the order left, up, right, down, so code - Left gives 0 to 3.
inline constexpr std::uint8_t Left = 0x25;
inline constexpr std::uint8_t Up = 0x26;
inline constexpr std::uint8_t Right = 0x27;
inline constexpr std::uint8_t Down = 0x28;
inline constexpr std::uint8_t Select = 0x29;
inline constexpr std::uint8_t Print = 0x2A;
inline constexpr std::uint8_t Execute = 0x2B;
inline constexpr std::uint8_t Snapshot = 0x2C;  // Print Screen
inline constexpr std::uint8_t Insert = 0x2D;
inline constexpr std::uint8_t Delete = 0x2E;
inline constexpr std::uint8_t Help = 0x2F;
inline constexpr std::uint8_t Key0 = 0x30;  // '0' .. '9' are 0x30 .. 0x39
inline constexpr std::uint8_t Key9 = 0x39;
inline constexpr std::uint8_t A = 0x41;  // 'A' .. 'Z' are 0x41 .. 0x5A
inline constexpr std::uint8_t Z = 0x5A;
inline constexpr std::uint8_t LWin = 0x5B;
inline constexpr std::uint8_t RWin = 0x5C;
inline constexpr std::uint8_t Apps = 0x5D;
// Digits on the numeric pad differ from those of the main row: 5 is 0x65 here and 0x35 there, so
// code that accepts either must test both.
inline constexpr std::uint8_t Numpad0 = 0x60;  // Numpad0 .. Numpad9 are 0x60 .. 0x69
inline constexpr std::uint8_t Numpad9 = 0x69;
inline constexpr std::uint8_t Multiply = 0x6A;
inline constexpr std::uint8_t Add = 0x6B;
inline constexpr std::uint8_t Separator = 0x6C;
inline constexpr std::uint8_t Subtract = 0x6D;
inline constexpr std::uint8_t Decimal = 0x6E;
inline constexpr std::uint8_t Divide = 0x6F;
inline constexpr std::uint8_t F1 = 0x70;  // F1 .. F24 are 0x70 .. 0x87
inline constexpr std::uint8_t F2 = 0x71;
inline constexpr std::uint8_t F3 = 0x72;
inline constexpr std::uint8_t F4 = 0x73;
inline constexpr std::uint8_t F5 = 0x74;
inline constexpr std::uint8_t F6 = 0x75;
inline constexpr std::uint8_t F7 = 0x76;
inline constexpr std::uint8_t F8 = 0x77;
inline constexpr std::uint8_t F9 = 0x78;
inline constexpr std::uint8_t F10 = 0x79;
inline constexpr std::uint8_t F11 = 0x7A;
inline constexpr std::uint8_t F12 = 0x7B;
// F13 to F23 have no constant; function_key() gives them.
inline constexpr std::uint8_t F24 = 0x87;
inline constexpr std::uint8_t NumLock = 0x90;
inline constexpr std::uint8_t Scroll = 0x91;
// Each pair is left first, then right: LShift + 1 is RShift, and likewise for Control and Menu.
inline constexpr std::uint8_t LShift = 0xA0;
inline constexpr std::uint8_t RShift = 0xA1;
inline constexpr std::uint8_t LControl = 0xA2;
inline constexpr std::uint8_t RControl = 0xA3;
inline constexpr std::uint8_t LMenu = 0xA4;
inline constexpr std::uint8_t RMenu = 0xA5;
inline constexpr std::uint8_t Oem1 = 0xBA;       // ';:' on a US keyboard
inline constexpr std::uint8_t OemPlus = 0xBB;    // '=+'
inline constexpr std::uint8_t OemComma = 0xBC;   // ',<'
inline constexpr std::uint8_t OemMinus = 0xBD;   // '-_'
inline constexpr std::uint8_t OemPeriod = 0xBE;  // '.>'
inline constexpr std::uint8_t Oem2 = 0xBF;       // '/?'
inline constexpr std::uint8_t Oem3 = 0xC0;       // '`~'
inline constexpr std::uint8_t Oem4 = 0xDB;       // '[{'
inline constexpr std::uint8_t Oem5 = 0xDC;       // '\|'
inline constexpr std::uint8_t Oem6 = 0xDD;       // ']}'
inline constexpr std::uint8_t Oem7 = 0xDE;       // ''"'
inline constexpr std::uint8_t Oem102 = 0xE2;     // the extra key beside left Shift

// letter('Q') is 0x51. The argument must be upper case: letter('a') would be 0x61, the code of
// numpad(1).
constexpr std::uint8_t letter(char upper) { return static_cast<std::uint8_t>(upper); }
// digit(7) is 0x37. It takes the number 7, not the character '7'.
constexpr std::uint8_t digit(int d) { return static_cast<std::uint8_t>(Key0 + d); }
// Counts from 1, hence the - 1: function_key(13) is 0x70 + 12 = 0x7C, while 0 would give 0x6F,
// which is Divide.
constexpr std::uint8_t function_key(int n) { return static_cast<std::uint8_t>(F1 + n - 1); }  // n = 1 .. 24
// numpad(5) is 0x65; 10 would already give 0x6A, which is Multiply.
constexpr std::uint8_t numpad(int d) { return static_cast<std::uint8_t>(Numpad0 + d); }

}  // namespace platform::vk
