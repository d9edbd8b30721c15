// File, drive and system-information exports on real files and this machine.
#include "temp_folder.h"
#include "tessel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

TEST(Files, AttributesFollowTheLinuxFile)
{
    TempFolder dir;
    const auto plain = dir.write("plain.jpg", "x");
    // Sets the mode explicitly, because the process's umask could otherwise change it.
    chmod(plain.c_str(), 0644);
    const auto hidden = dir.write(".dot", "x");
    mkdir((dir / "folder").c_str(), 0755);
    mkfifo((dir / "fifo").c_str(), 0644);
    struct Case {
        std::string path;
        uint32_t expected;
    };
    const Case cases[] = {
        {plain, TES_ATTRIBUTE_ARCHIVE},
        {hidden, TES_ATTRIBUTE_ARCHIVE | TES_ATTRIBUTE_HIDDEN},
        {dir / "folder", TES_ATTRIBUTE_DIRECTORY},
        {dir / "fifo", TES_ATTRIBUTE_SYSTEM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        uint32_t attributes = 0;
        EXPECT_EQ(tesGetFileAttributes(c.path.c_str(), &attributes), TES_OK);
        // Compression and encryption depend on the file system under the temporary folder, so
        // these two bits are left out of the comparison.
        EXPECT_EQ(attributes & ~(TES_ATTRIBUTE_COMPRESSED | TES_ATTRIBUTE_ENCRYPTED), c.expected);
    }
    uint32_t attributes = 0;
    EXPECT_EQ(tesGetFileAttributes((dir / "missing").c_str(), &attributes), TES_ERROR);
    // On failure the caller's variable is overwritten with the invalid mark, not left at 0, which
    // could be taken for a file without attributes.
    EXPECT_EQ(attributes, TES_INVALID_ATTRIBUTES);

    EXPECT_EQ(tesSetFileAttributes(plain.c_str(), TES_ATTRIBUTE_READONLY), TES_OK);
    EXPECT_EQ(tesGetFileAttributes(plain.c_str(), &attributes), TES_OK);
    // Setting READONLY alone still reads back with ARCHIVE, because that bit follows from the file
    // being a regular one.
    EXPECT_EQ(attributes, TES_ATTRIBUTE_ARCHIVE | TES_ATTRIBUTE_READONLY);
    EXPECT_EQ(tesSetFileAttributes(plain.c_str(), 0), TES_OK);
    EXPECT_EQ(tesGetFileAttributes(plain.c_str(), &attributes), TES_OK);
    EXPECT_EQ(attributes, TES_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(tesSetFileAttributes((dir / "missing").c_str(), 0), TES_ERROR);
}

TEST(Files, SizeOfEmptyAndMissingFilesIsMinusOne)
{
    TempFolder dir;
    EXPECT_EQ(tesGetFileSize(dir.write("five", "12345").c_str()), 5);
    // An empty file gives the same -1 as a missing one, so a caller cannot use the size to tell
    // whether a file exists.
    EXPECT_EQ(tesGetFileSize(dir.write("empty", "").c_str()), -1);
    EXPECT_EQ(tesGetFileSize((dir / "missing").c_str()), -1);
    EXPECT_EQ(tesGetFileSize(dir.path().c_str()), -1);
    EXPECT_EQ(tesGetFileSize(nullptr), -1);
}

TEST(Files, TimesAreLocalAndOnlySelectedOnesAreTouched)
{
    TempFolder dir;
    const auto file = dir.write("t", "x");
    // The third field is the day of the week. It is 0 here although the date is a Wednesday:
    // setting ignores it, and reading works it out anew.
    TesSystemTime written{2021, 7, 0, 14, 9, 30, 15, 250};
    EXPECT_EQ(tesSetFileTime(TES_TIME_WRITE, file.c_str(), nullptr, nullptr, &written), TES_OK);

    TesSystemTime untouched;
    // The pattern is compared as a whole after the call, so a write to any byte of the two
    // unselected records shows.
    std::memset(&untouched, 0xAB, sizeof untouched);
    TesSystemTime creation = untouched, access = untouched, write{};
    EXPECT_EQ(tesGetFileTime(TES_TIME_WRITE, file.c_str(), &creation, &access, &write), TES_OK);
    EXPECT_EQ(std::memcmp(&creation, &untouched, sizeof untouched), 0);
    EXPECT_EQ(std::memcmp(&access, &untouched, sizeof untouched), 0);
    EXPECT_EQ(write.year, 2021);
    EXPECT_EQ(write.month, 7);
    EXPECT_EQ(write.day, 14);
    EXPECT_EQ(write.hour, 9);
    EXPECT_EQ(write.minute, 30);
    EXPECT_EQ(write.second, 15);
    EXPECT_EQ(write.milliseconds, 250);
    EXPECT_EQ(write.dayOfWeek, 3); // 14 July 2021 was a Wednesday

    // The calendar time is local: it is the file's universal time shifted.
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    std::tm local{};
    localtime_r(&info.st_mtim.tv_sec, &local);
    // The hour is 9 in whatever time zone the test runs, since setting and reading both go through
    // local time.
    EXPECT_EQ(local.tm_hour, 9);

    EXPECT_EQ(tesGetFileTime(7, file.c_str(), &creation, &access, &write), TES_OK);
    EXPECT_GE(creation.year, 2021);
    EXPECT_EQ(tesGetFileTime(TES_TIME_WRITE, "", nullptr, nullptr, &write), TES_ERROR);
    EXPECT_EQ(tesGetFileTime(TES_TIME_WRITE, (dir / "missing").c_str(), nullptr, nullptr, &write), TES_ERROR);
    TesSystemTime bad = written;
    bad.month = 13;
    EXPECT_EQ(tesSetFileTime(TES_TIME_WRITE, file.c_str(), nullptr, nullptr, &bad), TES_ERROR);
    bad = written;
    // Day 31 is in range by itself, but February has no such day. The C time functions would
    // quietly turn it into 3 March, so the date has to be checked as a whole.
    bad.month = 2;
    bad.day = 31;
    EXPECT_EQ(tesSetFileTime(TES_TIME_WRITE, file.c_str(), nullptr, nullptr, &bad), TES_ERROR);
    // Linux has no call that sets a file's creation time, so the request is refused even with a
    // valid date.
    EXPECT_EQ(tesSetFileTime(TES_TIME_CREATION, file.c_str(), &written, nullptr, nullptr), TES_ERROR);
    // A folder has times too.
    EXPECT_EQ(tesGetFileTime(TES_TIME_WRITE, dir.path().c_str(), nullptr, nullptr, &write), TES_OK);
}

TEST(Files, VersionOfTheLibraryItselfByPathAndByName)
{
    const std::string library = std::string(PELORA_BIN_DIR) + "/libtessel.so";
    // The parts expected to be 0 start at 9, and major starts at 0, so none of them can pass
    // without being written.
    uint32_t major = 0, minor = 9, build = 9, revision = 9;
    ASSERT_EQ(tesGetFileVersion(library.c_str(), &major, &minor, &build, &revision), TES_OK);
    EXPECT_EQ(major, 3u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(build, 0u);
    EXPECT_EQ(revision, 0u);
    // A caller that wants one number may pass null for the others.
    EXPECT_EQ(tesGetFileVersion(library.c_str(), &major, nullptr, nullptr, nullptr), TES_OK);

    TesFileVersionInfo info;
    std::memset(&info, 0x5A, sizeof info);
    // A bare name is enough here, and the record then holds the full resolved path. The second
    // argument limits the length of that path.
    ASSERT_EQ(tesGetFileVersionEx("libtessel.so", 260, &info), TES_OK);
    EXPECT_EQ(info.major, 3u);
    EXPECT_EQ(std::string(info.path), std::filesystem::canonical(library).string());
    EXPECT_EQ(info.pathLength, std::strlen(info.path));

    TempFolder dir;
    EXPECT_EQ(
        tesGetFileVersion(dir.write("plain.txt", "no version").c_str(), &major, nullptr, nullptr, nullptr),
        TES_ERROR);
    EXPECT_EQ(tesGetFileVersionEx("no-such-library.so", 260, &info), TES_ERROR);
    // The failed call clears the record, which still held version 3 and a path from the success
    // above.
    EXPECT_EQ(info.major, 0u);
    EXPECT_EQ(info.path[0], '\0');
    EXPECT_EQ(tesGetFileVersionEx("libtessel.so", 5, &info), TES_ERROR); // the path does not fit
    // The length is reported even when the path does not fit, so a caller can learn how much room
    // it needs.
    EXPECT_GT(info.pathLength, 5u);
    EXPECT_EQ(tesGetFileVersionEx(nullptr, 260, &info), TES_ERROR);
}

TEST(Drives, TheFileSystemHoldingAPath)
{
    TempFolder dir;
    const auto file = dir.write("f", "x");
    EXPECT_EQ(tesGetLogicalDrives(), 4u);
    const int32_t type = tesGetDriveType(file.c_str());
    EXPECT_EQ(tesGetDriveType(dir.path().c_str()), type);
    // For a path that does not exist, the nearest existing folder above it decides. The relative
    // name further down has no such folder in its text and gives NO_ROOT.
    EXPECT_EQ(tesGetDriveType((dir / "not/yet/there").c_str()), type);
    EXPECT_GE(type, TES_DRIVE_REMOVABLE);
    EXPECT_EQ(tesGetDriveType("/proc/self"), TES_DRIVE_UNKNOWN);
    EXPECT_EQ(tesGetDriveType("relative-missing"), TES_DRIVE_NO_ROOT);
    EXPECT_EQ(tesGetDriveType(nullptr), TES_ERROR);

    uint64_t freeBytes = 0, totalBytes = 0;
    EXPECT_NE(tesGetDiskSize(file.c_str(), &freeBytes, &totalBytes), 0);
    EXPECT_GT(totalBytes, 0u);
    EXPECT_LE(freeBytes, totalBytes);
    EXPECT_EQ(tesGetDiskSize(nullptr, &freeBytes, &totalBytes), 0);
    EXPECT_NE(tesCheckActiveDrive(dir.path().c_str()), 0);
    // Unlike the drive type, this check needs the path itself to exist and does not fall back to a
    // parent.
    EXPECT_EQ(tesCheckActiveDrive((dir / "missing").c_str()), 0);

    TesVolumeInformation volume;
    // The fill has no zero byte, so the length checks below also show that the function terminated
    // its strings.
    std::memset(&volume, 0x5A, sizeof volume);
    ASSERT_EQ(tesGetVolumeInformation(dir.path().c_str(), &volume), TES_OK);
    EXPECT_GT(std::strlen(volume.fileSystemName), 0u);
    EXPECT_LT(std::strlen(volume.volumeName), sizeof volume.volumeName);
    EXPECT_GT(volume.maximumComponentLength, 0u);
    EXPECT_EQ(tesGetVolumeInformation((dir / "missing").c_str(), &volume), TES_ERROR);
}

TEST(SystemInformation, NamesMemoryAndVersion)
{
    char name[256];
    ASSERT_EQ(tesGetComputerName(name), TES_OK);
    char host[256] = {};
    // gethostname may leave a cut name without a terminator; the zeroed last byte supplies one.
    gethostname(host, sizeof host - 1);
    EXPECT_STREQ(name, host);
    ASSERT_EQ(tesGetLoginName(name), TES_OK);
    EXPECT_GT(std::strlen(name), 0u);
    EXPECT_EQ(tesGetComputerName(nullptr), TES_ERROR);

    TesMemoryStatus memory{};
    EXPECT_EQ(tesGetMemoryStatusEx(&memory), TES_ERROR); // the caller must set the length
    memory.length = sizeof memory;
    ASSERT_EQ(tesGetMemoryStatusEx(&memory), TES_OK);
    EXPECT_GT(memory.totalPhysical, 0u);
    EXPECT_LE(memory.availablePhysical, memory.totalPhysical);
    EXPECT_LE(memory.memoryLoad, 100u);
    // The page file total includes physical memory, so it cannot be the smaller of the two.
    EXPECT_GE(memory.totalPageFile, memory.totalPhysical);

    TesVersionInfo version;
    std::memset(&version, 0x5A, sizeof version);
    tesGetWinVersion(&version);
    // Here the function fills in the size itself, over the 0x5A pattern. The memory status above
    // works the other way round and fails until the caller has set the length.
    EXPECT_EQ(version.size, 148u);
    EXPECT_GE(version.major, 3u);
    EXPECT_EQ(version.platformId, 2u);
    EXPECT_LT(std::strlen(version.servicePack), sizeof version.servicePack);
    tesGetWinVersion(nullptr);

    TesSystemTime utc{}, local{};
    // The second argument chooses universal time with 0 and local time with 1.
    tesGetTime(&utc, 0);
    tesGetTime(&local, 1);
    EXPECT_GE(utc.year, 2024);
    EXPECT_GE(local.month, 1);
    EXPECT_LE(local.month, 12);
}

TEST(SystemInformation, ProcessorSummaryLeavesAndReport)
{
    TesCpuSummary summary{};
    EXPECT_EQ(tesGetCpuInformationsB(0, &summary), TES_ERROR); // size not set
    summary.size = TES_CPU_SUMMARY_SIZE;
    // A value that must disappear: without a measuring time the clock has to be set to 0, not left
    // as it was.
    summary.clock = 123.0f;
    ASSERT_EQ(tesGetCpuInformationsB(0, &summary), TES_OK);
    EXPECT_EQ(summary.clock, 0.0f); // no measuring time, no clock
    EXPECT_EQ(summary.size, TES_CPU_SUMMARY_SIZE);
    EXPECT_GT(std::strlen(summary.vendor), 0u);
    EXPECT_GT(std::strlen(summary.name), 0u);
    EXPECT_GE(summary.cores, 1);
    // The call can succeed without a clock, so a caller has to check for 0 before using it.
    EXPECT_EQ(tesGetCpuInformationsB(20000, &summary), TES_OK);
    EXPECT_EQ(summary.clock, 0.0f);
#if defined(__x86_64__)
    EXPECT_TRUE(summary.features & TES_CPU_SSE2); // every x86-64 processor has it
    EXPECT_TRUE(summary.features & TES_CPU_LONG_MODE);
#endif

    TesCpuLeaves leaves{};
    leaves.size = TES_CPU_LEAVES_SIZE;
    TempFolder dir;
    const std::string reportPath = dir / "cpu.txt";
    ASSERT_EQ(tesGetCpuInformationsA(&leaves, reportPath.c_str()), TES_OK);
    const std::string report = readWholeFile(reportPath);
    // Searching backwards from position 0 can match at the start alone, so this tests that the
    // report begins with the vendor and name lines.
    EXPECT_EQ(report.rfind(std::string(summary.vendor) + "\r\n" + summary.name + "\r\n", 0), 0u);
    char row[64];
    // Five numbers of ten characters, five spaces and the line end make 57 characters, which fit
    // in the 64 with the terminator. The registers come from the same call that wrote the report,
    // so the row must match exactly.
    std::snprintf(row, sizeof row, "0x%08x 0x%08x 0x%08x 0x%08x 0x%08x \r\n", 0u, leaves.basic[0].eax,
                  leaves.basic[0].ebx, leaves.basic[0].ecx, leaves.basic[0].edx);
    EXPECT_NE(report.find(row), std::string::npos);

    TesCpuLeaves wrongSize{};
    // A record of the wrong size is skipped without an error, and a null path means that no report
    // is written. The caller notices by finding its record still empty.
    EXPECT_EQ(tesGetCpuInformationsA(&wrongSize, nullptr), TES_OK);
    EXPECT_EQ(wrongSize.basic[0].ebx, 0u); // not copied without the right size
    // A report that cannot be created has its own code, and the null record does not hide it.
    EXPECT_EQ(tesGetCpuInformationsA(nullptr, (dir / "missing/cpu.txt").c_str()), TES_CPU_REPORT_FILE);
}

} // namespace
