// Exports of the directory, file, registry, system, container and random
// families that are not built yet; each answers with its failure value.
// An entry goes when its real definition lands.
#include "export_guard.h"
#include "tessel.h"

TESSEL_EXPORT int32_t tesShowDirListBox(const TesFolderDialog*, char*) { return 0; }
TESSEL_EXPORT uint32_t tesGetLogicalDrives() { return 0; }
TESSEL_EXPORT int32_t tesGetDriveType(const char*) { return TES_ERROR; }
TESSEL_EXPORT int32_t tesGetDiskSize(const char*, uint64_t*, uint64_t*) { return 0; }
TESSEL_EXPORT int32_t tesCheckActiveDrive(const char*) { return 0; }
TESSEL_EXPORT int32_t tesGetVolumeInformation(const char*, TesVolumeInformation*) { return TES_ERROR; }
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
