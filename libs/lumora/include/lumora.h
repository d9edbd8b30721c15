/* lumora: the picture library of Pelora.
 *
 * Pictures live inside the library and cross this interface only as handles
 * (LumHandle*), made by lumCreateImage, lumLoadImage, lumAttachImage or
 * lumGetClipboardImage and given back to lumDestroyImage. Parameter records,
 * result records, paths and buffers belong to the caller and are read or filled
 * only during the call.
 *
 * Pixel model every export shows: width and height at least 1; 1, 4 or 8 bits
 * per pixel with a palette of 2^bits entries (blue, green, red, 0), or 16, 24
 * or 32 bits; rows of ((bits * width + 31) / 32) * 4 bytes, row 0 at the top;
 * 24/32-bit pixels are blue, green, red (the fourth byte of a 32-bit pixel is
 * never written by an operation); 1-bit pixels are most significant bit first,
 * 4-bit pixels keep the even x in the high nibble. A colour crossing the
 * interface is packed 0x00BBGGRR (red in the low byte).
 *
 * Rectangles are left, top, right, bottom with right and bottom exclusive.
 * Before use a swapped pair is exchanged (and written back into the caller's
 * record); a rectangle with a negative value, a side beyond the picture or an
 * empty extent is rejected with LUM_ERROR.
 *
 * "window" arguments carry a QWidget* (or 0) and are never read. Every export
 * is safe to call with null handles and null records: it then returns its
 * failure value. Calls on different handles may run on different threads;
 * calls on one handle must not overlap.
 */
#ifndef LUMORA_H
#define LUMORA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of the int32 exports. */
typedef enum LumResult {
    LUM_OK = 0,                 /* the operation succeeded */
    LUM_ERROR = -1,             /* invalid handle or argument, failed platform call, nothing done */
    LUM_ERROR_DEPTH = -550,     /* lumDecolor: source and destination depths do not suit the mode */
    LUM_ERROR_ENCODER = -551,   /* lumSaveImage: the encoder failed while writing */
    LUM_ERROR_PALETTED = -552,  /* the operation is not available for paletted pictures */
    LUM_ERROR_WORK_COPY = -553, /* lumFilter: the working copy of the region could not be made */
    LUM_ERROR_HISTORY = -554    /* undo history: a snapshot could not be stored or restored */
} LumResult;

/* Handle flag: keep an undo history for this picture. */
#define LUM_FLAG_HISTORY 0x10000000u
/* lumLoadImage / lumLoadReducedImage flag: turn and mirror the picture as the
 * orientation recorded in the file (Exif tag 274 of a JPEG, PNG, WebP or
 * TIFF) says, so that it comes upright. A HEIF comes upright by its own irot
 * and imir boxes either way, and its Exif orientation is not applied again. */
#define LUM_FLAG_UPRIGHT 0x20000000u
/* Operation mode bit: do not record the change in the undo history. */
#define LUM_MODE_NO_UNDO 0x80000000u
/* lumAdjustGamma mode bit of the viewer's display copies, passed with
 * LUM_MODE_NO_UNDO: it marks the gamma of a throw-away copy made for the
 * screen. Gamma and the tone curve read only bit 31 of their mode, so the bit
 * changes nothing in the result. */
#define LUM_GAMMA_DISPLAY 0x100u
/* lumCreateImage option bit: the picture carries alpha. */
#define LUM_OPTION_ALPHA 0x1u
/* lumSaveImage flag: the low byte picks the format instead of the path's extension
 * (1 ".emf", 2 ".gif", 3 ".ico", 4 ".jpg", 5 ".png", 6 ".tif", 7 ".wmf", other ".bmp"). */
#define LUM_SAVE_BY_FORMAT 0x100u

/* lumCopy / lumRotate mode bits (the low byte is the raster operation:
 * 1 AND, 2 OR, 3 XOR, other plain copy; for lumCopy value 4 means measure only). */
