/* tessel: the utility library of Pelora.
 *
 * Small services for a host program, each one plain C function: directory
 * search and folder selection, file names, files, drives, the registry,
 * system information, random numbers, containers and memory blocks,
 * compression, CRCs, conversions, 64-bit arithmetic and shifts.
 *
 * Conventions every export shares:
 * - Strings are zero-terminated UTF-8. Paths hold at most 260 bytes with
 *   their terminating zero (TES_MAX_PATH); output buffers for paths must hold
 *   260 bytes unless a function says otherwise, and nothing is ever written
 *   past them: a result that does not fit is the function's failure.
 * - "Pre-filled" output buffers take their capacity from the length of the
 *   string already in them: the caller fills the buffer with as many
 *   placeholder characters as it may receive (tesGetLongFileName,
 *   tesGetShortFileName and the integer-to-text conversions).
 * - int32 results are 0 for success and -1 (TES_ERROR) for failure unless a
 *   function says otherwise.
 * - 64-bit integers go in by pointer to 8 little-endian bytes and come back
 *   by value.
 * - Records, paths and buffers belong to the caller and are read or filled
 *   only during the call. Containers and compressed packs are made by the
 *   library and live until their destroy command or delete function.
 * - "window" arguments carry a QWidget* (or 0).
 * - The library's state is process-wide and unlocked: call it from one thread.
 *   No export lets an exception or a signal of its own reach the caller.
 */
#ifndef TESSEL_H
#define TESSEL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TES_MAX_PATH 260

/* Result codes of the int32 exports. */
typedef enum TesResult {
    TES_OK = 0,                    /* success */
    TES_ERROR = -1,                /* bad argument, missing object or failed platform call */
    TES_CONTAINER_FULL = -2,       /* tesQueue / tesStack push: no free slot */
    TES_CONTAINER_NO_BLOCK = -100, /* tesQueue enqueue: the memory block could not be allocated */
    TES_SEARCH_LIST_FILE = -200,   /* tesSearchDirectory: the list file could not be created */
    TES_SEARCH_STOPPED = -201,     /* tesSearchDirectory: the callback stopped the search */
    TES_LZ_NO_MEMORY = -301,       /* tesCompress: memory is short */
    TES_HUFFMAN_NO_MEMORY = -400,  /* tesEncodeByHuffman: memory is short */
    TES_CPU_REPORT_FILE = -10000   /* tesGetCpuInformationsA: the report file could not be created */
} TesResult;

/* ---------------------------------------------------------------------------
 * Directory search, folder dialog and file names
 * ------------------------------------------------------------------------- */

/* tesSearchDirectory flags. */
#define TES_SEARCH_RECURSE 0x0001u         /* descend into subdirectories whose names match */
#define TES_SEARCH_DIRECTORIES 0x0002u     /* report directories too (the start first) */
#define TES_SEARCH_ACCEPT_ARCHIVE 0x0100u  /* accept entries with the archive attribute */
#define TES_SEARCH_ACCEPT_HIDDEN 0x0200u   /* accept hidden entries */
#define TES_SEARCH_ACCEPT_READONLY 0x0400u /* accept read-only entries */
#define TES_SEARCH_ACCEPT_SYSTEM 0x0800u   /* accept system entries */

/* Index values of the start and end calls of a search callback. */
#define TES_SEARCH_START 0
#define TES_SEARCH_END (-1000000)

/* File attributes as tesGetFileAttributes reports them (see docs/PLATFORM.md
 * for how each maps to a Linux file). */
#define TES_ATTRIBUTE_READONLY 0x0001u /* the user may not write it */
#define TES_ATTRIBUTE_HIDDEN 0x0002u   /* its name starts with '.' */
#define TES_ATTRIBUTE_SYSTEM 0x0004u   /* neither a regular file nor a directory */
#define TES_ATTRIBUTE_DIRECTORY 0x0010u
#define TES_ATTRIBUTE_ARCHIVE 0x0020u    /* a regular file */
#define TES_ATTRIBUTE_COMPRESSED 0x0800u /* inode flag, where the file system has it */
#define TES_ATTRIBUTE_ENCRYPTED 0x4000u  /* inode flag, where the file system has it */
#define TES_INVALID_ATTRIBUTES 0xFFFFFFFFu

