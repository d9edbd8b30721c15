// CKestra: the metadata library's entry points, resolved by name.
#pragma once

#include "shared_library.h"

#include "kestra.h"

#include <cstdint>
#include <string>

namespace pelora::viewer {

#define PELORA_KESTRA_SLOTS(X) X(kesInitialize) X(kesBegin) X(kesGetFileVersion)

struct KestraEntries {
    PELORA_KESTRA_SLOTS(PELORA_ENTRY_FIELD)
};

class CKestra {
public:
    static constexpr const char* FileName = "libkestra.so";
    static constexpr int SlotCount = 3;
    static constexpr uint32_t ShortReportTemplate = 64000;
    static constexpr uint32_t LongReportTemplate = 64001;

    explicit CKestra(const std::string& folder);

    bool isLoaded() const { return module_.isOpen(); }
    const KestraEntries& kes() const { return entries_; }
    const std::string& modulePath() const { return module_.path(); }

    // Loads HTML report template id (64001 the long form, anything else the
    // short one) with the part lengths the viewer's reports are built for.
    int32_t LoadReportTemplate(uint32_t id) const;
    // The template job record LoadReportTemplate passes.
    static KesTemplateJob reportTemplateJob(uint32_t id);

private:
    KestraEntries entries_;
    SharedLibrary module_;
};

} // namespace pelora::viewer
