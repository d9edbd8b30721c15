// CTessel: the utility library's entry points, resolved by name.
#pragma once

#include "shared_library.h"

#include "tessel.h"

#include <string>

namespace pelora::viewer {

// The slot order of the utility binder. The tail does not follow the
// alphabet: the container exports stand before the memory exports.
// One slot a name, in slot order, laid out by hand.
// clang-format off
#define PELORA_TESSEL_SLOTS(X)                                                                   \
    X(tesCheckActiveDrive) X(tesGetDiskSize) X(tesGetDriveType) X(tesGetLogicalDrives)           \
    X(tesGetVolumeInformation) X(tesGetFileAttributes) X(tesGetFileSize) X(tesGetFileTime)       \
    X(tesGetFileVersion) X(tesGetFileVersionEx) X(tesGetLongFileName) X(tesGetShortFileName)     \
    X(tesGetSpecialFolderPath) X(tesGetTempFileName) X(tesGetWindowsPath) X(tesSearchDirectory)  \
    X(tesSetFileAttributes) X(tesSetFileTime) X(tesShowDirListBox) X(tesGetRegData)              \
    X(tesSetRegData) X(tesGetComputerName) X(tesGetCpuInformationsA) X(tesGetCpuInformationsB)   \
    X(tesGetLoginName) X(tesGetMemoryStatusEx) X(tesGetWinVersion) X(tesCompress)                \
    X(tesDecodeByHuffman) X(tesDecodeByWeyl) X(tesDeleteCmpPack) X(tesDeleteCmpPackHuffman)      \
    X(tesEncodeByHuffman) X(tesEncodeByWeyl) X(tesExpand) X(tesAddInt64) X(tesCompareInt64)      \
    X(tesDivideInt64) X(tesMultiplyInt64) X(tesSetInt64) X(tesSubtractInt64) X(tesGetCRC16)      \
    X(tesGetCRC16ofFile) X(tesGetCRC32) X(tesGetCRC32ofFile) X(tesCByteToInt16)                 \
    X(tesCByteToInt32) X(tesCByteToInt64) X(tesCByteToString) X(tesCDoubleToInt16)              \
    X(tesCDoubleToInt32) X(tesCDoubleToInt64) X(tesCDoubleToString) X(tesCInt16ToByte)          \
    X(tesCInt16ToString) X(tesCInt32ToByte) X(tesCInt32ToString) X(tesCInt64ToByte)             \
    X(tesCInt64ToString) X(tesCSingleToInt16) X(tesCSingleToInt32) X(tesCSingleToInt64)         \
    X(tesCSingleToString) X(tesCStringToByte) X(tesStringLower) X(tesStringUpper) X(tesRand0d)  \
    X(tesRand0i) X(tesSetSeed) X(tesShiftByteL) X(tesShiftByteR) X(tesShiftInt16L)              \
    X(tesShiftInt16R) X(tesShiftInt32L) X(tesShiftInt32R) X(tesShiftInt64L) X(tesShiftInt64R)   \
    X(tesBitArray) X(tesQueue) X(tesStack) X(tesFillMemory) X(tesGlobalCopy) X(tesCopyMemory)   \
    X(tesCaptureButton) X(tesGetClient) X(tesGetTime) X(tesGetWorkArea)
// clang-format on

struct TesselEntries {
    PELORA_TESSEL_SLOTS(PELORA_ENTRY_FIELD)
};

class CTessel {
public:
    static constexpr const char* FileName = "libtessel.so";
    static constexpr int SlotCount = 87;

    // Loads the library from folder (then the search path) and resolves every
    // slot. A library without tesGetFileVersionEx is not the utility library
    // this program needs: it is released again and the binder stays empty.
    explicit CTessel(const std::string& folder);
    virtual ~CTessel() = default;

    bool isLoaded() const { return module_.isOpen(); }
    const TesselEntries& tes() const { return entries_; }
    const std::string& modulePath() const { return module_.path(); }

private:
    TesselEntries entries_;
    SharedLibrary module_;
};

} // namespace pelora::viewer
