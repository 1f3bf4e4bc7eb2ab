// Settings the program entry fixes at start-up, before any skin or screen exists: the
// language, the data folder, whether resources load on first use, and the screen size. They
// sit below the skins and paths that read them.
#pragma once

#include <string>

#include "foundation/math_types.h"

namespace tovek::tandry {

void set_language(const std::string& language);
const std::string& language();
// "data/" unless set; a "/" is appended unless the folder ends in "/" or "\".
void set_data_folder(const std::string& folder);
const std::string& data_folder();
// While set, resources load on first use instead of by group.
void set_load_on_demand(bool on);
bool load_on_demand();
void set_screen_dimensions(int width, int height);
math::Dimensions2I screen_dimensions();

}  // namespace tovek::tandry
