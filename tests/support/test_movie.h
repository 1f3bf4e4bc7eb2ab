#pragma once
// Ogg Theora movies of any size and rate, made by the test movie tool `testmovie`
// (tools/moviegen), whose path the test program is built with as HARVORA_TESTMOVIE.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace test_movie {

struct MovieShape {
    int width = 64;  // the picture, 16 at least
    int height = 64;
    std::uint32_t rate_numerator = 12;
    std::uint32_t rate_denominator = 1;
    int coded = 1;  // frames of a moving pattern
    int empty = 0;  // frames that show the last coded one again
    // The coded frame (multiples of 16) and the picture's place in it from its top left; a
    // frame of 0 is the picture padded to whole blocks of 16.
    int frame_width = 0;
    int frame_height = 0;
    int offset_x = 0;
    int offset_y = 0;
    // The coded frames are flat grey key frames written without the encoder: a frame of any
    // size the stream holds, in a few kilobytes.
    bool flat = false;
};

#ifdef HARVORA_TESTMOVIE
// Writes the movie to path; false when the tool failed.
inline bool make_movie(const std::string& path, const MovieShape& shape) {
    std::vector<std::string> words{HARVORA_TESTMOVIE};
    if (shape.frame_width > 0 || shape.frame_height > 0)
        words.push_back("--frame=" + std::to_string(shape.frame_width) + "x" + std::to_string(shape.frame_height));
    if (shape.offset_x > 0 || shape.offset_y > 0)
        words.push_back("--offset=" + std::to_string(shape.offset_x) + "," + std::to_string(shape.offset_y));
    if (shape.flat) words.push_back("--flat");
    for (const std::string& word :
         {std::to_string(shape.width), std::to_string(shape.height), std::to_string(shape.rate_numerator),
          std::to_string(shape.rate_denominator), std::to_string(shape.coded), std::to_string(shape.empty), path})
        words.push_back(word);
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
