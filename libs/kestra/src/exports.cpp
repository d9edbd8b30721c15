// The library's three exports: the only place where failures inside the
// engine become result codes.
#include "engine.h"
#include "file_version.h"
#include "kestra.h"
#include "pelora_export.h"

#include <new>

// Handlers are tried in order, so the one for std::bad_alloc has to stand before the catch-all;
// the other way round, running out of memory would come back as KES_FAILED.
PELORA_EXPORT int32_t kesInitialize(const char* const* name)
{
    try {
        return kestra::engine().initialize(name);
    } catch (const std::bad_alloc&) {
        return KES_NO_MEMORY;
    } catch (...) {
        return KES_FAILED;
    }
}

PELORA_EXPORT int32_t kesBegin(uint32_t flags, void* record)
{
    try {
        return kestra::engine().begin(flags, record);
    } catch (const std::bad_alloc&) {
        return KES_NO_MEMORY;
    } catch (...) {
        return KES_FAILED;
    }
}

// Each output pointer may be null, and that part of the version is then skipped. Both KES_FAILED
// returns in the body come before the first store, so a failed call leaves the caller's variables
// as they were.
PELORA_EXPORT int32_t kesGetFileVersion(const char* path, uint32_t* major, uint32_t* minor, uint32_t* build,
                                        uint32_t* revision)
{
    try {
        if (!path)
            return KES_FAILED;
        auto version = pelora::platform::readFileVersion(path);
        if (!version)
            return KES_FAILED;
        if (major)
            *major = version->major;
        if (minor)
            *minor = version->minor;
        if (build)
            *build = version->build;
        if (revision)
            *revision = version->revision;
        return KES_OK;
    } catch (...) {
        // Running out of memory also ends here, as this export has no separate result for it.
        return KES_FAILED;
    }
}
