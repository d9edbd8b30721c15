// Helper threads a thread keeps for the work it shares out, such as the
// bands of a large copy: starting and ending a thread for every copy costs
// a good part of what a display-sized copy takes. They sleep between jobs
// and end with the thread that keeps them.
#pragma once

#include <cstdint>
#include <functional>

namespace lumora {

// The processors this process may run on (its affinity mask), not all the
// machine has: work shared out beyond them would only take turns. At least 1.
int64_t usableProcessors();

// Runs job(1) .. job(count - 1) on the calling thread's kept helpers (as
// many as can be had; a helper that cannot start leaves its part to the
// caller) and job(0) on the calling thread, and returns once every part is
// done. job must not throw.
void runOnKeptHelpers(int32_t count, const std::function<void(int32_t)>& job);

} // namespace lumora
