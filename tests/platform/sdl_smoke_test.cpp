// The SDL backend on a real X display (test.sh starts a virtual one and names it in
// HARVORA_SMOKE_DISPLAY; without it the test is skipped): a window shows a presented pattern,
// and an SDL key event comes out of the pump as the right message records.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/crash.h"
#include "platform/desktop_depth.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/presentation.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "tests/support/scoped_env.h"
#include "video_test_support.h"
#include "x11_other_client.h"

namespace {

using namespace platform;

class SdlSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("HARVORA_SMOKE_DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "HARVORA_SMOKE_DISPLAY is not set";
        ASSERT_TRUE(platform_test::start_sdl_on_display(display)) << SDL_GetError();
    }
    void TearDown() override { stop_video(); }

    // Messages of the window with one of the codes, waiting up to about a second for `count`.
    static std::vector<Message> collect(WindowId window, std::vector<std::uint32_t> codes, std::size_t count) {
        std::vector<Message> out;
        for (int round = 0; round < 100 && out.size() < count; ++round) {
            wait_message(10);
            Message m;
            while (peek_message(m)) {
                for (const auto code : codes)
                    if (m.window == window && m.code == code) out.push_back(m);
            }
        }
        return out;
    }

    // Pushes into SDL's queue what the window system would report for the SDL window `id`.
    static void push_key(Uint32 id, Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void push_text(Uint32 id, const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // The close messages of the window over `rounds` turns of a program's loop: present the
    // surface (when given), wait up to 10 ms, take the messages.
    static int closes_while_running(WindowId window, const Surface* surface, int rounds) {
        int closes = 0;
        for (int round = 0; round < rounds; ++round) {
            if (surface) present(window, *surface);
            wait_message(10);
            Message m;
            while (peek_message(m))
                if (m.window == window && m.code == msg::Close) ++closes;
        }
        return closes;
    }

    // A shown 320 x 240 window titled `title`, and the id of SDL's own window for it.
    static void open_visible_window(const char* title, WindowId& window, Uint32& sdl_id) {
        WindowDesc desc;
        desc.title = title;
        desc.client = {320, 240};
        desc.visible = true;
        window = create_window(desc);
        ASSERT_NE(window, 0u);
        pump_messages();
        SDL_Window* sdl = platform_test::sdl_window_titled(title);
        ASSERT_NE(sdl, nullptr);
        sdl_id = SDL_GetWindowID(sdl);
    }
};

TEST_F(SdlSmoke, PresentedPatternIsWhatTheWindowShows) {
    EXPECT_EQ(video_backend(), Backend::Sdl);
    WindowDesc desc;
    desc.title = "smoke";
    desc.client = {320, 240};
    desc.position = Point{0, 0};
    desc.visible = true;
    const WindowId window = create_window(desc);
    ASSERT_NE(window, 0u);
    pump_messages();

    // Four quadrants: red, green, blue, white, in the 16-bit format so the conversion runs.
    auto surface = Surface::create(320, 240, PixelFormat::rgb565());
    const std::uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int q = 0; q < 4; ++q) {
        const Rect r{(q % 2) * 160, (q / 2) * 120, 160, 120};
        surface->fill_rect(&r, pack_pixel(surface->format(), colours[q]));
    }
    ASSERT_TRUE(present(window, *surface));
    const auto shown = read_window_pixels(window);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->width, 320);
    ASSERT_EQ(shown->height, 240);
    struct Probe {
        int x;
        int y;
        std::uint32_t argb;
    };
    const Probe probes[] = {
        {0, 0, 0xFFFF0000},     {80, 60, 0xFFFF0000},   {159, 119, 0xFFFF0000}, {160, 0, 0xFF00FF00},
        {319, 119, 0xFF00FF00}, {0, 120, 0xFF0000FF},   {159, 239, 0xFF0000FF}, {160, 120, 0xFFFFFFFF},
        {319, 239, 0xFFFFFFFF},
    };
    for (const Probe& p : probes) EXPECT_EQ(shown->at(p.x, p.y), p.argb) << p.x << "," << p.y;
    EXPECT_EQ(presented_frame_count(window), 1u);
}

