#pragma once
// V20, the budget: main.pak and xml.pak take at most the stated number of bytes together, so
// the download and the installed game stay small. An archive that is missing is V1's finding.
#include <cstdint>
#include <string>

#include "tools/contentcheck/findings.h"

namespace harvora::tools {

// The sample game's budget for its two archives: 20 MB.
constexpr std::uint64_t kArchiveBudgetBytes = 20'000'000;

void CheckArchiveBudget(const std::string& gameFolder, std::uint64_t budgetBytes, Findings& findings);

}  // namespace harvora::tools