#define LUM_COPY_AND 1u
#define LUM_COPY_OR 2u
#define LUM_COPY_XOR 3u
#define LUM_COPY_MEASURE 4u
#define LUM_COPY_NEAREST 0x100u
#define LUM_COPY_MIRROR 0x200u
#define LUM_COPY_INVERT 0x400u
#define LUM_COPY_SEPIA 0x800u

/* The picture handle. Made and freed by the library; the caller only keeps it. */
typedef struct LumHandle {
    void* image; /* the picture */
    void* undo;  /* its undo history, or NULL */
} LumHandle;

/* Progress kinds reported in LumProgress.kind. */
typedef enum LumProgressKind {
    LUM_PROGRESS_CONTRAST = 1,
    LUM_PROGRESS_GAMMA = 2,
    LUM_PROGRESS_TONE_CURVE = 3,
    LUM_PROGRESS_QUALITY = 4,
    LUM_PROGRESS_COPY = 5,
    LUM_PROGRESS_COLOR_COUNT = 6,
    LUM_PROGRESS_DECOLOR = 7,
    LUM_PROGRESS_FILTER = 8,
    LUM_PROGRESS_HISTOGRAM = 9,
    LUM_PROGRESS_ROTATE = 10
} LumProgressKind;

typedef struct LumProgress {
    int32_t kind;    /* LumProgressKind */
    int32_t total;   /* work items announced */
    int32_t current; /* work items done so far; equals total in the last report */
    int32_t reserved;
    uint64_t user; /* copied from LumCallback.user */
} LumProgress;

typedef void (*LumProgressFn)(LumProgress* progress);
/* lumSaveImage's quality question: the function may overwrite *quality (0..100). */
typedef void (*LumQualityFn)(int32_t* quality, uint64_t user);

/* An optional callback. Operations call function.progress about 50 times at
 * most; lumSaveImage calls function.quality once (JPEG only). A record whose
 * function is NULL makes no calls. */
typedef struct LumCallback {
    union {
        LumProgressFn progress;
        LumQualityFn quality;
    } function;
    uint64_t user; /* handed back in every call */
} LumCallback;

/* lumAdjustContrast parameters (all int32). */
typedef struct LumContrastParams {
    int32_t amount;  /* mode 1: -101..101, positive stretches more */
    int32_t channel; /* 0 all, 1 red, 2 green, 3 blue */
    int32_t left, top, right, bottom;
} LumContrastParams;

/* lumAdjustGamma parameters. */
typedef struct LumGammaParams {
    double gamma;    /* exponent 0.01..5.01 */
    int32_t channel; /* bits 0-3: 0 luminance, 1 red, 2 green, 3 blue; 0x100 keep luminance */
    int32_t left, top, right, bottom;
} LumGammaParams;

/* lumAdjustGamma2 parameters: a caller's tone curve. */
typedef struct LumToneCurveParams {
    uint8_t curve[256]; /* output level per input level */
    int32_t channel;    /* as LumGammaParams.channel */
    int32_t left, top, right, bottom;
} LumToneCurveParams;

/* lumAdjustQuality parameters (nine int32). */
typedef struct LumQualityParams {
    int32_t hue;        /* -181..181 degrees */
    int32_t brightness; /* -101..101 */
    int32_t saturation; /* -101..101 percent */
    int32_t reference;  /* 0x00BBGGRR protected in selective mode */
    int32_t threshold;  /* 0..65536, squared colour distance */
    int32_t left, top, right, bottom;
} LumQualityParams;

/* lumFilter parameters. */
typedef struct LumFilterParams {
    int32_t left, top, right, bottom;
    int32_t kernel[25]; /* custom 5x5 coefficients, five rows of five */
    int32_t divisor;
    int32_t offset;
    int32_t mirror; /* non-zero: also apply the column-reversed kernel */
} LumFilterParams;

/* lumCopy / lumRotate geometry. */
typedef struct LumTransform {
    int32_t left, top, right, bottom; /* source rectangle, right/bottom exclusive */
    int32_t depth;                    /* carried along, not used */
    int32_t angle;                    /* degrees */
    float scaleX;                     /* non-zero, at most 3.0; negative mirrors */
    float scaleY;
    int32_t destX, destY;        /* offset of the result in the destination */
    int32_t outWidth, outHeight; /* written by the measuring call */
} LumTransform;

