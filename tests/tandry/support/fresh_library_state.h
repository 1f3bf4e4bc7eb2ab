#pragma once
// A fresh library state in use while the object lives (settings, skins, published managers,
// installed seams...), so that a case, or a run of the program, sees nothing another left
// behind. A fixture holds it before everything that uses the state, which then goes first; an
// application made meanwhile runs on it (tandry::App).
#include "tandry/base/library_state.h"

namespace tandry_test {

class FreshLibraryState {
public:
    FreshLibraryState() = default;
    FreshLibraryState(const FreshLibraryState&) = delete;
    FreshLibraryState& operator=(const FreshLibraryState&) = delete;
    tovek::tandry::LibraryState& state() { return state_; }

private:
    tovek::tandry::LibraryState state_;
    tovek::tandry::LibraryState::InUse in_use_{state_};
};

}  // namespace tandry_test
