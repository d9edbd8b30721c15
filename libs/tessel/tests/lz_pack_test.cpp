#include "codec/lz_pack.h"

#include "codec/lz_transcription.h"
#include "codec_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tessel::codec {
namespace {

using Bytes = std::vector<uint8_t>;

std::optional<Bytes> compress(const Bytes& source, uint32_t mode, LzThreads threads = LzThreads::Automatic)
{
    CodedBytes coded = lzCompress(source, mode, &std::malloc, threads);
    if (coded.status != CodecStatus::Ok) {
        return std::nullopt;
    }
    return Bytes(coded.bytes.get(), coded.bytes.get() + coded.size);
}

// The dictionary search on one thread and split between two, against the
// step-by-step coder; both expanders must give the source back.
void expectSameAsStepByStep(const Bytes& source, uint32_t mode)
{
    const std::optional<Bytes> plain = transcription::compress(source, mode);
    for (const LzThreads threads : {LzThreads::One, LzThreads::Two}) {
        SCOPED_TRACE(threads == LzThreads::One ? "one thread" : "two threads");
        const std::optional<Bytes> fast = compress(source, mode, threads);
        ASSERT_EQ(fast.has_value(), plain.has_value());
        if (!fast) {
            continue;
        }
        ASSERT_EQ(*fast, *plain);
        Bytes expanded(source.size());
        ASSERT_EQ(lzExpand(*fast, mode, expanded), CodecStatus::Ok);
        ASSERT_EQ(expanded, source);
        ASSERT_EQ(transcription::expand(*fast, mode, source.size()), source);
    }
}

struct Sample {
    const char* name;
    Bytes bytes;
};

std::vector<Sample> samples()
{
    Bytes alternating;
    for (int i = 0; i < 5000; ++i) {
        alternating.push_back(uint8_t(i % 2 ? 'a' : 'b'));
    }
    return {
        {"two bytes", Bytes{7, 7}},
        {"short text", Bytes{'a', 'b', 'r', 'a', 'c', 'a', 'd', 'a', 'b', 'r', 'a',
                             'a', 'b', 'r', 'a', 'c', 'a', 'd', 'a', 'b', 'r', 'a'}},
        {"zeros", Bytes(10000, 0)},
        {"alternating", alternating},
        {"ramp", samples::ramp(70000)},
        {"runs", samples::runs(12000)},
        {"prose", samples::prose(100000)},
        {"pixels", samples::pixels(40000)},
        {"random", samples::randomBytes(10000)},
    };
}

// Every window code, filter on and off, on every sample: the fast coder and
// the step-by-step one produce the same bytes, and both expanders give the
// source back.
TEST(LzPack, MatchesTheStepByStepCoderByteForByte)
{
    for (const Sample& sample : samples()) {
        for (uint32_t mode : {2u, 3u, 4u, 5u, 6u, 0x12u, 0x14u, 0x16u}) {
            SCOPED_TRACE(std::string(sample.name) + " mode " + std::to_string(mode));
            expectSameAsStepByStep(sample.bytes, mode);
        }
    }
}

// The search runs in blocks of a quarter window (1024 positions in window
// code 2, 4096 in code 4) and the tokens are written a block behind: sources
// that end just around a block edge, and matches that run across one.
TEST(LzPack, MatchesTheStepByStepCoderAtBlockEdges)
{
    for (const uint32_t mode : {2u, 4u, 0x12u}) {
        const std::size_t block = lzWindowFor(mode)->size / 4;
        for (const std::size_t size :
             {block - 1, block, block + 1, 2 * block - 1, 2 * block + 1, 5 * block}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " size " + std::to_string(size));
            expectSameAsStepByStep(samples::prose(size, 21), mode);
            // Random bytes with a copy, 600 bytes back, of the 300 bytes
            // around each block edge: long matches that start in one block
            // and end in the next.
            Bytes crossing = samples::randomBytes(size, 22);
            for (std::size_t edge = block; edge + 150 <= size; edge += block) {
                std::copy_n(crossing.begin() + long(edge - 750), 300, crossing.begin() + long(edge - 150));
            }
            expectSameAsStepByStep(crossing, mode);
        }
    }
    // A run longer than the window over several block edges.
    expectSameAsStepByStep(samples::runs(40000, 23), 2);
}

