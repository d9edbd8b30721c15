// The fits keep coefficients highest power first; the host reads them lowest
// power first. For 0, 1 or 2 change points the first changeCount + 2 entries
// are reversed and the rest cleared; a circle's centre and radius pass as
// they are.
#pragma once

#include <algorithm>

#include "corvel.h"

namespace corvel {

inline CorResult toHostOrder(const CorResult& internal)
{
    CorResult host = internal;
    if (internal.changeCount >= 0 && internal.changeCount <= 2) {
        const int used = internal.changeCount + 2;
        for (int i = 0; i < 8; ++i)
            host.coef[i] = i < used ? internal.coef[used - 1 - i] : 0.0;
    }
    return host;
}

} // namespace corvel
