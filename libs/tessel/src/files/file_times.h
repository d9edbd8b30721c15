// File times exchanged as local calendar times. Linux has no settable
// creation time; statx's birth time is read where the file system records
// it, the change time otherwise.
#ifndef TESSEL_FILES_FILE_TIMES_H
#define TESSEL_FILES_FILE_TIMES_H

#include "tessel.h"

#include <ctime>
#include <optional>

namespace tessel {

TesSystemTime toLocalCalendar(const timespec& when);
// nullopt for fields out of range (month 13, minute 60 ...).
std::optional<timespec> fromLocalCalendar(const TesSystemTime& calendar);
TesSystemTime toCalendar(const timespec& when, bool local);

int32_t getFileTime(uint32_t which, const char* path, TesSystemTime* creation, TesSystemTime* lastAccess,
                    TesSystemTime* lastWrite);
int32_t setFileTime(uint32_t which, const char* path, const TesSystemTime* creation,
                    const TesSystemTime* lastAccess, const TesSystemTime* lastWrite);

} // namespace tessel

#endif