/* Called at the start (index 0, path NULL), once per accepted entry (index
 * 1, 2, ... with its full path and attributes) and at the end (index
 * TES_SEARCH_END). A zero result stops the search; the end call still comes. */
typedef int64_t (*TesSearchFunction)(int32_t index, const char* path, uint32_t attributes, uint64_t user);

typedef struct TesSearchCallback {
    TesSearchFunction function; /* may be NULL: no calls */
    uint64_t user;              /* handed back unchanged on every call */
} TesSearchCallback;

/* Folder dialog placement and texts. */
typedef struct TesFolderDialog {
    uint8_t reserved0[8];      /* not read */
    uint32_t flags;            /* browse flags; 0x40 (new style) ignores left and top */
    int32_t left, top;         /* screen position; negative keeps the default */
    int32_t width, height;     /* size; 0 or less keeps the default */
    uint8_t reserved1[4];      /* not read */
    const char* title;         /* shown above the folder tree; may be NULL */
    const char* initialFolder; /* selected when the dialog opens; may be NULL */
    uint32_t reserved2;        /* not read */
} TesFolderDialog;

#define TES_FOLDER_DIALOG_NEW_STYLE 0x40u

/* Searches directory for entries matching pattern (a shell wildcard: '*' and
 * '?'; "*.*" also matches names without a dot), in the order the file system
 * lists them, no sorting. Entries pass the attribute filter unless they carry
 * an attribute whose accept flag is clear. With listFile, every reported path
 * is written to it, one per line ended by CR LF; a list that stays empty is
 * deleted. Returns 0, TES_ERROR (NULL directory or pattern),
 * TES_SEARCH_LIST_FILE (before any callback call) or TES_SEARCH_STOPPED. A
 * directory is never entered twice, so symbolic-link loops end. */
int32_t tesSearchDirectory(uint32_t flags, const char* directory, const char* pattern, const char* listFile,
                           const TesSearchCallback* callback);

/* Shows a modal folder chooser (needs a running Qt application). Writes the
 * chosen folder to folder (260 bytes) and returns non-zero; returns 0 and
 * leaves folder unchanged on cancel, with no application, or when the path
 * does not fit. */
int32_t tesShowDirListBox(const TesFolderDialog* dialog, char* folder);

/* Writes the special folder named by a CSIDL value to buffer (260 bytes):
 * 0 and 16 desktop, 5 documents, 13 music, 14 videos, 39 pictures, 26 config
 * home, 28 data home, 32 cache home, 40 home. The folder is not created.
 * Non-zero on success, 0 for other identifiers or a NULL buffer. */
int32_t tesGetSpecialFolderPath(char* buffer, int32_t folderId);

/* Creates a new empty temporary file in $TMPDIR (default /tmp) whose name
 * starts with the first three characters of buffer, and writes its full name
 * to buffer (260 bytes). The caller deletes the file. 0 / TES_ERROR. */
int32_t tesGetTempFileName(char* buffer);

/* Writes the long (canonical, absolute) form of an existing path to buffer,
 * whose capacity is the length of the string already in it (pre-filled).
 * Returns the length written, the size needed (length + 1) when it does not
 * fit (the buffer then holds no valid name), or 0 when the path does not
 * exist. A NULL path returns the capacity. */
int32_t tesGetLongFileName(const char* path, char* buffer);

/* As tesGetLongFileName: Linux has no 8.3 names, the short form is the
 * canonical path. */
int32_t tesGetShortFileName(const char* path, char* buffer);

/* which 1: the operating system's root folder ("/usr"); 2: the system
 * library folder. Written to buffer (260 bytes); 0, or TES_ERROR for any other
 * which or a NULL buffer. */
int32_t tesGetWindowsPath(int32_t which, char* buffer);

/* ---------------------------------------------------------------------------
 * Random numbers: state = state * 1566083941 + 1 (mod 2^32)
 * ------------------------------------------------------------------------- */

/* Restarts the sequence at seed. The library starts seeded from the time it
 * was loaded. */
void tesSetSeed(uint32_t seed);
/* One step; returns the new state. */
uint32_t tesRand0i(void);
/* One step; returns the new state times 2^-32, in [0, 1). */
double tesRand0d(void);

/* ---------------------------------------------------------------------------
 * Compression
 * ------------------------------------------------------------------------- */

