// A late game saved and loaded: four farms with 20 planted ridges and 100 items in the farm's
// inventory each (water and products), 50 bugs on the first farm and the helper at work there.
// The game's record is written into memory and read back into an empty game, and the same
// through the saved file (the temporary file, its sync and the rename included); beside them
// the library's object stream writes and reads the same number of bytes of small objects.
// Goal: under 50 ms each way. The counter "file_bytes" is the size of the saved game.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "bench/support/ratios.h"
#include "bench/support/stream_items.h"
#include "bench/zeda/busy_farm.h"
#include "foundation/file_stream.h"
#include "game/world/game.h"
#include "game/world/game_file.h"
#include "game/zeda/helper.h"
#include "game/zeda/product.h"
#include "platform/clock.h"
#include "tests/game/zeda/bug_test_support.h"
#include "tests/support/temp_folder.h"

namespace bench_game_file {

using tovek::harvora::GameParts;

constexpr int farm_count = 4;
constexpr int items_per_farm = 100;
constexpr int bug_count = 50;

// Indexes count from zero, names from one: location(0) is "location_1".
std::string location(int index) { return "location_" + std::to_string(index + 1); }

// The busy farm's language with its location group for each of the four farms, and a slow bug.
std::string late_language() {
    // Works on the text, not on a parsed tree, so both location_1 tags have to be in it. `begin`
    // is at the opening tag and `end` just past the closing one. With
    // "<location_1>ab</location_1>" at offset 10, `end` is 37 and the group is the 2 characters
    // from offset 22, "ab".
    const std::string language = bench_busy_farm::busy_language();
    const std::string open = "<location_1>";
    const std::string close = "</location_1>";
    const std::size_t begin = language.find(open);
    const std::size_t end = language.find(close) + close.size();
    const std::string group = language.substr(begin + open.size(), end - close.size() - begin - open.size());
    std::string groups;
    for (int i = 0; i < farm_count; ++i) groups += "<" + location(i) + ">" + group + "</" + location(i) + ">";
    std::string late = language.substr(0, begin) + groups + language.substr(end);
    // Inserted before the last closing root tag, so the bugs become a child of the root beside the
    // existing groups.
    late.insert(late.rfind("</root>"),
                "<bugs><snail speed=\"40\" attack=\"0\" life=\"100000\" obst_radius=\"20\"/></bugs>");
    return late;
}

int inventory_items(tovek::harvora::ZedaSite& farm) {
    int items = 0;
    for (const auto& [category, section] : farm.inventory().sections()) items += section.total_count();
    return items;
}

// The order of the members matters. The scoped clock needs the clock, and the constructor of
// `world` runs a callback that assigns `parts`, so `parts` has to exist before it. In the
// destructor's reverse order the game goes before the shelf its lambdas load pictures from.
struct LateGame {
    platform::ManualClock clock{1'000'000};
    platform::ScopedClock scoped{clock};
    bug_test::PictureShelf shelf;
    GameParts parts;
    farm_test::FarmGame world;
    test_support::TempFolder saves{"harvora-bench-saves"};