/* lumGetHistogram result: the caller zeroes it; the export adds to the counts. */
typedef struct LumHistogram {
    uint32_t red[256];
    uint32_t green[256];
    uint32_t blue[256];
    uint32_t luminance[256];
    uint32_t hue[256];
    uint32_t chroma[256];
    uint32_t peakBin[6]; /* red, green, blue, luminance, hue, chroma */
    uint32_t peakCount[6];
    uint32_t bitsPerPixel;
} LumHistogram;

/* lumLoadReducedImage: the reduction of a picture being loaded, chosen from
 * its size and depth as stored in the file (not turned upright, whatever
 * LUM_FLAG_UPRIGHT asks). Returns the scale for both axes,
 * or 0 to keep the picture whole. user is handed back unchanged. */
typedef float (*LumReductionFn)(int32_t width, int32_t height, int32_t bitsPerPixel, uint64_t user);

/* lumLoadReducedImage result: the picture's size and depth as the file holds
 * it (upright, width and height exchanged for a quarter turn, under
 * LUM_FLAG_UPRIGHT) and the scale applied (0 when it came whole). width 0
 * means the file could not be decoded. orientation is the one applied: 1 for
 * none, else the file's 2 to 8. damaged is 1 when the file ends early or
 * breaks part way (a JPEG, PNG or GIF cut short, a TIFF strip or tile that
 * does not decode) and the picture holds the rows it reached, the rest grey
 * (or background; a TIFF's failing strips or tiles grey); lumLoadImage
 * refuses such a file. */
typedef struct LumLoadInfo {
    int32_t width, height;
    int32_t bitsPerPixel;
    float scale;
    int32_t orientation;
    int32_t damaged;
} LumLoadInfo;

/* Which codec filter text lumGetCodecFilter hands out. */
typedef enum LumFilterKind {
    LUM_FILTER_IMPORT = 0, /* the decoders */
    LUM_FILTER_EXPORT = 1  /* the encoders */
} LumFilterKind;

/* ---- Operations ---------------------------------------------------------- */

/* Stretches luminance (or one channel) inside the rectangle. 0, LUM_ERROR,
 * LUM_ERROR_PALETTED (mode 2 on a paletted picture) or the undo result. */
int32_t lumAdjustContrast(uint64_t window, uint32_t mode, LumContrastParams* params, LumHandle* handle,
                          const LumCallback* callback);
/* Applies a power curve. 0, LUM_ERROR or the undo result. */
int32_t lumAdjustGamma(uint64_t window, uint32_t mode, LumGammaParams* params, LumHandle* handle,
                       const LumCallback* callback);
/* Applies the caller's 256-entry tone curve. 0, LUM_ERROR or the undo result. */
int32_t lumAdjustGamma2(uint64_t window, uint32_t mode, LumToneCurveParams* params, LumHandle* handle,
                        const LumCallback* callback);
/* Shifts hue, brightness and saturation; never rewrites the caller's record.
 * 0, LUM_ERROR or the undo result. */
int32_t lumAdjustQuality(uint64_t window, uint32_t mode, const LumQualityParams* params, LumHandle* handle,
                         const LumCallback* callback);
/* Runs a neighbourhood filter over the rectangle. 0, LUM_ERROR,
 * LUM_ERROR_PALETTED, LUM_ERROR_WORK_COPY or the undo result. */
int32_t lumFilter(uint64_t window, uint32_t mode, LumFilterParams* params, LumHandle* handle,
                  const LumCallback* callback);
/* Maps the transform's source rectangle, scaled and rotated, onto the
 * destination (same depth) at destX/destY, or with mode LUM_COPY_MEASURE only
 * writes outWidth/outHeight (destination not read). 0, 1 when the geometry is
 * degenerate (nothing drawn), LUM_ERROR, or the undo result. */
