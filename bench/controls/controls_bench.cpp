// Text and list controls with a bitmap font (the render font of a 12-point system face):
//  - TextSpot layout of a 2 KB paragraph at widths 200 and 600, beside the framework's own
//    word-wrap measure of the same paragraph at the same width; "screens_per_ms" is how many
//    screens of 20 such 100-character labels relay out in one millisecond (goal: above 1);
//  - ListBox::add_line of 200-character lines, each shortened with "..." to the list;
//  - StringButton construction with a style group, the look rendered once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/ratios.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/ImageFont.h"
#include "framework/media/ResourceManager.h"
#include "framework/media/SysFont.h"
#include "platform/font_raster.h"
#include "tandry/controls/control.h"
#include "tandry/controls/control_impl.h"
#include "tandry/widgets/list_box.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/skin/skin.h"
#include "tandry/buttons/string_button.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/spots/text_spot.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace tovek::tandry;

const char kFaceFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kLine[] = "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs! 0123456789 ok";

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

Lumo::Font& TheFont() {
    static std::unique_ptr<Lumo::SysFont> system = [] {
        platform::register_font_file(kFaceFile);
        return std::make_unique<Lumo::SysFont>(nullptr, "DejaVu Sans", 12, 0, false, false, false);
    }();
    return *system->GetRenderFont();
}

std::wstring Paragraph() {
    std::wstring paragraph;
    while (paragraph.size() < 2048)
        paragraph += Wide(kLine) + L" ";
    paragraph.resize(2048);
    return paragraph;
}

void BM_TextSpotLayout(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    TextSpot spot;
    spot.set_font(&TheFont());
    spot.set_text(Paragraph());
    int height = 600;
    for (auto _ : state) {
        spot.set_dimensions({width, height});  // a new size drops the layout
        height = height == 600 ? 601 : 600;
        benchmark::DoNotOptimize(spot.line_count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2048);
    // A screen of 20 labels of 100 characters is 2,000 characters: about one paragraph.
    state.counters["screens_per_ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
}

void BM_FrameworkWrapMeasure(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    Lumo::MemoryImage target;
    target.CreateEmpty(8, 8);
    Lumo::Graphics graphics(&target);
    graphics.SetFont(&TheFont());
    const std::wstring paragraph = Paragraph();
    for (auto _ : state)
        benchmark::DoNotOptimize(graphics.MeasureWrappedHeight(width, paragraph, -1));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2048);
}

void BM_ListBoxAddLine(benchmark::State& state) {
    Control root;
    ListBox list(root.widget(), "");
    list.font = &TheFont();
    list.Resize(0, 0, 300, 200);
    std::wstring line;
    while (line.size() < 200)
        line += Wide(kLine);
    line.resize(200);
    int added = 0;
    for (auto _ : state) {
        list.add_line(line);
        if (++added == 100) {
            state.PauseTiming();
            list.clear();
            added = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// A published registry, a main skin over a button document and the font as a resource.
class ButtonWorld {
public:
    ButtonWorld() {
        registry_.suppress_saving();
        registry_.add(common_property_manager_id, temp_.file("common.xml"));
        registry_.add(lang_property_manager_id, temp_.file("lang.xml"));
        set_property_manager_registry(&registry_);
        set_skin_file(temp_.write("skin.xml", "<root><menu><play position=\"10; 10\"/></menu></root>"));
        set_text_file(temp_.write("texts.xml", "<root><menu><play label=\"Play the game\"/></menu></root>"));
        set_resource_list(temp_.write("resources.xml", "<ResourceManifest/>"));
        set_language("en");
        create_skin(&resources_);
        TandryPropertyHolder style("styles/menu", false);
        style.get_string("normal_font", "FONT_MENU");
    }
    ~ButtonWorld() {
        release_skin();
        set_property_manager_registry(nullptr);
    }

    // The benchmark's font as the resource "FONT_MENU" (the manager then owns a clone).
    class Resources : public Lumo::ResourceManager {
    public:
        Resources() : ResourceManager(nullptr) {
            auto record = std::make_unique<FontRes>();
            record->id = "FONT_MENU";
            record->font = TheFont().Clone();
            fonts_["FONT_MENU"] = std::move(record);
        }
    };

private:
    test_support::TempFolder temp_{"harvora-controls-bench"};
    PropertyManagerRegistry registry_;
    Resources resources_;
};

void BM_StringButtonWithStyle(benchmark::State& state) {
    ButtonWorld world;
    for (auto _ : state) {
        StringButton button(nullptr, "root/menu/play", "styles/menu", nullptr);
        benchmark::DoNotOptimize(button.current_image());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_TextSpotLayout)->Arg(200)->Arg(600);
BENCHMARK(BM_FrameworkWrapMeasure)->Arg(200)->Arg(600);
BENCHMARK(BM_ListBoxAddLine);
BENCHMARK(BM_StringButtonWithStyle);

const bool kRatios =
    benchsupport::Compare("text spot layout vs framework wrap measure, width 200", "BM_TextSpotLayout/200",
                          "BM_FrameworkWrapMeasure/200", "bytes_per_second") &&
    benchsupport::Compare("text spot layout vs framework wrap measure, width 600", "BM_TextSpotLayout/600",
                          "BM_FrameworkWrapMeasure/600", "bytes_per_second") &&
    benchsupport::Note("BM_TextSpotLayout", "a 2 KB paragraph laid out again after each resize; the framework "
                                            "measure only wraps at spaces, the spot also tracks every line's "
                                            "text; screens_per_ms counts 2,000-character screens (goal: above 1)");

}  // namespace
