// The crash window program of the game folder on the suite's virtual display, used as a
// person uses it: "Send Report", two lines typed into the description box, "Continue". The
// report reaches a loopback server as typed, and the program ends saying it was sent.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "framework/app/net/BugReportUpload.h"
#include "program_launch.h"
#include "tests/framework/app/http_test_server.h"
#include "tests/support/temp_folder.h"
#include "x_windows.h"  // the X headers come after GoogleTest's, whose names their macros would take

namespace {

const std::string kCrashWindowProgram =
    (std::filesystem::path(HARVORA_PROGRAM).parent_path() / "harvora-crash-window").string();

// Mouse and keys as a person's, through the X server's XTEST extension. The library is loaded
// when the test runs (the window system brings it), so the build needs no headers of it. It
// stays loaded: the display connection calls into it when it closes.
class FakeInput {
public:
    explicit FakeInput(Display* display)
        : display_(display), library_(::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
        if (library_ == nullptr)
            return;
        motion_ = reinterpret_cast<Motion>(::dlsym(library_, "XTestFakeMotionEvent"));
        button_ = reinterpret_cast<Button>(::dlsym(library_, "XTestFakeButtonEvent"));
        key_ = reinterpret_cast<Key>(::dlsym(library_, "XTestFakeKeyEvent"));
    }
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    bool ready() const { return motion_ != nullptr && button_ != nullptr && key_ != nullptr; }

    void click(int x, int y) {
        motion_(display_, -1, x, y, 0);
        button_(display_, 1, True, 0);
        button_(display_, 1, False, 0);
        XSync(display_, False);
    }
    // One key by its X name ("a", "space", "Return").
    void key(const char* name) {
        const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
        key_(display_, code, True, 0);
        key_(display_, code, False, 0);
        XSync(display_, False);
    }
    // Small letters and blanks.
    void type(const std::string& text) {
        for (char c : text)
            key(c == ' ' ? "space" : std::string(1, c).c_str());
    }

private:
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    using Button = int (*)(Display*, unsigned, int, unsigned long);
    using Key = int (*)(Display*, unsigned, int, unsigned long);
    Display* display_;
    void* library_;
    Motion motion_ = nullptr;
    Button button_ = nullptr;
    Key key_ = nullptr;
};

// Waits until the condition holds, at most `limit`.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(CrashWindowProgram, TwoTypedLinesReachTheServerAsTyped) {
    const char* displayName = std::getenv("HARVORA_SMOKE_DISPLAY");
    if (displayName == nullptr || *displayName == '\0')
        GTEST_SKIP() << "HARVORA_SMOKE_DISPLAY is not set";
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> connection(XOpenDisplay(displayName), &XCloseDisplay);
    ASSERT_NE(connection, nullptr) << displayName;
    Display* display = connection.get();
    XSetErrorHandler(program_test::ignore_x_error);
    FakeInput input(display);
    ASSERT_TRUE(input.ready()) << "libXtst.so.6 (Debian's libxtst6) is needed to play the input";

    http_test::ScriptedServer server({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, true);
    test_support::TempFolder temp("crash-window");
    const std::string report = "Exception: Access Violation (code 0xc0000005)\r\nModule: harvora\r\n";
    program_test::Launch launch;
    launch.program = kCrashWindowProgram;
    launch.folder = temp.path();
    launch.home = temp.path();
    launch.output = temp.file("output.txt");
    launch.headless = false;
    launch.display = displayName;
    launch.arguments = {temp.write("crash.txt", report + "\r\n"),
                        "-title=Exception at 0002:00001234",
                        "-server=" + server.url(),
                        "-app",
                        "-product=Harvora",
                        "-version=1.0"};
    program_test::Running program = program_test::start_program(launch);
    ASSERT_TRUE(program_test::wait_for_first_frame(launch, program)) << program_test::whole_file(launch.output);

    Window window = 0;
    ASSERT_TRUE(
        WaitFor([&] { return (window = program_test::program_window(display, program.pid(), "Fatal Error!")) != 0; }));
    // The window's client area on the screen; the buttons' places are the window's own.
    int left = 0;
    int top = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);

    input.click(left + 8 + 94, top + 268 + 12);  // "Send Report"
    ASSERT_TRUE(WaitFor([&] { return program_test::window_title(display, window) == "Error Details"; }))
        << program_test::whole_file(launch.output);
    input.type("the well froze");
    input.key("Return");
    input.type("then it closed");
    input.click(left + 8 + 94, top + 268 + 12);  // "Continue"

    // 1: sent. The server has the whole request then (and is waited for only then).
    const auto status = program.end_within(program_test::program_end_limit);
    ASSERT_TRUE(program_test::exited_with(status, 1)) << program_test::exit_text(status) << "\n"
                                                      << program_test::whole_file(launch.output);
    Lumo::BugReportForm form;
    form.product = "Harvora";
    form.version = "1.0";
    form.userText = "the well froze\r\nthen it closed";
    form.title = "Exception at 0002:00001234";
    form.text = report;
    EXPECT_EQ(server.request(), Lumo::BuildReportRequest(server.url(), Lumo::BuildReportBody(form)));
}

}  // namespace