/* mode bits 0-3: window code 2-6 (4096 to 65536 bytes); value 0x10 in bits
 * 4-11 switches the byte-delta filter on. */
typedef struct TesCmpPack {
    uint32_t mode;
    uint32_t sourceSize; /* set by the caller before tesCompress */
    uint32_t packedSize; /* coded bytes */
    uint8_t* data;       /* coded bytes, owned by the library until tesDeleteCmpPack */
} TesCmpPack;

typedef struct TesCmpPackHuffman {
    uint32_t sourceSize; /* set by the caller before tesEncodeByHuffman */
    uint32_t packedSize; /* coded bytes */
    uint32_t tableSize;  /* bytes of the coded frequency table */
    uint8_t* table;      /* owned by the library until tesDeleteCmpPackHuffman */
    uint8_t* data;       /* owned by the library until tesDeleteCmpPackHuffman */
} TesCmpPackHuffman;

/* Lempel-Ziv codes sourceSize bytes of source into pack->data (malloc'd,
 * packedSize bytes). 0; TES_ERROR for bad arguments, a bad window code or a
 * coded form of sourceSize - 1 bytes or more (so a 1-byte source never
 * compresses; no buffer is then kept and the record is left as it was);
 * TES_LZ_NO_MEMORY. */
int32_t tesCompress(const void* source, TesCmpPack* pack);
/* Expands pack into destination (sourceSize bytes). 0 / TES_ERROR; never
 * reads outside the coded bytes. */
int32_t tesExpand(TesCmpPack* pack, void* destination);
/* Frees pack->data and clears data, sourceSize and packedSize. */
void tesDeleteCmpPack(TesCmpPack* pack);

/* Huffman codes sourceSize bytes of source into pack->data and pack->table.
 * 0; TES_ERROR (bad arguments or not smaller); TES_HUFFMAN_NO_MEMORY. */
int32_t tesEncodeByHuffman(const void* source, TesCmpPackHuffman* pack);
/* Decodes pack into destination (sourceSize bytes). 0 / TES_ERROR (also for
 * a table of exactly 2048 bytes: a table cut at that size has no tree).
 * Never reads outside data and table. */
int32_t tesDecodeByHuffman(TesCmpPackHuffman* pack, void* destination);
/* Frees data and table, clears both pointers and the three sizes. */
void tesDeleteCmpPackHuffman(TesCmpPackHuffman* pack);

/* Writes the variable-length code of count values to destination, at most
 * capacity bytes. Returns the number of bytes the whole code needs; 0 for a
 * NULL pointer or count 0. */
uint32_t tesEncodeByWeyl(const uint32_t* values, uint8_t* destination, uint32_t count, uint32_t capacity);
/* Decodes count values from source, setting each value it decodes
 * (values[count - 1] is cleared first). Returns count, or the number decoded
 * before a run of more than 30 one-bits, which no 32-bit value has; 0 for a
 * NULL pointer or count 0. source must hold the codes of count values: at
 * most (63 * count + 7) / 8 bytes are read, and only those the codes reach. */
uint32_t tesDecodeByWeyl(const uint8_t* source, uint32_t* values, uint32_t count);

/* ---------------------------------------------------------------------------
 * CRC-16/GENIBUS and CRC-32/BZIP2
 * ------------------------------------------------------------------------- */

/* Running CRC over blocks: a call with reset non-zero starts (and returns 0,
 * feeding nothing); each later call with reset 0 feeds length bytes and
 * returns the CRC of everything fed since the reset. NULL data returns 0 and
 * changes nothing. One register per width for the whole process, all ones
 * when the library loads. */
uint16_t tesGetCRC16(int32_t reset, uint16_t length, const uint8_t* data);
uint32_t tesGetCRC32(int32_t reset, uint32_t length, const uint8_t* data);
/* CRC of a whole file; 0 when it cannot be opened (also the CRC of an empty
 * file). The running CRC is not touched. */
uint16_t tesGetCRC16ofFile(const char* path);
uint32_t tesGetCRC32ofFile(const char* path);

/* ---------------------------------------------------------------------------
 * Containers and memory blocks
 * ------------------------------------------------------------------------- */

/* Element types of queues and stacks. */
#define TES_ELEMENT_INT32 0
#define TES_ELEMENT_INT16 1
#define TES_ELEMENT_INT64 2
#define TES_ELEMENT_BYTE 3
#define TES_ELEMENT_FLOAT 4
#define TES_ELEMENT_DOUBLE 5
#define TES_ELEMENT_MEMORY_BLOCK 6
#define TES_ELEMENT_VALUE_POINTER 7

