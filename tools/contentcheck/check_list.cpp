/*
 * Turns the table reader's exception into a finding, so a caller that gets nothing back can simply
 * stop, as the fault is already reported.
 */
#include "tools/contentcheck/check_list.h"

namespace harvora::tools {

std::optional<std::vector<TableLine>> ReadCheckList(const std::string& path, const TableFormat& format, const std::string& check,
                                                    const std::string& id, Findings& findings) {
    try {
        return ReadTable(path, format);
    } catch (const TableError& error) {
        findings.Add(error.file(), error.line(), check, id, error.text());
        return std::nullopt;
    }
}

}  // namespace harvora::tools
