// The cursor thread: it keeps the display's software cursor on the mouse even while the main
// loop is slow to draw. Normally the next frame draws the cursor at its new place; only when
// that frame is overdue does the thread draw the cursor itself.
#include <chrono>
#include <mutex>

#include "framework/display/AppDisplay.h"
#include "framework/app/LumoAppBase.h"
#include "platform/clock.h"
#include "platform/crash.h"
#include "platform/threads.h"
#include "platform/window.h"

namespace Lumo {

namespace {

constexpr std::uint32_t kCursorPollMs = 10;
// How far past a frame period the next present may be before the thread draws the cursor.
constexpr std::uint32_t kLateSlackMs = 5;

}  // namespace

void LumoAppBase::LaunchCursorThread()
{
    if (cursorThreadRunning)
        return;
    JoinCursorThread();  // an earlier thread that has ended
    cursorThreadRunning = true;
    // Refused without privileges; the loop works the same at normal priority.
    platform::set_current_thread_priority(platform::ThreadPriority::AboveNormal);
    cursorThread_ = std::thread([this] { CursorThreadMain(); });
}

void LumoAppBase::JoinCursorThread()
{
    if (cursorThread_.joinable() && cursorThread_.get_id() != std::this_thread::get_id()) {
        {
            std::lock_guard lock(cursorPauseMutex_);
        }
        cursorPauseEnd_.notify_all();
        cursorThread_.join();
    }
}

void LumoAppBase::CursorThreadMain()
{
    platform::enable_crash_signal_stack();  // a stack overflow here still reaches the crash hook
    platform::set_current_thread_name("cursor");
    platform::set_current_thread_priority(platform::ThreadPriority::AboveNormal);
    // The poll follows the real mouse, so it waits in real time whatever clock the program
    // runs on (a test's manual clock must not be moved by this thread).
    platform::Point last{0, 0};
    while (!shutdown) {
        CursorThreadStep(last);
        PauseCursorThread(kCursorPollMs);
    }
    cursorThreadRunning = false;
}

void LumoAppBase::PauseCursorThread(std::uint32_t milliseconds)
{
    std::unique_lock lock(cursorPauseMutex_);
    cursorPauseEnd_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return shutdown.load(); });
}

bool LumoAppBase::CursorThreadStep(platform::Point& last)
{
    // The display lives until the thread has ended (the destructor joins it first).
    AppDisplay* const shown = display.get();
    if (shown == nullptr)
        return false;

    platform::Point pos{demoMouseX, demoMouseY};
    if (!playingDemo)
        pos = RealMouseDrawnPos(mainWindow);
    if (drawCount != 0)
        last = shown->GetCursorDrawnPos();
    if (pos == last)
        return false;

    // Unsigned on purpose: a present held back into the future (as while loading) also
    // counts as overdue, so the cursor keeps moving then.
    const std::uint32_t overdue = platform::tick_count() - nextDrawTick;
    const std::uint32_t frame = static_cast<std::uint32_t>(shown->GetMillisPerFrame());
    if (overdue > frame + kLateSlackMs) {
        shown->SetCursorPos(pos.x, pos.y);
        last = pos;
        return true;
    }
    shown->SetPendingCursorPos(pos.x, pos.y);
    return false;
}

}  // namespace Lumo
