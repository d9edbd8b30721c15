// The one metadata engine of the process: the published entries, the
// enumeration cursor, the loaded report template and the text library.
// Jobs run strictly one after another (the caller's thread, no locks).
#pragma once

#include "entry_set.h"
#include "kestra.h"
#include "report_template.h"
#include "text_library.h"

#include <cstdint>

namespace kestra {

class Engine {
public:
    int32_t initialize(const char* const* name);
    int32_t begin(uint32_t flags, void* record);

private:
    int32_t reset(uint32_t flags);
    int32_t parse(uint32_t flags, const char* path);
    int32_t beginEnumeration(uint32_t flags, KesLimits* limits);
    int32_t next(uint32_t flags, void* record);
    int32_t thumbnail(KesThumbnail* record);
    int32_t report(uint32_t flags, void* record);
    const Entry* current();
    int32_t advance();

    TextLibrary text_;
    EntrySet published_;
    ReportTemplate template_;
    KesLimits limits_{512, 65536, 65536};
    size_t section_ = 0;
    size_t entry_ = 0;
    bool backward_ = false;
};

Engine& engine();

} // namespace kestra
