// The cost of a town: building the quests of location_1 (its quest document read, checked and
// given its texts from the language document) beside one parse of the language document in
// the same run (goal: a town costs at most 1.5 parses, ratio at least 0.67), the same for the
// four towns of a game, and reading the saved records of the four towns (goal: under 100 ms
// for the four). As in the program, the main skin was made from the language document at
// start-up and its parse gives the towns their texts; a town without a skin (tools, tests)
// reads the document itself, shown beside. The documents are the sample's when its source
// folder has them, else a generated town of 40 quests with their texts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/ratios.h"
#include "foundation/object_stream.h"
#include "game/app/game_parts.h"
#include "game/base/resource_cache.h"
#include "game/towns/town.h"
#include "game/world/game.h"
#include "platform/files.h"
#include "tandry/quests/quest_registry.h"
#include "tandry/skin/skin.h"
#include "tandry/xml/xml_node.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A town of 40 quests, each with two sub-quests of a question and a phrase, and its texts.
std::string generated_quests() {
    std::string text = "<quests>";
    for (int i = 0; i < 40; ++i) {
        // A string first, not "q" + ...: GCC 12 at -O3 warns wrongly (-Wrestrict) about a literal
        // before a temporary string.
        const std::string q = std::string("q") + std::to_string(i);
        text += "<" + q + " enabled_sub_quests=\"ask\"><enable_condition><have_mark mark=\"m" + std::to_string(i) +
                "\"/></enable_condition><sub_quests><ask holder=\"h" + std::to_string(i % 5) +
                "\"><dialog><phrase talker=\"t\"/><question talker=\"t\"><answer><active_if><have_items name=\"money\" "
                "count=\"5\"/></active_if><actions><add_items name=\"money\" count=\"5\"/></actions></answer><answer>"
                "<actions><set_mark mark=\"x\"/></actions></answer></question></dialog><actions><next_sub_quest "
                "name=\"done\"/></actions></ask><done holder=\"h0\"><dialog><phrase/></dialog><actions>"
                "<set_quest_status status=\"done\"/></actions></done></sub_quests></" +
                q + ">";
    }
    return text + "</quests>";
}

std::string generated_texts() {
    std::string text = "<root><quests><location_1><quests>";
    for (int i = 0; i < 40; ++i) {
        const std::string q = std::string("q") + std::to_string(i);
        text += "<" + q + " header=\"Quest " + q +
                "\"><sub_quests><ask header=\"Ask\"><dialog><phrase_1 text=\"Hello "
                "there, traveller.\"/><question text=\"Will you help?\"><answer_1 text=\"Yes\"/><answer_2 text=\"No\"/>"
                "</question></dialog></ask></sub_quests></" +
                q + ">";
    }
    return text + "</quests></location_1></quests></root>";
}

const char* const town_names[] = {"location_1", "location_2", "location_3", "location_4"};

// The data folder of the benchmarks, made the working folder: a fresh one of the run's own,
// so that runs side by side (a smoke run beside a measuring one) do not write each other's files.
class TownData {
public:
    TownData() : made_("harvora-bench-towns"), folder_(made_.path()) {
        const fs::path sample = fs::path(HARVORA_SOURCE_ROOT) / "content" / "xml";
        const fs::path sample_quests = sample / "locations" / "location_1_quests.xml";
        const bool from_sample = fs::exists(sample_quests);
        write_text(folder_ / "xml" / "language_id.xml", "<language lang=\"en\"/>");
        for (const char* town : town_names) {
            const fs::path quests = sample / "locations" / (std::string(town) + "_quests.xml");
            write_text(folder_ / "xml" / "locations" / (std::string(town) + "_quests.xml"),
                       from_sample && fs::exists(quests) ? read_text(quests) : generated_quests());
        }
        write_text(folder_ / "xml" / "en" / "en.xml",
                   from_sample ? read_text(sample / "en" / "en.xml") : generated_texts());
        platform::set_current_directory(folder_.string());
        platform::forget_resolved_paths();
        // As the program's entry does at start-up, from the language choice.
        tovek::tandry::set_text_file("xml/en/en.xml");
    }

private:
    test_support::TempFolder made_;
    fs::path folder_;
};

TownData& data() {
    static TownData made;
    return made;
}

// The program's main skin, made from the language document as the entry makes it at start-up
// (untimed), for as long as it lives.
class StartedSkin {
public:
    StartedSkin() {
        data();
        tovek::tandry::create_skin(nullptr);
    }
    ~StartedSkin() { tovek::tandry::release_skin(); }
    StartedSkin(const StartedSkin&) = delete;
    StartedSkin& operator=(const StartedSkin&) = delete;
};

