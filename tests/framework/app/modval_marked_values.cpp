// Tuning values marked for the developer reload. The reload tests copy this file into a folder
// of their own, edit the literals of the copy and reload: the markers name the file
// "modval_marked_values.cpp" (the build defines LUMO_MODVAL_FILE), relative to the working
// folder, so the copy is the file re-parsed.
#include "tests/framework/app/modval_marked_values.h"

#include "framework/app/devtools/ModValue.h"

namespace modval_sample {

int Speed() { return M(12); }

double Gravity() { return M(9.5); }

float Friction() { return M(0.25f); }

const char* Greeting() { return M("hello"); }

unsigned Mask() { return M(0x10); }

std::pair<int, int> OneLine() { return {M(1), M(2)}; }

}  // namespace modval_sample
