#include "tandry/base/library_state.h"

#include <utility>

#include "foundation/exception.h"

namespace tovek::tandry {

namespace {

// The one pointer to the state in use: the library's free functions (settings, skins,
// registries; hundreds of callers, tools and tests without an application among them) reach
// the state through it.
std::atomic<LibraryState*> state_in_use{nullptr};

}  // namespace

LibraryState::LibraryState() = default;

LibraryState::LibraryState(LibraryState&& other) noexcept {
    std::lock_guard guard(other.lock_);
    made_ = std::move(other.made_);
    other.made_.clear();
    for (std::size_t i = 0; i < max_parts; ++i)
        parts_[i].store(other.parts_[i].exchange(nullptr));
}

LibraryState::~LibraryState() {
    for (std::atomic<PartBase*>& part : parts_)
        part.store(nullptr);
    while (!made_.empty())
        made_.pop_back();
}

LibraryState::InUse::InUse(LibraryState& state) : state_(state), before_(state_in_use.exchange(&state)) {}

LibraryState::InUse::~InUse() {
    // Only the state this put in use steps back; one put in use later stays.
    LibraryState* mine = &state_;
    state_in_use.compare_exchange_strong(mine, before_);
}

LibraryState& LibraryState::in_use() {
    if (LibraryState* state = state_in_use.load())
        return *state;
    // What a program sets before its application exists (and what a tool without one uses).
    static LibraryState startup;
    return startup;
}

LibraryState::OfRun::OfRun() {
    if (state_in_use.load() != nullptr) {
        state_ = &in_use();
        return;
    }
    owned_ = std::make_unique<LibraryState>(std::move(in_use()));
    state_ = owned_.get();
    in_use_ = std::make_unique<InUse>(*owned_);
}

LibraryState::OfRun::~OfRun() {
    // Out of use before it goes.
    in_use_.reset();
    owned_.reset();
}

std::size_t LibraryState::next_part_index() {
    static std::atomic<std::size_t> next{0};
    const std::size_t index = next.fetch_add(1);
    if (index >= max_parts)
        throw Exception("The library's state holds parts of at most 48 types");
    return index;
}

}  // namespace tovek::tandry
