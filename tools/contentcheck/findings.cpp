/*
 * Turns a finding into its one-line text and keeps findings in the order added.
 */
#include "tools/contentcheck/findings.h"

namespace harvora::tools {

std::string Finding::Message() const {
    std::string where = line > 0 ? file + ":" + std::to_string(line) : file;
    return where + ": " + check + " " + id + ": " + text;
}

void Findings::Add(std::string file, int line, std::string check, std::string id, std::string text) {
    all_.push_back({std::move(file), line, std::move(check), std::move(id), std::move(text)});
}

}  // namespace harvora::tools
