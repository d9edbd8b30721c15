#include "operations.h"
namespace lumora {
int32_t getHistogram(LumHandle*, LumHistogram*, const LumCallback*) { return LUM_ERROR; }
}
