#pragma once
// A farm digest checked against its golden text in tests/fixtures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace farm_test {

// The digest matches its golden text (HARVORA_UPDATE_GOLDEN=1 rewrites the golden). With
// HARVORA_DIGEST_DIR naming a folder the digest is also written there under the golden's file
// name, so that a script compares the digests of two builds (scripts/clang-check.sh).
inline void expect_golden_digest(const std::string& digest, const std::string& golden_path) {
    const char* update = std::getenv("HARVORA_UPDATE_GOLDEN");
    if (update && std::string(update) == "1")
        std::ofstream(golden_path, std::ios::binary) << digest;
    if (const char* folder = std::getenv("HARVORA_DIGEST_DIR")) {
        const std::string name = golden_path.substr(golden_path.find_last_of('/') + 1);
        std::ofstream out(std::string(folder) + "/" + name, std::ios::binary);
        out << digest;
        EXPECT_TRUE(out.good()) << "cannot write the digest into " << folder;
    }
    std::ifstream file(golden_path, std::ios::binary);
    ASSERT_TRUE(file) << "cannot read " << golden_path << " (HARVORA_UPDATE_GOLDEN=1 writes it)";
    std::ostringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(digest, golden.str());
}

}  // namespace farm_test
