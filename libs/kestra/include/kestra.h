/* kestra: the metadata library. Reads the TIFF/Exif structure of a JPEG,
 * TIFF (raw camera files among them), HEIF/AVIF, JPEG XL, WebP or PNG file,
 * found by the file's content, names and formats every directory entry through an attached text
 * library (kes3text.h), keeps the embedded thumbnail and writes CSV and HTML
 * reports of the entries.
 *
 * Three exports, bound by name at run time. All state is process-wide and held
 * by one engine: the caller must not run two calls at the same time.
 *
 * Text is UTF-8 everywhere. Fixed-size text fields of the job records are
 * read up to their first NUL or their capacity, whichever comes first.
 */
#ifndef KESTRA_H
#define KESTRA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. Successful jobs return 0 or a positive count. */
typedef enum KesResult {
    KES_OK = 0,
    KES_END = 100, /* job 3: the delivered entry was the last one in the walking direction */
    KES_FAILED =
        -1, /* bad argument, nothing published, unknown job or report form, file not openable, short TIFF header in a JPEG, an Exif block outside the file or undecodable */
    KES_THUMBNAIL_TRUNCATED =
        -101, /* the file holds fewer bytes of the compressed thumbnail than IFD1 says */
    KES_BAD_TIFF_HEADER =
        -102, /* an Exif JPEG whose TIFF header has an unknown byte order or a wrong magic number */
    KES_NOT_EXIF =
        -103, /* no Exif block found (or the container's structure is unreadable) and not a readable TIFF file */
    KES_NO_MEMORY =
        -104, /* out of memory, the file's entries exceed the parse budget, or more than 8 directories */
    KES_NO_TEXT_LIBRARY = -106, /* job 3 asked for texts while no text library is attached */
    KES_TEXT_LIBRARY = -107,    /* the text library could not be attached or detached */
    KES_NO_THUMBNAIL = -108,    /* job 4: the published set holds no thumbnail */
    KES_THUMBNAIL_LISTS = -300, /* out of memory for the thumbnail's offset or byte-count lists */
    KES_REPORT_FOLDER = -400, /* the picture's companion folder could not be made or the picture not copied */
    KES_REPORT_FILE = -401,   /* the report file could not be created or written */
    KES_TEMPLATE_FORM = -402, /* a template part lacks its NUL, or the loaded template is of the other form */
    KES_TEMPLATE_LENGTHS = -403, /* the part lengths add up to less than 1 or not to the expected total */
    KES_TEMPLATE_MISSING =
        -404, /* no such template resource, one shorter than the lengths, or no template loaded */
    KES_BLOCK_COUNT = -405,          /* an HTML job's BlockCount is outside 1 to 25 */
    KES_TEMPLATE_PLACEHOLDERS = -406 /* a template part holds the wrong placeholders */
} KesResult;

/* Section kinds: the directory an entry belongs to. A sub-directory's kind is
 * the tag number of the pointer entry that leads to it. */
enum {
    KES_SECTION_IFD0 = 0,
    KES_SECTION_IFD1 = 1,
    KES_SECTION_EXIF = 0x8769,
    KES_SECTION_GPS = 0x8825,
    KES_SECTION_INTEROP = 0xA005
};

/* Job flags: the low byte is the job kind, the bits above modify it. */
enum {
    KES_JOB_RESET = 0,     /* record: none */
    KES_JOB_PARSE = 1,     /* record: const char* path */
    KES_JOB_BEGIN = 2,     /* record: KesLimits* */
    KES_JOB_NEXT = 3,      /* record: KesTextEntry* or (with KES_NEXT_RAW) KesRawEntry* */
    KES_JOB_THUMBNAIL = 4, /* record: KesThumbnail* */
    KES_JOB_CRC = 5,       /* record: const char* path */
    KES_JOB_TEMPLATE = 6,  /* record: KesTemplateJob* */
    KES_JOB_REPORT = 7,    /* record: KesCsvJob*, KesHtmlJob* or KesLongHtmlJob* */
    KES_JOB_KIND_MASK = 0xFF,

