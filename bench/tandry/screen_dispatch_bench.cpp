// Mouse moves through the screen system's dispatcher: two stacked trees of 200 controls each,
// half of them asking for cursor events. Reports the time and the heap allocations per event;
// the goal is no allocation at all once every control has its liveness record.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "framework/display/Rect.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window_messages.h"
#include "tandry/controls/control.h"
#include "tandry/controls/control_impl.h"
#include "tandry/controls/events.h"
#include "tandry/screens/screen_system.h"

namespace {

using namespace tovek::tandry;

class CursorControl : public Control {
public:
    CursorControl(Control* parent, bool wants) : Control(parent, std::string()), wants_(wants) {}
    EventFilterResult wants_event(const events::Event& event) override {
        return wants_ && dynamic_cast<const CursorEvent*>(&event) != nullptr;
    }
    EventResult on_event(const events::Event& event) override {
        if (const auto* move = dynamic_cast<const PositionEvent*>(&event)) sum_ += move->offset().x;
        return false;
    }

private:
    bool wants_;
    int sum_ = 0;
};

class Screen {
public:
    explicit Screen(int controls) {
        for (int i = 0; i < controls; ++i) children_.push_back(std::make_unique<CursorControl>(&root_, i % 2 == 0));
    }
    Control* root() { return &root_; }

private:
    Control root_;
    std::vector<std::unique_ptr<CursorControl>> children_;
};

void MouseMovesThroughTwoScreens(benchmark::State& state) {
    Lumo::WidgetManager manager(nullptr);
    manager.SetMouseRects(Lumo::Rect(0, 0, 800, 600), Lumo::Rect(0, 0, 800, 600));
    Screen lower(200);
    Screen upper(200);
    manager.AddChild(lower.root()->widget());
    manager.AddChild(upper.root()->widget());
    ScreenSystem system(&manager, nullptr);
    // The first event gives every control its liveness record.
    system.process_message(platform::msg::MouseMove, 0, static_cast<std::int32_t>(platform::make_lparam(1, 1)));
    const long long before = bench_support::allocation_count();
    long long events = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            system.process_message(platform::msg::MouseMove, 0,
                                   static_cast<std::int32_t>(platform::make_lparam(i % 800, i % 600)));
        }
        events += 1000;
    }
    // Read before the counters below: storing a counter allocates a map node.
    const long long allocations = bench_support::allocation_count() - before;
    state.counters["time_per_event"] =
        benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_event"] = static_cast<double>(allocations) / static_cast<double>(events);
    state.SetItemsProcessed(events);
    manager.RemoveChild(upper.root()->widget());
    manager.RemoveChild(lower.root()->widget());
}
BENCHMARK(MouseMovesThroughTwoScreens)->Unit(benchmark::kMicrosecond);

}  // namespace
