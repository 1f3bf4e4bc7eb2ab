#pragma once
// The lists that tell the checks what to look for (required.txt, images.tsv), read with the
// content tools' table reader.
#include <optional>
#include <string>
#include <vector>

#include "tools/contentcheck/findings.h"
#include "tools/table_reader/table_reader.h"

namespace harvora::tools {

// The list's lines; nothing when it cannot be read or has a bad line, which is then a finding
// of the check at the list's file and line, about the id.
std::optional<std::vector<TableLine>> ReadCheckList(const std::string& path, const TableFormat& format, const std::string& check,
                                                    const std::string& id, Findings& findings);

}  // namespace harvora::tools