    KES_RESET_THUMBNAIL = 0x100, /* job 0: discard the published thumbnail */
    KES_RESET_ENTRIES = 0x200,   /* job 0: discard the published entries, cursor to (0, 0) */
    KES_PARSE_THUMBNAIL = 0x100, /* job 1: keep the embedded thumbnail */
    KES_PARSE_PLAIN = 0x200,     /* job 1: plain numbers without units in the texts */
    KES_BEGIN_BACKWARD = 0x100,  /* job 2: start at the last entry and walk backwards */
    KES_NEXT_RAW = 0x100,        /* job 3: deliver the raw record instead of texts */

    KES_REPORT_CSV = 0x000,      /* job 7, bits 0xFF00: the report form */
    KES_REPORT_HTML = 0x100,     /* short HTML form, template 64000 */
    KES_REPORT_HTML_LONG = 0x200 /* long HTML form, template 64001 */
};

/* Job 2: the enumeration limits. Values above 512, 65536 and 65536 are
 * lowered to those. */
typedef struct KesLimits {
    uint32_t NameCapacity;
    uint32_t TextCapacity;
    uint32_t RawCapacity;
} KesLimits;

/* Job 3 without KES_NEXT_RAW. Name and Text point to the caller's buffers of
 * at least NameCapacity and TextCapacity bytes; the library writes at most
 * capacity - 1 bytes and a NUL into each. */
typedef struct KesTextEntry {
    uint32_t Kind;
    uint16_t Tag;
    char* Name;
    char* Text;
} KesTextEntry;

/* Job 3 with KES_NEXT_RAW: a 12-byte header, followed in the caller's buffer
 * by room for RawCapacity value bytes. Tag, Type and Count are exactly as
 * stored in the file (not byte-swapped). The library writes
 * min(RawCapacity, Count x element size, 65536) bytes behind the header, in
 * file byte order; unsupported types have element size 0.
 * Cut is 0 when the value's bytes are in the file. A value that runs past
 * the end of the file is cut: Cut is then 1 + the number of its bytes the
 * file holds, and only those are written (at most RawCapacity of them). */
typedef struct KesRawEntry {
    uint16_t ByteOrder; /* 0x4949 "II" or 0x4D4D "MM" */
    uint16_t Tag;
    uint16_t Type;
    uint16_t Cut;
    uint32_t Count;
    /* value bytes follow */
} KesRawEntry;

/* Job 4. With Size equal to the thumbnail's length the bytes are copied into
 * Buffer (owned by the caller); otherwise only Size is set. Compression is
 * the IFD1 Compression value (6 JPEG, 1 an assembled TIFF file). */
typedef struct KesThumbnail {
    uint32_t Compression;
    uint32_t Size;
    void* Buffer;
} KesThumbnail;

/* Job 6: load an HTML template from the text library. */
typedef struct KesTemplateJob {
    uint32_t ResourceId;      /* 64000 short form, 64001 long form */
    uint32_t TotalLength;     /* sum of PartLengths */
    uint32_t PartLengths[11]; /* NUL included; 0 for an absent part */
} KesTemplateJob;

/* Job 7 form 0: CSV report. Section names are, in order: primary directory,
 * Exif, GPS, Interoperability, thumbnail. */
typedef struct KesCsvJob {
    char OutputFolder[260];
    char OutputName[260];
    char SectionNames[5][128];
    uint32_t HeaderCount; /* 0 to 16 */
    char HeaderKeys[16][512];
    char HeaderValues[16][512];
} KesCsvJob;

typedef struct KesItemList {
    uint32_t Count; /* 0 to 24 */
    char Names[24][128];
    char Values[24][512];
} KesItemList;

typedef struct KesExtraList {
    uint32_t Count; /* 0 to 24 */
    char Names[24][128];
    char Middles[24][128];
    char Values[24][512];
} KesExtraList;

/* Job 7 form 1: HTML report, short form. Blocks lists up to 25 block numbers
 * in page order: 1 headings, 2 the copied picture, 3 column titles, 4 the
 * entry table, 5-14 TextA, 15-24 TextB, 25 Closing; other numbers are
 * skipped. */
typedef struct KesHtmlJob {
    char OutputFolder[260];
    char OutputName[260];
    uint32_t Blocks[25];
    uint32_t BlockCount; /* 1 to 25 */
    char Title[512];
    KesItemList HeaderItems;
    char Heading1[256];
    char Heading2[128];
    char PicturePath[260]; /* copied next to the report; empty for none */
    char PictureName[260];
    int32_t PictureWidth;
    int32_t PictureHeight;
    char ColumnTitle[4][128];
    char SectionNames[5][128];
    char TextA[10][512];
    char TextB[10][512];
    char Closing[256];
} KesHtmlJob;