TEST_F(SdlSmoke, PushedKeyEventsBecomeKeyAndCharacterMessages) {
    WindowId window = 0;
    Uint32 sdl_id = 0;
    ASSERT_NO_FATAL_FAILURE(open_visible_window("smoke keys", window, sdl_id));
    auto push_key = [&](Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
        SdlSmoke::push_key(sdl_id, type, scancode, sym, mod);
    };
    push_key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL);
    push_key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL);
    push_key(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE);

    const auto messages = collect(window, {msg::KeyDown, msg::KeyUp, msg::Char}, 7);
    const std::vector<Message> expected = {
        {window, msg::KeyDown, vk::Control, 0x001D0001},
        {window, msg::KeyDown, 'A', 0x001E0001},
        {window, msg::Char, 1, 0x001E0001},
        {window, msg::KeyUp, 'A', static_cast<LParam>(0xC01E0001u)},
        {window, msg::KeyUp, vk::Control, static_cast<LParam>(0xC01D0001u)},
        {window, msg::KeyDown, vk::Return, 0x011C0001},
        {window, msg::Char, 13, 0x011C0001},
    };
    EXPECT_EQ(messages, expected);

    // Mouse and window events take the same way.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = sdl_id;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_PRESSED;
    e.button.x = 10;
    e.button.y = 20;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = sdl_id;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    const auto more = collect(window, {msg::RButtonDown, msg::Close}, 2);
    const std::vector<Message> expected_more = {
        {window, msg::RButtonDown, mk::RButton, make_lparam(10, 20)},
        {window, msg::Close, 0, 0},
    };
    EXPECT_EQ(more, expected_more);
}

// The wheel as the window system reports it: one message a turn, 120 a notch (positive away
// from the user, also when the system flips the direction), at the cursor.
TEST_F(SdlSmoke, WheelEventsBecomeWheelMessages) {
    WindowId window = 0;
    Uint32 sdl_id = 0;
    ASSERT_NO_FATAL_FAILURE(open_visible_window("smoke wheel", window, sdl_id));
    const struct {
        int y;
        Uint32 direction;
    } turns[] = {{1, SDL_MOUSEWHEEL_NORMAL}, {-2, SDL_MOUSEWHEEL_NORMAL}, {1, SDL_MOUSEWHEEL_FLIPPED}};
    for (const auto& turn : turns) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = sdl_id;
        e.wheel.y = turn.y;
        e.wheel.direction = turn.direction;
        e.wheel.mouseX = 30;
        e.wheel.mouseY = 40;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    const auto messages = collect(window, {msg::MouseWheel}, 3);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(wheel_delta(messages[0].wparam), 120);
    EXPECT_EQ(wheel_delta(messages[1].wparam), -240);
    EXPECT_EQ(wheel_delta(messages[2].wparam), -120);
}

// Text and clicks take the modifiers held when they happened, not those held when the batch
// of events is read: Alt+R released before the program looks types no 'r', and a click made
// with Shift held says so.
TEST_F(SdlSmoke, TextAndClicksTakeTheModifiersOfTheirMoment) {
    WindowId window = 0;
    Uint32 sdl_id = 0;
    ASSERT_NO_FATAL_FAILURE(open_visible_window("smoke modifiers", window, sdl_id));
    auto push_key = [&](Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
        SdlSmoke::push_key(sdl_id, type, scancode, sym, mod);
    };
    auto push_text = [&](const char* text) { SdlSmoke::push_text(sdl_id, text); };
    auto push_click = [&](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = sdl_id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = 5;
        e.button.y = 6;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    // All of it waits in SDL's queue before the program reads any of it.
    push_key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_R, SDLK_r, KMOD_LALT);
    push_text("r");
    push_key(SDL_KEYUP, SDL_SCANCODE_R, SDLK_r, KMOD_LALT);
    push_key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE);
    push_text("s");
    push_key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    push_click(SDL_MOUSEBUTTONDOWN);
    push_key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE);
    push_click(SDL_MOUSEBUTTONUP);

    const auto messages = collect(window, {msg::Char, msg::SysChar, msg::LButtonDown, msg::LButtonUp}, 4);
    const std::vector<Message> expected = {
        {window, msg::SysChar, 'r', static_cast<LParam>(0x20130001u)},
        {window, msg::Char, 's', 1},
        {window, msg::LButtonDown, mk::LButton | mk::Shift, make_lparam(5, 6)},
        {window, msg::LButtonUp, 0, make_lparam(5, 6)},
    };
    EXPECT_EQ(messages, expected);
}

