#include "system/system_info.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace tessel::system {

namespace {

// The value of a "Name:   1234 kB" line, in bytes.
std::optional<uint64_t> field(std::string_view text, std::string_view name, bool kilobytes = true)
{
    size_t at = 0;
    while ((at = text.find(name, at)) != std::string_view::npos) {
        if ((at == 0 || text[at - 1] == '\n') && at + name.size() < text.size() &&
            text[at + name.size()] == ':') {
            size_t p = at + name.size() + 1;
            while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
                ++p;
            uint64_t value = 0;
            const auto [end, ec] = std::from_chars(text.data() + p, text.data() + text.size(), value);
            if (ec != std::errc())
                return std::nullopt;
            (void)end;
            return kilobytes ? value * 1024 : value;
        }
        at += name.size();
    }
    return std::nullopt;
}

} // namespace

std::optional<TesMemoryStatus> memoryStatusFromText(std::string_view meminfo, std::string_view processStatus)
{
    const auto total = field(meminfo, "MemTotal");
    if (!total || *total == 0)
        return std::nullopt;
    // Kernels before 3.14 lack MemAvailable; free memory is the closest.
    const uint64_t available = field(meminfo, "MemAvailable").value_or(field(meminfo, "MemFree").value_or(0));
    const uint64_t swapTotal = field(meminfo, "SwapTotal").value_or(0);
    const uint64_t swapFree = field(meminfo, "SwapFree").value_or(0);
    TesMemoryStatus status{};
    status.length = sizeof(TesMemoryStatus);
    status.totalPhysical = *total;
    status.availablePhysical = available < *total ? available : *total;
    status.memoryLoad = static_cast<uint32_t>((*total - status.availablePhysical) * 100 / *total);
    status.totalPageFile = *total + swapTotal;
    status.availablePageFile = status.availablePhysical + swapFree;
    // The user half of the x86-64 address space, less what the process maps.
    status.totalVirtual = (uint64_t{1} << 47) - 4096;
    const uint64_t mapped = field(processStatus, "VmSize").value_or(0);
    status.availableVirtual = mapped < status.totalVirtual ? status.totalVirtual - mapped : 0;
    status.availableExtendedVirtual = 0;
    return status;
}

void kernelNumbers(std::string_view release, uint32_t& major, uint32_t& minor, uint32_t& build)
{
    uint32_t* parts[] = {&major, &minor, &build};
    // Parts that are never reached, or do not parse, keep this zero: "5.15-rc1" gives 5, 15, 0,
    // because the dash after 15 ends the loop.
    for (auto* p : parts)
        *p = 0;
    const char* at = release.data();
    const char* end = release.data() + release.size();
    for (auto* p : parts) {
        const auto [next, ec] = std::from_chars(at, end, *p);
        if (ec != std::errc() || next == end || *next != '.') {
            break;
        }
        at = next + 1;
    }
}

std::string prettyName(std::string_view osRelease)
{
    std::string name;
    size_t start = 0;
    while (start < osRelease.size()) {
        size_t end = osRelease.find('\n', start);
        if (end == std::string_view::npos)
            end = osRelease.size();
        std::string_view line = osRelease.substr(start, end - start);
        start = end + 1;
        if (!line.starts_with("PRETTY_NAME="))
            continue;
        line.remove_prefix(12);
        if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') && line.back() == line.front())
            line = line.substr(1, line.size() - 2);
        // A later PRETTY_NAME line replaces an earlier one.
        name.clear();
        for (size_t i = 0; i < line.size(); ++i) {
            // Drops the backslash and keeps the character after it, so \" becomes a quote. A
            // backslash at the very end is kept.
            if (line[i] == '\\' && i + 1 < line.size())
                ++i;
            name += line[i];
        }
    }
    return name;
}

// Reads to the end of the stream instead of asking for a size, since files under /proc report a
// size of zero. A file that cannot be opened gives an empty string.
std::string readTextFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace tessel::system
