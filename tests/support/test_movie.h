#pragma once
// Ogg Theora movies of any size and rate, made by the content's movie tool `testmovie`
// (tools/moviegen), whose path the test program is built with as HARVORA_TESTMOVIE.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace test_movie {

struct MovieShape {
    int width = 64;  // multiples of 16
    int height = 64;
    std::uint32_t rate_numerator = 12;
    std::uint32_t rate_denominator = 1;
    int coded = 1;  // frames of a moving pattern
    int empty = 0;  // frames that show the last coded one again
};

#ifdef HARVORA_TESTMOVIE
// Writes the movie to path; false when the tool failed.
inline bool make_movie(const std::string& path, const MovieShape& shape) {
    std::vector<std::string> words{HARVORA_TESTMOVIE,
                                   std::to_string(shape.width),
                                   std::to_string(shape.height),
                                   std::to_string(shape.rate_numerator),
                                   std::to_string(shape.rate_denominator),
                                   std::to_string(shape.coded),
                                   std::to_string(shape.empty),
                                   path};
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, HARVORA_TESTMOVIE, nullptr, nullptr, arguments.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

}  // namespace test_movie
