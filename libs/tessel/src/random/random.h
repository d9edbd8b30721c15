// The library's pseudo-random generator: a 32-bit linear congruential
// generator, state = state * 1566083941 + 1 (mod 2^32), period 2^32. Callers
// rely on the exact sequence (the viewer reseeds it and replays walks), so
// the step is the whole generator.
#ifndef TESSEL_RANDOM_H
#define TESSEL_RANDOM_H

#include <cstdint>
#include <ctime>

namespace tessel {

class Random {
public:
    static constexpr uint32_t kMultiplier = 0x5D588B65u; // 1566083941

    // The load-time seed: the calendar time in seconds folded to 32 bits.
    static uint32_t seedFromTime(int64_t seconds)
    {
        const auto t = static_cast<uint64_t>(seconds);
        return static_cast<uint32_t>(t ^ (t >> 32));
    }

    explicit Random(uint32_t seed) : state_(seed) {}

    void setSeed(uint32_t seed) { state_ = seed; }
    uint32_t nextInt()
    {
        state_ = state_ * kMultiplier + 1u;
        return state_;
    }
    // Exactly 2^-32 per step of the state, so the result never reaches 1.
    double nextDouble() { return static_cast<double>(nextInt()) * 2.3283064365386963e-10; }

private:
    uint32_t state_;
};

// The one process-wide generator, seeded when the library is loaded.
Random& processRandom();

} // namespace tessel

#endif
