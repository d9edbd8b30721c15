// Speed of the coders on prose and on photo-like pixels, 1 MiB and 10 MB.
#include "codec_samples.h"
#include "huffman_pack.h"
#include "lz_pack.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tessel::codec;

// Every kind but 0 gives pixels, which lets the same 0 or 1 serve as the "pixels" argument in the
// benchmark's name.
std::vector<uint8_t> sample(int kind, std::size_t size)
{
    return kind == 0 ? samples::prose(size) : samples::pixels(size);
}

void lzCompressBench(benchmark::State& state)
{
    // Built before the loop, so making the sample is not timed.
    const std::vector<uint8_t> source = sample(int(state.range(0)), std::size_t(state.range(1)));
    const uint32_t mode = uint32_t(state.range(2));
    uint32_t packed = 0;
    for (auto _ : state) {
        CodedBytes coded = lzCompress(source, mode);
        // coded is freed at the end of each pass, inside the timed loop; the size is copied out
        // for the ratio below.
        packed = coded.size;
        benchmark::DoNotOptimize(coded.bytes.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
    state.counters["ratio"] = double(packed) / double(source.size());
}

void lzExpandBench(benchmark::State& state)
{
    const std::vector<uint8_t> source = sample(int(state.range(0)), std::size_t(state.range(1)));
    const uint32_t mode = uint32_t(state.range(2));
    // Coded once, outside the timing. The mode given to lzExpand has to be the one used here.
    const CodedBytes coded = lzCompress(source, mode);
    std::vector<uint8_t> out(source.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(lzExpand(std::span(coded.bytes.get(), coded.size), mode, out));
    }
    // Counts expanded bytes, not coded ones, so the rate compares directly with lzCompressBench.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}

void huffmanEncodeBench(benchmark::State& state)
{
    const std::vector<uint8_t> source = sample(int(state.range(0)), std::size_t(state.range(1)));
    uint32_t packed = 0;
    for (auto _ : state) {
        HuffmanPack pack = huffmanEncode(source);
        packed = pack.data.size;
        benchmark::DoNotOptimize(pack.data.bytes.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
    // Only the coded data counts here; the table of counts, which a decoder also needs, is left
    // out of the ratio.
    state.counters["ratio"] = double(packed) / double(source.size());
}

void huffmanDecodeBench(benchmark::State& state)
{
    const std::vector<uint8_t> source = sample(int(state.range(0)), std::size_t(state.range(1)));
    const HuffmanPack pack = huffmanEncode(source);
    std::vector<uint8_t> out(source.size());
    for (auto _ : state) {
        // Each pass also decodes the table, rebuilds the tree and refills the eight-bit look-up,
        // so small sizes carry that fixed cost.
        benchmark::DoNotOptimize(huffmanDecode(std::span(pack.data.bytes.get(), pack.data.size),
                                               std::span(pack.table.bytes.get(), pack.table.size), out));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}

// Arguments: sample (0 prose, 1 pixels), size, mode.
void lzArguments(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"pixels", "size", "mode"});
    for (int kind : {0, 1}) {
        // Values follow the order of ArgNames and are read back as range(0), range(1) and
        // range(2).
        bench->Args({kind, 1 << 20, 4});
        bench->Args({kind, 10000000, 4});
    }
    // Mode 0x14 runs on pixels only, which makes five cases: two samples at two sizes, plus this
    // one.
    bench->Args({1, 1 << 20, 0x14});
    bench->Unit(benchmark::kMillisecond);
}

void huffmanArguments(benchmark::internal::Benchmark* bench)
{
    // No mode here: the Huffman benchmarks read range(0) and range(1) only.
    bench->ArgNames({"pixels", "size"});
    for (int kind : {0, 1}) {
        bench->Args({kind, 1 << 20});
    }
    bench->Unit(benchmark::kMillisecond);
}

BENCHMARK(lzCompressBench)->Apply(lzArguments);
BENCHMARK(lzExpandBench)->Apply(lzArguments);
BENCHMARK(huffmanEncodeBench)->Apply(huffmanArguments);
BENCHMARK(huffmanDecodeBench)->Apply(huffmanArguments);

}  // namespace
