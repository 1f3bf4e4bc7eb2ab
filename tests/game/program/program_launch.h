#pragma once
// Starts the program as a player would, in a folder and with an environment of the test's
// own: its settings, data and lock under a temporary folder, its output in a file.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace program_test {

struct Launch {
    std::string folder;                // the working folder (the game folder)
    std::string home;                  // settings, data, caches and the instance lock go below it
    std::string output;                // standard output and error
    bool headless = true;
    std::string display;               // for a window
    std::map<std::string, std::string> more;  // further variables
    std::vector<std::string> arguments;       // the command line after the program's name
    std::string program = HARVORA_PROGRAM;    // the program started
};

// The started program, killed if it is still running when the object goes.
class Running {
public:
    Running() = default;
    explicit Running(pid_t pid) : pid_(pid) {}
    Running(Running&& other) noexcept : pid_(other.pid_), status_(other.status_) { other.pid_ = 0; }
    Running& operator=(Running&& other) noexcept {
        std::swap(pid_, other.pid_);
        std::swap(status_, other.status_);
        return *this;
    }
    ~Running() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }

    // The wait status once the program has ended, waiting at most `limit`.
    std::optional<int> end_within(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!status_) {
            int status = 0;
            const pid_t result = ::waitpid(pid_, &status, WNOHANG);
            if (result == pid_) {
                status_ = status;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return status_;
    }

    void signal(int number) const {
        if (pid_ > 0 && !status_) ::kill(pid_, number);
    }

private:
    pid_t pid_ = 0;
    std::optional<int> status_;
};

inline std::string exit_text(const std::optional<int>& status) {
    if (!status) return "still running";
    if (WIFEXITED(*status)) return "exit code " + std::to_string(WEXITSTATUS(*status));
    if (WIFSIGNALED(*status)) return "ended by signal " + std::to_string(WTERMSIG(*status));
    return "status " + std::to_string(*status);
}

inline bool exited_with(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// The file where the program notes its start-up milestones at its first shown frame.
inline std::string first_frame_file(const Launch& launch) { return launch.home + "/first-frame.txt"; }

inline Running start_program(const Launch& launch) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    variables.erase("HARVORA_HEADLESS");
    variables.erase("WAYLAND_DISPLAY");
    if (launch.headless) {
        variables["HARVORA_HEADLESS"] = "1";
    } else {
        variables["DISPLAY"] = launch.display;
        variables["SDL_VIDEODRIVER"] = "x11";
    }
    variables["XDG_CONFIG_HOME"] = launch.home + "/config";
    variables["XDG_DATA_HOME"] = launch.home + "/data";
    variables["XDG_CACHE_HOME"] = launch.home + "/cache";
    variables["XDG_RUNTIME_DIR"] = launch.home + "/run";
    variables["HARVORA_STARTUP_TIMES"] = first_frame_file(launch);
    for (const auto& [name, value] : launch.more) variables[name] = value;
    std::filesystem::create_directories(launch.home + "/run");
    std::filesystem::permissions(launch.home + "/run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);

    std::vector<std::string> texts;
    for (const auto& [name, value] : variables) texts.push_back(name + "=" + value);
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    std::vector<std::string> words{launch.program};
    words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(launch.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out < 0 || ::chdir(launch.folder.c_str()) != 0) ::_exit(127);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::execve(arguments[0], arguments.data(), pointers.data());
        ::_exit(127);
    }
    return Running(pid);
}

// How long a test waits for the program to end after it was told to, or for a demo to play
// out. Generous: a sanitizer build starting and shutting down beside a busy build takes many
// times its usual second, and the wait ends as soon as the program does.
inline constexpr std::chrono::seconds program_end_limit{120};

// Waits until the program has shown its first frame (or ended, or the limit passed).
inline bool wait_for_first_frame(const Launch& launch, Running& running,
                                 std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(first_frame_file(launch))) return true;
        if (running.end_within(std::chrono::milliseconds(0))) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

inline std::string whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of the program's output.
inline std::vector<std::string> output_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Names of the files under a folder, recursively, relative to it.
inline std::vector<std::string> files_under(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file()) names.push_back(std::filesystem::relative(it->path(), folder).string());
    return names;
}

}  // namespace program_test
