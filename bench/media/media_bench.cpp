// Speed of the archive file system and the XML reader, each beside a reference measured in
// the same run:
// - reading a 16 MiB archive entry with FRead (undoing the scrambling) beside memcpy of the
//   same mapped bytes;
// - opening names among 10,000 archive entries (lookups per second);
// - reading a 4 MiB XML document with the framework's reader beside expat on the same file,
//   the two timed in turns.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/manifest_document.h"
#include "bench/support/ratios.h"
#include "bench/support/turns.h"
#include "framework/media/PakInterface.h"
#include "framework/media/PakWriter.h"
#include "framework/media/XMLParser.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace {

// Builds one shared set of input files on first use and times readers over them with Google
// Benchmark. Each benchmark reaches the files through Files() before its timed loop, so whichever
// runs first pays for the set-up outside the measurement. The archive benchmarks share the
// fixture's two readers, while each XML pass opens the document afresh. Fixed random seeds make
// the archive bytes and the lookup order the same in every run.
constexpr std::size_t kLargeEntry = 16 << 20;
constexpr int kManyEntries = 10000;

// The files every benchmark reads, made once in a folder of their own.
class Fixture {
public:
    Fixture() {
        // The process id in the name keeps two runs at the same time from overwriting or removing
        // each other's files.
        folder_ = platform::temp_folder() + "/harvora-bench-media-" + std::to_string(::getpid());
        platform::make_directories(folder_);

        Lumo::PakWriter large;
        std::vector<std::uint8_t> bytes(kLargeEntry);
        std::mt19937 random(1);
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
        large.AddFile("big.bin", std::move(bytes));
        // The archive has to be on disk before the reader can add it, so writing comes first here
        // and for the second archive below.
        large.Write(folder_ + "/large.pak");
        largeReader_.AddArchive(folder_ + "/large.pak");

        Lumo::PakWriter many;
        for (int i = 0; i < kManyEntries; ++i) {
            // The modulus spreads the entries over 50 folders of 200 files each, and the index
            // keeps every name unique: entry 123 becomes file_123.png in folder23.
            names_.push_back("data\\folder" + std::to_string(i % 50) + "\\file_" + std::to_string(i) + ".png");
            // One byte of content is enough, as only opening is timed. The cast wraps at 256, so
            // entry 300 holds 44.
            many.AddFile(names_.back(), {static_cast<std::uint8_t>(i)});
        }
        many.Write(folder_ + "/many.pak");
        manyReader_.AddArchive(folder_ + "/many.pak");

        const std::string xml = benchsupport::ManifestDocument(4u << 20);
        xmlPath_ = folder_ + "/document.xml";
        platform::write_file_atomic(xmlPath_, xml);
        // The size comes from the generated text, not the 4 MiB asked for, so the byte rates rest
        // on what is really read.
        xmlSize_ = xml.size();
    }
    // Runs at normal program exit, because the fixture is a static local of Files().
    ~Fixture() { platform::remove_tree(folder_); }

    Lumo::PakInterface& LargeReader() { return largeReader_; }
    Lumo::PakInterface& ManyReader() { return manyReader_; }
    const std::vector<std::string>& Names() const { return names_; }
    const std::string& XmlPath() const { return xmlPath_; }
    std::size_t XmlSize() const { return xmlSize_; }

private:
    std::string folder_;
    Lumo::PakInterface largeReader_;
    Lumo::PakInterface manyReader_;
    std::vector<std::string> names_;
    std::string xmlPath_;
    std::size_t xmlSize_ = 0;
};

// The fixture is built on the first call, not during static initialisation, and every later call
// returns the same one.
Fixture& Files() {
    static Fixture fixture;
    return fixture;
}

void BM_PakRead(benchmark::State& state) {
    Lumo::PakInterface& reader = Files().LargeReader();
    std::vector<std::uint8_t> out(kLargeEntry);
    for (auto _ : state) {
        // Opening inside the loop gives each pass a new handle that starts at the beginning of the
        // entry.
        Lumo::PakFilePtr file = reader.FOpen("big.bin", "rb");
        benchmark::DoNotOptimize(reader.FRead(out.data(), 1, out.size(), file.get()));
        // Makes the compiler assume the buffer is read, so the writes into it can't be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kLargeEntry));
}
BENCHMARK(BM_PakRead)->Unit(benchmark::kMillisecond);

void BM_MemcpyReference(benchmark::State& state) {
    Lumo::PakInterface& reader = Files().LargeReader();
    Lumo::PakFilePtr file = reader.FOpen("big.bin", "rb");
    // Points straight into the archive's view, past FRead, so the bytes are copied as stored. The
    // copy takes kLargeEntry bytes from here and so relies on the entry being stored at that full
    // length.
    const std::uint8_t* mapped = file->entry->archive->view.data() + file->entry->start;
    std::vector<std::uint8_t> out(kLargeEntry);
    for (auto _ : state) {
        std::memcpy(out.data(), mapped, kLargeEntry);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kLargeEntry));
}
BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMillisecond);

