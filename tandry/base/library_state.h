#pragma once
// The library's state: the start-up settings, the folders and the configuration, the skins,
// the published registries and the installed seams, the kept sounds and song ids, the
// particles' seed and the parsed cell-layout files. Each room of the library keeps its share
// as a part of the state (a type of its own), made at its first use and dropped with the
// state, the last made first.
//
// The application owns the state of its run and puts it in use for its life (tandry::App);
// it takes over what the program set before it came. A test makes a fresh state and puts it
// in use while it runs, so that no case sees what another left behind; an application made
// meanwhile runs on it.
//
//     LibraryState state;
//     LibraryState::InUse use(state);
//     set_language("ru");                    // a setting of `state`
//     LibraryState::in_use().part<Seed>();   // a room's share of the state in use
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace tovek::tandry {

class LibraryState {
public:
    LibraryState();
    // Takes over the other's parts (the parts stay where they are, so what refers to them
    // stays good); the other is left fresh.
    LibraryState(LibraryState&& other) noexcept;
    ~LibraryState();
    LibraryState(const LibraryState&) = delete;
    LibraryState& operator=(const LibraryState&) = delete;
    LibraryState& operator=(LibraryState&&) = delete;

    // While it lives, the state is the one in_use() gives (to every thread); the one in use
    // before comes back when it goes. Made and dropped in nested order.
    class InUse {
    public:
        explicit InUse(LibraryState& state);
        ~InUse();
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;

    private:
        LibraryState& state_;
        LibraryState* before_;
    };

    // The state in use; while none is, the process's start-up state, where a program's
    // settings made before its application go (the application takes them over).
    static LibraryState& in_use();

    // What an application holds of the library's state. While the start-up state is in use,
    // it takes that over (what the program set before) and puts it in use for its own life,
    // taking it along when it goes; while a state that a test or tool made is in use, the
    // application runs on that one, which stays its maker's.
    class OfRun {
    public:
        OfRun();
        ~OfRun();
        OfRun(const OfRun&) = delete;
        OfRun& operator=(const OfRun&) = delete;

        LibraryState& state() { return *state_; }
        bool owned() const { return owned_ != nullptr; }

    private:
        std::unique_ptr<LibraryState> owned_;
        LibraryState* state_;
        std::unique_ptr<InUse> in_use_;
    };

    // The part of the type, made (default constructed) at its first use.
    template <class Part>
    Part& part() {
        static const std::size_t index = next_part_index();
        if (PartBase* made = parts_[index].load(std::memory_order_acquire))
            return static_cast<Holder<Part>&>(*made).part;
        return static_cast<Holder<Part>&>(make_part(index, [] { return std::make_unique<Holder<Part>>(); })).part;
    }

private:
    struct PartBase {
        virtual ~PartBase() = default;
    };
    template <class Part>
    struct Holder : PartBase {
        Part part;
    };
    // Parts of as many types as the library has rooms sharing it, with room to spare.
    static constexpr std::size_t max_parts = 48;

    static std::size_t next_part_index();
    template <class Make>
    PartBase& make_part(std::size_t index, Make make) {
        std::lock_guard guard(lock_);
        if (PartBase* made = parts_[index].load(std::memory_order_acquire))
            return *made;
        // Made under the lock, which a part's making may take again for a part it needs.
        std::unique_ptr<PartBase> part = make();
        PartBase& result = *part;
        made_.push_back(std::move(part));
        parts_[index].store(&result, std::memory_order_release);
        return result;
    }

    std::recursive_mutex lock_;
    std::array<std::atomic<PartBase*>, max_parts> parts_{};
    // In the order they were made: they go the other way round.
    std::vector<std::unique_ptr<PartBase>> made_;
};

}  // namespace tovek::tandry