int32_t lumCopy(uint64_t window, uint32_t mode, LumTransform* transform, LumHandle* source,
                LumHandle* destination, const LumCallback* callback);
/* Changes colour depth or reduces colours from source into destination.
 * 0, LUM_ERROR, LUM_ERROR_DEPTH or the undo result. */
int32_t lumDecolor(uint64_t window, uint32_t mode, LumHandle* source, LumHandle* destination,
                   const LumCallback* callback);
/* Turns the picture in place by *angle degrees; the handle gets a new bitmap
 * of the turned size. 0 (also for angle 0), LUM_ERROR or the undo result. */
int32_t lumRotate(uint64_t window, uint32_t mode, const int32_t* angle, LumHandle* handle,
                  const LumCallback* callback);
/* Adds sampled counts to the caller's zeroed histogram and writes the peaks
 * and the depth. 0, or LUM_ERROR for an invalid handle or a NULL record. */
int32_t lumGetHistogram(uint64_t window, LumHandle* handle, LumHistogram* histogram,
                        const LumCallback* callback);
/* The number of distinct colours (palette colours for paletted pictures), or
 * LUM_ERROR for an invalid handle. */
int32_t lumCountColor(uint64_t window, uint64_t reserved, LumHandle* handle, const LumCallback* callback);

/* ---- Pictures ------------------------------------------------------------ */

/* Undo (direction 1) or redo (2). The action code of the state now shown,
 * LUM_ERROR when nothing can be done, LUM_ERROR_HISTORY when a state could not
 * be restored. */
int32_t lumReverseAction(int32_t direction, LumHandle* handle);
/* A new handle holding the clipboard's picture, or NULL. */
LumHandle* lumGetClipboardImage(uint32_t flags, uint64_t ownerWindow);
/* Puts the picture on the clipboard. 0 or LUM_ERROR. */
int32_t lumSetClipboardImage(uint64_t ownerWindow, LumHandle* handle);
/* A new all-black picture (black palette below 9 bits). NULL when width,
 * height or depth is below 1, the depth is not 1/4/8/16/24/32, or memory is
 * short. options LUM_OPTION_ALPHA sets the alpha flag. */
LumHandle* lumCreateImage(uint32_t flags, int32_t width, int32_t height, int32_t bitsPerPixel,
                          uint32_t options);
/* Decodes the file (BMP, JPEG, GIF, TIFF, PNG, WebP, HEIF/AVIF) into a new
 * handle. NULL for a null or empty path, an unreadable, unknown, damaged or
 * oversized file; nothing is left behind then. */
LumHandle* lumLoadImage(uint32_t flags, const char* path);
/* Loads the file and returns it reduced by the scale reduction chooses (s),
 * with the bytes of lumLoadImage followed by lumCreateImage(trunc(width x s),
 * trunc(height x s), depth) and lumCopy(mode 0, rectangle (0, 0, width,
 * height), angle 0, both scales s) into it; a scale of 0 returns the picture
 * whole, as lumLoadImage does. The reduced copy of a colour JPEG is made while
 * the file decodes, without ever holding the picture at full size. info
 * (optional) receives the file's size and depth and the scale used. NULL when
 * the file cannot be decoded (info->width 0) or the reduced copy cannot be
 * made; nothing is left behind then. A null reduction keeps every picture
 * whole. The reduction is always asked with the size as the file stores the
 * raster, before any turn; with LUM_FLAG_UPRIGHT the reduced copy (made at
 * that factor) is then turned upright, so it is trunc(height x s) wide for a
 * quarter turn, and the full-size picture is never turned. info->orientation
 * says which turn was applied, from which the stored size follows. A picture too large to be held whole comes reduced (row by row for
 * PNG and TIFF) even when the reduction asks for it whole; info->scale says
 * by how much. */
LumHandle* lumLoadReducedImage(uint32_t flags, const char* path, LumReductionFn reduction, uint64_t user,
                               LumLoadInfo* info);
/* Makes a handle from a packed bitmap (40-byte header, colour table, pixels)
 * that the caller keeps owning; only its size-of-image field is rewritten.
 * NULL on failure. */
