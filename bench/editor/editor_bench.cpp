// One drag step of the layout editor over a big layout: 3,000 property groups in each of the
// two managers and 500 holders on the screen, the property panel shown with the dragged
// holder's group selected, the overlay shown. A step is what one mouse move does: the
// overlay's drag writes the "position" property (its value updater runs), the managers'
// events reach the panel through the callback, the panel refreshes, and the widget tree (the
// overlay with its outlines, the panel with its list and value rows) is drawn. Beside it the
// same property write and draw with the editor off. Goal: a step under 1 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/ratios.h"
#include "foundation/value_updater.h"
#include "framework/app/LumoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/ImageFont.h"
#include "framework/media/SysFont.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/font_raster.h"
#include "tandry/app/app_layout_editor.h"
#include "tandry/editor/layout_editor.h"
#include "tandry/editor/property_panel.h"
#include "tandry/editor/property_wnd_host.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace tovek::tandry;
using tovek::math::Point2I;

constexpr int group_count = 3000;
constexpr int holder_count = 500;
const char kFaceFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Lumo::Font& PanelFont() {
    static std::unique_ptr<Lumo::SysFont> system = [] {
        platform::register_font_file(kFaceFile);
        return std::make_unique<Lumo::SysFont>(nullptr, "DejaVu Sans", 8, 0, false, false, false);
    }();
    return *system->GetRenderFont();
}

// An application without a window: its widget manager draws into an 800 x 600 image. Both
// managers hold the groups; the holders sit on a grid, each with a value updater as a control's.
class EditorWorld {
public:
    explicit EditorWorld(bool editor_on) {
        app_.width = 800;
        app_.height = 600;
        app_.widgetManager->width = 800;
        app_.widgetManager->height = 600;
        screen_.CreateEmpty(800, 600);
        app_.widgetManager->screenImage = &screen_;
        registry_.suppress_saving();
        registry_.add(common_property_manager_id, temp_.file("common.xml"));
        registry_.add(lang_property_manager_id, temp_.file("lang.xml"));
        set_property_manager_registry(&registry_);
        for (TandryPropertyManager* manager : {common_property_manager(), lang_property_manager()}) {
            for (int i = 0; i < group_count; ++i) {
                auto group = manager->create_properties("root/screen" + std::to_string(i / 50) + "/item" +
                                                        std::to_string(i));
                group->add_property(std::make_shared<tovek::properties::Property>("position", "0; 0"));
                group->add_property(std::make_shared<tovek::properties::Property>("dimensions", "30; 20"));
                group->add_property(std::make_shared<tovek::properties::Property>("font", "FONT_MENU"));
            }
        }
        if (editor_on) {
            LayoutEditorSettings settings;
            settings.panel_font = [] { return std::unique_ptr<Lumo::Font>(PanelFont().Clone()); };
            install_layout_editor(settings);
            TandryVisualHoldersManager::set_instance(&manager_);
        }
        for (int i = 0; i < holder_count; ++i) {
            const std::string name = "root/screen" + std::to_string(i / 50) + "/item" + std::to_string(i);
            auto holder = std::make_unique<RectanglePropertyHolder>(name, false);
            holder->get_point("position", Point2I(0, 0),
                              tovek::properties::make_property_value_updater<const Point2I&>(
                                  [this](const Point2I& p) { moved_ = p; }));
            holder->set_position(Point2I(20 + (i % 25) * 30, 20 + (i / 25) * 28));
            holders_.push_back(std::move(holder));
        }
        dragged_ = holders_[holder_count / 2].get();
        if (editor_on) {
            PropertyWndHost& host = PropertyWndHost::instance();
            host.show();
            host.select_groups(dragged_->properties(), 100, 100);
            installed_layout_editor()->toggle_holders_overlay();
            installed_layout_editor()->panel()->refresh();
            const Point2I at = dragged_->absolute_position();
            overlay().OnMouseButtonDown(at.x + 2, at.y + 2, Lumo::kMouseButtonLeft, 1);
            mouse_ = Point2I(at.x + 2, at.y + 2);
        }
    }
    ~EditorWorld() {
        if (installed_layout_editor()) {
            overlay().OnMouseButtonUp(mouse_.x, mouse_.y, Lumo::kMouseButtonLeft, 1);
            TandryVisualHoldersManager::set_instance(nullptr);
            remove_layout_editor();
        }
        holders_.clear();
        set_property_manager_registry(nullptr);
    }

    TandryVisualHoldersManager::Impl& overlay() { return *installed_layout_editor()->overlay(); }

    // One mouse move of the drag, back and forth by a pixel.
    void drag_step() {
        step_ = -step_;
        mouse_ = Point2I(mouse_.x + step_, mouse_.y);
        overlay().OnMouseDrag(mouse_.x, mouse_.y);
        installed_layout_editor()->panel()->refresh();
        overlay().Update();
        installed_layout_editor()->panel()->MarkDirty();
        app_.widgetManager->DrawWidgetTree();
    }
    // The same property write and draw with nothing of the editor.
    void plain_step() {
        step_ = -step_;
        dragged_->set_position(dragged_->position() + tovek::math::Vector2I(step_, 0));
        app_.widgetManager->DrawWidgetTree();
    }
    Point2I moved() const { return moved_; }

private:
    test_support::TempFolder temp_{"harvora-editor-bench"};
    Lumo::LumoAppBase app_;
    Lumo::MemoryImage screen_;
    PropertyManagerRegistry registry_;
    AppVisualHoldersManager manager_;
    std::vector<std::unique_ptr<RectanglePropertyHolder>> holders_;
    RectanglePropertyHolder* dragged_ = nullptr;
    Point2I mouse_{0, 0};
    Point2I moved_{0, 0};
    int step_ = 1;
};

void BM_DragStepEditorOn(benchmark::State& state) {
    EditorWorld world(true);
    for (auto _ : state) {
        world.drag_step();
        benchmark::DoNotOptimize(world.moved());
    }
    state.counters["steps_per_ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
}

void BM_DragStepEditorOff(benchmark::State& state) {
    EditorWorld world(false);
    for (auto _ : state) {
        world.plain_step();
        benchmark::DoNotOptimize(world.moved());
    }
    state.counters["steps_per_ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DragStepEditorOn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStepEditorOff)->Unit(benchmark::kMicrosecond);

const bool kRatios =
    benchsupport::Compare("drag step, editor on vs the same write with the editor off", "BM_DragStepEditorOn",
                          "BM_DragStepEditorOff", "steps_per_ms") &&
    benchsupport::Note("BM_DragStep", "3,000 groups a manager, 500 holders; on: the overlay's drag, the events "
                                      "through the callback, the panel's refresh and the widget tree drawn (overlay "
                                      "and panel); off: the property write and an empty tree. The ratio is the "
                                      "editor's cost, below 1; the goal is steps_per_ms above 1 with the editor on");

}  // namespace
