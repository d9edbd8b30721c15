/*
 * Both entry points return LUM_ERROR at once and leave their arguments untouched.
 */
#include "operations.h"
namespace lumora {
int32_t copy(uint32_t, LumTransform*, LumHandle*, LumHandle*, const LumCallback*) { return LUM_ERROR; }
int32_t rotate(uint32_t, const int32_t*, LumHandle*, const LumCallback*) { return LUM_ERROR; }
}
