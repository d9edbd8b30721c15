// What every library's export wrapper shares: the attribute that keeps an
// export visible under -fvisibility=hidden, and the guard that keeps an
// exception from unwinding into a C caller.
#pragma once

// Marks a definition as one of the library's exports. The library's linker
// version script decides what is exported in the end; the attribute lets the
// definition survive -fvisibility=hidden.
#define PELORA_EXPORT extern "C" __attribute__((visibility("default")))

namespace pelora::platform {

// Runs body and returns its result; anything thrown (memory exhaustion, a Qt
// or standard-library failure) becomes failure. Export wrappers are the only
// callers: internal code reports errors by value.
template <typename Result, typename Body>
Result guarded(Result failure, Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// The same for exports without a result.
template <typename Body>
void guardedVoid(Body&& body) noexcept
{
    try {
        body();
    } catch (...) {
    }
}

} // namespace pelora::platform
