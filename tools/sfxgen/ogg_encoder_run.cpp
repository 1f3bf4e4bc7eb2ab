/*
 * Runs an external encoder as a child process and collects its output. The samples go into an
 * unnamed temporary file that becomes the child's standard input, so only the output needs a pipe.
 * That output is read to its end before the child is waited for: a child blocked on a full pipe
 * would never exit.
 */
#include "tools/sfxgen/ogg_encoder_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace harvora::tools {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The samples as the encoder reads them: 16-bit little-endian, in an unnamed temporary file.
std::unique_ptr<std::FILE, FileCloser> SampleFile(const std::vector<std::int16_t>& samples) {
    std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
    if (!file) return nullptr;
    std::string bytes;
    bytes.reserve(samples.size() * 2);
    // Shifting the unsigned value fixes the byte order whatever the host's: -2 becomes 0xFFFE and
    // is written as FE FF.
    for (const std::int16_t sample : samples) {
        bytes += static_cast<char>(static_cast<std::uint16_t>(sample) & 0xFF);
        bytes += static_cast<char>(static_cast<std::uint16_t>(sample) >> 8);
    }
    // The child reads the descriptor, not this process's stdio buffer, so the bytes must be
    // flushed. It also shares the file offset, which has to be back at the start.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() || std::fflush(file.get()) != 0 ||
        std::fseek(file.get(), 0, SEEK_SET) != 0)
        return nullptr;
    return file;
}

}  // namespace

std::uint32_t OggSerialFor(const std::string& path) {
    std::uint32_t hash = 2166136261u;
    for (const char c : std::filesystem::path(path).filename().string()) {
        // Without the cast, a byte of 0x80 or more could be sign-extended and change the upper
        // bits too.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

bool EncodeOgg(const std::string& encoder, const std::vector<std::int16_t>& samples, int rate, std::uint32_t serial,
               std::string& stream, std::string& error) {
    const auto input = SampleFile(samples);
    if (!input) {
        error = std::string("cannot hold the samples for the encoder: ") + std::strerror(errno);
        return false;
    }
    int pipeEnds[2];
    // Close-on-exec keeps the original ends out of the child; its dup2 copy on standard output
    // lacks the flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe to the encoder: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(input.get()), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    const std::string rateText = std::to_string(rate);
    const std::string serialText = std::to_string(serial);
    char* const arguments[] = {const_cast<char*>(encoder.c_str()), const_cast<char*>(rateText.c_str()),
                               const_cast<char*>(serialText.c_str()), nullptr};
    pid_t child = 0;
    // posix_spawn returns the error number itself, hence strerror(spawned) below instead of errno.
    const int spawned = posix_spawn(&child, encoder.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this end stays open here, read never reports the end of the stream.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        error = "cannot start the encoder " + encoder + ": " + std::strerror(spawned);
        return false;
    }
    stream.clear();
    char block[65536];
    for (;;) {
        const ssize_t got = read(pipeEnds[0], block, sizeof block);
        if (got > 0) {
            stream.append(block, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // On failure the stream may hold partial output, so callers use it only after true.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || stream.empty()) {
        error = "the encoder " + encoder + " failed";
        return false;
    }
    return true;
}

}  // namespace harvora::tools
