// Loads build/<preset>/bin/libcorvel.so by file name and binds its seven
// exports by name, as the viewer's binder does.
#pragma once

#include <dlfcn.h>
#include <stdexcept>
#include <string>

#include "corvel.h"

namespace corvel::testing {

inline std::string libraryPath()
{
    // PELORA_BIN_DIR must be a string literal supplied by the build, without a trailing slash.
    return std::string(PELORA_BIN_DIR) + "/libcorvel.so";
}

// Each pointer takes its type from the declaration in corvel.h, so a changed signature reaches the
// tests at compile time. decltype does not evaluate its operand, so naming the functions here
// creates no link dependency on the library.
struct CorvelLibrary {
    decltype(&::corInitialize) initialize = nullptr;
    decltype(&::corDifferentiate) differentiate = nullptr;
    decltype(&::corStart) start = nullptr;
    decltype(&::corStop) stop = nullptr;
    decltype(&::corGetResult) getResult = nullptr;
    decltype(&::corGetSamplingPosition) getSamplingPosition = nullptr;
    decltype(&::corGetFileVersion) getFileVersion = nullptr;

    // Loaded once per test program and kept: the library's timers may still
    // be owned by widgets of a test.
    static const CorvelLibrary& get()
    {
        // The initializer runs once, even when loading fails; later calls then find the same null
        // pointers and throw again without another dlopen.
        static const CorvelLibrary library = [] {
            CorvelLibrary bound;
            // RTLD_NOW makes unresolved symbols fail here instead of at a first call, and
            // RTLD_LOCAL keeps the exports out of the global scope, so they are reached through
            // this handle. The handle is never closed, which keeps the pointers valid until exit.
            void* module = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!module)
                return bound;
            bound.initialize = reinterpret_cast<decltype(bound.initialize)>(dlsym(module, "corInitialize"));
            bound.differentiate =
                reinterpret_cast<decltype(bound.differentiate)>(dlsym(module, "corDifferentiate"));
            bound.start = reinterpret_cast<decltype(bound.start)>(dlsym(module, "corStart"));
            bound.stop = reinterpret_cast<decltype(bound.stop)>(dlsym(module, "corStop"));
            bound.getResult = reinterpret_cast<decltype(bound.getResult)>(dlsym(module, "corGetResult"));
            bound.getSamplingPosition = reinterpret_cast<decltype(bound.getSamplingPosition)>(
                dlsym(module, "corGetSamplingPosition"));
            bound.getFileVersion =
                reinterpret_cast<decltype(bound.getFileVersion)>(dlsym(module, "corGetFileVersion"));
            return bound;
        }();
        // After a failed dlopen every pointer is still null, this one included.
        if (!library.getFileVersion)
            throw std::runtime_error("libcorvel.so did not load: " + libraryPath());
        return library;
    }
};

} // namespace corvel::testing
