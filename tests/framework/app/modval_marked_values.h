#pragma once
// Tuning values marked for the developer reload (modval_marked_values.cpp).
#include <utility>

namespace modval_sample {

int Speed();
double Gravity();
float Friction();
const char* Greeting();
unsigned Mask();
// Two marked values on one source line.
std::pair<int, int> OneLine();

}  // namespace modval_sample
