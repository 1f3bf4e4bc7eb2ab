/*
 * Checks the order of hooks and the resulting stack when screens are pushed, popped and destroyed.
 * Pushes and pops are only queued, with request hooks running at once; calculate() then applies
 * them and ends with the calculate hooks of the active screens. The recording system and its
 * screens write to one shared log, so a test can compare the exact order across all of them. Logs
 * are cleared between phases to keep only the hooks of interest. Later tests destroy screens, or
 * the system itself, at awkward moments.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tandry/screens/screen_stack.h"

namespace {

using tovek::tandry::screens::Screen;
using tovek::tandry::screens::ScreenSystem;

using Log = std::vector<std::string>;

class RecordingSystem : public ScreenSystem {
public:
    Log log;
    // Keyed by address, so a new screen built where an old one stood replaces its name.
    std::map<const Screen*, std::string> names;  // filled by the screens
    std::string name_of(const Screen* s) { return s ? names[s] : "null"; }

protected:
    void on_push_requested(Screen* s) override { log.push_back("sys.push_requested " + name_of(s)); }
    void on_push_modal_requested(Screen* s) override { log.push_back("sys.push_modal_requested " + name_of(s)); }
    void on_pop_requested() override { log.push_back("sys.pop_requested"); }
    void on_screen_pushed(Screen* s) override { log.push_back("sys.pushed " + name_of(s)); }
    void on_modal_screen_pushed(Screen* s) override { log.push_back("sys.modal_pushed " + name_of(s)); }
    // Logs the top as it is during the hook. The expected "sys.popped other" shows that the popped
    // entry is still on the stack at this point, and "null" marks the entry of a destroyed screen.
    void on_screen_popped() override { log.push_back("sys.popped " + name_of(top_screen())); }
    void on_calculate() override { log.push_back("sys.calculate"); }
};

class RecordingScreen : public Screen {
public:
    RecordingScreen(RecordingSystem* system, std::string name) : Screen(system), system_(system), name_(std::move(name)) {
        system->names[this] = name_;
    }
    std::map<std::string, std::function<void()>> actions;  // hook name -> what it does after logging

    void on_activate() override { hook("activate"); }
    void on_deactivate() override { hook("deactivate"); }
    void on_stack_request() override { hook("stack_request"); }
    void on_become_top() override { hook("become_top"); }
    void on_lose_top() override { hook("lose_top"); }
    void after_stack_request() override { hook("after_stack_request"); }
    void on_calculate() override { hook("calculate"); }

private:
    // Logs before acting, so the entry is there even when the action destroys the screen.
    void hook(const std::string& what) {
        system_->log.push_back(name_ + "." + what);
        auto action = actions.find(what);
        if (action != actions.end())
            action->second();  // may destroy this screen: nothing of it is read afterwards
    }
    // A second pointer beside the base class's own. Nothing resets it when the system is
    // destroyed, so no hook may run after that.
    RecordingSystem* system_;
    std::string name_;
};

TEST(ScreenStack, QueuedPushRunsRequestHooksAndAppliesInCalculate) {
    RecordingSystem system;
    RecordingScreen a(&system, "a"), b(&system, "b");
    system.push_screen(&a);
    // The first push is still waiting in the queue, so the stack itself stays empty until
    // calculate().
    EXPECT_TRUE(system.empty());
    EXPECT_FALSE(system.requests_empty());
    system.calculate();
    system.log.clear();

    system.push_screen(&b);
    EXPECT_EQ(system.log, (Log{"sys.push_requested b", "a.stack_request", "a.after_stack_request"}));
    system.log.clear();
    system.calculate();
    // The old top is deactivated before it loses the top, and the new one becomes top before it is
    // activated. Screen "a" gets no calculate because it is no longer active.
    EXPECT_EQ(system.log, (Log{"a.deactivate", "a.lose_top", "sys.pushed b", "b.become_top", "b.activate",
                               "sys.calculate", "b.calculate"}));
    EXPECT_FALSE(a.is_active());
    EXPECT_TRUE(b.is_top());
    EXPECT_TRUE(system.requests_empty());
}

TEST(ScreenStack, ModalTopGetsOnlyAfterRequestAndCoveredScreenStaysActive) {
    RecordingSystem system;
    RecordingScreen menu(&system, "menu"), dialog(&system, "dialog"), other(&system, "other");
    system.push_screen(&menu);
    // Being covered by a modal screen does not deactivate the menu, which is why "menu.calculate"
    // still appears in the last log.
    system.push_modal_screen(&dialog);
    system.calculate();
    EXPECT_TRUE(dialog.is_modal());
    EXPECT_TRUE(menu.is_active());
    system.log.clear();

    system.push_screen(&other);
    // A modal top skips stack_request, which the plain top in the previous test did get.
    EXPECT_EQ(system.log, (Log{"sys.push_requested other", "dialog.after_stack_request"}));
    system.log.clear();
    system.pop_screen();
    EXPECT_TRUE(system.has_pop_request());
    system.log.clear();
    system.calculate();
    // The pushed "other" covers the dialog; the pop takes "other" off again.
    EXPECT_EQ(system.log, (Log{"dialog.deactivate", "dialog.lose_top", "sys.pushed other", "other.become_top",
                               "other.activate", "other.deactivate", "other.lose_top", "sys.popped other",
                               "dialog.become_top", "dialog.activate", "sys.calculate", "menu.calculate",
                               "dialog.calculate"}));
}

TEST(ScreenStack, TwoPushesInOneUpdateApplyInOrder) {
    RecordingSystem system;
    RecordingScreen a(&system, "a"), b(&system, "b");
    system.push_screen(&a);
    system.push_screen(&b);
    // Both pushes are applied in one call: "a" becomes top first and is then covered by "b", so it
    // ends inactive but still on the stack.
    system.calculate();
    EXPECT_EQ(system.stack(), (std::vector<Screen*>{&a, &b}));
    EXPECT_FALSE(a.is_active());
    EXPECT_TRUE(b.is_active());
}

TEST(ScreenStack, RepushingTheTopRemovesAndPushesItAgain) {
    RecordingSystem system;
    RecordingScreen a(&system, "a");
    system.push_screen(&a);
    system.calculate();
    system.push_screen(&a);
    system.log.clear();
    system.calculate();
    // The old place is given up without a "sys.popped" entry, and the stack ends with one "a", not
    // two.
    EXPECT_EQ(system.log, (Log{"a.deactivate", "a.lose_top", "sys.pushed a", "a.become_top", "a.activate",
                               "sys.calculate", "a.calculate"}));
    EXPECT_EQ(system.stack(), (std::vector<Screen*>{&a}));
}

TEST(ScreenStack, TheCountOfPushesTellsApartAScreenThatCameAtTheAddressOfOneThatWent) {
    RecordingSystem system;
    RecordingScreen base(&system, "base");
    // The optional keeps its screen in its own storage, so emplace() after reset() builds the next
    // dialog at the same address. Comparing top pointers alone would miss the change.
    std::optional<RecordingScreen> dialog(std::in_place, &system, "first dialog");
    system.push_screen(&base);
    system.push_screen(&*dialog);
    system.calculate();
    EXPECT_EQ(system.push_count(), 2u);
    Screen* const first = system.top_screen();

    // In one update the dialog goes and the next one comes in the same storage.
    system.pop_screen();
    dialog.reset();
    dialog.emplace(&system, "second dialog");
    system.push_screen(&*dialog);
    system.calculate();
    EXPECT_EQ(system.top_screen(), first) << "the same address";
    // Two pushes at the start and one for the second dialog make 3. The count never goes down, so
    // the pop below leaves it at 3 and the following push makes 4.
    EXPECT_EQ(system.push_count(), 3u) << "but one push more";

    system.pop_screen();
    system.calculate();
    EXPECT_EQ(system.push_count(), 3u) << "a pop pushes nothing";
    system.push_screen(&base);
    system.calculate();
    EXPECT_EQ(system.push_count(), 4u) << "a screen pushed again counts again";
}

TEST(ScreenStack, RequestQueuedByAHookRunsInTheNextBatchOfTheSameCalculate) {
    RecordingSystem system;
    RecordingScreen a(&system, "a"), b(&system, "b");
    // The pop is queued while calculate() is applying the batch that pushed "b". It must be
    // carried out before that call returns, leaving only "a". The size check limits the pop to the
    // moment when both screens are on the stack.
    b.actions["become_top"] = [&] {
        if (system.stack().size() == 2)
            system.pop_screen();
    };
    system.push_screen(&a);
    system.push_screen(&b);
    system.calculate();
    EXPECT_EQ(system.stack(), (std::vector<Screen*>{&a}));
    EXPECT_TRUE(a.is_active());
    EXPECT_TRUE(system.requests_empty());
}

TEST(ScreenStack, PoppingAnEmptyStackCallsNoHook) {
    RecordingSystem system;
    system.pop_screen();
    // Drops the "sys.pop_requested" entry, which is logged even for an empty stack; applying the
    // pop must then add nothing.
    system.log.clear();
    system.calculate();
    EXPECT_EQ(system.log, (Log{"sys.calculate"}));
}

TEST(ScreenStack, DestroyingTheActiveTopQueuesAPopThatUncoversTheScreenBelow) {
    RecordingSystem system;
    RecordingScreen a(&system, "a");
    auto b = std::make_unique<RecordingScreen>(&system, "b");
    system.push_screen(&a);
    system.push_screen(b.get());
    system.calculate();
    system.log.clear();
    // The destructor leaves a null entry on top and queues the pop itself. Until calculate() runs,
    // top_screen() is therefore null although the stack still has two entries.
    b.reset();
    EXPECT_TRUE(system.has_pop_request());
    EXPECT_EQ(system.top_screen(), nullptr);
    system.log.clear();
    system.calculate();
    EXPECT_EQ(system.log, (Log{"sys.popped null", "a.become_top", "a.activate", "sys.calculate", "a.calculate"}));
    EXPECT_EQ(system.stack(), (std::vector<Screen*>{&a}));
}

TEST(ScreenStack, PopContinuesThroughANullEntryInTheMiddle) {
    RecordingSystem system;
    RecordingScreen a(&system, "a"), c(&system, "c");
    auto b = std::make_unique<RecordingScreen>(&system, "b");
    system.push_screen(&a);
    system.push_screen(b.get());
    system.push_screen(&c);
    system.calculate();
    b.reset();
    // Unlike a destroyed top, a destroyed screen further down queues no pop; its null entry waits
    // until the screens above it are gone.
    EXPECT_FALSE(system.has_pop_request());
    system.pop_screen();
    system.log.clear();
    system.calculate();
    // One request removes two entries: "c" and then the null left by "b". Popping goes on until a
    // real screen is on top, and only that one gets become_top and activate.
    EXPECT_EQ(system.log, (Log{"c.deactivate", "c.lose_top", "sys.popped c", "sys.popped null", "a.become_top",
                               "a.activate", "sys.calculate", "a.calculate"}));
}

// A request naming a screen destroyed before the request is applied is dropped, whether it
// waits in the queue or in the batch being applied.
TEST(ScreenStack, RequestsNamingADestroyedScreenAreDropped) {
    RecordingSystem system;
    RecordingScreen a(&system, "a");
    auto gone = std::make_unique<RecordingScreen>(&system, "gone");
    system.push_screen(gone.get());
    system.push_screen(&a);
    // Destroyed while its push is still in the queue, so only "a" may reach the stack.
    gone.reset();
    system.calculate();
    EXPECT_EQ(system.stack(), (std::vector<Screen*>{&a}));

    auto later = std::make_unique<RecordingScreen>(&system, "later");
    RecordingScreen b(&system, "b");
    // Pushing "b" takes the top from "a", whose hook destroys "later" before its own push, next in
    // the same batch, is reached.
    a.actions["lose_top"] = [&] { later.reset(); };  // runs while the batch holds "later"
    system.push_screen(&b);
    system.push_screen(later.get());
    system.calculate();
    EXPECT_EQ(system.stack(), (std::vector<Screen*>{&a, &b}));
    EXPECT_TRUE(b.is_top());
}

// A screen that destroys itself in its own hook while being popped is not touched again and
// leaves no stray request behind.
TEST(ScreenStack, ScreenDestroyedInItsOwnPopHookIsNotTouchedAgain) {
    for (const std::string hook : {"deactivate", "lose_top"}) {
        SCOPED_TRACE(hook);
        RecordingSystem system;
        RecordingScreen a(&system, "a");
        auto logo = std::make_unique<RecordingScreen>(&system, "logo");
        // The screen is destroyed from inside its own hook, in the middle of being popped. Both
        // hooks that run during a pop are tried in turn.
        logo->actions[hook] = [&] { logo.reset(); };
        system.push_screen(&a);
        system.push_modal_screen(logo.get());
        system.calculate();
        system.pop_screen();
        system.calculate();
        EXPECT_EQ(logo, nullptr);
        EXPECT_EQ(system.stack(), (std::vector<Screen*>{&a}));
        // A further pop queued by the destructor would take "a" off as well; the pop under way
        // must already account for the destroyed screen.
        EXPECT_TRUE(system.requests_empty());
        EXPECT_TRUE(a.is_top());
    }
}

TEST(ScreenStack, ScreensOutlivingTheirSystemLetItGo) {
    auto system = std::make_unique<RecordingSystem>();
    RecordingScreen a(system.get(), "a");
    system->push_screen(&a);
    system->calculate();
    // Locals would be destroyed in reverse order, the screen before the system. The explicit
    // reset() turns that round, and the system must clear the pointer its screens hold.
    system.reset();
    EXPECT_EQ(a.screen_system(), nullptr);
    EXPECT_FALSE(a.is_top());
}  // a's destructor must not reach the destroyed system (ASan checks it)

}  // namespace
