/*
 * Settles how much memory and how many pixels a load may use. A budget set by the caller replaces
 * the machine's figure entirely, the 4 GiB ceiling included; otherwise the smallest of several
 * bounds wins.
 */
#include "load_budget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace lumora {

namespace {

std::atomic<uint64_t> chosenBudget{0};

constexpr uint64_t kCeiling = uint64_t{4} << 30;
constexpr uint64_t kUnknownMachine = uint64_t{512} << 20;

// No limit, or a failed query, gives the ceiling, which leaves the minimum in machineBudget
// unchanged.
uint64_t halfOfLimit(int resource)
{
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kCeiling;
    return uint64_t(limit.rlim_cur) / 2;
}

// With 8 GiB of memory and no limits this gives 2 GiB; an address-space limit of 1 GiB lowers it
// to 512 MiB.
uint64_t machineBudget()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const uint64_t physical =
        pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) / 4 : kUnknownMachine;
    return std::min({physical, halfOfLimit(RLIMIT_AS), halfOfLimit(RLIMIT_DATA), kCeiling});
}

} // namespace

uint64_t loadBudgetBytes()
{
    const uint64_t chosen = chosenBudget.load(std::memory_order_relaxed);
    // The limits are read at every load: a test (or the user) may lower them
    // while the process runs.
    return chosen != 0 ? chosen : machineBudget();
}

void setLoadBudgetBytes(uint64_t bytes)
{
    chosenBudget.store(bytes, std::memory_order_relaxed);
}

bool withinBudget(uint64_t pixels, uint64_t bytes)
{
    return pixels <= kMaxDecodedPixels && bytes <= loadBudgetBytes();
}

} // namespace lumora