/* Names one queue or stack; owned by the caller. */
typedef struct TesContainer {
    uint32_t capacity;
    uint32_t elementType;
    void* object; /* made by the create command, NULL until then and after destroy */
} TesContainer;

/* Element of type 6. Stored with owned 0, the library copies size bytes from
 * block into a new zero-filled block of its own; with owned non-zero it keeps
 * the given block. Stored and read back, the element is (size, 1, block). */
typedef struct TesMemoryBlock {
    int32_t size;
    int32_t owned;
    void* block;
} TesMemoryBlock;

/* Element of type 7: stored unchanged. */
typedef struct TesValuePointer {
    int32_t value;
    void* pointer;
} TesValuePointer;

/* Queue commands (only bits 8-15 count). */
#define TES_QUEUE_CREATE 0x0000u /* data: int32 type, int32 capacity, or NULL (0, 16) */
#define TES_QUEUE_DESTROY 0x0100u
#define TES_QUEUE_DEQUEUE 0x0200u
#define TES_QUEUE_ENQUEUE 0x0300u /* result: the new tail index */
#define TES_QUEUE_PEEK 0x0400u
#define TES_QUEUE_FREE_BLOCK 0x0500u
#define TES_QUEUE_COUNT 0x0600u
#define TES_QUEUE_FIND 0x0700u /* 1 found, 2 not found, TES_ERROR for types 6 and 7 */
#define TES_QUEUE_BEGIN 0x0800u
#define TES_QUEUE_NEXT 0x0900u

/* Bounded stack commands. */
#define TES_STACK_CREATE 0x0000u
#define TES_STACK_DESTROY 0x0100u
#define TES_STACK_POP 0x0200u
#define TES_STACK_PUSH 0x0300u /* result: the new top index */
#define TES_STACK_PEEK 0x0400u
#define TES_STACK_FREE_BLOCK 0x0500u

/* History stack commands (0x2000-0x3FFF). */
#define TES_HISTORY_CREATE 0x2000u
#define TES_HISTORY_DESTROY 0x2100u
#define TES_HISTORY_BACK 0x2200u
#define TES_HISTORY_PUSH 0x2300u
#define TES_HISTORY_CURRENT 0x2400u
#define TES_HISTORY_FORWARD 0x2500u
#define TES_HISTORY_BEGIN 0x2600u
#define TES_HISTORY_NEXT 0x2700u

/* Bit array commands. */
#define TES_BITS_CREATE 1
#define TES_BITS_SET 2
#define TES_BITS_CLEAR 3
#define TES_BITS_TEST 4
#define TES_BITS_FREE 5
#define TES_BITS_FREE_ALL 6

/* A ring-buffer queue driven by command; data is an element, an element
 * buffer or the create parameters as the command says. Iteration positions
 * are shared by all queues of the process. TES_ERROR for a NULL container or
 * data where one is needed, a missing object or an unknown command. */
int32_t tesQueue(uint32_t command, TesContainer* container, void* data);

/* A bounded stack, or a history stack with back and forward steps for
 * commands 0x2000-0x3FFF. Same conventions as tesQueue. */
int32_t tesStack(uint32_t command, TesContainer* container, void* data);

/* Up to 64 two-dimensional bit arrays; handle receives (create) or names the
 * slot. Bit (row, column) is bit row + column * rows. Create returns the size
 * in bytes, or TES_ERROR when no slot is free, memory is short or the size in
 * bytes would not fit the int32 result. */
int32_t tesBitArray(uint32_t command, uint32_t first, uint32_t second, int32_t* handle);

/* Copies count bytes forward, byte by byte (overlap with destination ahead
 * of source repeats the pattern). */
void tesCopyMemory(void* destination, const void* source, uint32_t count);
/* Sets count bytes to value. */
void tesFillMemory(void* destination, uint8_t value, uint32_t count);
/* Copies count bytes out of a memory block of this library (a block handle is
 * the block's address). Nothing for NULL pointers or count 0. */
void tesGlobalCopy(void* destination, void* block, uint32_t count);

/* ---------------------------------------------------------------------------
 * Platform records
 * ------------------------------------------------------------------------- */