// Worked by hand: eight zeros against a zeroed ring match the whole
// look-ahead at ring position 3836 (N - 2F); the token is flag 0, length
// code 2 then 5 - 5 in three bits, the position in 12 bits, then the 8 zero
// bits, least significant bit first, two bits of the last byte left over.
TEST(LzPack, CodesEightZerosAsOneMatchInTheDocumentedBitOrder)
{
    const std::optional<Bytes> coded = compress(Bytes(8, 0), 2);
    ASSERT_TRUE(coded);
    EXPECT_EQ(*coded, (Bytes{0x04, 0xBF, 0x03}));
    // A match made wholly of the ring's initial zeros (once computed a
    // pointer before the output; fuzz_corpus/lz_expand/eight_zeros_window2).
    Bytes expanded(8, 0xEE);
    EXPECT_EQ(lzExpand(*coded, 2, expanded), CodecStatus::Ok);
    EXPECT_EQ(expanded, Bytes(8, 0));
}

TEST(LzPack, RefusesWhatItCannotShrink)
{
    struct Case {
        const char* name;
        Bytes source;
        uint32_t mode;
        CodecStatus expected;
    } cases[] = {
        {"one byte", Bytes{0x41}, 4, CodecStatus::NotSmaller},
        {"two bytes that differ", Bytes{1, 2}, 4, CodecStatus::NotSmaller},
        {"random bytes", samples::randomBytes(4096), 4, CodecStatus::NotSmaller},
        {"window code 7", Bytes(1000, 0), 7, CodecStatus::BadArgument},
        {"window code 1", Bytes(1000, 0), 1, CodecStatus::BadArgument},
        {"window code 0 with the filter", Bytes(1000, 0), 0x10, CodecStatus::BadArgument},
        {"empty", Bytes{}, 4, CodecStatus::BadArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CodedBytes coded = lzCompress(c.source, c.mode);
        EXPECT_EQ(coded.status, c.expected);
        EXPECT_EQ(coded.bytes, nullptr);
    }
}

// The "not smaller" line lies at sourceSize - 1: find, by growing a run of
// zeros after a random head, the first source that compresses, and check
// that its pack is exactly sourceSize - 2 bytes at most while the one before
// was refused.
TEST(LzPack, AcceptsOnlyPacksBelowSourceSizeMinusOne)
{
    Bytes source = samples::randomBytes(300, 9);
    std::size_t refusedAt = 0;
    for (int extra = 0; extra < 400; ++extra) {
        const std::optional<Bytes> plain = transcription::compress(source, 3);
        const CodedBytes coded = lzCompress(source, 3);
        ASSERT_EQ(coded.status == CodecStatus::Ok, plain.has_value()) << source.size();
        if (coded.status == CodecStatus::Ok) {
            EXPECT_LE(coded.size, source.size() - 2);
            EXPECT_GT(refusedAt, 0u);
            return;
        }
        refusedAt = source.size();
        source.push_back(0);
    }
    FAIL() << "no size compressed";
}

TEST(LzPack, ShrinksZerosAndFilteredRamps)
{
    const Bytes zeros(10000, 0);
    const std::optional<Bytes> packedZeros = compress(zeros, 2);
    ASSERT_TRUE(packedZeros);
    EXPECT_LT(packedZeros->size(), zeros.size() * 3 / 100);

    // Filtered, a ramp is a run of ones.
    const Bytes ramp = samples::ramp(100000);
    const std::optional<Bytes> filteredRamp = compress(ramp, 0x14);
    ASSERT_TRUE(filteredRamp);
    EXPECT_LT(filteredRamp->size(), ramp.size() * 2 / 100);
    Bytes expanded(ramp.size());
    ASSERT_EQ(lzExpand(*filteredRamp, 0x14, expanded), CodecStatus::Ok);
    EXPECT_EQ(expanded, ramp);
}

// Only 0x10 in bits 4-11 filters; the window code alone decides the window.
TEST(LzPack, ReadsTheFilterFromBitsFourToEleven)
{
    const Bytes source = samples::pixels(30000);
    const std::optional<Bytes> unfiltered = compress(source, 4);
    for (uint32_t mode : {0x14u, 0xF014u}) {
        EXPECT_NE(compress(source, mode), unfiltered) << mode;
    }
    for (uint32_t mode : {0x24u, 0x114u, 0x1F4u}) {
        EXPECT_EQ(compress(source, mode), unfiltered) << mode;
    }
}

TEST(LzPack, RoundTripsLargeInputsInEveryWindow)
{
    const Bytes source = samples::prose(3 << 20, 11);
    for (uint32_t mode : {2u, 4u, 6u, 0x13u}) {
        SCOPED_TRACE(mode);
        const std::optional<Bytes> coded = compress(source, mode);
        ASSERT_TRUE(coded);
        Bytes expanded(source.size());
        ASSERT_EQ(lzExpand(*coded, mode, expanded), CodecStatus::Ok);
        ASSERT_TRUE(expanded == source);
    }
    // Megabytes of pixels on two threads, against the step-by-step coder.
    const Bytes pixels = samples::pixels(2 << 20, 12);
    ASSERT_TRUE(compress(pixels, 4, LzThreads::Two) == transcription::compress(pixels, 4));
}

TEST(LzPack, ReportsAFailedAllocation)
{
    const CodedBytes coded = lzCompress(Bytes(1000, 0), 4, [](std::size_t) -> void* { return nullptr; });
    EXPECT_EQ(coded.status, CodecStatus::NoMemory);
    EXPECT_EQ(coded.bytes, nullptr);
}

// Damaged packs: the expander stops at the end of the coded bytes, never
// reads past them (the sanitizers watch), and reports what it could not do.
TEST(LzPack, RejectsDamagedPacksWithExactResults)
{
    const Bytes source = samples::prose(20000, 5);
    const Bytes coded = *compress(source, 5);
    Bytes out(source.size());

    struct Case {
        const char* name;
        Bytes coded;
        uint32_t mode;
        std::size_t outputSize;
        CodecStatus expected;
    } cases[] = {
        {"cut in half", Bytes(coded.begin(), coded.begin() + long(coded.size() / 2)), 5, source.size(),
         CodecStatus::Damaged},
        {"one byte short", Bytes(coded.begin(), coded.end() - 1), 5, source.size(), CodecStatus::Damaged},
        {"a single byte", Bytes{0xFF}, 5, source.size(), CodecStatus::Damaged},
        {"asks for more than was coded", coded, 5, source.size() + 1000, CodecStatus::Damaged},
        {"asks for less than was coded", coded, 5, 100, CodecStatus::Ok},
        {"unknown window code", coded, 8, source.size(), CodecStatus::BadArgument},
        {"no coded bytes", Bytes{}, 5, source.size(), CodecStatus::BadArgument},
        {"no destination", coded, 5, 0, CodecStatus::BadArgument},
        {"random bytes", samples::randomBytes(3000, 8), 6, 100000, CodecStatus::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes destination(c.outputSize);
        const CodecStatus status = lzExpand(c.coded, c.mode, destination);
        EXPECT_EQ(status, c.expected);
        if (status == CodecStatus::Ok) {
            EXPECT_TRUE(std::equal(destination.begin(), destination.end(), source.begin()));
        }
        if (lzWindowFor(c.mode) && !c.coded.empty() && c.outputSize > 0) {
            // Whatever came out before the end matches the plain expander.
            const Bytes plain = transcription::expand(c.coded, c.mode, c.outputSize);
            EXPECT_TRUE(std::equal(plain.begin(), plain.end(), destination.begin()));
        }
    }
}

} // namespace
} // namespace tessel::codec
