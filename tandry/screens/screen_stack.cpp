/*
 * Queues push and pop requests and applies them to a stack of raw screen pointers, telling the
 * affected screens through their hooks. Requests gather in queue_; calculate swaps them into
 * batch_ and runs them, so a request made by a hook waits for the next batch. A hook may destroy a
 * screen, so the code remembers an index and asks still_at before it uses a pointer again.
 * Destructors on either side cut the link between screen and system.
 */
#include "tandry/screens/screen_stack.h"

#include <algorithm>

#include "foundation/profiler.h"

namespace tovek::tandry::screens {

Screen::Screen(ScreenSystem* system) : system_(system) {
    if (system_)
        system_->known_.push_back(this);
}

Screen::~Screen() {
    if (!system_)
        return;
    system_->forget_screen(this);
    system_->forget_known(this);
}

bool Screen::is_top() const { return system_ && system_->top_screen() == this; }

void Screen::set_active(bool value) {
    // The flag changes before the hook runs, so a hook that sets the same value again returns here
    // instead of recursing.
    if (value == active_)
        return;
    active_ = value;
    if (value)
        on_activate();
    else
        on_deactivate();
}

void Screen::deactivate() {
    if (!active_)
        return;
    active_ = false;
    on_deactivate();
}

ScreenSystem::~ScreenSystem() {
    for (Screen* screen : known_)
        screen->system_ = nullptr;
}

void ScreenSystem::push_screen(Screen* screen) {
    on_push_requested(screen);
    queue_request({push_code, screen});
}

void ScreenSystem::push_modal_screen(Screen* screen) {
    on_push_modal_requested(screen);
    queue_request({push_modal_code, screen});
}

void ScreenSystem::pop_screen() {
    on_pop_requested();
    queue_request({pop_code, nullptr});
}

// A modal top is told only through after_stack_request. The index is taken before the first hook
// because that hook may destroy the top, and still_at compares pointers without following them.
void ScreenSystem::queue_request(Request request) {
    queue_.push_back(request);
    Screen* top = top_screen();
    if (!top)
        return;
    const std::size_t index = stack_.size() - 1;
    if (!top->is_modal())
        top->on_stack_request();
    if (still_at(index, top))
        top->after_stack_request();
}

void ScreenSystem::calculate() {
    ProfileNode scope("screens::ScreenSystem::calculate()");
    apply_requests();
    on_calculate();
    // Screens' hooks may destroy screens (their entries turn null) but never reshape the stack.
    for (std::size_t i = 0; i < stack_.size(); ++i) {
        Screen* screen = stack_[i];
        if (screen && screen->is_active())
            screen->on_calculate();
    }
}

bool ScreenSystem::contains(const Screen* screen) const {
    return std::find(stack_.begin(), stack_.end(), screen) != stack_.end();
}

bool ScreenSystem::has_pop_request() const {
    return std::any_of(queue_.begin(), queue_.end(), [](const Request& r) { return r.code == pop_code; });
}

void ScreenSystem::apply_requests() {
    // Repeats until a batch's hooks queue nothing more, so calculate goes on with no request
    // pending from them.
    while (!queue_.empty()) {
        batch_.swap(queue_);
        queue_.clear();
        // batch_ may have entries nulled by forget_screen while it runs, but never grows.
        for (std::size_t i = 0; i < batch_.size(); ++i) {
            switch (batch_[i].code) {
            case push_code: apply_push(i, false); break;
            case push_modal_code: apply_push(i, true); break;
            case pop_code: apply_pop(); break;
            default: break;
            }
        }
        batch_.clear();
    }
}

bool ScreenSystem::still_at(std::size_t index, const Screen* screen) const {
    return index < stack_.size() && stack_[index] == screen;
}

// Takes an index rather than a pointer, because forget_screen nulls the batch entry when the
// screen dies. A modal push leaves the old top active, so both keep getting on_calculate.
void ScreenSystem::apply_push(std::size_t batch_index, bool modal) {
    if (!batch_[batch_index].screen)
        return;  // its screen was destroyed after the request was made
    if (Screen* old_top = top_screen()) {
        const std::size_t index = stack_.size() - 1;
        if (!modal)
            old_top->deactivate();
        if (still_at(index, old_top))
            old_top->on_lose_top();
    }
    Screen* screen = batch_[batch_index].screen;  // read again: the old top's hooks may have destroyed it
    if (!screen)
        return;
    // Pushing a stacked screen moves it to the top.
    stack_.erase(std::remove(stack_.begin(), stack_.end(), screen), stack_.end());
    if (modal)
        screen->modal_ = true;
    // With A, B, C stacked, pushing A again gives B, C, A.
    stack_.push_back(screen);
    ++push_count_;
    const std::size_t index = stack_.size() - 1;
    if (modal)
        on_modal_screen_pushed(screen);
    else
        on_screen_pushed(screen);
    if (still_at(index, screen))
        screen->on_become_top();
    if (still_at(index, screen))
        screen->set_active(true);
}

// One request can remove several entries. With A, null, B stacked, B gets its hooks and goes, the
// null entry goes without screen hooks, and A becomes top. An empty stack ignores the request.
void ScreenSystem::apply_pop() {
    while (!stack_.empty()) {
        const std::size_t index = stack_.size() - 1;
        if (Screen* top = stack_[index]) {
            top->deactivate();
            if (still_at(index, top))
                top->on_lose_top();
        }
        on_screen_popped();
        stack_.pop_back();
        if (stack_.empty())
            return;
        const std::size_t below = stack_.size() - 1;
        if (Screen* uncovered = stack_[below]) {
            uncovered->on_become_top();
            if (still_at(below, uncovered) && !uncovered->is_active())
                uncovered->set_active(true);
            return;
        }
        // A null entry below: keep popping down to a living screen or the bottom.
    }
}

void ScreenSystem::forget_screen(Screen* screen) {
    auto entry = std::find(stack_.begin(), stack_.end(), screen);
    if (entry != stack_.end()) {
        // Read before the entry is nulled, since top_screen would no longer match. A screen
        // destroyed in its own on_deactivate is already inactive, so it queues no second pop.
        const bool active_top = screen == top_screen() && screen->is_active();
        *entry = nullptr;
        // The entry is null first so that the pop's request hooks never reach the dying screen.
        if (active_top && !has_pop_request())
            pop_screen();
    }
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                                [screen](const Request& r) { return r.code != pop_code && r.screen == screen; }),
                 queue_.end());
    // Entries are nulled, not erased, because apply_requests may be walking batch_ by index.
    for (Request& request : batch_)
        if (request.screen == screen)
            request.screen = nullptr;
}

void ScreenSystem::forget_known(Screen* screen) {
    known_.erase(std::remove(known_.begin(), known_.end(), screen), known_.end());
}

}  // namespace tovek::tandry::screens
