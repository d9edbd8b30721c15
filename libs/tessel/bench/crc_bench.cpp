// Speed of the CRCs over 16 MiB (and CRC-32 over 256 MiB) in memory: the form
// the exports use, and the byte table it falls back to.
#include "crc/crc.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using namespace tessel::crc;

const std::vector<uint8_t>& data(std::size_t size)
{
    static std::vector<uint8_t> bytes;
    if (bytes.size() != size) {
        bytes = [size] {
            std::vector<uint8_t> out(size);
            std::mt19937 generator(1);
            for (uint8_t& b : out) {
                b = uint8_t(generator());
            }
            return out;
        }();
    }
    return bytes;
}

template <typename Register, Register (*Advance)(Register, const uint8_t*, std::size_t)>
void crcBench(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = data(std::size_t(state.range(0)) << 20);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Advance(Register(~Register(0)), bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// Argument: MiB.
BENCHMARK(crcBench<uint32_t, &advanceCrc32>)->Name("crc32")->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(crcBench<uint16_t, &advanceCrc16>)->Name("crc16")->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(crcBench<uint32_t, &advanceCrc32ByTable>)
    ->Name("crc32_table")
    ->Arg(16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(crcBench<uint16_t, &advanceCrc16ByTable>)
    ->Name("crc16_table")
    ->Arg(16)
    ->Unit(benchmark::kMillisecond);

} // namespace
