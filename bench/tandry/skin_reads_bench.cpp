// Typed reads of a skin: 10,000 mixed reads (positions, dimensions, colours, numbers, flags,
// texts) over 100 entries. Cold reads find no property yet and make one from the XML; warm
// reads find the property the first read made.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "tandry/property_manager_registry.h"
#include "tandry/skin.h"

namespace {

using namespace tovek::tandry;

// Sets how many elements the document has, how many paths are read and how long each run of one
// kind of read is in read_round. Those three must agree for a run to visit every entry once.
constexpr int entry_count = 100;
constexpr int reads_per_round = 10000;

class SkinFiles {
public:
    // Entry 3, for example, gets position "3; 6", size 4.5 and count 3. The stream closes when the
    // constructor ends, so the text is on disk before a Skin opens it.
    SkinFiles() {
        // The process id in the name keeps runs side by side out of each other's folder, which the
        // destructor deletes whole.
        folder_ = std::filesystem::temp_directory_path() / ("harvora-skin-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::ofstream out(folder_ / "skin.xml");
        out << "<root><menu>";
        for (int i = 0; i < entry_count; ++i) {
            out << "<e" << i << " position=\"" << i << "; " << 2 * i << "\" dimensions=\"40; 20\" color=\"10 20 30\""
                << " size=\"" << i * 1.5 << "\" count=\"" << i << "\" on=\"true\" name=\"entry" << i << "\"/>";
        }
        out << "</menu></root>";
    }
    ~SkinFiles() { std::filesystem::remove_all(folder_); }
    std::string file(const char* name) const { return (folder_ / name).string(); }

private:
    std::filesystem::path folder_;
};

std::vector<std::string> entry_paths() {
    std::vector<std::string> paths;
    for (int i = 0; i < entry_count; ++i) paths.push_back("root/menu/e" + std::to_string(i));
    return paths;
}

// One round of mixed reads; the sum keeps the reads from being optimised away.
long long read_round(Skin& skin, const std::vector<std::string>& paths) {
    long long sum = 0;
    for (int i = 0; i < reads_per_round; ++i) {
        const std::string& path = paths[static_cast<std::size_t>(i) % paths.size()];
        // The kind changes after each full pass over the entries: i = 0 to 99 reads positions, 100
        // to 199 dimensions, and i = 700 starts on positions again. The first 700 reads therefore
        // meet each pairing of entry and kind once, and the other 9,300 repeat them.
        switch (i / entry_count % 7) {
        case 0: sum += skin.position(path).x; break;
        case 1: sum += skin.dimensions(path).width; break;
        case 2: sum += skin.color(path).red; break;
        case 3: sum += static_cast<long long>(skin.get_float(path, "size")); break;
        case 4: sum += skin.get_int(path, "count"); break;
        case 5: sum += skin.get_bool(path, "on"); break;
        default: sum += static_cast<long long>(skin.string_value(path, "name").size()); break;
        }
    }
    return sum;
}

struct Setup {
    explicit Setup(const SkinFiles& files) {
        registry.add(common_property_manager_id, files.file("common_properties.xml"));
        registry.add(lang_property_manager_id, files.file("lang_properties.xml"));
        registry.suppress_saving();
        set_property_manager_registry(&registry);
        skin = std::make_unique<Skin>(nullptr, files.file("skin.xml"), "en", "", false);
    }
    ~Setup() {
        // The skin goes first, while the registry is still installed; the global pointer is then
        // cleared before the registry member itself is destroyed.
        skin.reset();
        set_property_manager_registry(nullptr);
    }
    PropertyManagerRegistry registry;
    std::unique_ptr<Skin> skin;
};

void ColdSkinReads(benchmark::State& state) {
    const SkinFiles files;
    const std::vector<std::string> paths = entry_paths();
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that it can be destroyed inside the second pause. It must be gone
        // before the next iteration makes another, because both set the same global registry
        // pointer.
        auto setup = std::make_unique<Setup>(files);
        state.ResumeTiming();
        benchmark::DoNotOptimize(read_round(*setup->skin, paths));
        state.PauseTiming();
        setup.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * reads_per_round);
}
BENCHMARK(ColdSkinReads)->Unit(benchmark::kMillisecond);

void WarmSkinReads(benchmark::State& state) {
    const SkinFiles files;
    const std::vector<std::string> paths = entry_paths();
    Setup setup(files);
    // This untimed round touches every pairing of entry and kind, leaving only repeat reads for
    // the loop.
    read_round(*setup.skin, paths);
    for (auto _ : state) benchmark::DoNotOptimize(read_round(*setup.skin, paths));
    state.SetItemsProcessed(state.iterations() * reads_per_round);
}
BENCHMARK(WarmSkinReads)->Unit(benchmark::kMillisecond);

}  // namespace
