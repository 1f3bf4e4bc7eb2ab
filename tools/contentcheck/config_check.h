#pragma once
// V16, the shipped configuration: the application file's 7 keys and the user file's 7 keys are
// present and convert as the program reads them; the step is 0.01 s, cheats are off and the
// acceleration option is off.
#include <string>

#include "tools/contentcheck/findings.h"

namespace harvora::tools {

void CheckConfiguration(const std::string& gameFolder, Findings& findings);

}  // namespace harvora::tools