/* Calendar time (the layout of the Windows SYSTEMTIME). */
typedef struct TesSystemTime {
    uint16_t year;
    uint16_t month;     /* 1-12 */
    uint16_t dayOfWeek; /* 0 = Sunday */
    uint16_t day;       /* 1-31 */
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
} TesSystemTime;

typedef struct TesRect {
    int32_t left, top, right, bottom; /* right and bottom exclusive */
} TesRect;

/* Memory status (the layout of MEMORYSTATUSEX); length is set by the caller. */
typedef struct TesMemoryStatus {
    uint32_t length;     /* sizeof(TesMemoryStatus), 64 */
    uint32_t memoryLoad; /* percent of physical memory in use */
    uint64_t totalPhysical;
    uint64_t availablePhysical;
    uint64_t totalPageFile; /* physical plus swap */
    uint64_t availablePageFile;
    uint64_t totalVirtual; /* the process's address space */
    uint64_t availableVirtual;
    uint64_t availableExtendedVirtual; /* always 0 */
} TesMemoryStatus;

/* Operating-system version (the layout of OSVERSIONINFOA). */
typedef struct TesVersionInfo {
    uint32_t size;                /* set to 148 by tesGetWinVersion */
    uint32_t major, minor, build; /* kernel release */
    uint32_t platformId;          /* 2, the NT family */
    char servicePack[128];        /* PRETTY_NAME of /etc/os-release */
} TesVersionInfo;

typedef struct TesVolumeInformation {
    char volumeName[256];
    uint32_t serialNumber;
    uint32_t maximumComponentLength;
    uint32_t fileSystemFlags;
    char fileSystemName[256];
} TesVolumeInformation;

typedef struct TesFileVersionInfo {
    uint32_t major, minor, build, revision;
    uint32_t pathLength;     /* length of path */
    char path[TES_MAX_PATH]; /* full path of the file found */
} TesFileVersionInfo;

#define TES_CPU_SUMMARY_SIZE 116u
#define TES_CPU_LEAVES_SIZE 2052u

/* Feature flags of TesCpuSummary.features. */
#define TES_CPU_3DNOW 0x0001u
#define TES_CPU_3DNOW_EXTENDED 0x0002u
#define TES_CPU_EXT_ECX6 0x0004u
#define TES_CPU_MMX 0x0100u
#define TES_CPU_MMX_EXTENDED 0x0200u
#define TES_CPU_SSE 0x0400u
#define TES_CPU_SSE2 0x0800u
#define TES_CPU_SSE3 0x1000u
#define TES_CPU_SSE41 0x2000u
#define TES_CPU_SSE42 0x4000u
#define TES_CPU_EXT_ECX1 0x10000u
#define TES_CPU_ECX4 0x20000u
#define TES_CPU_LONG_MODE 0x40000u

typedef struct TesCpuSummary {
    uint32_t size;   /* TES_CPU_SUMMARY_SIZE, set by the caller */
    float clock;     /* MHz */
    char vendor[14]; /* NUL-filled */
    char name[50];
    int32_t family, extendedFamily, baseFamily;
    int32_t model, extendedModel, baseModel;
    int32_t stepping;
    int32_t cores;
    int32_t reserved[2];
    uint32_t features;
} TesCpuSummary;

typedef struct TesCpuLeaf {
    uint32_t eax, ebx, ecx, edx;
} TesCpuLeaf;

typedef struct TesCpuLeaves {
    uint32_t size; /* TES_CPU_LEAVES_SIZE, set by the caller */
    TesCpuLeaf basic[64];
    TesCpuLeaf extended[64];
} TesCpuLeaves;

/* Registry roots. */
#define TES_HKEY_CLASSES_ROOT 1
#define TES_HKEY_CURRENT_CONFIG 2
#define TES_HKEY_CURRENT_USER 3
#define TES_HKEY_LOCAL_MACHINE 4
#define TES_HKEY_USERS 5

/* Registry value types. */
#define TES_REG_SZ 1
#define TES_REG_EXPAND_SZ 2
#define TES_REG_BINARY 3
#define TES_REG_DWORD 4
#define TES_REG_MULTI_SZ 7
#define TES_REG_QWORD 11

/* tesGetRegData modes. */
#define TES_REG_QUERY_SIZE 1
#define TES_REG_READ 2