// The right Alt: where it acts as a plain Alt (the text is the key's own character) it types
// nothing beyond the system character; as AltGr (another character) its text is kept.
TEST_F(SdlSmoke, RightAltTypesOnlyWhatAltGrMakes) {
    WindowId window = 0;
    Uint32 sdl_id = 0;
    ASSERT_NO_FATAL_FAILURE(open_visible_window("smoke altgr", window, sdl_id));
    auto push_key = [&](Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
        SdlSmoke::push_key(sdl_id, type, scancode, sym, mod);
    };
    auto push_text = [&](const char* text) { SdlSmoke::push_text(sdl_id, text); };
    // Right Alt+R on a layout without AltGr: the window system still reports the text "r".
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_R, SDLK_r, KMOD_RALT);
    push_text("r");
    push_key(SDL_KEYUP, SDL_SCANCODE_R, SDLK_r, KMOD_RALT);
    push_key(SDL_KEYUP, SDL_SCANCODE_RALT, SDLK_RALT, KMOD_NONE);
    // AltGr+Q on a layout that types '@' with it.
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q, KMOD_RALT);
    push_text("@");
    push_key(SDL_KEYUP, SDL_SCANCODE_Q, SDLK_q, KMOD_RALT);
    push_key(SDL_KEYUP, SDL_SCANCODE_RALT, SDLK_RALT, KMOD_NONE);

    const auto messages = collect(window, {msg::Char, msg::SysChar}, 3);
    const std::vector<std::pair<std::uint32_t, WParam>> expected = {
        {msg::SysChar, 'r'}, {msg::SysChar, 'q'}, {msg::Char, '@'}};
    std::vector<std::pair<std::uint32_t, WParam>> seen;
    for (const Message& m : messages) seen.emplace_back(m.code, m.wparam);
    EXPECT_EQ(seen, expected);
}

// A change of the display reaches the window with the emulated desktop depth and the size of
// the desktop.
TEST_F(SdlSmoke, DisplayChangeCarriesTheEmulatedDepth) {
    WindowDesc desc;
    desc.title = "smoke display";
    desc.client = {64, 48};
    desc.visible = true;
    const WindowId window = create_window(desc);
    ASSERT_NE(window, 0u);
    pump_messages();
    for (const int depth : {16, 32}) {
        SCOPED_TRACE(depth);
        ASSERT_TRUE(set_desktop_depth(depth));
        SDL_Event e{};
        e.type = SDL_DISPLAYEVENT;
        e.display.display = 0;
        e.display.event = SDL_DISPLAYEVENT_ORIENTATION;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        const auto messages = collect(window, {msg::DisplayChange}, 1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].wparam, static_cast<WParam>(depth));
        const Size desktop = desktop_size();
        EXPECT_EQ(messages[0].lparam, make_lparam(desktop.width, desktop.height));
    }
    reset_desktop_depth();
}

