#pragma once
// An X server of a benchmark's own (Xvfb, 1024 x 768 x 24, its number chosen by the server),
// ended with it: the measures that need a window run without touching the user's display.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace benchsupport {

class VirtualDisplay {
public:
    VirtualDisplay() {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        server_ = ::fork();
        if (server_ == 0) {
            ::close(ends[0]);
            const std::string fd = std::to_string(ends[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[1]);
        char c = 0;
        while (server_ > 0 && ::read(ends[0], &c, 1) == 1 && c != '\n')
            number_ += c;
        ::close(ends[0]);
    }
    ~VirtualDisplay() {
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool started() const { return !number_.empty(); }
    std::string name() const { return ":" + number_; }

private:
    pid_t server_ = -1;
    std::string number_;
};

}  // namespace benchsupport
