// The exported C functions: one engine with the Qt host, made when the
// library loads. This is the one place where a failure escaping as an
// exception becomes the export's failure value.
#include "corvel.h"

#include "corvel_app.h"
#include "file_version.h"
#include "pelora_export.h"
#include "qt_stroke_host.h"

namespace {

// The host is declared before the app because the app is built with a reference to it. Destruction
// runs in reverse, so the app goes first and the host then deletes its timers.
struct Library {
    corvel::QtStrokeHost host;
    corvel::CCorvelApp app{host};
};

Library& library()
{
    // Built on the first call, not at load, and only once even if threads race. The exports call
    // this inside guarded, so an exception from construction also becomes a failure value, and the
    // next call tries again.
    static Library instance;
    return instance;
}

using pelora::platform::guarded;

} // namespace

PELORA_EXPORT int32_t corInitialize(const CorInitialization* init)
{
    return guarded(int32_t{COR_ERROR}, [&] { return library().app.initialize(init); });
}

PELORA_EXPORT int32_t corStart(uint64_t window, const CorTrackArea* area)
{
    // Failure is 0 here, not COR_ERROR, the same value a host's startTimer gives when it makes no
    // timer.
    return guarded(int32_t{0}, [&] { return library().app.start(window, area); });
}

PELORA_EXPORT int32_t corStop(uint64_t window)
{
    return guarded(int32_t{COR_ERROR}, [&] { return library().app.stop(window); });
}

PELORA_EXPORT void corGetResult(CorResult* result)
{
    // The lambda returns a dummy 0 because guarded needs a value to hand back; the export itself
    // reports nothing.
    guarded(0, [&] {
        library().app.getResult(result);
        return 0;
    });
}

PELORA_EXPORT void corGetSamplingPosition(int32_t index, CorSamplingPosition* position)
{
    guarded(0, [&] {
        library().app.getSamplingPosition(index, position);
        return 0;
    });
}

PELORA_EXPORT double corDifferentiate(const CorDerivativeRequest* request)
{
    return guarded(0.0, [&] { return library().app.differentiate(request); });
}

PELORA_EXPORT int32_t corGetFileVersion(const char* fileName, int32_t* major, int32_t* minor, int32_t* build,
                                        int32_t* revision)
{
    return guarded(int32_t{COR_ERROR}, [&] {
        if (!fileName)
            return int32_t{COR_ERROR};
        const auto version = pelora::platform::readFileVersion(fileName);
        // Failure returns before any output is written, so the caller's four values keep what they
        // held.
        if (!version)
            return int32_t{COR_ERROR};
        // Each output is optional: a null pointer skips that part alone.
        if (major)
            *major = version->major;
        if (minor)
            *minor = version->minor;
        if (build)
            *build = version->build;
        if (revision)
            *revision = version->revision;
        return int32_t{COR_OK};
    });
}