// The application's cursor thread asks where the main window and the mouse are while the
// main thread replaces the window (a change of screen mode): the answers are the window's
// or none, never a look into a window that is going away.
TEST_F(SdlSmoke, WindowPositionAndMouseMayBeAskedFromAnotherThreadWhileWindowsChange) {
    WindowDesc desc;
    desc.title = "smoke moves";
    desc.client = {64, 48};
    desc.position = Point{40, 30};
    std::atomic<WindowId> current{create_window(desc)};
    ASSERT_NE(current.load(), 0u);
    std::atomic<bool> done{false};
    std::atomic<int> answers{0};
    std::atomic<int> strange{0};
    std::thread asker([&] {
        while (!done) {
            const Point origin = window_position(current);
            cursor_position();
            // A window that exists is where it was put; one that has gone answers (0, 0).
            if (origin != Point{40, 30} && origin != Point{}) ++strange;
            ++answers;
        }
    });
    for (int round = 0; round < 800; ++round) {
        const WindowId old = current;
        const WindowId next = create_window(desc);
        ASSERT_NE(next, 0u);
        current = next;
        destroy_window(old);
        // Once in a while the other thread also asks about a window while it is destroyed.
        if (round % 2 == 0) {
            current = old;
            pump_messages();
            current = next;
        }
    }
    done = true;
    asker.join();
    destroy_window(current);
    EXPECT_GT(answers.load(), 0);
    EXPECT_EQ(strange.load(), 0);
}

// The window is made once, with what its renderer needs: the first present (which makes the
// renderer) keeps the same X window. Prints the time from the start of the video to the first
// frame shown, for the record.
TEST_F(SdlSmoke, FirstPresentKeepsTheWindowItWasGiven) {
    stop_video();
    auto start = std::chrono::steady_clock::now();
    bool started = false;
    for (int attempt = 0; attempt < 20 && !started; ++attempt) {  // (see SetUp)
        start = std::chrono::steady_clock::now();
        started = start_video(Backend::Sdl);
    }
    ASSERT_TRUE(started) << SDL_GetError();
    const auto video_started = std::chrono::steady_clock::now();
    WindowDesc desc;
    desc.title = "smoke first frame";
    desc.client = {800, 600};
    desc.visible = true;
    const WindowId window = create_window(desc);
    ASSERT_NE(window, 0u);
    const auto window_made = std::chrono::steady_clock::now();
    SDL_Window* sdl = platform_test::sdl_window_titled("smoke first frame");
    const unsigned long before = platform_test::x_window_of(sdl);
    ASSERT_NE(before, 0u);
    auto surface = Surface::create(800, 600, desktop_format());
    ASSERT_TRUE(present(window, *surface));
    const auto shown = std::chrono::steady_clock::now();
    EXPECT_EQ(platform_test::x_window_of(sdl), before) << "the renderer made the window again";
    const auto ms = [](auto from, auto to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
    std::printf("first frame %.0f ms after the video started (video %.0f, window %.0f, first present %.0f)\n",
                ms(start, shown), ms(start, video_started), ms(video_started, window_made), ms(window_made, shown));
}

// The virtual display has no graphics card's OpenGL: windows are made without it and shown
// through SDL's software renderer, which needs no GL library or context before the first
// frame. Asked to allow software GL, windows are made for OpenGL again.
TEST_F(SdlSmoke, WithoutACardsOpenGlWindowsUseTheSoftwareRenderer) {
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "software GL allowed" : "software GL not allowed");
        test_support::ScopedEnv env("HARVORA_ALLOW_SOFTWARE_GL", allow ? "1" : nullptr);
        const char* title = allow ? "smoke gl allowed" : "smoke software";
        WindowDesc desc;
        desc.title = title;
        desc.client = {320, 240};
        const WindowId window = create_window(desc);
        ASSERT_NE(window, 0u);
        SDL_Window* sdl = platform_test::sdl_window_titled(title);
        ASSERT_NE(sdl, nullptr);
        EXPECT_EQ((SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL) != 0, allow);
        auto surface = Surface::create(320, 240, PixelFormat::xrgb8888());
        surface->fill_rect(nullptr, pack_pixel(PixelFormat::xrgb8888(), 0x123456));
        ASSERT_TRUE(present(window, *surface));
        SDL_RendererInfo info{};
        ASSERT_EQ(SDL_GetRendererInfo(SDL_GetRenderer(sdl), &info), 0) << SDL_GetError();
        if (!allow) {
            EXPECT_STREQ(info.name, "software");
        }
        const auto shown = read_window_pixels(window);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->at(160, 120), 0xFF123456u);
        destroy_window(window);
    }
}

