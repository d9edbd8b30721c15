/*
 * Paints nothing and returns 0, the value lumDrawImage gives on failure.
 */
#include "operations.h"
namespace lumora {
int32_t drawImage(uint64_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, LumHandle*) { return 0; }
}
