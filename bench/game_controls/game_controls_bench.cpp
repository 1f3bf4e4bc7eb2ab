// The farm HUD on the sample's location_1: one draw of a busy field (300 farm objects, 40 heart
// rows, 60 floating texts) into an 800 x 600 picture on the 2-D path, beside a plain loop that
// makes the same blits of the same pictures in the same order; and the hint layer's update with
// 500 records. Goals: the field's draw at most 1.3 times the plain loop's time (ratio at least
// 0.77); the update under 0.2 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/ratios.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/controls/field_control.h"
#include "game/controls/hint_layer.h"
#include "game/controls/hint_layer_impl.h"
#include "game/zeda/bug.h"
#include "game/zeda/draw_order.h"
#include "game/zeda/farm_rewards.h"
#include "game/zeda/product.h"
#include "game/zeda/zeda.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/game/controls/field_controls_world.h"

namespace bench_game_controls {

// A picture that keeps the blits drawn into it, so that a plain loop can make them again.
class RecordingFrame : public Lumo::MemoryImage {
public:
    enum class Kind { plain, at_float, stretched, rotated, mirrored, stretched_mirrored };
    struct Blit {
        Kind kind;
        Lumo::Image* source;
        int x, y;
        float fx, fy;
        Lumo::Rect dest, src, clip;
        Lumo::Color color;
        int mode;
        bool nearest;
        double angle;
        float centre_x, centre_y;
    };

    void BlitImage(Lumo::Image* source, int x, int y, const Lumo::Rect& srcRect, const Lumo::Color& color,
                   int drawMode) override {
        blits.push_back({Kind::plain, source, x, y, 0, 0, {}, srcRect, {}, color, drawMode, false, 0, 0, 0});
        MemoryImage::BlitImage(source, x, y, srcRect, color, drawMode);
    }
    void BlitMirrored(Lumo::Image* source, int x, int y, const Lumo::Rect& srcRect, const Lumo::Color& color,
                      int drawMode) override {
        blits.push_back({Kind::mirrored, source, x, y, 0, 0, {}, srcRect, {}, color, drawMode, false, 0, 0, 0});
        MemoryImage::BlitMirrored(source, x, y, srcRect, color, drawMode);
    }
    void BlitImageF(Lumo::Image* source, float x, float y, const Lumo::Rect& srcRect, const Lumo::Rect& clip,
                    const Lumo::Color& color, int drawMode) override {
        blits.push_back({Kind::at_float, source, 0, 0, x, y, {}, srcRect, clip, color, drawMode, false, 0, 0, 0});
        MemoryImage::BlitImageF(source, x, y, srcRect, clip, color, drawMode);
    }
    void BlitRotated(Lumo::Image* source, float x, float y, const Lumo::Rect& srcRect, const Lumo::Rect& clip,
                     const Lumo::Color& color, int drawMode, double angle, float centerX, float centerY) override {
        blits.push_back(
            {Kind::rotated, source, 0, 0, x, y, {}, srcRect, clip, color, drawMode, false, angle, centerX, centerY});
        MemoryImage::BlitRotated(source, x, y, srcRect, clip, color, drawMode, angle, centerX, centerY);
    }
    void BlitStretched(Lumo::Image* source, const Lumo::Rect& destRect, const Lumo::Rect& srcRect,
                       const Lumo::Rect& clip, const Lumo::Color& color, int drawMode, bool nearest) override {
        blits.push_back({Kind::stretched, source, 0, 0, 0, 0, destRect, srcRect, clip, color, drawMode, nearest, 0, 0, 0});
        MemoryImage::BlitStretched(source, destRect, srcRect, clip, color, drawMode, nearest);
    }
    void BlitStretchedMirrored(Lumo::Image* source, const Lumo::Rect& destRect, const Lumo::Rect& srcRect,
                               const Lumo::Rect& clip, const Lumo::Color& color, int drawMode, bool nearest) override {
        blits.push_back(
            {Kind::stretched_mirrored, source, 0, 0, 0, 0, destRect, srcRect, clip, color, drawMode, nearest, 0, 0, 0});
        MemoryImage::BlitStretchedMirrored(source, destRect, srcRect, clip, color, drawMode, nearest);
    }