void BM_LanguageDocumentParse(benchmark::State& state) {
    data();
    for (auto _ : state) {
        tovek::tandry::xml::XmlNodeReader document;
        benchmark::DoNotOptimize(document.load("xml/en/en.xml"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LanguageDocumentParse)->Unit(benchmark::kMicrosecond);

// One town's quests: read, checked, given their texts.
void build_town(const std::string& name) {
    tovek::tandry::quests::QuestRegistry registry;
    benchmark::DoNotOptimize(tovek::harvora::read_town_quests(registry, name));
    tovek::harvora::check_town_quests(registry, name, nullptr);
    benchmark::DoNotOptimize(tovek::harvora::read_town_texts(registry, name));
}

// Each iteration starts from an empty document cache, as a new process does: the town is the
// first the game builds.
void build_first_towns(benchmark::State& state) {
    data();
    for (auto _ : state) {
        tovek::harvora::ResourceManager cache;
        const tovek::harvora::ResourceManager::InUse in_use(cache);
        build_town("location_1");
    }
    state.SetItemsProcessed(state.iterations());
}

// The program's: its texts from the skin's parse.
void BM_TownQuestsBuild(benchmark::State& state) {
    const StartedSkin skin;
    build_first_towns(state);
}
BENCHMARK(BM_TownQuestsBuild)->Unit(benchmark::kMicrosecond);

// Without a skin: the town reads the language document itself.
void BM_ToolTownQuestsBuild(benchmark::State& state) { build_first_towns(state); }
BENCHMARK(BM_ToolTownQuestsBuild)->Unit(benchmark::kMicrosecond);

// The four towns of a game from an empty document cache. Counted per town.
void BM_GameTownsBuild(benchmark::State& state) {
    data();
    const StartedSkin skin;
    for (auto _ : state) {
        tovek::harvora::ResourceManager cache;
        const tovek::harvora::ResourceManager::InUse in_use(cache);
        for (const char* name : town_names)
            build_town(name);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(town_names)));
}
BENCHMARK(BM_GameTownsBuild)->Unit(benchmark::kMicrosecond);

void BM_FourTownRecordsRead(benchmark::State& state) {
    data();
    const StartedSkin skin;
    // The game reads its documents through the application's cache; here, as in the program,
    // one cache serves the whole run.
    tovek::harvora::ResourceManager cache;
    const tovek::harvora::ResourceManager::InUse in_use(cache);
    tovek::harvora::Game game(tovek::harvora::default_game_parts());
    std::vector<std::string> records;
    for (const char* name : town_names) {
        tovek::harvora::SimpleTown town(game, name);
        town.quest_manager().refresh();
        std::stringbuf buffer;
        tovek::io::OStream out(&buffer);
        town.write(out);
        records.push_back(buffer.str());
    }
    for (auto _ : state) {
        for (const std::string& record : records) {
            tovek::harvora::SimpleTown town(game);
            std::stringbuf buffer(record);
            tovek::io::IStream in(&buffer);
            town.read(in);
            benchmark::DoNotOptimize(in.failed());
        }
    }
    state.counters["time_per_four"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FourTownRecordsRead)->Unit(benchmark::kMillisecond);

const bool ratios = benchsupport::Compare("a town's quests vs one parse of the language document (goal: above 0.67)",
                                          "BM_TownQuestsBuild", "BM_LanguageDocumentParse", "items_per_second") &&
                    benchsupport::Note("BM_TownQuestsBuild",
                                       "location_1 as the first town of a process: the quest document read and "
                                       "checked, the texts taken from the main skin's parse of the language "
                                       "document (made at start-up, untimed)") &&
                    benchsupport::Compare("a town without a skin vs one parse of the language document",
                                          "BM_ToolTownQuestsBuild", "BM_LanguageDocumentParse",
                                          "items_per_second") &&
                    benchsupport::Note("BM_ToolTownQuestsBuild",
                                       "as a tool's first town: the quest document read and checked, the language "
                                       "document read by the cache, the texts taken from it") &&
                    benchsupport::Compare("a town of a game's four vs one parse of the language document",
                                          "BM_GameTownsBuild", "BM_LanguageDocumentParse", "items_per_second") &&
                    benchsupport::Note("BM_GameTownsBuild",
                                       "the four towns from an empty document cache, their texts from the skin's "
                                       "parse, per town") &&
                    benchsupport::Note("BM_FourTownRecordsRead",
                                       "time_per_four: the records of the four towns read, each reloading "
                                       "its quest document and texts (goal: under 100 ms)");

}  // namespace
