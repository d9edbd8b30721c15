// Names, memory and operating-system version on Linux.
#ifndef TESSEL_SYSTEM_SYSTEM_INFO_H
#define TESSEL_SYSTEM_SYSTEM_INFO_H

#include "tessel.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessel::system {

// MemTotal, MemAvailable, SwapTotal and SwapFree of a /proc/meminfo text,
// converted to bytes; nullopt when MemTotal is missing.
std::optional<TesMemoryStatus> memoryStatusFromText(std::string_view meminfo, std::string_view processStatus);

// "6.1.0-18-amd64" gives 6, 1, 0.
void kernelNumbers(std::string_view release, uint32_t& major, uint32_t& minor, uint32_t& build);
// PRETTY_NAME of an os-release text, unquoted; empty when absent.
std::string prettyName(std::string_view osRelease);

std::string readTextFile(const char* path);

} // namespace tessel::system

#endif
