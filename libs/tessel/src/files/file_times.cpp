/*
 * Moves file time stamps between the file system and local calendar fields. Reading runs from
 * statx through toLocalCalendar, writing from fromLocalCalendar into a single utimensat call. The
 * bits of which select the stamps, and the arguments they need are checked or converted before
 * anything is stored, so a refused request changes neither the outputs nor the file.
 */
#include "files/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tessel {

TesSystemTime toCalendar(const timespec& when, bool local)
{
    std::tm parts{};
    const time_t seconds = when.tv_sec;
    if (local)
        localtime_r(&seconds, &parts);
    else
        gmtime_r(&seconds, &parts);
    TesSystemTime calendar{};
    // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    calendar.year = static_cast<uint16_t>(parts.tm_year + 1900);
    calendar.month = static_cast<uint16_t>(parts.tm_mon + 1);
    calendar.dayOfWeek = static_cast<uint16_t>(parts.tm_wday);
    calendar.day = static_cast<uint16_t>(parts.tm_mday);
    calendar.hour = static_cast<uint16_t>(parts.tm_hour);
    calendar.minute = static_cast<uint16_t>(parts.tm_min);
    calendar.second = static_cast<uint16_t>(parts.tm_sec);
    // Division cuts rather than rounds: 999999999 ns gives 999, so milliseconds never reach 1000
    // and no carry into the seconds is needed.
    calendar.milliseconds = static_cast<uint16_t>(when.tv_nsec / 1000000);
    return calendar;
}

TesSystemTime toLocalCalendar(const timespec& when)
{
    return toCalendar(when, true);
}

std::optional<timespec> fromLocalCalendar(const TesSystemTime& c)
{
    // dayOfWeek is not looked at, so a wrong weekday does not make a date invalid.
    if (c.year < 1601 || c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31 || c.hour > 23 ||
        c.minute > 59 || c.second > 59 || c.milliseconds > 999)
        return std::nullopt;
    std::tm parts{};
    parts.tm_year = c.year - 1900;
    parts.tm_mon = c.month - 1;
    parts.tm_mday = c.day;
    parts.tm_hour = c.hour;
    parts.tm_min = c.minute;
    parts.tm_sec = c.second;
    // A negative value lets mktime work out from the zone's rules whether summer time applied on
    // that date; a fixed 0 would shift summer times in zones that have it.
    parts.tm_isdst = -1;
    const time_t seconds = mktime(&parts);
    // mktime normalises 31 February into March; such a date is not a time.
    if (seconds == static_cast<time_t>(-1) || parts.tm_mday != c.day || parts.tm_mon != c.month - 1)
        return std::nullopt;
    return timespec{seconds, static_cast<long>(c.milliseconds) * 1000000L};
}

int32_t getFileTime(uint32_t which, const char* path, TesSystemTime* creation, TesSystemTime* lastAccess,
                    TesSystemTime* lastWrite)
{
    if (!path || !*path)
        return TES_ERROR;
    if (((which & TES_TIME_CREATION) && !creation) || ((which & TES_TIME_ACCESS) && !lastAccess) ||
        ((which & TES_TIME_WRITE) && !lastWrite))
        return TES_ERROR;
    struct statx info {};
    // Flags of 0 follow symbolic links, so the times are those of the target.
    if (statx(AT_FDCWD, path, 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return TES_ERROR;
    auto stamp = [](const statx_timestamp& t) { return timespec{t.tv_sec, static_cast<long>(t.tv_nsec)}; };
    // stx_mask tells whether the birth time was really filled in.
    if (which & TES_TIME_CREATION)
        *creation = toLocalCalendar(stamp((info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime));
    if (which & TES_TIME_ACCESS)
        *lastAccess = toLocalCalendar(stamp(info.stx_atime));
    if (which & TES_TIME_WRITE)
        *lastWrite = toLocalCalendar(stamp(info.stx_mtime));
    return TES_OK;
}

int32_t setFileTime(uint32_t which, const char* path, const TesSystemTime*, const TesSystemTime* lastAccess,
                    const TesSystemTime* lastWrite)
{
    if (!path || !*path || (which & TES_TIME_CREATION))
        return TES_ERROR;
    // utimensat takes access time first and write time second. UTIME_OMIT leaves a stamp as it is,
    // so an unselected one survives.
    timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    if (which & TES_TIME_ACCESS) {
        // A selected stamp with a null pointer is refused just like an impossible date.
        const auto t = lastAccess ? fromLocalCalendar(*lastAccess) : std::nullopt;
        if (!t)
            return TES_ERROR;
        times[0] = *t;
    }
    if (which & TES_TIME_WRITE) {
        const auto t = lastWrite ? fromLocalCalendar(*lastWrite) : std::nullopt;
        if (!t)
            return TES_ERROR;
        times[1] = *t;
    }
    return utimensat(AT_FDCWD, path, times, 0) == 0 ? TES_OK : TES_ERROR;
}

} // namespace tessel
