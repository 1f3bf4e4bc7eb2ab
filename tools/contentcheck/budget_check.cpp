/*
 * Adds up the sizes of the two archives on disk and reports one finding when the sum is too large.
 */
#include "tools/contentcheck/budget_check.h"

#include <optional>

#include "platform/files.h"

namespace harvora::tools {

void CheckArchiveBudget(const std::string& gameFolder, std::uint64_t budgetBytes, Findings& findings) {
    std::uint64_t total = 0;
    for (const char* archive : {"main.pak", "xml.pak"})
        if (const std::optional<platform::FileInfo> info = platform::file_info(gameFolder + "/" + archive)) total += info->size;
    // The budget itself is still allowed: with 20000000 bytes, a sum of 20000000 passes and
    // 20000001 is a finding.
    if (total > budgetBytes)
        findings.Add("main.pak", 0, "V20", "main.pak, xml.pak",
                     "the archives take " + std::to_string(total) + " bytes together, over the budget of " +
                         std::to_string(budgetBytes) + " bytes");
}

}  // namespace harvora::tools
