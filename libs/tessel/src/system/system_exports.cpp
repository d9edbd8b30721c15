// Drives, names, memory, operating-system version and processor exports.
#include "export_guard.h"
#include "system/cpu_identity.h"
#include "system/mounts.h"
#include "system/system_info.h"
#include "tessel.h"

#include <pwd.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

using namespace tessel;
using namespace tessel::system;

namespace {

// ---- drives ---------------------------------------------------------------

int32_t diskSize(const char* path, uint64_t* freeBytes, uint64_t* totalBytes)
{
    struct statvfs info {};
    // Success is 1 and failure 0 here, unlike the TES_OK and TES_ERROR of the other calls. On
    // failure neither output is written.
    if (!path || statvfs(path, &info) != 0)
        return 0;
    // Counts the blocks open to unprivileged users, in units of f_frsize. Widening before the
    // multiplication keeps large volumes from overflowing where the block count is a narrower
    // type.
    if (freeBytes)
        *freeBytes = uint64_t{info.f_bavail} * info.f_frsize;
    if (totalBytes)
        *totalBytes = uint64_t{info.f_blocks} * info.f_frsize;
    return 1;
}

int32_t volumeInformation(const char* root, TesVolumeInformation* volume)
{
    if (!root || !volume)
        return TES_ERROR;
    struct statvfs info {};
    if (statvfs(root, &info) != 0)
        return TES_ERROR;
    const auto mount = mountOfPath(root);
    if (!mount)
        return TES_ERROR;
    TesVolumeInformation filled{};
    copyToFixedBuffer(filled.volumeName, sizeof filled.volumeName, volumeLabel(mount->source));
    copyToFixedBuffer(filled.fileSystemName, sizeof filled.fileSystemName, mount->fileSystem);
    filled.serialNumber = static_cast<uint32_t>(info.f_fsid);
    filled.maximumComponentLength = static_cast<uint32_t>(info.f_namemax);
    // Case-sensitive search, case-preserved names, Unicode names, and the
    // read-only-volume flag when mounted read-only.
    filled.fileSystemFlags = 0x1 | 0x2 | 0x4 | ((info.f_flag & ST_RDONLY) ? 0x80000u : 0u);
    *volume = filled;
    return TES_OK;
}

// ---- names, memory, version -----------------------------------------------

int32_t computerName(char* buffer)
{
    // One byte is held back from gethostname, which need not terminate a name it had to cut; that
    // byte stays zero.
    char name[kNameCapacity + 1] = {};
    if (!buffer || gethostname(name, sizeof name - 1) != 0)
        return TES_ERROR;
    // No length is passed in, so the caller's buffer has to offer kNameCapacity bytes.
    return copyToFixedBuffer(buffer, kNameCapacity, name) ? TES_OK : TES_ERROR;
}

int32_t loginName(char* buffer)
{
    if (!buffer)
        return TES_ERROR;
    passwd entry{};
    passwd* found = nullptr;
    char storage[4096];
    if (getpwuid_r(geteuid(), &entry, storage, sizeof storage, &found) != 0 || !found)
        return TES_ERROR;
    return copyToFixedBuffer(buffer, kNameCapacity, found->pw_name) ? TES_OK : TES_ERROR;
}

int32_t memoryStatus(TesMemoryStatus* status)
{
    if (!status || status->length != sizeof(TesMemoryStatus))
        return TES_ERROR;
    const auto filled =
        memoryStatusFromText(readTextFile("/proc/meminfo"), readTextFile("/proc/self/status"));
    if (!filled)
        return TES_ERROR;
    *status = *filled;
    return TES_OK;
}

void winVersion(TesVersionInfo* info)
{
    if (!info)
        return;
    TesVersionInfo filled{};
    filled.size = sizeof(TesVersionInfo);
    filled.platformId = 2;
    utsname names{};
    if (uname(&names) == 0)
        kernelNumbers(names.release, filled.major, filled.minor, filled.build);
    std::string pretty = prettyName(readTextFile("/etc/os-release"));
    if (pretty.empty())
        pretty = prettyName(readTextFile("/usr/lib/os-release"));
    // A display text: a name longer than the record is cut, at a character
    // boundary so the UTF-8 stays whole.
    size_t length =
        pretty.size() < sizeof filled.servicePack - 1 ? pretty.size() : sizeof filled.servicePack - 1;
    while (length > 0 && length < pretty.size() &&
           (static_cast<unsigned char>(pretty[length]) & 0xC0) == 0x80)
        --length;
    pretty.copy(filled.servicePack, length);
    *info = filled;
}

// ---- processor ------------------------------------------------------------

int32_t cpuInformationsA(TesCpuLeaves* leaves, const char* reportFile)
{
    const cpu::LeafBlock block = cpu::readLeaves();
    // The record and the report are independent: a null record, or one whose size differs, is
    // passed over without an error and the report is still written from the same captured block.
    if (leaves && leaves->size == TES_CPU_LEAVES_SIZE) {
        std::memcpy(leaves->basic, block.basic, sizeof leaves->basic);
        std::memcpy(leaves->extended, block.extended, sizeof leaves->extended);
    }
    if (!reportFile)
        return TES_OK;
    // Binary mode keeps the report's CR LF line ends as they are.
    std::FILE* file = std::fopen(reportFile, "wb");
    if (!file)
        return TES_CPU_REPORT_FILE;
    const std::string text = cpu::report(block);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // as well, because buffered data may fail to reach the disk only at that point.
    return std::fclose(file) == 0 && written ? TES_OK : TES_CPU_REPORT_FILE;
}

// Counter ticks per microsecond over the measuring time.
float measureClock(uint32_t milliseconds)
{
#if defined(__x86_64__) || defined(__i386__)
    if (milliseconds < 1 || milliseconds > 10000)
        return 0.0f;
    const uint64_t start = __rdtsc();
    timespec wait{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
    const uint64_t ticks = __rdtsc() - start;
    return static_cast<float>(static_cast<double>(ticks) / milliseconds / 1000.0);
#else
    (void)milliseconds;
    return 0.0f;
#endif
}

// Blocks the calling thread for the measuring time. A time outside 1 to 10000 ms skips the wait
// and stores a clock of 0, while the call still returns TES_OK.
int32_t cpuInformationsB(uint32_t milliseconds, TesCpuSummary* summary)
{
    if (!summary || summary->size != TES_CPU_SUMMARY_SIZE)
        return TES_ERROR;
    cpu::summarize(cpu::readLeaves(), *summary);
    summary->clock = measureClock(milliseconds);
    return TES_OK;
}

} // namespace

// The result is a bit mask with A at bit 0, so C alone gives 4, whatever is mounted.
PELORA_EXPORT uint32_t tesGetLogicalDrives()
{
    // One drive: C, standing for the root of the single Linux file tree.
    return 1u << 2;
}

// A null path is an error, whereas a path for which no mount is found gives TES_DRIVE_NO_ROOT.
PELORA_EXPORT int32_t tesGetDriveType(const char* path)
{
    return guarded(int32_t{TES_ERROR}, [&]() -> int32_t {
        if (!path)
            return TES_ERROR;
        const auto mount = mountOfPath(path);
        return mount ? driveTypeOf(*mount) : TES_DRIVE_NO_ROOT;
    });
}

PELORA_EXPORT int32_t tesGetDiskSize(const char* path, uint64_t* freeBytes, uint64_t* totalBytes)
{
    return guarded(int32_t{0}, [&] { return diskSize(path, freeBytes, totalBytes); });
}

// With both outputs null, diskSize reduces to testing whether statvfs succeeds on the path.
PELORA_EXPORT int32_t tesCheckActiveDrive(const char* path)
{
    return guarded(int32_t{0}, [&] { return diskSize(path, nullptr, nullptr); });
}

PELORA_EXPORT int32_t tesGetVolumeInformation(const char* root, TesVolumeInformation* volume)
{
    return guarded(int32_t{TES_ERROR}, [&] { return volumeInformation(root, volume); });
}

PELORA_EXPORT int32_t tesGetComputerName(char* buffer)
{
    return guarded(int32_t{TES_ERROR}, [&] { return computerName(buffer); });
}

PELORA_EXPORT int32_t tesGetLoginName(char* buffer)
{
    return guarded(int32_t{TES_ERROR}, [&] { return loginName(buffer); });
}

PELORA_EXPORT int32_t tesGetMemoryStatusEx(TesMemoryStatus* status)
{
    return guarded(int32_t{TES_ERROR}, [&] { return memoryStatus(status); });
}

PELORA_EXPORT void tesGetWinVersion(TesVersionInfo* info)
{
    guardedVoid([&] { winVersion(info); });
}

PELORA_EXPORT int32_t tesGetCpuInformationsA(TesCpuLeaves* leaves, const char* reportFile)
{
    return guarded(int32_t{TES_CPU_REPORT_FILE}, [&] { return cpuInformationsA(leaves, reportFile); });
}

PELORA_EXPORT int32_t tesGetCpuInformationsB(uint32_t milliseconds, TesCpuSummary* summary)
{
    return guarded(int32_t{TES_ERROR}, [&] { return cpuInformationsB(milliseconds, summary); });
}
