#include "system/cpu_identity.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tessel::cpu {

LeafBlock readLeaves()
{
    LeafBlock leaves;
#if defined(__x86_64__) || defined(__i386__)
    // Each leaf is asked with the previous leaf's ECX as sub-leaf, the way
    // the block has always been captured, so reports stay comparable.
    uint32_t subLeaf = 0;
    auto run = [&subLeaf](uint32_t leaf, TesCpuLeaf& out) {
        unsigned a = 0, b = 0, c = 0, d = 0;
        __cpuid_count(leaf, subLeaf, a, b, c, d);
        out = {a, b, c, d};
        subLeaf = c;
    };
    run(0, leaves.basic[0]);
    const uint32_t highestBasic = leaves.basic[0].eax;
    for (uint32_t leaf = 1; leaf <= highestBasic && leaf < 64; ++leaf)
        run(leaf, leaves.basic[leaf]);
    run(0x80000000u, leaves.extended[0]);
    const uint32_t highestExtended = leaves.extended[0].eax;
    if (highestExtended > 0x80000000u && highestExtended < 0x80000000u + 0x10000u)
        for (uint32_t leaf = 0x80000001u; leaf <= highestExtended && leaf - 0x80000000u < 64; ++leaf)
            run(leaf, leaves.extended[leaf - 0x80000000u]);
    else if (highestExtended < 0x80000000u)
        leaves.extended[0] = {};
#endif
    return leaves;
}

} // namespace tessel::cpu