/* Drive types of tesGetDriveType. */
#define TES_DRIVE_UNKNOWN 0
#define TES_DRIVE_NO_ROOT 1
#define TES_DRIVE_REMOVABLE 2
#define TES_DRIVE_FIXED 3
#define TES_DRIVE_REMOTE 4
#define TES_DRIVE_CDROM 5
#define TES_DRIVE_RAMDISK 6

/* ---------------------------------------------------------------------------
 * Drives and volumes (mounted file systems; a "drive" is the file system
 * holding a path)
 * ------------------------------------------------------------------------- */

/* Bit mask of drives: bit 2 (drive C) stands for the root file system. */
uint32_t tesGetLogicalDrives(void);
/* Drive type of the file system holding path (TES_DRIVE_*); TES_ERROR for NULL. */
int32_t tesGetDriveType(const char* path);
/* Bytes available to the caller and bytes on the volume holding path.
 * Non-zero on success, 0 for NULL or a failed query. */
int32_t tesGetDiskSize(const char* path, uint64_t* freeBytes, uint64_t* totalBytes);
/* Non-zero when the file system holding path answers the free-space query. */
int32_t tesCheckActiveDrive(const char* path);
/* Volume label, serial, name limit, flags and file-system type of the file
 * system holding root. 0 / TES_ERROR. */
int32_t tesGetVolumeInformation(const char* root, TesVolumeInformation* volume);

/* ---------------------------------------------------------------------------
 * Files
 * ------------------------------------------------------------------------- */

/* TES_ATTRIBUTE_* of path (symbolic links followed). 0, or TES_ERROR with
 * *attributes = TES_INVALID_ATTRIBUTES. */
int32_t tesGetFileAttributes(const char* path, uint32_t* attributes);
/* Sets the read-only attribute (clears or restores the owner's write
 * permission); the others are properties of the name and type and are left
 * as they are. 0 / TES_ERROR. */
int32_t tesSetFileAttributes(const char* path, uint32_t attributes);
/* Size of a file; -1 when it cannot be opened or is empty. */
int64_t tesGetFileSize(const char* path);

/* which bits: 1 creation, 2 last access, 4 last write; unselected pointers
 * are not used. Times are local calendar times. 0 / TES_ERROR. */
#define TES_TIME_CREATION 1u
#define TES_TIME_ACCESS 2u
#define TES_TIME_WRITE 4u
int32_t tesGetFileTime(uint32_t which, const char* path, TesSystemTime* creation, TesSystemTime* lastAccess,
                       TesSystemTime* lastWrite);
/* Sets the selected times (the creation time cannot be set on Linux: asking
 * for it fails). 0 / TES_ERROR. */
int32_t tesSetFileTime(uint32_t which, const char* path, const TesSystemTime* creation,
                       const TesSystemTime* lastAccess, const TesSystemTime* lastWrite);

/* Four-part file version of path (package note, PE version block or the
 * numbers of a shared object's name); each pointer may be NULL. 0 / TES_ERROR. */
int32_t tesGetFileVersion(const char* path, uint32_t* major, uint32_t* minor, uint32_t* build,
                          uint32_t* revision);
/* Finds name as a loader would (the program's folder, loaded objects,
 * LD_LIBRARY_PATH, system library folders, PATH) and reads its version into
 * info, which is zeroed first. searchLength (at most 260) limits the path
 * found. 0 / TES_ERROR. */
int32_t tesGetFileVersionEx(const char* name, uint32_t searchLength, TesFileVersionInfo* info);

/* ---------------------------------------------------------------------------
 * Registry (REGEDIT4 text files, one per root, in $TESSEL_REGISTRY_DIR, else
 * $XDG_CONFIG_HOME/tessel, else ~/.config/tessel)
 * ------------------------------------------------------------------------- */

/* Creates the key if needed and sets the value (TES_REG_* type, size bytes
 * of data). The file is rewritten atomically under a lock; values written by
 * other processes meanwhile are kept. 0 / TES_ERROR (also for a damaged
 * file, which is left as it is). */
int32_t tesSetRegData(int32_t root, const char* subKey, const char* valueName, uint32_t type,
                      const uint8_t* data, uint32_t size);