    std::vector<Blit> blits;
};

// The recorded blits made again into the picture, as a plain drawing loop would make them.
void replay(const std::vector<RecordingFrame::Blit>& blits, Lumo::MemoryImage& frame) {
    using Kind = RecordingFrame::Kind;
    for (const RecordingFrame::Blit& b : blits) {
        switch (b.kind) {
            case Kind::plain:
                frame.BlitImage(b.source, b.x, b.y, b.src, b.color, b.mode);
                break;
            case Kind::mirrored:
                frame.BlitMirrored(b.source, b.x, b.y, b.src, b.color, b.mode);
                break;
            case Kind::at_float:
                frame.BlitImageF(b.source, b.fx, b.fy, b.src, b.clip, b.color, b.mode);
                break;
            case Kind::rotated:
                frame.BlitRotated(b.source, b.fx, b.fy, b.src, b.clip, b.color, b.mode, b.angle,
                                               b.centre_x, b.centre_y);
                break;
            case Kind::stretched:
                frame.BlitStretched(b.source, b.dest, b.src, b.clip, b.color, b.mode, b.nearest);
                break;
            case Kind::stretched_mirrored:
                frame.BlitStretchedMirrored(b.source, b.dest, b.src, b.clip, b.color, b.mode, b.nearest);
                break;
        }
    }
}

// The sample's location_1 in the running game, its field control holding the hint layer, with
// snails spawned over the field until the farm draws 300 objects; the first of them hit (a
// heart row each, two and a half hearts of a picture the bench adds), flowers gathered (a
// points text each) and flowers that just appeared (a gather window each).
class BusyField {
public:
    BusyField(int heart_rows, int texts, int windows) {
        // The program's per-user folders in a sandbox of their own, as the tests have them.
        sandbox_.SetUp();
        world_ = std::make_unique<field_controls_test::ControlsWorld>();
        // The sample draws no hearts yet: a heart picture of 12 x 12, five to a row above the bug.
        world_->picture("data/game/bench/heart", 12, 12, 0xFFE04050u);
        const std::string row = "root/progresses/attack_bug";
        game_screens_test::GameDriver::set_language_property(row, "image", "data/game/bench/heart");
        game_screens_test::GameDriver::set_language_property(row, "max_hearts", "5");
        game_screens_test::GameDriver::set_language_property(row, "center_offset", "0; -30");
        tovek::harvora::Zeda& farm = world_->farm();
        field_ = std::make_unique<tovek::harvora::FieldControl>(world_->root(), &farm);
        for (int i = 0; objects() < 300 && i < 1000; ++i)
            farm.spawn_bug("snail", {40 + (i % 24) * 30, 60 + (i / 24) * 20});
        int hit = 0;
        for (const auto& bug : farm.bugs())
            if (hit++ < heart_rows)
                bug->hit(1.0f);
        for (int i = 0; i < texts + windows; ++i) {
            auto flower = std::make_shared<tovek::harvora::Product>();
            flower->set_name("p_romashka_1");
            flower->set_position({60 + (i % 30) * 24, 80 + (i / 30) * 40});
            // As the farm tells them: its rewards give a gathered flower its points text on
            // the hint layer, and keep a fresh flower's gather window.
            if (i < texts)
                rewards().on_product_harvest(nullptr, flower.get());
            else
                rewards().on_product_appear(nullptr, flower.get());
            flowers_.push_back(std::move(flower));
        }
        // The rows take their bugs' places.
        hints().on_update(0.0f);
    }
    ~BusyField() {
        field_.reset();
        world_.reset();
        sandbox_.TearDown();
    }
    BusyField(const BusyField&) = delete;
    BusyField& operator=(const BusyField&) = delete;

