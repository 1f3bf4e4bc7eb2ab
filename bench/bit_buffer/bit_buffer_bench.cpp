// Throughput of the bit buffer on a stream shaped like a recorded demo: message codes as
// bytes, small bit fields, mouse positions as shorts, times and values as longs, and now and
// then a string. The reference appends the same number of bytes to a plain byte vector, the
// fastest a byte-oriented writer could be, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/support/ratios.h"

#include "framework/base/Buffer.h"

namespace {

constexpr int kRecords = 4096;
const std::string kText = "SOFTWARE\\Tovek\\Harvora\\MusicVolume";

// One record: 1 byte + 3 bits + 5 bits + 2 shorts + 1 long + 1 boolean, and a string in every
// 16th record. Returns the number of bits written.
std::int64_t WriteStream(Lumo::Buffer& buffer) {
    for (int i = 0; i < kRecords; ++i) {
        buffer.WriteByte(static_cast<std::uint8_t>(i));
        buffer.WriteBits(i & 7, 3);
        buffer.WriteBits(i & 31, 5);
        buffer.WriteShort(static_cast<std::int16_t>(i * 3));
        buffer.WriteShort(static_cast<std::int16_t>(i * 5));
        buffer.WriteLong(static_cast<std::int32_t>(static_cast<std::uint32_t>(i) * 2654435761u));
        buffer.WriteBoolean((i & 1) != 0);
        if (i % 16 == 0) buffer.WriteString(kText);
    }
    return buffer.GetWriteBitPosition();
}

std::int64_t ReadStream(Lumo::Buffer& buffer) {
    std::int64_t sum = 0;
    for (int i = 0; i < kRecords; ++i) {
        sum += buffer.ReadByte();
        sum += buffer.ReadBits(3, false);
        sum += buffer.ReadBits(5, false);
        sum += buffer.ReadShort();
        sum += buffer.ReadShort();
        sum += buffer.ReadLong();
        sum += buffer.ReadBoolean();
        if (i % 16 == 0) sum += static_cast<std::int64_t>(buffer.ReadString().size());
    }
    return sum;
}

std::int64_t StreamBytes() {
    Lumo::Buffer buffer;
    return (WriteStream(buffer) + 7) / 8;
}

void BM_BufferWrite(benchmark::State& state) {
    for (auto _ : state) {
        Lumo::Buffer buffer;
        WriteStream(buffer);
        benchmark::DoNotOptimize(buffer.GetData());
    }
    state.SetBytesProcessed(state.iterations() * StreamBytes());
}
BENCHMARK(BM_BufferWrite);

void BM_BufferRead(benchmark::State& state) {
    Lumo::Buffer buffer;
    WriteStream(buffer);
    for (auto _ : state) {
        buffer.RewindRead();
        benchmark::DoNotOptimize(ReadStream(buffer));
    }
    state.SetBytesProcessed(state.iterations() * StreamBytes());
}
BENCHMARK(BM_BufferRead);

// Reference: the same volume appended byte by byte to a std::vector.
void BM_ReferenceVectorAppend(benchmark::State& state) {
    const std::int64_t bytes = StreamBytes();
    for (auto _ : state) {
        std::vector<std::uint8_t> vector;
        for (std::int64_t i = 0; i < bytes; ++i) vector.push_back(static_cast<std::uint8_t>(i));
        benchmark::DoNotOptimize(vector.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReferenceVectorAppend);

// Reference: the same volume read back byte by byte from a std::vector.
void BM_ReferenceVectorRead(benchmark::State& state) {
    const std::int64_t bytes = StreamBytes();
    std::vector<std::uint8_t> vector(static_cast<std::size_t>(bytes));
    for (std::int64_t i = 0; i < bytes; ++i) vector[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::uint8_t byte : vector) {
            sum += byte;
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReferenceVectorRead);

const bool kRatios =
    benchsupport::Compare("bit buffer write per byte", "BM_BufferWrite", "BM_ReferenceVectorAppend", "bytes_per_second") &&
    benchsupport::Compare("bit buffer read per byte", "BM_BufferRead", "BM_ReferenceVectorRead", "bytes_per_second") &&
    benchsupport::Note("BM_Buffer", "reference: the same bytes through a plain byte vector");

}  // namespace
