// Speed of the CRCs over 16 MiB in memory: the form the exports use, and the
// byte table it falls back to.
#include "crc.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using namespace tessel::crc;

const std::vector<uint8_t>& data()
{
    // Built once, on the first call, which crcBench makes before its timed loop. The fixed seed
    // gives each run the same bytes.
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> out(16 << 20);
        std::mt19937 generator(1);
        for (uint8_t& b : out) {
            b = uint8_t(generator());
        }
        return out;
    }();
    return bytes;
}

template <typename Register, Register (*Advance)(Register, const uint8_t*, std::size_t)>
void crcBench(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = data();
    for (auto _ : state) {
        // DoNotOptimize keeps the compiler from dropping a call whose result is otherwise unused.
        benchmark::DoNotOptimize(Advance(Register(~Register(0)), bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// Without folding support these first two take the table path as well, so compare them with the
// table figures only where folding is available.
BENCHMARK(crcBench<uint32_t, &advanceCrc32>)->Name("crc32")->Unit(benchmark::kMillisecond);
BENCHMARK(crcBench<uint16_t, &advanceCrc16>)->Name("crc16")->Unit(benchmark::kMillisecond);
BENCHMARK(crcBench<uint32_t, &advanceCrc32ByTable>)->Name("crc32_table")->Unit(benchmark::kMillisecond);
BENCHMARK(crcBench<uint16_t, &advanceCrc16ByTable>)->Name("crc16_table")->Unit(benchmark::kMillisecond);

}  // namespace
