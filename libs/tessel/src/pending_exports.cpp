// Exports whose families are not built yet. Each answers as a call that did
// nothing: its documented failure value, or no effect for functions without a
// result. Delete an entry here when its real definition lands.
//
// Every compression, CRC, conversion, 64-bit and shift export now has its
// real definition beside its family (src/codec, src/crc, src/numeric).
#include "export_guard.h"
#include "tessel.h"
