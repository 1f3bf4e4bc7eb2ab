// The message queue on the headless backend: injected input, posted messages, timers,
// dispatching and the default handling.
#include "platform/message_pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless_control.h"
#include "platform/input_translator.h"
#include "platform/virtual_keys.h"
#include "video_test_support.h"

namespace {

using namespace platform;
using platform_test::drain;
using platform_test::drain_without_timers;

class MessagePump : public platform_test::HeadlessVideoTest {
protected:
    // What window procedures saw; members, so they outlive the windows (destroyed in TearDown).
    std::vector<Message> seen_;
    std::vector<std::uint32_t> codes_;
};

TEST_F(MessagePump, InjectedInputGivesTheTranslatorsRecords) {
    const WindowId window = make_window({640, 480});
    const std::vector<RawEvent> input = {
        RawKey{vk::Control, true, {}, KeyLocation::Standard},
        RawKey{'S', true, Modifiers{false, true, false}, KeyLocation::Standard},
        RawText{"\xC3\xBC", {}},
        RawMouseMove{{30, 40}, {}},
        RawMouseButton{MouseButton::Left, true, {30, 40}, {}},
        RawMouseWheel{-120, {30, 40}, {}},
        RawMouseButton{MouseButton::Left, false, {30, 40}, {}},
    };
    InputTranslator reference(window, window_position(window), client_size(window));
    std::vector<Message> expected;
    for (const auto& event : input) {
        ASSERT_TRUE(headless::inject(window, event));
        reference.translate(event, expected);
    }
    EXPECT_EQ(drain_without_timers(), expected);
    EXPECT_GE(expected.size(), 9u);
}

// Clicks keep the time they were made: two that wait in the queue together while the program
// is busy are a double click only when they were made close enough together.
TEST_F(MessagePump, ClicksTakenLateTogetherKeepTheirOwnTimes) {
    struct Case {
        const char* name;
        std::uint32_t apart_ms;
        std::uint32_t expected_second;
    } cases[] = {
        {"made 800 ms apart", 800, msg::LButtonDown},
        {"made 100 ms apart", 100, msg::LButtonDblClk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowId window = make_window();
        ASSERT_TRUE(headless::inject(window, RawMouseButton{MouseButton::Left, true, {30, 40}, {}}));
        ASSERT_TRUE(headless::inject(window, RawMouseButton{MouseButton::Left, false, {30, 40}, {}}));
        clock_.advance_ms(c.apart_ms);
        ASSERT_TRUE(headless::inject(window, RawMouseButton{MouseButton::Left, true, {30, 40}, {}}));
        clock_.advance_ms(1000);  // the program takes them only now
        std::vector<std::uint32_t> presses;
        for (const Message& message : drain_without_timers())
            if (message.code == msg::LButtonDown || message.code == msg::LButtonDblClk) presses.push_back(message.code);
        EXPECT_EQ(presses, (std::vector<std::uint32_t>{msg::LButtonDown, c.expected_second}));
        destroy_window(window);
    }
}

TEST_F(MessagePump, ShowingAWindowActivatesItAndAsksForPaint) {
    WindowDesc desc;
    desc.client = {200, 100};
    const WindowId window = create_window(desc);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(drain().empty()) << "a hidden window hears nothing";
    ASSERT_TRUE(show_window(window));
    const std::vector<Message> expected = {
        {window, msg::ActivateApp, 1, 0},
        {window, msg::Activate, activate_kind::Active, 0},
        {window, msg::SetFocus, 0, 0},
        {window, msg::Paint, 0, 0},
    };
    EXPECT_EQ(drain(), expected);
    EXPECT_EQ(active_window(), window);
}

TEST_F(MessagePump, PaintComesOncePerWindowAfterOtherMessagesAndBeforeTimers) {
    const WindowId window = make_window();
    const WindowId other = make_window();
    set_timer(window, 9, 10);
    clock_.advance_ms(10);
    for (int i = 0; i < 3; ++i) headless::inject(window, RawExpose{});
    headless::inject(other, RawExpose{});
    headless::inject(window, RawKey{'A', true, {}, KeyLocation::Standard});
    headless::inject(window, RawExpose{});
    post_message(window, msg::User, 1, 2);
    // The posted message is queued at once; the window system's events are gathered when the
    // queue is read.
    const std::vector<Message> expected = {
        {window, msg::User, 1, 2},
        {window, msg::KeyDown, 'A', static_cast<LParam>(0x001E0001)},
        {window, msg::Paint, 0, 0},
        {other, msg::Paint, 0, 0},
        {window, msg::Timer, 9, 0},
    };
    EXPECT_EQ(drain(), expected);
}

TEST_F(MessagePump, DispatchCallsTheWindowProcedure) {
    const WindowId window = make_window({320, 240}, [this](WindowId w, std::uint32_t code, WParam wp, LParam lp) -> LResult {
        seen_.push_back(Message{w, code, wp, lp});
        return code == msg::User ? 42 : 0;
    });
    ASSERT_TRUE(post_message(window, msg::User, 5, -6));
    Message message;
    ASSERT_TRUE(peek_message(message));
    EXPECT_EQ(dispatch_message(message), 42);
    EXPECT_EQ(seen_, (std::vector<Message>{{window, msg::User, 5, -6}}));
}

TEST_F(MessagePump, PeekWithoutRemovingLeavesTheMessage) {
    const WindowId window = make_window();
    post_message(window, msg::User, 1, 0);
    Message first;
    Message second;
    ASSERT_TRUE(peek_message(first, false));
    ASSERT_TRUE(peek_message(second, true));
    EXPECT_EQ(first, second);
    EXPECT_FALSE(peek_message(second));
}

TEST_F(MessagePump, AltF4ReachesCloseThroughTheDefaultProcedure) {
    const WindowId window = make_window({320, 240}, [this](WindowId w, std::uint32_t code, WParam wp, LParam lp) -> LResult {
        codes_.push_back(code);
        if (code == msg::Close) return 0;  // handled: the window stays
        return default_window_proc(w, code, wp, lp);
    });
    headless::inject(window, RawKey{vk::Menu, true, {}, KeyLocation::Standard});
    headless::inject(window, RawKey{vk::F4, true, Modifiers{false, false, true}, KeyLocation::Standard});
    pump_messages();
    EXPECT_EQ(codes_, (std::vector<std::uint32_t>{msg::SysKeyDown, msg::SysKeyDown, msg::SysCommand, msg::Close}));
    EXPECT_TRUE(window_exists(window));
}

TEST_F(MessagePump, DefaultProcedureTable) {
    const WindowId window = make_window();
    struct Case {
        std::uint32_t code;
        WParam wparam;
        LResult result;
    };
    const Case cases[] = {
        {msg::QueryOpen, 0, 1}, {msg::QueryEndSession, 0, 1}, {msg::EraseBackground, 0, 0},
        {msg::SetCursor, 0, 0}, {msg::KeyDown, vk::F4, 0}, {msg::Close, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(default_window_proc(window, c.code, c.wparam, 0), c.result) << std::hex << c.code;
    EXPECT_TRUE(window_exists(window)) << "closing is the program's decision";
    // F4 without Alt is no close request.
    default_window_proc(window, msg::SysKeyDown, vk::F4, 0);
    EXPECT_TRUE(drain().empty());
    default_window_proc(window, msg::SysCommand, syscommand::Minimize, 0);
    EXPECT_TRUE(is_window_minimized(window));
}

TEST_F(MessagePump, PostingFromAnotherThreadWakesTheWait) {
    const WindowId window = make_window();
    std::atomic<bool> go{false};
    std::thread poster([&] {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < 100; ++i) post_message(window, msg::User, static_cast<WParam>(i), 0);
    });
    go.store(true);
    std::vector<WParam> received;
    while (received.size() < 100) {
        // The manual clock moves on while waiting, so give it room: messages must come first.
        ASSERT_TRUE(wait_message(1'000'000)) << "after " << received.size();
        Message message;
        while (peek_message(message))
            if (message.code == msg::User) received.push_back(message.wparam);
    }
    poster.join();
    for (WParam i = 0; i < 100; ++i) EXPECT_EQ(received[i], i) << "posted order is kept";
}

TEST_F(MessagePump, PostingIsRefusedForUnknownWindowsAndAcceptedForNone) {
    EXPECT_FALSE(post_message(9999, msg::User));
    EXPECT_TRUE(post_message(0, msg::User, 3, 0));
    Message message;
    ASSERT_TRUE(peek_message(message));
    EXPECT_EQ(message, (Message{0, msg::User, 3, 0}));
    EXPECT_EQ(dispatch_message(message), 0);
}

TEST_F(MessagePump, TimersFireByTheClockAndDoNotPileUp) {
    const WindowId window = make_window();
    ASSERT_TRUE(set_timer(window, 100, 10));
    EXPECT_TRUE(drain().empty());
    clock_.advance_ms(9);
    EXPECT_TRUE(drain().empty());
    clock_.advance_ms(1);
    EXPECT_EQ(drain(), (std::vector<Message>{{window, msg::Timer, 100, 0}}));
    clock_.advance_ms(35);  // three periods late: one message
    EXPECT_EQ(drain(), (std::vector<Message>{{window, msg::Timer, 100, 0}}));
    clock_.advance_ms(9);
    EXPECT_TRUE(drain().empty()) << "the next one is due a period after the late one was taken";
    clock_.advance_ms(1);
    EXPECT_EQ(drain().size(), 1u);
    ASSERT_TRUE(kill_timer(window, 100));
    clock_.advance_ms(100);
    EXPECT_TRUE(drain().empty());
    EXPECT_FALSE(kill_timer(window, 100));
}

TEST_F(MessagePump, TimerMessagesWaitForOtherMessages) {
    const WindowId window = make_window();
    set_timer(window, 1, 10);
    set_timer(window, 2, 25);
    clock_.advance_ms(30);
    post_message(window, msg::User);
    const std::vector<Message> expected = {{window, msg::User, 0, 0}, {window, msg::Timer, 1, 0}, {window, msg::Timer, 2, 0}};
    EXPECT_EQ(drain(), expected);
}

TEST_F(MessagePump, ShortPeriodsAreRaisedToTenMilliseconds) {
    const WindowId window = make_window();
    set_timer(window, 1, 1);
    clock_.advance_ms(9);
    EXPECT_TRUE(drain().empty());
    clock_.advance_ms(1);
    EXPECT_EQ(drain().size(), 1u);
    EXPECT_FALSE(set_timer(12345, 1, 10)) << "no timer for an unknown window";
}

TEST_F(MessagePump, WaitSleepsUntilTheNextTimerOnTheClock) {
    const WindowId window = make_window();
    set_timer(window, 7, 40);
    const std::uint32_t start = tick_count();
    ASSERT_TRUE(wait_message(1000));
    EXPECT_EQ(tick_count() - start, 40u) << "the manual clock moved exactly to the timer";
    EXPECT_EQ(drain(), (std::vector<Message>{{window, msg::Timer, 7, 0}}));
    kill_timer(window, 7);
    const std::uint32_t before = tick_count();
    EXPECT_FALSE(wait_message(25));
    EXPECT_EQ(tick_count() - before, 25u);
}

// The machine's time with the sleeps counted.
class CountingMachineClock final : public Clock {
public:
    bool waits_in_machine_time() const override { return true; }
    std::uint32_t tick_count() override { return machine_.tick_count(); }
    std::int64_t counter() override { return machine_.counter(); }
    std::int64_t counter_frequency() override { return machine_.counter_frequency(); }
    std::uint64_t cpu_timestamp() override { return machine_.cpu_timestamp(); }
    void sleep(std::uint32_t milliseconds) override {
        ++sleeps;
        machine_.sleep(milliseconds);
    }
    bool wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, std::uint32_t milliseconds,
              const std::function<bool()>& done) override {
        return machine_.wait(condition, lock, milliseconds, done);
    }
    std::atomic<int> sleeps{0};

private:
    SystemClock machine_;
};

// A clock that waits in the machine's time (a demo's) has the wait block until it is woken or
// its time is over, as the system clock does: no sleeping in short steps, which woke an idle
// playback every 2 ms.
TEST_F(MessagePump, AClockOfTheMachinesTimeWaitsWithoutSteps) {
    const WindowId window = make_window();
    CountingMachineClock machine;
    ScopedClock installed(machine);
    EXPECT_FALSE(wait_message(30, WaitFor::UntimedMessage));
    std::thread poster([window] { post_message(window, msg::User, 0, 0); });
    EXPECT_TRUE(wait_message(60'000, WaitFor::UntimedMessage));
    poster.join();
    EXPECT_EQ(machine.sleeps.load(), 0);
    EXPECT_EQ(drain(), (std::vector<Message>{{window, msg::User, 0, 0}}));
}

// A loop with a schedule of its own waits for input only: a timer falling due meanwhile does
// not end the wait, and is taken with the next peek; a posted message still ends it at once.
TEST_F(MessagePump, AnUntimedWaitLeavesDueTimersForTheNextPeek) {
    const WindowId window = make_window();
    set_timer(window, 7, 10);
    const std::uint32_t start = tick_count();
    EXPECT_FALSE(wait_message(35, WaitFor::UntimedMessage));
    EXPECT_EQ(tick_count() - start, 35u) << "the wait ran its whole time";
    EXPECT_EQ(drain(), (std::vector<Message>{{window, msg::Timer, 7, 0}})) << "due once, taken once";

    ASSERT_TRUE(post_message(window, msg::User, 0, 0));
    const std::uint32_t before = tick_count();
    EXPECT_TRUE(wait_message(1000, WaitFor::UntimedMessage));
    EXPECT_EQ(tick_count(), before);
    kill_timer(window, 7);
}

TEST_F(MessagePump, DestroyingAWindowSendsDestroyAndDropsItsMessagesAndTimers) {
    const WindowId window = make_window({320, 240}, [this](WindowId, std::uint32_t code, WParam, LParam) -> LResult {
        codes_.push_back(code);
        return 0;
    });
    const WindowId other = make_window();
    set_timer(window, 1, 10);
    post_message(window, msg::User);
    post_message(other, msg::User + 1);
    ASSERT_TRUE(destroy_window(window));
    EXPECT_EQ(codes_, (std::vector<std::uint32_t>{msg::Destroy}));
    clock_.advance_ms(50);
    EXPECT_EQ(drain(), (std::vector<Message>{{other, msg::User + 1, 0, 0}}));
    EXPECT_FALSE(window_exists(window));
    EXPECT_FALSE(destroy_window(window));
    EXPECT_FALSE(headless::inject(window, RawClose{}));
}

TEST_F(MessagePump, LastInputTickFollowsKeyboardAndMouseOnly) {
    const WindowId window = make_window();
    const std::uint32_t start = last_input_tick();
    clock_.advance_ms(500);
    headless::inject(window, RawExpose{});
    drain();
    EXPECT_EQ(last_input_tick(), start) << "a paint request is no user input";
    clock_.advance_ms(500);
    headless::inject(window, RawMouseMove{{1, 1}, {}});
    drain();
    EXPECT_EQ(last_input_tick(), tick_count());
    const std::uint32_t after_mouse = tick_count();
    clock_.advance_ms(70);
    headless::inject(window, RawKey{'A', true, {}, KeyLocation::Standard});
    drain();
    EXPECT_EQ(last_input_tick(), after_mouse + 70);
}

TEST_F(MessagePump, CloseSignalBecomesACloseMessageForTheActiveWindow) {
    const WindowId first = make_window();
    const WindowId second = make_window();
    ASSERT_EQ(active_window(), second);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(drain(), (std::vector<Message>{{second, msg::Close, 0, 0}}));
    activate_window(first);
    drain();
    ASSERT_EQ(std::raise(SIGINT), 0);
    EXPECT_EQ(drain(), (std::vector<Message>{{first, msg::Close, 0, 0}}));
}

// On its way out, with its files saved, the program ends at once on a further close signal,
// whether it comes after that point or came just before it.
TEST_F(MessagePump, OnTheWayOutACloseSignalEndsTheProgramAtOnce) {
    make_window();
    for (const int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(number);
        EXPECT_EXIT(
            {
                end_process_on_close_signal();
                std::raise(number);
                std::fprintf(stderr, "still running\n");
                std::_Exit(9);
            },
            ::testing::ExitedWithCode(0), "^$");
        EXPECT_EXIT(
            {
                std::raise(number);
                end_process_on_close_signal();
                std::fprintf(stderr, "still running\n");
                std::_Exit(9);
            },
            ::testing::ExitedWithCode(0), "^$");
    }
    // Until then a signal is still a request to close.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(drain().size(), 1u);
}

// The video stops before the program's own end has run (freeing, closing its logs): a signal
// in between still ends it at once with code 0 instead of killing it. A video started again
// takes a signal as a close request again, and after it the handler from before comes back.
TEST_F(MessagePump, OnTheWayOutASignalAfterTheVideoStoppedStillEndsTheProgramAtOnce) {
    for (const int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(number);
        EXPECT_EXIT(
            {
                end_process_on_close_signal();
                platform::stop_video();
                std::raise(number);
                std::fprintf(stderr, "still running\n");
                std::_Exit(9);
            },
            ::testing::ExitedWithCode(0), "^$");
    }
    platform::stop_video();
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    ASSERT_TRUE(start_video(Backend::Headless));
    end_process_on_close_signal();
    platform::stop_video();
    ASSERT_TRUE(start_video(Backend::Headless));
    const WindowId window = make_window();
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(drain(), (std::vector<Message>{{window, msg::Close, 0, 0}}));
    platform::stop_video();
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "the handler from before the video is back";
}

// A program started with the interrupt ignored (a background job of a script) keeps ignoring
// it; SIGTERM still asks to close.
TEST(CloseSignals, AnInterruptIgnoredAtTheStartStaysIgnored) {
    platform::stop_video();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGINT, &ignore, &before), 0);
    ASSERT_TRUE(start_video(Backend::Headless));
    WindowDesc desc;
    desc.visible = true;
    const WindowId window = create_window(desc);
    ASSERT_NE(window, 0u);
    platform_test::drain();
    ASSERT_EQ(std::raise(SIGINT), 0);
    EXPECT_TRUE(platform_test::drain().empty()) << "the interrupt did not reach the program";
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(platform_test::drain(), (std::vector<Message>{{window, msg::Close, 0, 0}}));
    platform::stop_video();
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN) << "stopping the video leaves it ignored";
    sigaction(SIGINT, &before, nullptr);
}

TEST_F(MessagePump, DisplayChangeReachesEveryWindow) {
    const WindowId a = make_window();
    const WindowId b = make_window();
    ASSERT_TRUE(headless::inject(0, RawDisplayChange{16, {800, 600}}));
    EXPECT_FALSE(headless::inject(0, RawExpose{}));
    const std::vector<Message> expected = {{a, msg::DisplayChange, 16, make_lparam(800, 600)},
                                           {b, msg::DisplayChange, 16, make_lparam(800, 600)}};
    EXPECT_EQ(drain(), expected);
}

TEST(RegisteredMessages, SameNameSameCodeFromTheProgramsOwnRange) {
    const std::uint32_t notify = register_window_message("NotifyHarvora");
    const std::uint32_t other = register_window_message("NotifyOther");
    EXPECT_GE(notify, 0xC000u);
    EXPECT_LE(notify, 0xFFFFu);
    EXPECT_NE(notify, other);
    EXPECT_EQ(register_window_message("NotifyHarvora"), notify);
    EXPECT_EQ(register_window_message(""), 0u);
}

TEST(MessagePumpWithoutVideo, EverythingFailsQuietly) {
    platform::stop_video();
    Message message;
    EXPECT_FALSE(peek_message(message));
    EXPECT_FALSE(post_message(0, msg::User));
    EXPECT_FALSE(wait_message(0));
    EXPECT_EQ(send_message(1, msg::User), 0);
    EXPECT_FALSE(headless::inject(1, RawClose{}));
}

}  // namespace