/* Reports the value's size in *size (0 on failure). Mode TES_REG_READ with
 * non-NULL data also copies the value into data: a non-zero *size on entry
 * is the capacity of data, and a larger value is then not copied (the call
 * fails, *size tells the size needed); *size 0 on entry trusts data to hold
 * the whole value. 0 / TES_ERROR. */
int32_t tesGetRegData(int32_t mode, int32_t root, const char* subKey, const char* valueName, uint32_t unused,
                      uint8_t* data, uint32_t* size);

/* ---------------------------------------------------------------------------
 * System information
 * ------------------------------------------------------------------------- */

/* Host name, login name (256 bytes each). 0 / TES_ERROR. */
int32_t tesGetComputerName(char* buffer);
int32_t tesGetLoginName(char* buffer);
/* Fills status from /proc/meminfo; status->length must be 64. 0 / TES_ERROR. */
int32_t tesGetMemoryStatusEx(TesMemoryStatus* status);
/* Sets info->size to 148 and fills the kernel release and distribution name. */
void tesGetWinVersion(TesVersionInfo* info);
/* Copies the processor's identification leaves into leaves when its size is
 * 2052 (leaves may be NULL) and, with reportFile, writes the text report
 * there. 0; TES_CPU_REPORT_FILE. */
int32_t tesGetCpuInformationsA(TesCpuLeaves* leaves, const char* reportFile);
/* Fills the summary; measures the clock over milliseconds (1-10000, else the
 * clock is 0). 0; TES_ERROR when summary->size is not 116. */
int32_t tesGetCpuInformationsB(uint32_t milliseconds, TesCpuSummary* summary);

/* ---------------------------------------------------------------------------
 * Window and clock services (Qt; window arguments carry a QWidget*)
 * ------------------------------------------------------------------------- */

/* which 1: local time; anything else: UTC. */
void tesGetTime(TesSystemTime* time, int32_t which);
/* The window's client rectangle (0, 0, width, height); all zero for no window. */
void tesGetClient(uint64_t window, TesRect* rect);
/* The available geometry of the primary screen. Non-zero on success, 0
 * without a screen or for a NULL rect. */
int32_t tesGetWorkArea(TesRect* rect, uint32_t unused);
/* Consumes at most one pending mouse and one pending key event of the
 * window: 0 when one was a left-button release or an Enter key release, 1
 * otherwise. */
int32_t tesCaptureButton(uint64_t window);

/* ---------------------------------------------------------------------------
 * Conversions, 64-bit arithmetic and shifts
 * ------------------------------------------------------------------------- */

/* Little-endian byte arrays to integers; 0 for NULL. */
int16_t tesCByteToInt16(const uint8_t* bytes);
int32_t tesCByteToInt32(const uint8_t* bytes);
int64_t tesCByteToInt64(const uint8_t* bytes);
/* Integers to little-endian byte arrays; nothing for NULL. */
void tesCInt16ToByte(int16_t value, uint8_t* bytes);
void tesCInt32ToByte(int32_t value, uint8_t* bytes);
void tesCInt64ToByte(const int64_t* value, uint8_t* bytes);

/* count 0: the length of source + 1; otherwise copies at most count - 1
 * characters and a zero, returns count. 0 for NULL source. */
uint32_t tesCByteToString(const char* source, char* destination, uint32_t count);
/* count 0: the length of source (as a string) + 1; otherwise copies exactly
 * count bytes, returns count. 0 for NULL source. */
uint32_t tesCStringToByte(const uint8_t* source, uint8_t* destination, uint32_t count);
/* In-place case conversion by the locale's rules. */
void tesStringUpper(char* text);
void tesStringLower(char* text);

/* Integer to text in a pre-filled buffer; radix 2, 8, 10, 16 (unsigned) or
 * -10 (signed). Written only when the capacity reaches the radix's minimum. */
void tesCInt16ToString(int16_t value, int32_t radix, char* buffer);
void tesCInt32ToString(int32_t value, int32_t radix, char* buffer);
void tesCInt64ToString(const int64_t* value, int32_t radix, char* buffer);
/* format 0 "%e", 1 "%f", 2 "%g", 3 "%a"; at most 255 characters written. */
void tesCDoubleToString(double value, int32_t format, char* buffer);
void tesCSingleToString(float value, int32_t format, char* buffer);

/* Truncating conversions; out of range gives the most negative value of the
 * 32- or 64-bit conversion (16-bit results are its low 16 bits). */