void BM_PakLookup(benchmark::State& state) {
    Lumo::PakInterface& reader = Files().ManyReader();
    const std::vector<std::string>& names = Files().Names();
    // Names as callers write them: forward slashes, any case.
    std::vector<std::string> requests;
    std::mt19937 random(3);
    // The requests are prepared before timing, so string building costs the lookups nothing. Their
    // number must stay a power of two for the mask in the loop.
    for (int i = 0; i < 4096; ++i) {
        std::string name = names[random() % names.size()];
        for (char& c : name)
            if (c == '\\') c = '/';
        requests.push_back(name);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        // The mask wraps the index without a division: 4095 is followed by 4096 & 4095, which is
        // 0. The handle is released at the end of each pass, so that counts too.
        Lumo::PakFilePtr file = reader.FOpen(requests[next++ & 4095], "rb");
        benchmark::DoNotOptimize(file.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PakLookup);

// The framework's reader over the whole document; the elements it handed out.
std::int64_t ReadWithParser() {
    std::int64_t elements = 0;
    Lumo::XMLParser parser;
    parser.OpenFile(Files().XmlPath());
    Lumo::XMLElement element;
    while (parser.ReadNextElement(element)) ++elements;
    return elements;
}

// expat with handlers that keep what the framework's reader hands out: names, attributes,
// text and the path.
struct ExpatState {
    std::string path;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::int64_t elements = 0;
};

// The attributes arrive as one null-terminated array of alternating names and values, hence the
// step of two.
void XMLCALL ExpatStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<ExpatState*>(data);
    state->attributes.clear();
    for (int i = 0; attributes[i]; i += 2) state->attributes.emplace_back(attributes[i], attributes[i + 1]);
    if (!state->path.empty()) state->path += '/';
    state->path += name;
    ++state->elements;
}

// Cuts the last name off the path: "a/b/c" becomes "a/b", and "a", which has no slash, becomes
// empty.
void XMLCALL ExpatEnd(void* data, const XML_Char*) {
    auto* state = static_cast<ExpatState*>(data);
    const std::size_t slash = state->path.rfind('/');
    state->path.resize(slash == std::string::npos ? 0 : slash);
    // End tags count as well as start tags, so an element written as one empty tag still adds two.
    ++state->elements;
}

// The text from expat has no terminating zero, so the length must be passed on.
void XMLCALL ExpatText(void* data, const XML_Char* text, int length) {
    static_cast<ExpatState*>(data)->text.assign(text, static_cast<std::size_t>(length));
}

// expat over the same document in 64 KiB blocks; the start and end tags it reported.
std::int64_t ReadWithExpat(std::vector<char>& block) {
    ExpatState parsed;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &parsed);
    XML_SetElementHandler(parser, ExpatStart, ExpatEnd);
    XML_SetCharacterDataHandler(parser, ExpatText);
    std::FILE* file = std::fopen(Files().XmlPath().c_str(), "rb");
    for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), file)) > 0;)
        XML_Parse(parser, block.data(), static_cast<int>(n), 0);
    // The empty final call tells expat that the document is complete; a block may end in the
    // middle of a tag, and the parser carries that over to the next one.
    XML_Parse(parser, nullptr, 0, 1);
    std::fclose(file);
    XML_ParserFree(parser);
    return parsed.elements;
}

// The framework's reader, timed in turns with expat on the same document (turns.h) for the
// ratio, then alone for the benchmark's own figures.
void BM_XmlParser(benchmark::State& state) {
    std::vector<char> block(64 * 1024);
    std::int64_t sink = 0;
    const double bytes = static_cast<double>(Files().XmlSize());
    const benchsupport::Rates rates = benchsupport::BestOfTurns([&] { sink += ReadWithParser(); },
                                                                [&] { sink += ReadWithExpat(block); }, bytes, 11, 0.1);
    benchmark::DoNotOptimize(sink);
    // Counted apart from sink, so that the passes made in turns don't enter the average per
    // iteration.
    std::int64_t elements = 0;
    for (auto _ : state) {
        elements += ReadWithParser();
        benchmark::DoNotOptimize(elements);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Files().XmlSize()));
    state.counters["elements"] = static_cast<double>(elements) / static_cast<double>(state.iterations());
    // One more expat pass after the timed loop, only for its tag count, to set beside the reader's
    // own.
    state.counters["expat_elements"] = static_cast<double>(ReadWithExpat(block));
    state.counters["expat_bytes/s"] = rates.reference;
    state.counters["vs_expat"] = rates.ratio;
}
BENCHMARK(BM_XmlParser)->Unit(benchmark::kMillisecond);

// The value matters less than its initialiser, which makes these calls before main. They run in
// order, and one returning false would stop those after it.
const bool kRatios =
    benchsupport::Compare("archive read per byte", "BM_PakRead", "BM_MemcpyReference", "bytes_per_second") &&
    benchsupport::Note("BM_PakRead", "reference: memcpy of the same mapped bytes; ours also opens the entry each "
                                     "time and undoes the scrambling as it copies: the ratio is the cost of that over "
                                     "a plain copy") &&
    benchsupport::Note("BM_XmlParser",
                       "reference: expat on the same document, the two in turns; not the same work: ours reads "
                       "through the archive layer, widens every character into wide strings (4 bytes each), "
                       "decodes entities, joins blanks in texts and hands out each element with its own path and "
                       "its attributes in a sorted map; expat's handlers copy names and attribute pairs as bytes "
                       "into a vector and one path, and keep a text's last piece only; expat checks names and "
                       "repeated attributes, ours only that end tags match");

}  // namespace
