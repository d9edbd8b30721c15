// Row kernels built three times, for the x86-64 baseline, for AVX2 and for
// AVX-512, with the widest the processor has chosen once. No build may fuse a
// multiply and an add (the project compiles with -ffp-contract=off, which
// forbids contraction whatever the instruction set offers), so all give the
// same bytes.
//
//   LUMORA_ROW_KERNEL(name, (parameters), (arguments)) { body }
//
// defines a static function name(parameters) running body.
#pragma once

#include <algorithm>
#include <cstdlib>

namespace lumora::ops {

// 2 when the processor has AVX-512 (byte and word instructions), 1 for AVX2,
// 0 for the baseline. The environment variable LUMORA_VECTOR_LEVEL can lower
// it (never raise it), so the tests can run every build on one machine.
inline int vectorLevel()
{
#if defined(__x86_64__)
    static const int level = [] {
        int best = __builtin_cpu_supports("avx512bw") ? 2 : __builtin_cpu_supports("avx2") ? 1 : 0;
        if (const char* cap = std::getenv("LUMORA_VECTOR_LEVEL"); cap && *cap >= '0' && *cap <= '2')
            best = std::min(best, *cap - '0');
        return best;
    }();
    return level;
#else
    return 0;
#endif
}

} // namespace lumora::ops

#if defined(__x86_64__)
#define LUMORA_ROW_KERNEL(name, parameters, arguments)                                                       \
    static inline __attribute__((always_inline)) void name##Body parameters;                                 \
    __attribute__((target("avx512bw"))) static void name##Widest parameters                                  \
    {                                                                                                        \
        name##Body arguments;                                                                                \
    }                                                                                                        \
    __attribute__((target("avx2"))) static void name##Wide parameters                                        \
    {                                                                                                        \
        name##Body arguments;                                                                                \
    }                                                                                                        \
    static void name##Plain parameters                                                                       \
    {                                                                                                        \
        name##Body arguments;                                                                                \
    }                                                                                                        \
    static void name parameters                                                                              \
    {                                                                                                        \
        const int level = ::lumora::ops::vectorLevel();                                                      \
        if (level >= 2)                                                                                      \
            name##Widest arguments;                                                                          \
        else if (level == 1)                                                                                 \
            name##Wide arguments;                                                                            \
        else                                                                                                 \
            name##Plain arguments;                                                                           \
    }                                                                                                        \
    static inline __attribute__((always_inline)) void name##Body parameters
#else
#define LUMORA_ROW_KERNEL(name, parameters, arguments) static inline void name parameters
#endif
