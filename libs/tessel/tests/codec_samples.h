// Sample inputs shared by the coder tests, benchmarks and fuzz seeds: every
// generator is seeded, so a failure names the same bytes on every run.
#ifndef TESSEL_TESTS_CODEC_SAMPLES_H
#define TESSEL_TESTS_CODEC_SAMPLES_H

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tessel::codec::samples {

inline std::vector<uint8_t> randomBytes(std::size_t size, uint32_t seed = 1)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) {
        b = uint8_t(generator());
    }
    return bytes;
}

// Words drawn with a skewed distribution, in sentences: repetitive the way
// prose is, with matches of every length.
inline std::vector<uint8_t> prose(std::size_t size, uint32_t seed = 2)
{
    static const char* const words[] = {
        "the",     "picture",  "viewer",    "shows",    "a",       "folder", "of",     "photographs", "and",
        "their",   "metadata", "camera",    "exposure", "lens",    "light",  "colour", "is",          "in",
        "to",      "with",     "histogram", "gesture",  "stroke",  "zoom",   "rotate", "slide",       "show",
        "history", "report",   "thumbnail", "aperture", "shutter", "speed",  "focal",  "length",      "white",
        "balance", "on",       "at",        "by",       "from",    "that",   "this",   "which",       "was",
        "were",    "be",       "been",      "every",    "one"};
    constexpr std::size_t wordCount = sizeof words / sizeof words[0];
    std::mt19937 generator(seed);
    std::geometric_distribution<std::size_t> pick(0.08);
    std::string text;
    bool capital = true;
    while (text.size() < size) {
        std::string word = words[pick(generator) % wordCount];
        if (capital) {
            word[0] = char(word[0] - 'a' + 'A');
            capital = false;
        }
        text += word;
        const uint32_t roll = generator() % 16;
        if (roll == 0) {
            text += ".\n";
            capital = true;
        } else if (roll == 1) {
            text += ", ";
        } else {
            text += ' ';
        }
    }
    text.resize(size);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Rows of smooth shading with a little noise, like the 8-bit RGB pixels of a
// photograph: neighbours close in value, the values bunched in a middle range.
inline std::vector<uint8_t> pixels(std::size_t size, uint32_t seed = 3)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(size);
    const std::size_t row = 3 * 640;
    for (std::size_t i = 0; i < size; ++i) {
        const double x = double((i % row) / 3);
        const double y = double(i / row);
        const int channel = int(i % 3);
        const double shade =
            110.0 + 45.0 * std::sin(x / 97.0 + channel) * std::cos(y / 61.0) + 10.0 * channel;
        bytes[i] = uint8_t(int(shade) + int(generator() % 7) - 3);
    }
    return bytes;
}

inline std::vector<uint8_t> ramp(std::size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = uint8_t(i);
    }
    return bytes;
}

// Long runs of a few values, including runs longer than any match.
inline std::vector<uint8_t> runs(std::size_t size, uint32_t seed = 4)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes;
    while (bytes.size() < size) {
        const std::size_t length = 1 + generator() % 700;
        bytes.insert(bytes.end(), length, uint8_t("\0\x01\xff "[generator() % 4]));
    }
    bytes.resize(size);
    return bytes;
}

} // namespace tessel::codec::samples

#endif