namespace {

// Runs `send` on a worker thread while the main thread stops and starts the video 300 times,
// each round waiting until the worker got at least one call accepted.
template <class Send>
void SendWhileTheVideoRestarts(Send send) {
    std::atomic<bool> done{false};
    std::atomic<int> accepted{0};
    std::thread worker([&] {
        while (!done.load()) {
            if (send()) accepted.fetch_add(1);
        }
    });
    for (int round = 0; round < 300; ++round) {
        ASSERT_TRUE(start_video(Backend::Headless));
        while (accepted.load() == 0) std::this_thread::yield();
        stop_video();
        accepted.store(0);
    }
    done.store(true);
    worker.join();
}

// A worker that posts while the main thread stops and starts the video: every post either
// lands or is refused, and none reaches a backend that is going or gone.
TEST(MessagePumpWithoutVideo, PostingWhileTheVideoStopsIsRefusedOrQueuedNeverACrash) {
    platform::stop_video();
    SendWhileTheVideoRestarts([] { return post_message(0, msg::User); });
    Message message;
    EXPECT_FALSE(peek_message(message)) << "stopping the video dropped every queued message";
}

// The same for input injected by a test thread while the video stops.
TEST(MessagePumpWithoutVideo, InjectingWhileTheVideoStopsIsRefusedOrQueuedNeverACrash) {
    platform::stop_video();
    SendWhileTheVideoRestarts([] { return headless::inject(0, RawDisplayChange{16, {800, 600}}); });
    EXPECT_FALSE(headless::inject(0, RawDisplayChange{16, {800, 600}}));
}

}  // namespace