TEST_F(SdlSmoke, EachFormatAndChangedPartsReachTheWindow) {
    WindowId window;
    Uint32 sdl_id;
    open_visible_window("smoke formats", window, sdl_id);
    for (const PixelFormat format :
         {PixelFormat::xrgb8888(), PixelFormat::xbgr8888(), PixelFormat::rgb565(), PixelFormat::rgb555()}) {
        auto surface = Surface::create(320, 240, format);
        const Rect left{0, 0, 160, 240};
        surface->fill_rect(nullptr, pack_pixel(format, 0x0000FF));
        surface->fill_rect(&left, pack_pixel(format, 0xFF0000));
        ASSERT_TRUE(present(window, *surface));
        // Green everywhere, but only a band is said to have changed.
        surface->fill_rect(nullptr, pack_pixel(format, 0x00FF00));
        const Rect band[] = {{0, 100, 320, 20}};
        ASSERT_TRUE(present(window, *surface, band));
        const auto shown = read_window_pixels(window);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->at(10, 10), 0xFFFF0000u);
        EXPECT_EQ(shown->at(300, 230), 0xFF0000FFu);
        EXPECT_EQ(shown->at(10, 110), 0xFF00FF00u);
        EXPECT_EQ(shown->at(300, 119), 0xFF00FF00u);
    }
}

// Frames that go straight into the window's surface (8-8-8, where the software renderer
// draws) and frames that go through the texture (blue-first) take turns: a frame of a new
// format is taken in whole, after that only its changed parts, and a frame read back is the
// one shown last.
TEST_F(SdlSmoke, SurfaceAndTexturePresentsTakeInOnlyTheChangedParts) {
    WindowId window;
    Uint32 sdl_id;
    ASSERT_NO_FATAL_FAILURE(open_visible_window("smoke turns", window, sdl_id));
    const Rect band[] = {{0, 100, 320, 20}};
    struct Step {
        PixelFormat format;
        std::uint32_t colour;
        bool whole;
    };
    const Step steps[] = {{PixelFormat::xrgb8888(), 0xFF0000, true},  {PixelFormat::xrgb8888(), 0x00FF00, false},
                          {PixelFormat::xrgb8888(), 0x00FFFF, false}, {PixelFormat::xbgr8888(), 0x0000FF, true},
                          {PixelFormat::xbgr8888(), 0xFFFF00, false}, {PixelFormat::xrgb8888(), 0xFF00FF, true},
                          {PixelFormat::xrgb8888(), 0x808080, false}};
    std::uint32_t outside = 0;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        auto surface = Surface::create(320, 240, step.format);
        surface->fill_rect(nullptr, pack_pixel(step.format, step.colour));
        ASSERT_TRUE(step.whole ? present(window, *surface) : present(window, *surface, band)) << "step " << i;
        if (step.whole) outside = step.colour;
        const auto shown = read_window_pixels(window);
        ASSERT_TRUE(shown) << "step " << i;
        EXPECT_EQ(shown->at(10, 110), 0xFF000000u | step.colour) << "step " << i << ": the band";
        EXPECT_EQ(shown->at(10, 10), 0xFF000000u | outside) << "step " << i << ": above the band";
        EXPECT_EQ(shown->at(300, 230), 0xFF000000u | outside) << "step " << i << ": below the band";
    }
}

// Another X client destroys the window (as `xdotool windowclose` does). Whether the program
// next presents to the dead window or only reads its events, the window reports one close and
// can then be destroyed as usual; the process is not ended by Xlib.
TEST_F(SdlSmoke, WindowDestroyedByAnotherClientEndsLikeAClose) {
    for (const bool keeps_presenting : {true, false}) {
        SCOPED_TRACE(keeps_presenting ? "presenting" : "only pumping");
        WindowId window;
        Uint32 sdl_id;
        open_visible_window(keeps_presenting ? "smoke destroyed 1" : "smoke destroyed 2", window, sdl_id);
        auto surface = Surface::create(320, 240, PixelFormat::xrgb8888());
        ASSERT_TRUE(present(window, *surface));
        ASSERT_TRUE(platform_test::destroy_from_another_client(std::getenv("HARVORA_SMOKE_DISPLAY"),
                                                               SDL_GetWindowFromID(sdl_id)));

        EXPECT_EQ(closes_while_running(window, keeps_presenting ? surface.get() : nullptr, 100), 1);
        destroy_window(window);
        pump_messages();
    }
}

