/*
 * Translates a filter mode word into a FilterPlan that holds everything needed to run the filter.
 * The low twelve bits select the kind, and their last digit splits the kinds into those that
 * ignore the grey, threshold and invert bits and those that honour them. Fixed kernels come from
 * the tables, sharpening kernels are built from a centre weight, and the custom kind copies the
 * caller's record.
 */
#include "filter_plan.h"

#include <cstring>

namespace lumora::filters {

namespace {

// The first index is the source column, so this weighs row y - 1 with 1 and row y + 1 with -1 and
// responds to changes from row to row; kEdgeB is its transpose. The weights of the four edge
// kernels sum to 0, so flat areas give 0.
constexpr Kernel kEdgeA = {
    {0, 0, 0, 0, 0}, {0, 1, 0, -1, 0}, {0, 1, 0, -1, 0}, {0, 1, 0, -1, 0}, {0, 0, 0, 0, 0}};
constexpr Kernel kEdgeB = {
    {0, 0, 0, 0, 0}, {0, 1, 1, 1, 0}, {0, 0, 0, 0, 0}, {0, -1, -1, -1, 0}, {0, 0, 0, 0, 0}};
constexpr Kernel kEdgeC = {
    {0, 0, 0, 0, 0}, {0, 1, 0, -1, 0}, {0, 2, 0, -2, 0}, {0, 1, 0, -1, 0}, {0, 0, 0, 0, 0}};
constexpr Kernel kEdgeD = {
    {0, 0, 0, 0, 0}, {0, 1, 2, 1, 0}, {0, 0, 0, 0, 0}, {0, -1, -2, -1, 0}, {0, 0, 0, 0, 0}};
// The weights of the blurs sum to 14, 22, 22 and 30. planFilter passes these sums as divisors, so
// a changed weight needs a changed divisor there to keep the brightness.
constexpr Kernel kBlur3 = {
    {0, 0, 0, 0, 0}, {0, 1, 2, 1, 0}, {0, 2, 2, 2, 0}, {0, 1, 2, 1, 0}, {0, 0, 0, 0, 0}};
constexpr Kernel kBlur5a = {
    {0, 1, 0, 1, 0}, {1, 1, 2, 1, 1}, {0, 2, 2, 2, 0}, {1, 1, 2, 1, 1}, {0, 1, 0, 1, 0}};
constexpr Kernel kBlur5b = {
    {1, 0, 1, 0, 1}, {0, 1, 2, 1, 0}, {1, 2, 2, 2, 1}, {0, 1, 2, 1, 0}, {1, 0, 1, 0, 1}};
constexpr Kernel kBlur5c = {
    {1, 1, 1, 1, 1}, {1, 1, 2, 1, 1}, {1, 2, 2, 2, 1}, {1, 1, 2, 1, 1}, {1, 1, 1, 1, 1}};

void use(FilterPlan& plan, const Kernel& first, int32_t divisor)
{
    std::memcpy(plan.kernels[0], first, sizeof(Kernel));
    plan.kernelCount = 1;
    plan.divisor = divisor;
}

void useTwo(FilterPlan& plan, const Kernel& first, const Kernel& second)
{
    use(plan, first, 1);
    std::memcpy(plan.kernels[1], second, sizeof(Kernel));
    // Set after use(), which resets the count to 1.
    plan.kernelCount = 2;
}

// Sharpen: minus one on the four diagonal neighbours, the centre weight c,
// divided by the weight sum c - 4 so that flat areas keep their level.
bool useSharpen(FilterPlan& plan, int32_t centre)
{
    Kernel kernel = {};
    kernel[1][1] = kernel[1][3] = kernel[3][1] = kernel[3][3] = -1;
    kernel[2][2] = centre;
    int32_t sum = 0;
    for (const auto& row : kernel)
        for (int32_t k : row)
            sum += k;
    // A centre of 4 would give a divisor of 0. The centres used below run from 5 to 23, giving
    // divisors 1 to 19.
    if (sum == 0)
        return false;
    use(plan, kernel, sum);
    return true;
}

int32_t thresholdOf(uint32_t mode)
{
    static constexpr struct {
        uint32_t bit;
        int32_t level;
    } kLevels[] = {{0x4000, 32},   {0x8000, 64},   {0x10000, 128},
                   {0x20000, 160}, {0x40000, 192}, {0x80000, 224}};
    // The first match wins, so with several bits set the lowest level counts: 0xC000 gives 32.
    for (const auto& entry : kLevels)
        if (mode & entry.bit)
            return entry.level;
    return -1;
}

} // namespace

bool planFilter(uint32_t mode, const LumFilterParams& params, FilterPlan& plan)
{
    // Clears whatever the caller's plan held, so each case sets only what differs from the
    // defaults. This happens on refusal too.
    plan = FilterPlan{};
    const uint32_t kind = mode & 0xFFFu;
    const uint32_t lowDigit = kind & 0xFu;
    if (lowDigit > 1)
        return false;
    if (lowDigit == 1) {
        // Median and blurs smooth colour as it is: grey, threshold and invert
        // do not apply to them.
        switch (kind) {
        case 0x001:
            plan.median = true;
            return true;
        case 0x011:
            use(plan, kBlur3, 14);
            return true;
        case 0x021:
            use(plan, kBlur5a, 22);
            return true;
        case 0x031:
            use(plan, kBlur5b, 22);
            return true;
        case 0x041:
            use(plan, kBlur5c, 30);
            return true;
        // Other kinds ending in 1, such as 0x051, sharpen with centre 5 and divisor 1.
        default:
            return useSharpen(plan, 5);
        }
    }
    plan.grey = (mode & 0x2000u) != 0;
    plan.invert = (mode & 0x1000u) != 0;
    plan.threshold = thresholdOf(mode);
    switch (kind) {
    case 0x000:
        use(plan, kEdgeA, 1);
        return true;
    case 0x010:
        use(plan, kEdgeB, 1);
        return true;
    case 0x020:
        useTwo(plan, kEdgeA, kEdgeB);
        return true;
    case 0x030:
        use(plan, kEdgeC, 1);
        return true;
    case 0x040:
        use(plan, kEdgeD, 1);
        return true;
    case 0x050:
        useTwo(plan, kEdgeC, kEdgeD);
        return true;
    case 0x070:
        return useSharpen(plan, 6);
    case 0x080:
        return useSharpen(plan, 7);
    case 0x090:
        return useSharpen(plan, 8);
    case 0x0A0:
        return useSharpen(plan, 11);
    case 0x0B0:
        return useSharpen(plan, 15);
    case 0x0C0:
        return useSharpen(plan, 19);
    case 0x0D0:
        return useSharpen(plan, 23);
    case 0xFF0: {
        if (params.divisor == 0)
            return false;
        Kernel custom;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                custom[i][j] = params.kernel[i * 5 + j];
        use(plan, custom, params.divisor);
        plan.offset = params.offset;
        if (params.mirror) {
            // Reverses the second index, which is the source row, so the second kernel is the
            // first turned upside down: the weight for y - 2 now applies to y + 2.
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j)
                    plan.kernels[1][i][j] = custom[i][4 - j];
            plan.kernelCount = 2;
        }
        return true;
    }
    default:
        return useSharpen(plan, 5);
    }
}

} // namespace lumora::filters
