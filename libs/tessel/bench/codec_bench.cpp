// Speed of the coders on prose and on photo pixels, 1 MiB and 10 MB, with
// zlib's Huffman-only mode beside the Huffman coder.
//
// The inputs are generated (codec_samples.h) unless TESSEL_BENCH_TEXT and
// TESSEL_BENCH_PIXELS name files of real text and raw pixels, as
// bench/compare_codecs.sh makes them; a file shorter than a benchmark's size
// is repeated to fill it.
#include "codec/huffman_pack.h"
#include "codec/lz_pack.h"
#include "codec_samples.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <utility>

namespace {

using namespace tessel::codec;

// Gives exactly size bytes, repeating the file from its start as often as needed and cutting the
// last copy short. A file that is empty or can't be opened yields no bytes and ends in the
// exception.
std::vector<uint8_t> fromFile(const char* path, std::size_t size)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without this check an empty input would leave the loop below spinning, since out would never
    // grow.
    if (bytes.empty()) {
        throw std::runtime_error(std::string("no bench input in ") + path);
    }
    std::vector<uint8_t> out;
    out.reserve(size);
    while (out.size() < size) {
        // For a 400,000-byte file and a size of 1,048,576, two whole copies go in, then the first
        // 248,576 bytes.
        out.insert(out.end(), bytes.begin(), bytes.begin() + long(std::min(bytes.size(), size - out.size())));
    }
    return out;
}

// Kind 0 prose, 1 pixels; made once per kind and size.
const std::vector<uint8_t>& sample(int kind, std::size_t size)
{
    // References into a std::map survive later insertions, so a benchmark can hold its sample
    // while others are added.
    static std::map<std::pair<int, std::size_t>, std::vector<uint8_t>> made;
    auto [entry, fresh] = made.try_emplace({kind, size});
    if (fresh) {
        const char* path = std::getenv(kind == 0 ? "TESSEL_BENCH_TEXT" : "TESSEL_BENCH_PIXELS");
        // A variable that is set but empty counts as unset and falls back to the generated sample.
        entry->second = path != nullptr && *path != '\0' ? fromFile(path, size)
                        : kind == 0                      ? samples::prose(size)
                                                         : samples::pixels(size);
    }
    return entry->second;
}

