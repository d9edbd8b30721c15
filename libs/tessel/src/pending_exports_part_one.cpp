// Exports of the directory, file, registry, system, container and random
// families that are not built yet; each answers with its failure value.
// An entry goes when its real definition lands.
#include "export_guard.h"
#include "tessel.h"

TESSEL_EXPORT int32_t tesSearchDirectory(uint32_t, const char*, const char*, const char*, const TesSearchCallback*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesShowDirListBox(const TesFolderDialog*, char*) { return 0; }
TESSEL_EXPORT int32_t tesGetSpecialFolderPath(char*, int32_t) { return 0; }
TESSEL_EXPORT int32_t tesGetTempFileName(char*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesGetLongFileName(const char*, char*) { return 0; }
TESSEL_EXPORT int32_t tesGetShortFileName(const char*, char*) { return 0; }
TESSEL_EXPORT int32_t tesGetWindowsPath(int32_t, char*) { return TES_ERROR; }
TESSEL_EXPORT void tesSetSeed(uint32_t) {}
TESSEL_EXPORT uint32_t tesRand0i() { return 0; }
TESSEL_EXPORT double tesRand0d() { return 0.0; }
TESSEL_EXPORT int32_t tesQueue(uint32_t, TesContainer*, void*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesStack(uint32_t, TesContainer*, void*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesBitArray(uint32_t, uint32_t, uint32_t, int32_t*) { return TES_ERROR; }
TESSEL_EXPORT void tesCopyMemory(void*, const void*, uint32_t) {}
TESSEL_EXPORT void tesFillMemory(void*, uint8_t, uint32_t) {}
TESSEL_EXPORT void tesGlobalCopy(void*, void*, uint32_t) {}
TESSEL_EXPORT uint32_t tesGetLogicalDrives() { return 0; }
TESSEL_EXPORT int32_t tesGetDriveType(const char*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesGetDiskSize(const char*, uint64_t*, uint64_t*) { return 0; }
TESSEL_EXPORT int32_t tesCheckActiveDrive(const char*) { return 0; }
TESSEL_EXPORT int32_t tesGetVolumeInformation(const char*, TesVolumeInformation*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesGetFileAttributes(const char*, uint32_t*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesSetFileAttributes(const char*, uint32_t) { return TES_ERROR; }
TESSEL_EXPORT int64_t tesGetFileSize(const char*) { return -1; }
TESSEL_EXPORT int32_t tesGetFileTime(uint32_t, const char*, TesSystemTime*, TesSystemTime*, TesSystemTime*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesSetFileTime(uint32_t, const char*, const TesSystemTime*, const TesSystemTime*, const TesSystemTime*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesGetFileVersion(const char*, uint32_t*, uint32_t*, uint32_t*, uint32_t*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesGetFileVersionEx(const char*, uint32_t, TesFileVersionInfo*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesSetRegData(int32_t, const char*, const char*, uint32_t, const uint8_t*, uint32_t) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesGetRegData(int32_t, int32_t, const char*, const char*, uint32_t, uint8_t*, uint32_t*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesGetComputerName(char*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesGetLoginName(char*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesGetMemoryStatusEx(TesMemoryStatus*) { return TES_ERROR; }
TESSEL_EXPORT void tesGetWinVersion(TesVersionInfo*) {}
TESSEL_EXPORT int32_t tesGetCpuInformationsA(TesCpuLeaves*, const char*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesGetCpuInformationsB(uint32_t, TesCpuSummary*) { return TES_ERROR; }
TESSEL_EXPORT void tesGetTime(TesSystemTime*, int32_t) {}
TESSEL_EXPORT void tesGetClient(uint64_t, TesRect*) {}
TESSEL_EXPORT int32_t tesGetWorkArea(TesRect*, uint32_t) { return 0; }
TESSEL_EXPORT int32_t tesCaptureButton(uint64_t) { return 1; }