LumHandle* lumAttachImage(uint32_t flags, void* packedBitmap);
/* Writes the picture to path with the encoder chosen by extension (or by
 * LUM_SAVE_BY_FORMAT). With format ".jpg" the quality starts at 80 and
 * quality->function.quality may change it. 0, LUM_ERROR_ENCODER when the
 * encoder fails, LUM_ERROR for a bad handle, a null path or no encoder. */
int32_t lumSaveImage(uint32_t flags, LumHandle* handle, const char* path, const LumCallback* quality);
/* Frees the handle, its picture and its history. Always 0; NULL is allowed. */
int32_t lumDestroyImage(LumHandle* handle);
/* Raster operations of lumDrawImage. */
#define LUM_ROP_COPY 0xCC0020u
#define LUM_ROP_AND 0x8800C6u
#define LUM_ROP_OR 0xEE0086u
#define LUM_ROP_XOR 0x660046u
#define LUM_ROP_INVERTED_COPY 0x330008u
#define LUM_ROP_INVERT_DESTINATION 0x550009u
#define LUM_ROP_BLACK 0x000042u
#define LUM_ROP_WHITE 0xFF0062u
/* Paints the width x height block of the picture at (sourceX, sourceY) to
 * (x, y) of the QPainter* carried in deviceContext, unscaled, with a raster
 * operation (LUM_ROP_*). Nonzero on success; 0 for a null painter or handle. */
int32_t lumDrawImage(uint64_t deviceContext, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t sourceX, int32_t sourceY, uint32_t rasterOperation, LumHandle* handle);
/* Writes width, height and bits per pixel to the non-null pointers; nothing
 * for an invalid handle. */
void lumGetImageData(LumHandle* handle, int32_t* width, int32_t* height, int32_t* bitsPerPixel);
/* The colour 0x00BBGGRR of pixel (x, y) (palette colour when paletted); 0
 * outside the picture, 0xFFFFFFFF for an invalid handle. */
uint32_t lumGetColor(LumHandle* handle, int32_t x, int32_t y);
/* The four-part file version of the named file. 0, or LUM_ERROR (nothing
 * written) when it has none. */
int32_t lumGetFileVersion(const char* path, uint32_t* major, uint32_t* minor, uint32_t* build,
                          uint32_t* revision);

/* The codec table's filter text: pairs "desc (patterns)|patterns|" for every
 * decoder (LUM_FILTER_IMPORT) or encoder (LUM_FILTER_EXPORT), in table order,
 * for example "BMP (*.BMP;*.DIB;*.RLE)|*.BMP;*.DIB;*.RLE|JPEG (...)|...|".
 * Copies at most size - 1 bytes and a NUL into buffer (when buffer is not NULL
 * and size > 0) and returns the full length without the NUL, like snprintf;
 * LUM_ERROR for an unknown kind. */
int32_t lumGetCodecFilter(int32_t kind, char* buffer, uint32_t size);

/* ---- Colour management -------------------------------------------------- */

/* The ICC profile the picture file carries (JPEG, PNG, TIFF, WebP, HEIF; for
 * a PNG without one, a profile made from its sRGB or gAMA and cHRM chunks).
 * Copies at most size bytes into buffer (when buffer is not NULL) and returns
 * the profile's full length; 0 when the file carries none (its colours are
 * to be shown as stored), LUM_ERROR when it cannot be read. */
int32_t lumGetColorProfile(const char* path, void* buffer, uint32_t size);
/* Converts the picture's colours in place from the source profile to the
 * target profile (NULL or size 0: sRGB): 24- and 32-bit pixels (the fourth
 * byte kept) or the palette; 16-bit pictures are left. Meant for a display
 * copy; nothing is recorded for undo. 0 converted, 1 nothing to do (no
 * source, the same profile), LUM_ERROR for an invalid handle or a source
 * that is not an RGB profile. */
int32_t lumMatchColors(LumHandle* handle, const void* sourceProfile, uint32_t sourceSize,
                       const void* targetProfile, uint32_t targetSize);