// The sample is fetched before the timed loop, so reading or generating it doesn't count. The
// arguments arrive in the order that lzCompressArguments names them.
void lzCompressBench(benchmark::State& state)
{
    const std::vector<uint8_t>& source = sample(int(state.range(0)), std::size_t(state.range(1)));
    const uint32_t mode = uint32_t(state.range(2));
    const LzThreads threads = state.range(3) == 1 ? LzThreads::One : LzThreads::Two;
    uint32_t packed = 0;
    for (auto _ : state) {
        // The result lives for one pass, so allocating and releasing the output is part of the
        // measured time.
        CodedBytes coded = lzCompress(source, mode, &std::malloc, threads);
        packed = coded.size;
        benchmark::DoNotOptimize(coded.bytes.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
    // Packed size over source size, so smaller is better: 0.25 means a quarter of the input.
    state.counters["ratio"] = double(packed) / double(source.size());
}

void lzExpandBench(benchmark::State& state)
{
    const std::vector<uint8_t>& source = sample(int(state.range(0)), std::size_t(state.range(1)));
    const uint32_t mode = uint32_t(state.range(2));
    // Packed once outside the timed loop, with the same mode that lzExpand is given below.
    const CodedBytes coded = lzCompress(source, mode);
    std::vector<uint8_t> out(source.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(lzExpand(std::span(coded.bytes.get(), coded.size), mode, out));
    }
    // Counts expanded bytes rather than packed ones, so the speed compares directly with that of
    // lzCompressBench.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}

void huffmanEncodeBench(benchmark::State& state)
{
    const std::vector<uint8_t>& source = sample(int(state.range(0)), std::size_t(state.range(1)));
    uint32_t packed = 0;
    for (auto _ : state) {
        HuffmanPack pack = huffmanEncode(source);
        // Counts the coded data alone; the table, held apart in pack.table, is not in the ratio,
        // whereas zlib's figure covers its whole stream.
        packed = pack.data.size;
        benchmark::DoNotOptimize(pack.data.bytes.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
    state.counters["ratio"] = double(packed) / double(source.size());
}

// zlib's deflate with the Huffman-only strategy: the peer for the Huffman coder.
void zlibHuffmanOnlyBench(benchmark::State& state)
{
    const std::vector<uint8_t>& source = sample(int(state.range(0)), std::size_t(state.range(1)));
    // Sized by zlib's bound for incompressible input, so the output can be taken in a single
    // deflate call, and reused by each pass.
    std::vector<uint8_t> out(compressBound(uLong(source.size())));
    uLong packed = 0;
    for (auto _ : state) {
        // Zeroed so that zlib picks its default allocators. Setting up and ending the stream
        // happen in every pass and are timed with the coding.
        z_stream stream{};
        deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_HUFFMAN_ONLY);
        // The cast only satisfies zlib's non-const pointer type; deflate reads the input without
        // changing it.
        stream.next_in = const_cast<Bytef*>(source.data());
        stream.avail_in = uInt(source.size());
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        deflate(&stream, Z_FINISH);
        packed = stream.total_out;
        deflateEnd(&stream);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
    state.counters["ratio"] = double(packed) / double(source.size());
}

void huffmanDecodeBench(benchmark::State& state)
{
    const std::vector<uint8_t>& source = sample(int(state.range(0)), std::size_t(state.range(1)));
    // Encoding stays outside the timed loop; decoding needs both parts of the pack, the data and
    // its table.
    const HuffmanPack pack = huffmanEncode(source);
    std::vector<uint8_t> out(source.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(huffmanDecode(std::span(pack.data.bytes.get(), pack.data.size),
                                               std::span(pack.table.bytes.get(), pack.table.size), out));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}

// Arguments: sample (0 prose, 1 pixels), size, mode, search threads.
void lzCompressArguments(benchmark::internal::Benchmark* bench)
{
    // The names label the arguments by position, and lzCompressBench reads them by the same
    // positions, so both must change together.
    bench->ArgNames({"pixels", "size", "mode", "threads"});
    for (int kind : {0, 1}) {
        for (int threads : {1, 2}) {
            bench->Args({kind, 1 << 20, 4, threads});
            bench->Args({kind, 10000000, 4, threads});
        }
    }
    // Mode 0x14 is measured on pixels only, at the smaller size with one thread, which brings the
    // runs to nine.
    bench->Args({1, 1 << 20, 0x14, 1});
    bench->Unit(benchmark::kMillisecond);
}

void lzExpandArguments(benchmark::internal::Benchmark* bench)
{
    // No thread count here, as lzExpandBench reads just three arguments.
    bench->ArgNames({"pixels", "size", "mode"});
    for (int kind : {0, 1}) {
        bench->Args({kind, 1 << 20, 4});
        bench->Args({kind, 10000000, 4});
    }
    bench->Args({1, 1 << 20, 0x14});
    bench->Unit(benchmark::kMillisecond);
}

void huffmanArguments(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"pixels", "size"});
    for (int kind : {0, 1}) {
        bench->Args({kind, 1 << 20});
        bench->Args({kind, 10000000});
    }
    bench->Unit(benchmark::kMillisecond);
}

// Each Apply function must supply every argument its benchmark reads; the three Huffman benchmarks
// share one, so their runs line up case by case.
BENCHMARK(lzCompressBench)->Apply(lzCompressArguments);
BENCHMARK(lzExpandBench)->Apply(lzExpandArguments);
BENCHMARK(huffmanEncodeBench)->Apply(huffmanArguments);
BENCHMARK(zlibHuffmanOnlyBench)->Apply(huffmanArguments);
BENCHMARK(huffmanDecodeBench)->Apply(huffmanArguments);

} // namespace