    LateGame()
        : world(bench_busy_farm::long_day(), 777, late_language(), [this](GameParts& made) {
              // The factory is set before the parts are copied, so a game built later from `parts`
              // can make its helper while loading. It captures `this`: such a game depends on the
              // LateGame staying alive and in place.
              made.make_helper_for_loading = [this](tovek::harvora::Game&) {
                  return std::make_shared<tovek::harvora::Helper>(
                      [this](const std::string& id) { return shelf.load(id); });
              };
              parts = made;
          }) {
        clock.set_counter_frequency(1'000'000'000);
        // The picture for the "busy" plant is added before any farm is planted.
        world.skin().add_image("root/vegetations/busy", farm_test::plain(40, 60));
        tovek::harvora::Game& game = world.game();
        game.bug_animations().set_picture_source([this](const std::string& id) { return shelf.load(id); });
        // Goes from the last farm to the first and leaves each one but the first, so location_1 is
        // the current farm when the loop ends.
        for (int i = farm_count - 1; i >= 0; --i) {
            // Each location gets its file before the game is told to enable it.
            world.data().write("xml/locations/" + location(i) + ".xml", bench_busy_farm::long_day());
            game.set_location_name(location(i));
            game.enable_zeda(location(i));
            auto& farm = static_cast<tovek::harvora::Zeda&>(*game.enter_zeda());
            for (int k = 0; k < 20; ++k) {
                auto plant = std::make_shared<tovek::harvora::Vegetation>();
                plant->set_name("busy");
                farm.plant_vegetation(plant);
            }
            // Tops the farm up instead of adding a fixed number: items already there count towards
            // the 100. The loop ends only because add_item reaches the inventory of the farm just
            // entered.
            while (inventory_items(farm) < items_per_farm) {
                auto product = std::make_shared<tovek::harvora::Product>();
                product->set_name("p_romashka_1");
                game.add_item(product);
            }
            if (i != 0) game.leave_zeda();
        }
        // The first farm's day: its bugs and the helper.
        auto& first = static_cast<tovek::harvora::Zeda&>(*game.current_zeda());
        first.start_day();
        game.set_helper(std::make_shared<tovek::harvora::Helper>([this](const std::string& id) { return shelf.load(id); }));
        // The first farm was entered in the loop, before the game had a helper; this entry runs
        // with the helper set.
        game.enter_zeda();
        // A grid of ten columns and five rows: bug 23 stands at x = 200 + 3 * 55 = 365, y = 40 + 2
        // * 100 = 240.
        for (int i = 0; i < bug_count; ++i) first.spawn_bug("snail", {200 + (i % 10) * 55, 40 + (i / 10) * 100});
        for (int tick = 0; tick < 100; ++tick) {
            // The clock moves by the same 10 ms the farm is told about, so both see one second
            // pass over the 100 ticks.
            clock.advance_ms(10);
            first.update(0.01f);
        }
    }
    // Takes the helper off while the game and the shelf still exist; the members are destroyed
    // only after this body.
    ~LateGame() { world.game().set_helper(nullptr); }

    std::string record() {
        // The stream is closed off in its own scope, so it has finished with the buffer before the
        // bytes are taken. Over a plain buffer the header is written by hand, and GameRead reads
        // it back the same way; the file streams below are used without that call.
        std::stringbuf buffer;
        {
            tovek::io::OStream out(&buffer);
            out.write_header();
            tovek::harvora::write_game(out, world.game());
        }
        return buffer.str();
    }
    std::string file() { return saves.file("adventure.game"); }
    // As the save slot writes the file.
    void save() {
        // Each save goes to the same name and starts it over, so the file does not grow from pass
        // to pass.
        tovek::io::OFStream out(file(), tovek::io::mode_out | tovek::io::mode_trunc, tovek::io::default_exception_mask);
        tovek::harvora::write_game(out, world.game());
        out.close();
    }
};

// Counts what the game really holds after setup, so the report shows whether the load is the
// intended one.
void count_farms(benchmark::State& state, const tovek::harvora::Game& game) {
    int items = 0;
    for (const auto& [name, farm] : game.zedas()) items += inventory_items(*farm);
    state.counters["farms"] = static_cast<double>(game.zedas().size());
    state.counters["farm_items"] = static_cast<double>(items);
}

void GameWrite(benchmark::State& state) {
    LateGame late;
    std::size_t bytes = 0;
    // The time includes copying the bytes out of the buffer, as record() returns them by value.
    for (auto _ : state) bytes = late.record().size();
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.counters["bugs"] = static_cast<double>(static_cast<tovek::harvora::Zeda&>(*late.world.game().current_zeda()).bugs().size());
    count_farms(state, late.world.game());
    // The library turns this into bytes_per_second, the figure the comparison at the end uses.
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(GameWrite)->Unit(benchmark::kMillisecond);

void GameRead(benchmark::State& state) {
    LateGame late;
    const std::string record = late.record();
    std::unique_ptr<tovek::harvora::Game> loaded;
    for (auto _ : state) {
        // Building the empty game is part of the measured time. It starts from the copied parts,
        // which carry the helper factory.
        loaded = std::make_unique<tovek::harvora::Game>(late.parts);
        bench_support::ViewBuf buffer(record);
        tovek::io::IStream in(&buffer);
        in.read_header();
        tovek::harvora::read_game(in, *loaded);
        // Taking the loaded game apart is left out of the time. Its helper is removed first, as in
        // LateGame's destructor.
        state.PauseTiming();
        loaded->set_helper(nullptr);
        loaded.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(record.size()) * state.iterations());
}
BENCHMARK(GameRead)->Unit(benchmark::kMillisecond);

void GameSaveFile(benchmark::State& state) {
    LateGame late;
    for (auto _ : state) late.save();
    // The size is that of the record in memory, made after the timed loop, not one read from the
    // disk.
    state.counters["file_bytes"] = static_cast<double>(late.record().size());
}
BENCHMARK(GameSaveFile)->Unit(benchmark::kMillisecond);

void GameLoadFile(benchmark::State& state) {
    LateGame late;
    // One save serves all passes, so the loop times reading alone.
    late.save();
    for (auto _ : state) {
        auto loaded = std::make_unique<tovek::harvora::Game>(late.parts);
        tovek::io::IFStream in(late.file(), tovek::io::mode_in, tovek::io::default_exception_mask);
        tovek::harvora::read_game(in, *loaded);
        // Closed before the pause, so closing the file counts as part of loading.
        in.close();
        state.PauseTiming();
        loaded->set_helper(nullptr);
        loaded.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(GameLoadFile)->Unit(benchmark::kMillisecond);

// The library's small objects, as many as fill the late game's record.
struct SameBytes {
    std::vector<std::unique_ptr<bench_support::StreamItem>> items;
    std::string bytes;
    SameBytes() {
        // The late game is a temporary, needed only for the size of its record, and is gone before
        // the items are made.
        const std::size_t target = LateGame().record().size();
        std::stringbuf buffer;
        tovek::io::OStream out(&buffer);
        out.write_header();
        // Checked every 64 objects: asking the buffer for its bytes copies them.
        for (int i = 0; i % 64 != 0 || buffer.str().size() < target; ++i) {
            items.push_back(std::make_unique<bench_support::StreamItem>());
            bench_support::fill_stream_item(*items.back(), i);
            out.write_object(items.back().get());
        }
        // Written afresh from the finished list, by the same function the write benchmark times.
        // The item count is a multiple of 64, so the bytes can exceed the target by up to 64
        // objects.
        bytes = write();
    }
    std::string write() const {
        std::stringbuf buffer;
        {
            tovek::io::OStream out(&buffer);
            out.write_header();
            for (const auto& item : items) out.write_object(item.get());
        }
        return buffer.str();
    }
};

void LibraryWriteSameBytes(benchmark::State& state) {
    SameBytes same;
    std::size_t bytes = 0;
    for (auto _ : state) bytes = same.write().size();
    state.counters["stream_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(LibraryWriteSameBytes)->Unit(benchmark::kMillisecond);

void LibraryReadSameBytes(benchmark::State& state) {
    SameBytes same;
    for (auto _ : state) {
        // The objects are freed at the end of each pass, within the measured time; only the growth
        // of the vector is avoided by reserving.
        std::vector<std::unique_ptr<tovek::io::Object>> objects;
        objects.reserve(same.items.size());
        bench_support::ViewBuf buffer(same.bytes);
        tovek::io::IStream in(&buffer);
        in.read_header();
        for (std::size_t i = 0; i < same.items.size(); ++i) objects.emplace_back(in.read_object());
        // Checked once after all the reads; a failed stream marks the run as an error instead of
        // reporting a speed.
        if (!in.good()) state.SkipWithError("reading failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(same.bytes.size()) * state.iterations());
}
BENCHMARK(LibraryReadSameBytes)->Unit(benchmark::kMillisecond);

// Compared by bytes per second, since the two sides do not have exactly the same size. The chain
// runs while the constants are initialized, before main, and a false result stops the calls after
// it.
const bool ratios =
    benchsupport::Compare("game write per byte", "GameWrite", "LibraryWriteSameBytes", "bytes_per_second") &&
    benchsupport::Compare("game read per byte", "GameRead", "LibraryReadSameBytes", "bytes_per_second") &&
    benchsupport::Note("Game", "reference: the library's object stream writing and reading as many bytes of small "
                               "objects; the game's record holds farms, bugs and items with their shared records");

}  // namespace bench_game_file