    tovek::harvora::HintLayer::Impl& hints() { return field_->hint_layer().impl(); }
    tovek::harvora::FarmRewards& rewards() {
        return static_cast<tovek::harvora::FarmRewards&>(*world_->game().farm_rewards());
    }
    std::size_t objects() {
        order_.clear();
        world_->farm().order_objects(order_);
        return order_.size();
    }
    std::size_t records() {
        return hints().bug_hearts().size() + hints().vegetation_hearts().size() + hints().water_bars().size() +
               hints().floating_texts().size() + rewards().gather_windows().size() + rewards().pour_windows().size();
    }
    // The field as the control tree draws it: the field, then its hint layer above.
    void draw(Lumo::Graphics& graphics) {
        field_->on_draw(graphics);
        field_->hint_layer().on_draw(graphics);
    }

private:
    game_app_test::SandboxEnvironment sandbox_;
    std::unique_ptr<field_controls_test::ControlsWorld> world_;
    std::unique_ptr<tovek::harvora::FieldControl> field_;
    std::vector<std::shared_ptr<tovek::harvora::Product>> flowers_;
    tovek::harvora::DrawOrder order_;
};

void counters(benchmark::State& state, BusyField& field, std::size_t blits) {
    state.counters["objects"] = static_cast<double>(field.objects());
    state.counters["heart_rows"] = static_cast<double>(field.hints().bug_hearts().size());
    state.counters["texts"] = static_cast<double>(field.hints().floating_texts().size());
    state.counters["blits"] = static_cast<double>(blits);
    state.SetItemsProcessed(state.iterations());
}

void BM_BusyFieldDraw(benchmark::State& state) {
    BusyField field(40, 60, 0);
    Lumo::MemoryImage frame;
    frame.CreateEmpty(800, 600);
    Lumo::Graphics graphics(&frame);
    // The first draw builds what the field keeps (the dead bugs' records also go there).
    field.draw(graphics);
    RecordingFrame recorded;
    recorded.CreateEmpty(800, 600);
    Lumo::Graphics recording(&recorded);
    field.draw(recording);
    for (auto _ : state)
        field.draw(graphics);
    counters(state, field, recorded.blits.size());
}
BENCHMARK(BM_BusyFieldDraw)->Unit(benchmark::kMicrosecond);

void BM_PlainBlitsOfTheField(benchmark::State& state) {
    BusyField field(40, 60, 0);
    RecordingFrame recorded;
    recorded.CreateEmpty(800, 600);
    Lumo::Graphics recording(&recorded);
    field.draw(recording);
    recorded.blits.clear();
    field.draw(recording);
    Lumo::MemoryImage frame;
    frame.CreateEmpty(800, 600);
    for (auto _ : state)
        replay(recorded.blits, frame);
    counters(state, field, recorded.blits.size());
}
BENCHMARK(BM_PlainBlitsOfTheField)->Unit(benchmark::kMicrosecond);

// A step short enough that no record fades or expires however often it runs: every update
// walks all 500 records the same way.
void BM_HintLayerUpdate500(benchmark::State& state) {
    BusyField field(200, 200, 100);
    if (field.records() != 500)
        state.SkipWithError("the busy field does not hold 500 records");
    long long updates = 0;
    for (auto _ : state) {
        field.hints().on_update(1e-6f);
        ++updates;
    }
    state.counters["records"] = static_cast<double>(field.records());
    // 200 us over the time of an update: above 1 while the goal is met.
    state.counters["vs_goal_200us"] =
        benchmark::Counter(static_cast<double>(updates) * 200e-6, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HintLayerUpdate500)->Unit(benchmark::kMicrosecond);

const bool ratios =
    benchsupport::Compare("busy field's draw vs the same blits in a plain loop (goal: ratio at least 0.77)",
                          "BM_BusyFieldDraw", "BM_PlainBlitsOfTheField", "items_per_second") &&
    benchsupport::Note("BM_BusyFieldDraw",
                       "the background, 300 farm objects gathered and sorted, 40 heart rows and 60 texts; the "
                       "plain loop makes the recorded blits of one such draw");

}  // namespace bench_game_controls
