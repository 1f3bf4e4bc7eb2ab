#pragma once
// Small pieces shared by the game's screens: names crossing between the profile files'
// narrow bytes and the widgets' wide texts through the code page, and the live "dimensions"
// property of a screen group that sizes the screen's root control.
#include <string>

namespace tovek::tandry {
class BasicScreen;
class TandryPropertyHolder;
}  // namespace tovek::tandry

namespace tovek::harvora {

std::wstring widened(const std::string& text);
// A character the code page cannot narrow becomes '?'.
std::string narrowed(const std::wstring& text);

// Reads "dimensions" (default: the root control's background picture size, 800 by 600
// without one) with an updater that resizes the screen's root control.
void bind_screen_dimensions(tandry::TandryPropertyHolder& holder, tandry::BasicScreen& screen);

}  // namespace tovek::harvora
