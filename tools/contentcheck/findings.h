#pragma once
// What a content check found: each finding names the file, the line (0: the file as a whole),
// the check and the id it is about, as "file:line: V<n> <id>: text".
#include <string>
#include <vector>

namespace harvora::tools {

struct Finding {
    std::string file;
    int line = 0;
    std::string check;  // "V1", "V2", ...
    std::string id;
    std::string text;

    std::string Message() const;
};

class Findings {
public:
    void Add(std::string file, int line, std::string check, std::string id, std::string text);
    const std::vector<Finding>& All() const { return all_; }
    bool Empty() const { return all_.empty(); }

private:
    std::vector<Finding> all_;
};

}  // namespace harvora::tools
