#pragma once
// The application's stack of screens. The stack changes only through queued requests (push,
// modal push, pop), applied in a fixed order of hooks when calculate runs; calculate then
// gives every active screen its per-update step. Neither class owns the other: screens are
// made and destroyed by their users. A screen destroyed while in the stack leaves a null
// entry that the next pop removes; requests still naming a destroyed screen are dropped; a
// system destroyed before its screens lets them go without touching it again.
//
//     system.push_screen(&menu);
//     system.push_modal_screen(&dialog);
//     system.calculate();  // menu, then dialog on top; both active
//
// screens::ScreenSystem is this bare stack: it knows no widgets, skins or drawing. The
// ScreenSystem of tovek::tandry (screen_system.h) derives from it under the same name and
// binds it to the widget tree: it adds and removes the widgets of pushed BasicScreens and
// dispatches the window's input to their controls. Applications make that one.
#include <cstdint>
#include <vector>

namespace tovek::tandry::screens {

class ScreenSystem;

class Screen {
public:
    explicit Screen(ScreenSystem* system);
    virtual ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Null once the system has been destroyed.
    ScreenSystem* screen_system() const { return system_; }
    bool is_active() const { return active_; }
    bool is_modal() const { return modal_; }
    bool is_top() const;

    void set_active(bool value);
    void deactivate();

    virtual void on_activate() {}
    virtual void on_deactivate() {}
    // The screen is the top, not modal, and a request was just queued.
    virtual void on_stack_request() {}
    virtual void on_become_top() {}
    virtual void on_lose_top() {}
    // The screen is the top (modal or not) and a request was just queued.
    virtual void after_stack_request() {}
    virtual void on_calculate() {}
    virtual void reserved_hook() {}

private:
    friend class ScreenSystem;
    ScreenSystem* system_;
    bool active_ = false;
    bool modal_ = false;
};

class ScreenSystem {
public:
    enum RequestCode : std::int32_t { push_code = 0, push_modal_code = 1, pop_code = 3 };
    struct Request {
        std::int32_t code = pop_code;
        Screen* screen = nullptr;  // null for a pop, and for a push whose screen was destroyed
    };

    ScreenSystem() = default;
    virtual ~ScreenSystem();
    ScreenSystem(const ScreenSystem&) = delete;
    ScreenSystem& operator=(const ScreenSystem&) = delete;

    void push_screen(Screen* screen);
    void push_modal_screen(Screen* screen);
    void pop_screen();

    // Applies the queued requests (requests queued meanwhile by hooks form further batches),
    // then calls on_calculate of the system and of every active screen, bottom to top.
    void calculate();

    Screen* top_screen() const { return stack_.empty() ? nullptr : stack_.back(); }
    bool contains(const Screen* screen) const;
    bool empty() const { return stack_.empty(); }
    bool requests_empty() const { return queue_.empty(); }
    bool has_pop_request() const;
    // Bottom first; null entries stand for screens destroyed while in the stack.
    const std::vector<Screen*>& stack() const { return stack_; }
    // How many pushes were applied so far. A screen made after another one went may take its
    // address: a watcher of the top tells the two apart by this count, not by the pointer.
    std::uint64_t push_count() const { return push_count_; }

    // Called by a screen's destructor: a stacked screen's entry becomes null (a pop is queued
    // when it was the active top), and requests naming it are dropped.
    void forget_screen(Screen* screen);

protected:
    virtual void on_push_requested(Screen*) {}
    virtual void on_push_modal_requested(Screen*) {}
    virtual void on_pop_requested() {}
    virtual void on_screen_pushed(Screen*) {}
    virtual void on_modal_screen_pushed(Screen*) {}
    // The top entry is about to be removed; top_screen still gives it (null for a null entry).
    virtual void on_screen_popped() {}
    virtual void on_calculate() {}
    virtual void reserved_hook() {}

private:
    friend class Screen;
    void queue_request(Request request);
    void apply_requests();
    void apply_push(std::size_t batch_index, bool modal);
    void apply_pop();
    // Whether the entry at index still holds the screen (its hooks may have destroyed it).
    bool still_at(std::size_t index, const Screen* screen) const;
    void forget_known(Screen* screen);

    std::vector<Screen*> stack_;
    std::vector<Request> queue_;
    std::vector<Request> batch_;  // the requests being applied
    std::vector<Screen*> known_;  // every living screen made for this system
    std::uint64_t push_count_ = 0;
};

}  // namespace tovek::tandry::screens
