// Row kernels built twice, for the x86-64 baseline and for AVX2 (four doubles
// per instruction), with the AVX2 build chosen once when the processor has
// it. Neither build may fuse a multiply and an add (the project compiles with
// -ffp-contract=off and AVX2 alone brings no fused instructions), so both give
// the same bytes.
//
//   LUMORA_ROW_KERNEL(name, (parameters), (arguments)) { body }
//
// defines a static function name(parameters) running body.
#pragma once

namespace lumora::ops {

inline bool hasWideVectors()
{
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
#else
    return false;
#endif
}

} // namespace lumora::ops

#if defined(__x86_64__)
#define LUMORA_ROW_KERNEL(name, parameters, arguments)                                   \
    static inline __attribute__((always_inline)) void name##Body parameters;             \
    __attribute__((target("avx2"))) static void name##Wide parameters                    \
    {                                                                                    \
        name##Body arguments;                                                            \
    }                                                                                    \
    static void name##Plain parameters { name##Body arguments; }                         \
    static void name parameters                                                          \
    {                                                                                    \
        if (::lumora::ops::hasWideVectors())                                             \
            name##Wide arguments;                                                        \
        else                                                                             \
            name##Plain arguments;                                                       \
    }                                                                                    \
    static inline __attribute__((always_inline)) void name##Body parameters
#else
#define LUMORA_ROW_KERNEL(name, parameters, arguments) static inline void name parameters
#endif