/* ---- Animation ------------------------------------------------------------ */

/* An animated GIF or WebP being played: its file and the one frame composed
 * last. Opaque. */
typedef struct LumAnimation LumAnimation;

typedef struct LumAnimationInfo {
    int32_t width, height; /* the canvas every frame is composed on */
    int32_t frameCount;
    int32_t loopCount; /* times the frames are played; 0 for ever */
} LumAnimationInfo;

/* Opens the file for playing. NULL (info zeroed) for a picture of one frame,
 * another format, or a file that cannot be read. */
LumAnimation* lumOpenAnimation(const char* path, LumAnimationInfo* info);
/* Composes the next frame (the first after opening; after the last, the
 * first again while loops remain) and returns it, a 24-bit picture (GIF) or
 * 32-bit with alpha (WebP) of the canvas size, owned by the animation and
 * valid until the next call or lumCloseAnimation (never destroy it). *delay
 * (optional) receives how long to show it, in ms, at least 20. NULL when the
 * play is over or the next frame cannot be decoded. */
LumHandle* lumNextAnimationFrame(LumAnimation* animation, int32_t* delay);
/* Frees the animation and its frame. NULL is allowed. */
void lumCloseAnimation(LumAnimation* animation);

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(LumHandle) == 16, "LumHandle layout");
static_assert(offsetof(LumHandle, undo) == 8, "LumHandle layout");
static_assert(sizeof(LumProgress) == 24, "LumProgress layout");
static_assert(offsetof(LumProgress, user) == 16, "LumProgress layout");
static_assert(sizeof(LumCallback) == 16, "LumCallback layout");
static_assert(offsetof(LumCallback, user) == 8, "LumCallback layout");
static_assert(sizeof(LumContrastParams) == 24, "LumContrastParams layout");
static_assert(sizeof(LumGammaParams) == 32, "LumGammaParams layout");
static_assert(offsetof(LumGammaParams, channel) == 8, "LumGammaParams layout");
static_assert(offsetof(LumGammaParams, bottom) == 24, "LumGammaParams layout");
static_assert(sizeof(LumToneCurveParams) == 276, "LumToneCurveParams layout");
static_assert(offsetof(LumToneCurveParams, channel) == 256, "LumToneCurveParams layout");
static_assert(sizeof(LumQualityParams) == 36, "LumQualityParams layout");
static_assert(offsetof(LumQualityParams, left) == 20, "LumQualityParams layout");
static_assert(sizeof(LumFilterParams) == 128, "LumFilterParams layout");
static_assert(offsetof(LumFilterParams, kernel) == 16, "LumFilterParams layout");
static_assert(offsetof(LumFilterParams, mirror) == 124, "LumFilterParams layout");
static_assert(sizeof(LumTransform) == 48, "LumTransform layout");
static_assert(offsetof(LumTransform, scaleX) == 24, "LumTransform layout");
static_assert(offsetof(LumTransform, destX) == 32, "LumTransform layout");
static_assert(offsetof(LumTransform, outHeight) == 44, "LumTransform layout");
static_assert(sizeof(LumHistogram) == 6196, "LumHistogram layout");
static_assert(sizeof(LumLoadInfo) == 24, "LumLoadInfo layout");
static_assert(sizeof(LumAnimationInfo) == 16, "LumAnimationInfo layout");
static_assert(offsetof(LumAnimationInfo, loopCount) == 12, "LumAnimationInfo layout");
static_assert(offsetof(LumLoadInfo, scale) == 12, "LumLoadInfo layout");
static_assert(offsetof(LumLoadInfo, orientation) == 16, "LumLoadInfo layout");
static_assert(offsetof(LumLoadInfo, damaged) == 20, "LumLoadInfo layout");
static_assert(offsetof(LumHistogram, peakBin) == 1536 * 4, "LumHistogram layout");
static_assert(offsetof(LumHistogram, bitsPerPixel) == 1548 * 4, "LumHistogram layout");
#endif

#endif /* LUMORA_H */
