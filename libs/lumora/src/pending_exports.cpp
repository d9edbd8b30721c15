// Operations that are not built yet answer from here as operations that did
// nothing (LUM_ERROR, or no handle). Every operation of the library is now
// built (the second half in src/ops/), so nothing is pending.
#include "operations.h"