// The crash handler runs in a copy of the crashed process, which shares the crashed process's
// connection to the display: a window hidden there is the crashed process's own window, and
// another client finds it hidden while the crash is still being handled.
WindowId g_crashed_window = 0;
unsigned long g_crashed_x_window = 0;

void hide_the_crashed_window(const CrashInfo&) {
    const char* display = std::getenv("HARVORA_SMOKE_DISPLAY");
    const bool before = platform_test::viewable_for_another_client(display, g_crashed_x_window);
    hide_window(g_crashed_window);
    const bool after = platform_test::viewable_for_another_client(display, g_crashed_x_window);
    std::fprintf(stderr, "the display %s the window, then %s it\n", before ? "shows" : "hides",
                 after ? "shows" : "hides");
    std::fflush(stderr);
}

TEST_F(SdlSmoke, AWindowTheCrashHandlerHidesIsHiddenOnTheDisplay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Uint32 sdl_id = 0;
            open_visible_window("smoke crashed", g_crashed_window, sdl_id);
            g_crashed_x_window = platform_test::x_window_of(SDL_GetWindowFromID(sdl_id));
            install_crash_hook(&hide_the_crashed_window);
            ::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "the display shows the window, then hides it");
}

// When SDL replaces a window's X window (a window made without OpenGL that then gets the
// OpenGL renderer), the old X window's end is not the window's end: no close.
TEST_F(SdlSmoke, ReplacedXWindowIsNoClose) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    WindowId window;
    Uint32 sdl_id;
    open_visible_window("smoke replaced", window, sdl_id);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_Window* sdl = SDL_GetWindowFromID(sdl_id);
    const unsigned long before = platform_test::x_window_of(sdl);
    auto surface = Surface::create(320, 240, PixelFormat::xrgb8888());
    const bool presented = present(window, *surface);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    ASSERT_TRUE(presented);
    if (platform_test::x_window_of(sdl) == before) GTEST_SKIP() << "SDL kept the X window (no OpenGL renderer here)";
    EXPECT_EQ(closes_while_running(window, surface.get(), 50), 0);
    destroy_window(window);
}

// The window's close button pressed while a box of the window system is open: the box is
// dismissed as Escape would (its process ended; the box stands in for the system's, a child
// process its parent waits for), and the close reaches the main loop afterwards, as SDL reads
// it from the window's events as at any other time.
TEST_F(SdlSmoke, TheWindowsCloseButtonDismissesAnOpenBox) {
    WindowId window;
    Uint32 sdl_id;
    open_visible_window("smoke box", window, sdl_id);
    struct HookGone {
        ~HookGone() { set_message_box_window_hook({}); }
    } hook_gone;
    int status = 0;
    bool asked = false;
    set_message_box_window_hook([&](const MessageBoxRequest&) -> std::optional<MessageBoxResult> {
        const pid_t child = ::fork();
        if (child == 0) {
            ::sleep(5);
            ::_exit(99);
        }
        asked = platform_test::close_as_window_manager(std::getenv("HARVORA_SMOKE_DISPLAY"), SDL_GetWindowFromID(sdl_id));
        while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {
        }
        return WIFEXITED(status) ? std::optional<MessageBoxResult>(static_cast<MessageBoxResult>(WEXITSTATUS(status)))
                                 : std::nullopt;
    });
    const MessageBoxResult answer = show_message_box("Harvora", "The file is damaged.", MessageBoxButtons::YesNo);
    ASSERT_TRUE(asked) << "the close was sent";
    EXPECT_EQ(answer, MessageBoxResult::No);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the box's process was ended";
    EXPECT_EQ(closes_while_running(window, nullptr, 50), 1) << "the close stays for the main loop";
    destroy_window(window);
}

}  // namespace