int16_t tesCDoubleToInt16(double value);
int32_t tesCDoubleToInt32(double value);
int64_t tesCDoubleToInt64(double value);
int16_t tesCSingleToInt16(float value);
int32_t tesCSingleToInt32(float value);
int64_t tesCSingleToInt64(float value);

/* 64-bit arithmetic on values passed by pointer. */
int64_t tesSetInt64(const char* text);
int64_t tesAddInt64(const int64_t* a, const int64_t* b);
int64_t tesSubtractInt64(const int64_t* a, const int64_t* b);
int64_t tesMultiplyInt64(const int64_t* a, const int64_t* b);
int64_t tesDivideInt64(const int64_t* a, const int64_t* b);
int32_t tesCompareInt64(const int64_t* a, const int64_t* b);

/* Shifts with the count reduced to the width; right shifts fill with zeros. */
uint8_t tesShiftByteL(uint8_t value, uint32_t count);
uint8_t tesShiftByteR(uint8_t value, uint32_t count);
int16_t tesShiftInt16L(uint16_t value, uint32_t count);
int16_t tesShiftInt16R(uint16_t value, uint32_t count);
uint32_t tesShiftInt32L(uint32_t value, uint32_t count);
uint32_t tesShiftInt32R(uint32_t value, uint32_t count);
int64_t tesShiftInt64L(const uint64_t* value, uint32_t count);
int64_t tesShiftInt64R(const uint64_t* value, uint32_t count);

#ifdef __cplusplus
} /* extern "C" */

/* The layouts are the contract with callers that bind by name. */
static_assert(sizeof(TesSearchCallback) == 16);
static_assert(offsetof(TesSearchCallback, user) == 8);
static_assert(sizeof(TesFolderDialog) == 56);
static_assert(offsetof(TesFolderDialog, flags) == 8);
static_assert(offsetof(TesFolderDialog, left) == 12);
static_assert(offsetof(TesFolderDialog, height) == 24);
static_assert(offsetof(TesFolderDialog, title) == 32);
static_assert(offsetof(TesFolderDialog, initialFolder) == 40);
static_assert(offsetof(TesFolderDialog, reserved2) == 48);
static_assert(sizeof(TesCmpPack) == 24);
static_assert(offsetof(TesCmpPack, data) == 16);
static_assert(sizeof(TesCmpPackHuffman) == 32);
static_assert(offsetof(TesCmpPackHuffman, table) == 16);
static_assert(offsetof(TesCmpPackHuffman, data) == 24);
static_assert(sizeof(TesContainer) == 16);
static_assert(offsetof(TesContainer, object) == 8);
static_assert(sizeof(TesMemoryBlock) == 16);
static_assert(offsetof(TesMemoryBlock, block) == 8);
static_assert(sizeof(TesValuePointer) == 16);
static_assert(offsetof(TesValuePointer, pointer) == 8);
static_assert(sizeof(TesSystemTime) == 16);
static_assert(sizeof(TesRect) == 16);
static_assert(sizeof(TesMemoryStatus) == 64);
static_assert(offsetof(TesMemoryStatus, totalPhysical) == 8);
static_assert(offsetof(TesMemoryStatus, availableExtendedVirtual) == 56);
static_assert(sizeof(TesVersionInfo) == 148);
static_assert(offsetof(TesVersionInfo, servicePack) == 20);
static_assert(sizeof(TesVolumeInformation) == 524);
static_assert(offsetof(TesVolumeInformation, serialNumber) == 256);
static_assert(offsetof(TesVolumeInformation, fileSystemName) == 268);
static_assert(sizeof(TesFileVersionInfo) == 280);
static_assert(offsetof(TesFileVersionInfo, path) == 20);
static_assert(sizeof(TesCpuSummary) == TES_CPU_SUMMARY_SIZE);
static_assert(offsetof(TesCpuSummary, vendor) == 8);
static_assert(offsetof(TesCpuSummary, name) == 22);
static_assert(offsetof(TesCpuSummary, family) == 72);
static_assert(offsetof(TesCpuSummary, cores) == 100);
static_assert(offsetof(TesCpuSummary, features) == 112);
static_assert(sizeof(TesCpuLeaves) == TES_CPU_LEAVES_SIZE);
static_assert(offsetof(TesCpuLeaves, extended) == 4 + 64 * 16);
#endif

#endif /* TESSEL_H */
