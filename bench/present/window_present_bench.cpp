// The windowed present of an 800 x 600 8-8-8 frame, in processor time of this process a
// frame: the application's display (back buffer to the window through the platform's
// presenter) beside SDL's own window-surface present of the same frame (one blit into the
// window surface, then SDL_UpdateWindowSurface), in the same run, on an X server of its own
// (Xvfb, 1024 x 768 x 24). Without Xvfb the benchmark is skipped with a message.
// "cpu_us/frame" is ours, "sdl_cpu_us/frame" the reference's, "vs_sdl_window_surface" their
// ratio (above 1: ours takes less processor time a frame).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "bench/support/ratios.h"
#include "framework/app/LumoAppBase.h"
#include "framework/display/DDInterface.h"
#include "framework/display/Graphics.h"
#include "platform/video.h"
#include "platform/window.h"

namespace {

constexpr int kFrameW = 800, kFrameH = 600;

// An X server of the benchmark's own, ended with it.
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

double ProcessSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Processor seconds of this process a call of `op`, over about `seconds` of it.
double CpuPerCall(const std::function<void()>& op, double seconds) {
    op();
    int calls = 0;
    const double start = ProcessSeconds();
    double used = 0;
    do {
        op();
        ++calls;
        used = ProcessSeconds() - start;
    } while (used < seconds);
    return used / calls;
}

std::uint32_t PatternPixel(int x, int y) {
    return static_cast<std::uint32_t>((x / 8) * 2654435761u ^ (y / 8) * 40503u) & 0xFFFFFF;
}

void WindowedPresent(benchmark::State& state) {
    VirtualDisplay server;
    if (!server.started()) {
        state.SkipWithError("no virtual display: Xvfb could not be started");
        return;
    }
    const char* headless = std::getenv("HARVORA_HEADLESS");
    const std::string headlessBefore = headless != nullptr ? headless : "";
    setenv("DISPLAY", server.name().c_str(), 1);
    unsetenv("HARVORA_HEADLESS");
    platform::stop_video();
    if (!platform::start_video(platform::Backend::Sdl)) {
        state.SkipWithError("the window system did not start on the virtual display");
        return;
    }
    {
        auto app = std::make_unique<Lumo::LumoAppBase>();
        app->width = kFrameW;
        app->height = kFrameH;
        app->want3D = false;
        platform::WindowDesc desc;
        desc.client = platform::Size{kFrameW, kFrameH};
        desc.visible = true;
        const platform::WindowId window = platform::create_window(desc);
        auto owned = std::make_unique<Lumo::DDInterface>(app.get());
        Lumo::DDInterface* display = owned.get();
        app->display = std::move(owned);
        if (display->Init(window, true) != Lumo::kDisplayOk) {
            state.SkipWithError("the display did not start in the window");
            app.reset();
            platform::destroy_window(window);
            platform::stop_video();
            return;
        }
        Lumo::Graphics g(display->GetScreenImage());
        for (int y = 0; y < kFrameH; y += 8)
            for (int x = 0; x < kFrameW; x += 8) {
                g.SetColor(Lumo::Color(PatternPixel(x, y) | 0xFF000000u));
                g.FillRect(x, y, 8, 8);
            }

        // The reference: SDL's window surface of a window of its own, the same frame blitted in.
        SDL_Window* reference = SDL_CreateWindow("reference", 0, 0, kFrameW, kFrameH, SDL_WINDOW_SHOWN);
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, SDL_PIXELFORMAT_RGB888);
        SDL_Surface* shown = reference != nullptr ? SDL_GetWindowSurface(reference) : nullptr;
        if (frame == nullptr || shown == nullptr) {
            state.SkipWithError("SDL's window surface is not available");
        } else {
            for (int y = 0; y < kFrameH; ++y)
                for (int x = 0; x < kFrameW; ++x)
                    static_cast<std::uint32_t*>(frame->pixels)[y * frame->pitch / 4 + x] = PatternPixel(x, y);
            const auto ours = [&] {
                if (!display->Redraw(nullptr))
                    state.SkipWithError("present failed");
            };
            const auto theirs = [&] {
                SDL_BlitSurface(frame, nullptr, shown, nullptr);
                SDL_UpdateWindowSurface(reference);
            };
            double oursCpu = 1e30, theirsCpu = 1e30;
            for (int turn = 0; turn < 7; ++turn) {
                oursCpu = std::min(oursCpu, CpuPerCall(ours, 0.05));
                theirsCpu = std::min(theirsCpu, CpuPerCall(theirs, 0.05));
            }
            for (auto _ : state)
                ours();
            state.counters["cpu_us/frame"] = oursCpu * 1e6;
            state.counters["sdl_cpu_us/frame"] = theirsCpu * 1e6;
            state.counters["vs_sdl_window_surface"] = theirsCpu / oursCpu;
        }
        if (frame != nullptr)
            SDL_FreeSurface(frame);
        if (reference != nullptr)
            SDL_DestroyWindow(reference);
        app.reset();
        platform::destroy_window(window);
    }
    platform::stop_video();
    if (!headlessBefore.empty())
        setenv("HARVORA_HEADLESS", headlessBefore.c_str(), 1);
}

BENCHMARK(WindowedPresent)->Unit(benchmark::kMicrosecond)->Iterations(200);

const bool kWindowNotes = benchsupport::Note("WindowedPresent",
                                             "processor time of this process a frame, the X "
                                             "server's own work not counted");

}  // namespace
