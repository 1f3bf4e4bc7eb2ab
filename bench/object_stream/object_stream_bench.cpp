// Throughput of object streams on a save-shaped load: one million small polymorphic objects,
// each with a number, a name, a short list of numbers and a float, written as tracked object
// records and read back into new objects. The reference is Boost.Serialization's binary
// archive doing the same (tracked polymorphic pointers of an exported class) over the same
// kind of in-memory buffer, measured in the same run. Both report bytes per second of the
// stream each produces.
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

#include "foundation/factory.h"
#include "foundation/object_stream.h"
#include "foundation/stream_operators.h"

namespace bench_streams {

constexpr int object_count = 1'000'000;

// ---- the library's objects ----

class Item : public tovek::io::Object {
public:
    static constexpr const char* stream_name = "class tovek::bench::Item";
    void write(tovek::io::OStream& out) const override { out << id << name << values << weight; }
    void read(tovek::io::IStream& in) override { in >> id >> name >> values >> weight; }

    std::int32_t id = 0;
    std::string name;
    std::vector<std::int32_t> values;
    float weight = 0;
};

tovek::Factory<Item> item_factory;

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

template <class T>
void fill(T& item, int i) {
    item.id = i;
    item.name = "item-" + std::to_string(i);
    item.values = {i, i * 2, i * 3, 7};
    item.weight = static_cast<float>(i) * 0.5f;
}

template <class T>
std::vector<std::unique_ptr<T>> make_items() {
    std::vector<std::unique_ptr<T>> items;
    items.reserve(object_count);
    for (int i = 0; i < object_count; ++i) {
        items.push_back(std::make_unique<T>());
        fill(*items.back(), i);
    }
    return items;
}

std::string write_library(const std::vector<std::unique_ptr<Item>>& items) {
    std::stringbuf buffer;
    tovek::io::OStream out(&buffer);
    out.write_header();
    for (const auto& item : items) out.write_object(item.get());
    return buffer.str();
}

std::string write_boost(const std::vector<std::unique_ptr<BoostItem>>& items) {
    std::stringbuf buffer;
    {
        boost::archive::binary_oarchive archive(buffer);
        for (const auto& item : items) {
            const BoostBase* base = item.get();
            archive << base;
        }
    }
    return buffer.str();
}

void LibraryWrite(benchmark::State& state) {
    const auto items = make_items<Item>();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string stream = write_library(items);
        bytes = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    state.counters["stream_bytes"] = static_cast<double>(bytes);
}

void BoostWrite(benchmark::State& state) {
    const auto items = make_items<BoostItem>();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string stream = write_boost(items);
        bytes = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    state.counters["stream_bytes"] = static_cast<double>(bytes);
}

void LibraryRead(benchmark::State& state) {
    const std::string stream = write_library(make_items<Item>());
    for (auto _ : state) {
        std::vector<std::unique_ptr<tovek::io::Object>> objects;
        objects.reserve(object_count);
        {
            std::stringbuf buffer(stream);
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
}

void BoostRead(benchmark::State& state) {
    const std::string stream = write_boost(make_items<BoostItem>());
    for (auto _ : state) {
        std::vector<std::unique_ptr<BoostBase>> objects;
        objects.reserve(object_count);
        {
            std::stringbuf buffer(stream);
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
}

BENCHMARK(LibraryWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BoostWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LibraryRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BoostRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace bench_streams

BOOST_CLASS_EXPORT(bench_streams::BoostItem)
