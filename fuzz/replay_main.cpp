// Replays fuzz inputs without libFuzzer: `fuzz_replay <target> <file or folder>...` feeds
// every file named on the command line, and every file inside every folder named on it, once
// to the named target.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "fuzz/replay_targets.h"

namespace {

using TestOneInput = int (*)(const std::uint8_t* data, std::size_t size);

TestOneInput find_target(std::string_view name) {
    for (const fuzz_replay::Target& target : fuzz_replay::kTargets)
        if (target.name == name) return target.test_one_input;
    return nullptr;
}

bool replay_file(TestOneInput test_one_input, const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy of exactly the input's size so that reads past the end are caught by the sanitizers.
    std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
    test_one_input(input.empty() ? nullptr : input.data(), input.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const TestOneInput test_one_input = argc > 1 ? find_target(argv[1]) : nullptr;
    if (!test_one_input) {
        std::fprintf(stderr, "usage: %s <target> <file or folder>...\ntargets:", argv[0]);
        for (const fuzz_replay::Target& target : fuzz_replay::kTargets)
            std::fprintf(stderr, " %.*s", static_cast<int>(target.name.size()), target.name.data());
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::size_t replayed = 0;
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path arg(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg, ec))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                ok = replay_file(test_one_input, file) && ok;
                ++replayed;
            }
        } else {
            ok = replay_file(test_one_input, arg) && ok;
            ++replayed;
        }
    }
    std::printf("replayed %zu inputs\n", replayed);
    if (replayed == 0) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }
    return ok ? 0 : 1;
}
