/*
 * Reports LUM_ERROR for whatever handle it gets, without reading it.
 */
#include "operations.h"
namespace lumora {
int32_t countColor(LumHandle*, const LumCallback*) { return LUM_ERROR; }
}
