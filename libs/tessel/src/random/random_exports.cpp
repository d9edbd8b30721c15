#include "export_guard.h"
#include "random/random.h"
#include "tessel.h"

namespace tessel {

Random& processRandom()
{
    // Seeded on first use, which the library's own initialiser forces at
    // load time below, so the seed is the time the library was loaded.
    static Random random(Random::seedFromTime(static_cast<int64_t>(std::time(nullptr))));
    return random;
}

namespace {
[[maybe_unused]] const bool seededAtLoad = (processRandom(), true);
}

} // namespace tessel

PELORA_EXPORT void tesSetSeed(uint32_t seed)
{
    tessel::processRandom().setSeed(seed);
}
PELORA_EXPORT uint32_t tesRand0i()
{
    return tessel::processRandom().nextInt();
}
PELORA_EXPORT double tesRand0d()
{
    return tessel::processRandom().nextDouble();
}