/* Job 7 form 2: HTML report, long form. */
typedef struct KesLongHtmlJob {
    KesHtmlJob Common;
    KesItemList Properties;
    KesExtraList Extras;
} KesLongHtmlJob;

/* Attaches or detaches the text library. *name non-empty: load the library
 * of that file name (a bare name is looked for beside the program first);
 * -1 when one is already attached, -107 when it cannot be loaded or lacks
 * kes3GetString. *name empty: detach; -107 when none is attached. name or
 * *name NULL: -1. The string stays the caller's. */
int32_t kesInitialize(const char* const* name);

/* Runs one job on the engine; flags and record as listed under the job
 * kinds above. Records stay the caller's and are used only during the call.
 * Results: job 1 the number of published entries; job 2 the same; job 3 0 or
 * KES_END; job 5 the file's CRC-32/BZIP2 (0 for a null path or unreadable
 * file); the others 0. Failures are the negative KesResult codes. */
int32_t kesBegin(uint32_t flags, void* record);

/* Reads a file's four-part version (package note of an ELF file, version
 * resource of a PE file, or the numbers after ".so." of a shared object).
 * Each pointer may be NULL. 0, or -1 when the file has no version. */
int32_t kesGetFileVersion(const char* path, uint32_t* major, uint32_t* minor, uint32_t* build,
                          uint32_t* revision);

#ifdef __cplusplus
}

static_assert(sizeof(KesLimits) == 12);
static_assert(offsetof(KesTextEntry, Tag) == 4 && offsetof(KesTextEntry, Name) == 8 &&
              offsetof(KesTextEntry, Text) == 16 && sizeof(KesTextEntry) == 24);
static_assert(offsetof(KesRawEntry, Tag) == 2 && offsetof(KesRawEntry, Type) == 4 &&
              offsetof(KesRawEntry, Count) == 8 && sizeof(KesRawEntry) == 12);
static_assert(offsetof(KesThumbnail, Size) == 4 && offsetof(KesThumbnail, Buffer) == 8 &&
              sizeof(KesThumbnail) == 16);
static_assert(offsetof(KesTemplateJob, PartLengths) == 8 && sizeof(KesTemplateJob) == 52);
static_assert(offsetof(KesCsvJob, OutputName) == 260 && offsetof(KesCsvJob, SectionNames) == 520 &&
              offsetof(KesCsvJob, HeaderCount) == 1160 && offsetof(KesCsvJob, HeaderKeys) == 1164 &&
              offsetof(KesCsvJob, HeaderValues) == 9356 && sizeof(KesCsvJob) == 17548);
static_assert(offsetof(KesItemList, Names) == 4 && offsetof(KesItemList, Values) == 3076 &&
              sizeof(KesItemList) == 15364);
static_assert(offsetof(KesExtraList, Middles) == 3076 && offsetof(KesExtraList, Values) == 6148 &&
              sizeof(KesExtraList) == 18436);
static_assert(offsetof(KesHtmlJob, Blocks) == 520 && offsetof(KesHtmlJob, BlockCount) == 620 &&
              offsetof(KesHtmlJob, Title) == 624 && offsetof(KesHtmlJob, HeaderItems) == 1136 &&
              offsetof(KesHtmlJob, Heading1) == 16500 && offsetof(KesHtmlJob, Heading2) == 16756 &&
              offsetof(KesHtmlJob, PicturePath) == 16884 && offsetof(KesHtmlJob, PictureName) == 17144 &&
              offsetof(KesHtmlJob, PictureWidth) == 17404 && offsetof(KesHtmlJob, PictureHeight) == 17408 &&
              offsetof(KesHtmlJob, ColumnTitle) == 17412 && offsetof(KesHtmlJob, SectionNames) == 17924 &&
              offsetof(KesHtmlJob, TextA) == 18564 && offsetof(KesHtmlJob, TextB) == 23684 &&
              offsetof(KesHtmlJob, Closing) == 28804 && sizeof(KesHtmlJob) == 29060);
static_assert(offsetof(KesLongHtmlJob, Properties) == 29060 &&
              offsetof(KesLongHtmlJob, Extras) == 29060 + 15364 && sizeof(KesLongHtmlJob) == 62860);
#endif

#endif /* KESTRA_H */
