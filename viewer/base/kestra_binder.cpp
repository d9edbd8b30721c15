/*
 * Binds the metadata library's entry points and starts its report template job. When the library
 * does not open, nothing is bound and LoadReportTemplate gives -1.
 */
#include "kestra_binder.h"

namespace pelora::viewer {

CKestra::CKestra(const std::string& folder)
{
    if (!module_.open(folder, FileName))
        return;
    PELORA_KESTRA_SLOTS(PELORA_BIND_ENTRY)
}

KesTemplateJob CKestra::reportTemplateJob(uint32_t id)
{
    const bool longForm = id == LongReportTemplate;
    KesTemplateJob job{};
    job.ResourceId = id;
    job.TotalLength = longForm ? 2183 : 1765;
    // The part lengths must add up to TotalLength: these eight make 1260, then 505 gives 1765, or
    // 19 + 30 + 874 gives 2183.
    const uint32_t common[8] = {285, 226, 204, 347, 71, 3, 91, 33};
    for (int i = 0; i < 8; ++i)
        job.PartLengths[i] = common[i];
    job.PartLengths[8] = longForm ? 19 : 0;
    job.PartLengths[9] = longForm ? 30 : 0;
    job.PartLengths[10] = longForm ? 874 : 505;
    return job;
}

int32_t CKestra::LoadReportTemplate(uint32_t id) const
{
    if (entries_.kesBegin == nullptr)
        return -1;
    KesTemplateJob job = reportTemplateJob(id);
    return entries_.kesBegin(KES_JOB_TEMPLATE, &job);
}

} // namespace pelora::viewer
