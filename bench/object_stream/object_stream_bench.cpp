// Throughput of object streams on a save-shaped load: one million small polymorphic objects,
// each with a number, a name, a short list of numbers and a float, written as tracked object
// records and read back into new objects. The reference is Boost.Serialization's binary
// archive doing the same (tracked polymorphic pointers of an exported class), measured in the
// same run. Both write into a string buffer sized beforehand and read from a view of the same
// bytes, so the buffers cost both sides the same. Both report bytes per second of the stream
// each produces and objects per second; the ratios are printed per object (the same work on
// both sides) and per byte (which favours the side whose stream is larger).
#include <benchmark/benchmark.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/ratios.h"
#include "bench/support/stream_items.h"
#include "foundation/factory.h"
#include "foundation/object_stream.h"
#include "foundation/stream_operators.h"

namespace bench_streams {

constexpr int object_count = 1'000'000;

// ---- the library's objects ----

using Item = bench_support::StreamItem;
using bench_support::ViewBuf;

// ---- the reference ----

struct BoostBase {
    virtual ~BoostBase() = default;
    template <class Archive>
    void serialize(Archive&, unsigned) {}
};

struct BoostItem : BoostBase {
    std::int32_t id = 0;
    std::string name;
    std::vector<std::int32_t> values;
    float weight = 0;

    template <class Archive>
    void serialize(Archive& archive, unsigned) {
        archive& boost::serialization::base_object<BoostBase>(*this);
        archive& id& name& values& weight;
    }
};

// Output storage reserved once and reused by every run, so its pages are already in place.
class Storage {
public:
    Storage() { text_.reserve(96u << 20); }
    std::stringbuf take() {
        text_.clear();
        return std::stringbuf(std::move(text_), std::ios_base::out);
    }
    // Takes the storage back; the number of bytes written.
    std::size_t give_back(std::stringbuf&& buffer) {
        text_ = std::move(buffer).str();
        return text_.size();
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

template <class T>
std::vector<std::unique_ptr<T>> make_items() {
    std::vector<std::unique_ptr<T>> items;
    items.reserve(object_count);
    for (int i = 0; i < object_count; ++i) {
        items.push_back(std::make_unique<T>());
        bench_support::fill_stream_item(*items.back(), i);
    }
    return items;
}

std::size_t write_library(const std::vector<std::unique_ptr<Item>>& items, Storage& storage) {
    std::stringbuf buffer = storage.take();
    {
        tovek::io::OStream out(&buffer);
        out.write_header();
        for (const auto& item : items) out.write_object(item.get());
    }
    return storage.give_back(std::move(buffer));
}

std::size_t write_boost(const std::vector<std::unique_ptr<BoostItem>>& items, Storage& storage) {
    std::stringbuf buffer = storage.take();
    {
        boost::archive::binary_oarchive archive(buffer);
        for (const auto& item : items) {
            const BoostBase* base = item.get();
            archive << base;
        }
    }
    return storage.give_back(std::move(buffer));
}

template <class T, class Writer>
void run_writes(benchmark::State& state, Writer write) {
    const auto items = make_items<T>();
    Storage storage;
    std::size_t bytes = write(items, storage);  // the first run puts the storage's pages in place
    for (auto _ : state) {
        bytes = write(items, storage);
        benchmark::DoNotOptimize(storage.text().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(object_count) * state.iterations());
    state.counters["stream_bytes"] = static_cast<double>(bytes);
}

void LibraryWrite(benchmark::State& state) { run_writes<Item>(state, write_library); }

void BoostWrite(benchmark::State& state) { run_writes<BoostItem>(state, write_boost); }

template <class T, class Writer>
std::string written(Writer write) {
    Storage storage;
    write(make_items<T>(), storage);
    return storage.text();
}

void LibraryRead(benchmark::State& state) {
    const std::string stream = written<Item>(write_library);
    for (auto _ : state) {
        std::vector<std::unique_ptr<tovek::io::Object>> objects;
        objects.reserve(object_count);
        {
            ViewBuf buffer(stream);
            tovek::io::IStream in(&buffer);
            in.read_header();
            for (int i = 0; i < object_count; ++i) objects.emplace_back(in.read_object());
            if (!in.good() || !objects.back()) state.SkipWithError("reading failed");
        }
        state.PauseTiming();
        objects.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(stream.size()) * state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(object_count) * state.iterations());
}

void BoostRead(benchmark::State& state) {
    const std::string stream = written<BoostItem>(write_boost);
    for (auto _ : state) {
        std::vector<std::unique_ptr<BoostBase>> objects;
        objects.reserve(object_count);
        {
            ViewBuf buffer(stream);
            boost::archive::binary_iarchive archive(buffer);
            for (int i = 0; i < object_count; ++i) {
                BoostBase* base = nullptr;
                archive >> base;
                objects.emplace_back(base);
            }
        }
        state.PauseTiming();
        objects.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(stream.size()) * state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(object_count) * state.iterations());
}

BENCHMARK(LibraryWrite)->Unit(benchmark::kMillisecond)->MinTime(benchsupport::MinTime(2.0));
BENCHMARK(BoostWrite)->Unit(benchmark::kMillisecond)->MinTime(benchsupport::MinTime(2.0));
BENCHMARK(LibraryRead)->Unit(benchmark::kMillisecond)->MinTime(benchsupport::MinTime(2.0));
BENCHMARK(BoostRead)->Unit(benchmark::kMillisecond)->MinTime(benchsupport::MinTime(2.0));

const bool ratios = benchsupport::Compare("write per object", "LibraryWrite", "BoostWrite", "items_per_second") &&
                    benchsupport::Compare("write per byte", "LibraryWrite", "BoostWrite", "bytes_per_second") &&
                    benchsupport::Compare("read per object", "LibraryRead", "BoostRead", "items_per_second") &&
                    benchsupport::Compare("read per byte", "LibraryRead", "BoostRead", "bytes_per_second") &&
                    benchsupport::Note("Library", "reference: Boost.Serialization binary archive; per byte favours "
                                                  "the larger stream, per object counts the same work");

}  // namespace bench_streams

BOOST_CLASS_EXPORT(bench_streams::BoostItem)
