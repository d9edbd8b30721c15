/* corvel: the stroke library of Pelora.
 *
 * Records one mouse stroke at a time and classifies it. The host calls
 * corStart when the gesture button goes down; a timer on the host window then
 * samples the cursor into a buffer of 256 points. On release the host calls
 * corStop, which finds the points where the stroke turns, fits a line, a
 * quadratic, a cubic or a circle, classifies the stroke and returns its error
 * code. corGetResult and corGetSamplingPosition then read the outcome.
 *
 * All state is process-wide: one stroke and one result record, kept until the
 * next corStart. Every export must be called on the thread that owns the
 * window given to corStart; the library is never entered twice at once.
 *
 * "window" arguments carry a QWidget* in the 64-bit value (0 is none). The
 * sampling timer is a QTimer on that widget, so a QApplication must exist.
 *
 * Records and buffers belong to the caller and are read or filled only during
 * the call.
 */
#ifndef CORVEL_H
#define CORVEL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Error codes: the result of corStop and the error field of CorResult. */
typedef enum CorError {
    COR_OK = 0,                   /* the stroke was recognised; type holds the shape code */
    COR_SAMPLING = 500,           /* a stroke is being sampled (set by corStart) */
    COR_ERROR = -1,               /* corStop without a running stroke, or no timer was running */
    COR_ERROR_TIMER = -500,       /* the timer could not be stopped for another reason (e.g. another window) */
    COR_ERROR_BUFFER_FULL = -501, /* 256 samples filled the buffer before the release */
    COR_ERROR_TIMEOUT = -502,     /* the stroke lasted 3000 ms or more of timer ticks */
    COR_ERROR_TOO_FEW = -503,     /* too few samples for the shape the change points indicate */
    COR_ERROR_TURN = -504,        /* a change point lies badly (too near an end, or a wide turn) */
    COR_ERROR_ENDS = -505,        /* start and end do not match the shape */
    COR_ERROR_RESIDUAL = -580,    /* the samples stray too far from the fitted shape */
    COR_ERROR_NO_SHAPE = -1001    /* every test passed but no shape code applies */
} CorError;

/* Shape codes (CorResult.type): low byte = shape, bits 8-11 = variant, bits 12-13 = class.
 * Straight lines (straight detection on): 0 rightward, 256 leftward, 512 downward, 768 upward.
 * Slanted lines: 1 toward the upper right, 257 lower left, 513 lower right, 769 upper left;
 *   in line modes 2 and 3 they may carry 0x1000, 0x2000 or 0x3000 for their steepness class.
 * One bend (variant by the first direction flag and the slope signs):
 *   2, 258, 1026, 1282 (falling then rising); 514, 770, 1538, 1794 (rising then falling).
 * Two bends: 3, 259, 1027, 1283 (-, +, -); 515, 771, 1539, 1795 (+, -, +).
 * Circles: 128 clockwise on the screen, 1152 any other order; with the start-direction flag
 *   plus 0x1000 (the first quarter runs downward) or 0x2000.
 * COR_TYPE_NONE when nothing was recognised, COR_TYPE_UNSUPPORTED for a number of change
 * points that has no shape (3, 5 to 8, or 4 on a stroke monotonic in one axis). */
#define COR_TYPE_NONE (-1)
#define COR_TYPE_UNSUPPORTED 255

/* Named shape codes, for hosts that map strokes to commands. */
#define COR_SHAPE_LINE_RIGHT 0
#define COR_SHAPE_LINE_LEFT 256
#define COR_SHAPE_LINE_DOWN 512
#define COR_SHAPE_LINE_UP 768
#define COR_SHAPE_SLANT_UP_RIGHT 1
#define COR_SHAPE_SLANT_DOWN_LEFT 257
#define COR_SHAPE_SLANT_DOWN_RIGHT 513
#define COR_SHAPE_SLANT_UP_LEFT 769
#define COR_SHAPE_ARCH 2                 /* one bend, falling then rising, left to right */
#define COR_SHAPE_DIP 514                /* one bend, rising then falling, left to right */
#define COR_SHAPE_BULGE_LEFT_DOWNWARD 1026
#define COR_SHAPE_BULGE_RIGHT_DOWNWARD 1538
#define COR_SHAPE_WAVE 3                 /* two bends (-, +, -), left to right */
#define COR_SHAPE_ZIGZAG_DOWNWARD 1027   /* two bends (-, +, -), drawn downward */
#define COR_SHAPE_ZIGZAG_UPWARD 1795     /* two bends (+, -, +), drawn upward */
#define COR_SHAPE_CIRCLE 0x80            /* set in every circle code */
#define COR_SHAPE_CIRCLE_CLOCKWISE 128
#define COR_SHAPE_CIRCLE_OTHER 1152
#define COR_SHAPE_CIRCLE_DOWN_FIRST 0x1000 /* with the start-direction flag: the first quarter runs downward */
#define COR_SHAPE_CIRCLE_UP_FIRST 0x2000

/* Option flags of CorInitialization.flags. */
#define COR_FLAG_LINE_MODE_MASK 0xFFu      /* line mode 0 to 3; any other value rejects the call */
#define COR_FLAG_STRAIGHT 0x100u           /* straight-line detection (line mode 0 only) */
#define COR_FLAG_CIRCLE_START 0x8000u      /* circle codes tell the direction of the first quarter */
/* Tolerant recognition: strokes are judged by their shape relative to their own size
 * (resampled, turns found with hysteresis, circles by their total turning) instead of the
 * strict chain's fixed pixel limits, so hand-drawn strokes are rejected far less often.
 * Same shape codes, error codes, records and coefficients; off, the strict chain runs
 * bit for bit as before. Trace files then hold only the summary line. */
#define COR_FLAG_TOLERANT 0x10000u
#define COR_FLAG_LIVE_REDRAW 0x8000000u    /* every accepted sample repaints the track area */
#define COR_FLAG_TRACE 0x80000000u         /* write a "COR*" trace file per analysed stroke */

/* corStart's result on success: the identifier of the sampling timer. */
#define COR_TIMER_ID 1000

typedef struct CorInitialization {
    int32_t period; /* sampling period in milliseconds, 1 to 64; any other value means 11 */
    int32_t flags;  /* COR_FLAG_* bits */
} CorInitialization;

/* The repaint area of live redraw, in client pixels (right and bottom exclusive).
 * The field order is the interface. All four edges 0 repaint the whole window. */
typedef struct CorTrackArea {
    int32_t bottom;
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t erase; /* handed on to the repaint request */
} CorTrackArea;

typedef struct CorResult {
    int32_t number;      /* stroke sequence number; the first stroke is 1, after 2147483647 comes 0 */
    int32_t error;       /* CorError */
    int32_t type;        /* shape code, COR_TYPE_NONE or COR_TYPE_UNSUPPORTED */
    int32_t changeCount; /* change points found, 0 to 8 */
    int32_t sampleCount; /* accepted samples */
    int32_t swapped;     /* 1 when x and y were exchanged for fitting (vertical strokes) */
    /* Fitted parameters. Line: intercept, slope. One bend: constant, linear, quadratic term.
     * Two bends: constant, linear, quadratic, cubic term. With swapped = 1 the polynomial
     * gives x as a function of y. Circle: centre x, centre y, radius. coef[4..7] are
     * reserved and zero. */
    double coef[8];
} CorResult;

typedef struct CorSamplingPosition {
    int32_t number;        /* stroke sequence number */
    int32_t count;         /* samples accepted so far */
    int32_t isChangePoint; /* 1 when the index is a change point of the last classification */
    int32_t x;             /* client pixels; -1 for an index outside 0 to 255 */
    int32_t y;
} CorSamplingPosition;

typedef double (*CorFunction)(double x, void* user);

typedef struct CorDerivativeRequest {
    double x;             /* where to differentiate */
    int32_t points;       /* central-difference stencil: 2 (backward), 3, 5, 7, 9 or 11 points */
    double h;             /* step */
    CorFunction function; /* the function, called with x and user */
    void* user;           /* handed back to the function */
} CorDerivativeRequest;

#ifdef __cplusplus
#define COR_STATIC_ASSERT static_assert
#else
#define COR_STATIC_ASSERT _Static_assert
#endif
COR_STATIC_ASSERT(sizeof(CorInitialization) == 8, "CorInitialization layout");
COR_STATIC_ASSERT(offsetof(CorInitialization, flags) == 4, "CorInitialization layout");
COR_STATIC_ASSERT(sizeof(CorTrackArea) == 20, "CorTrackArea layout");
COR_STATIC_ASSERT(offsetof(CorTrackArea, left) == 4, "CorTrackArea layout");
COR_STATIC_ASSERT(offsetof(CorTrackArea, right) == 8, "CorTrackArea layout");
COR_STATIC_ASSERT(offsetof(CorTrackArea, top) == 12, "CorTrackArea layout");
COR_STATIC_ASSERT(offsetof(CorTrackArea, erase) == 16, "CorTrackArea layout");
COR_STATIC_ASSERT(sizeof(CorResult) == 88, "CorResult layout");
COR_STATIC_ASSERT(offsetof(CorResult, error) == 4, "CorResult layout");
COR_STATIC_ASSERT(offsetof(CorResult, type) == 8, "CorResult layout");
COR_STATIC_ASSERT(offsetof(CorResult, changeCount) == 12, "CorResult layout");
COR_STATIC_ASSERT(offsetof(CorResult, sampleCount) == 16, "CorResult layout");
COR_STATIC_ASSERT(offsetof(CorResult, swapped) == 20, "CorResult layout");
COR_STATIC_ASSERT(offsetof(CorResult, coef) == 24, "CorResult layout");
COR_STATIC_ASSERT(sizeof(CorSamplingPosition) == 20, "CorSamplingPosition layout");
COR_STATIC_ASSERT(offsetof(CorSamplingPosition, count) == 4, "CorSamplingPosition layout");
COR_STATIC_ASSERT(offsetof(CorSamplingPosition, isChangePoint) == 8, "CorSamplingPosition layout");
COR_STATIC_ASSERT(offsetof(CorSamplingPosition, x) == 12, "CorSamplingPosition layout");
COR_STATIC_ASSERT(offsetof(CorSamplingPosition, y) == 16, "CorSamplingPosition layout");
COR_STATIC_ASSERT(sizeof(CorDerivativeRequest) == 40, "CorDerivativeRequest layout");
COR_STATIC_ASSERT(offsetof(CorDerivativeRequest, points) == 8, "CorDerivativeRequest layout");
COR_STATIC_ASSERT(offsetof(CorDerivativeRequest, h) == 16, "CorDerivativeRequest layout");
COR_STATIC_ASSERT(offsetof(CorDerivativeRequest, function) == 24, "CorDerivativeRequest layout");
COR_STATIC_ASSERT(offsetof(CorDerivativeRequest, user) == 32, "CorDerivativeRequest layout");
#undef COR_STATIC_ASSERT

/* Sets the sampling period and the option flags for the strokes that follow.
 * Optional and repeatable; the library starts with period 11, line mode 0 and
 * every flag off. Also selects the 3-point stencil again.
 * Returns COR_OK, or COR_ERROR (nothing changed) for a null record or a line
 * mode above 3. A period outside 1 to 64 becomes 11 and still returns COR_OK. */
int32_t corInitialize(const CorInitialization* init);

/* Starts sampling a stroke on the window: resets the result record (error
 * COR_SAMPLING, number + 1) and starts the timer; its first tick comes one
 * period later. area is the live-redraw rectangle and may be NULL.
 * Returns COR_TIMER_ID, 0 when no timer could be made (no window, no
 * QApplication; the library stays idle), or -1 when a stroke is already being
 * sampled (nothing disturbed). */
int32_t corStart(uint64_t window, const CorTrackArea* area);

/* Ends the stroke started on the same window: stops the timer, and when it
 * was still running finds the change points, fits and classifies the stroke.
 * Returns the error code, also stored in the result record; COR_ERROR without
 * a running stroke (the record is then unchanged). */
int32_t corStop(uint64_t window);

/* Copies the result record (88 bytes) into the caller's buffer, coefficients
 * in the order described at CorResult. A NULL buffer does nothing. */
void corGetResult(CorResult* result);

/* Fills the caller's buffer with sample index (0 to count - 1 are meaningful;
 * also during sampling). Points are client pixels, never exchanged. An index
 * outside 0 to 255 gives x = y = -1. A NULL buffer does nothing. */
void corGetSamplingPosition(int32_t index, CorSamplingPosition* position);

/* The numerical first derivative of request->function at request->x.
 * A supported stencil stays selected for every later use, including the curve
 * classification of later strokes, until corInitialize or another request.
 * Returns 0.0 for a NULL request, a NULL function or an unsupported stencil
 * (then nothing changes). */
double corDifferentiate(const CorDerivativeRequest* request);

/* The four-part file version of the named file: its package note, the fixed
 * version block of a PE file, or the numbers after ".so." of a shared object's
 * name. A bare name is searched beside the program, beside this library, among
 * the loaded objects and on the system paths. Each pointer may be NULL.
 * Returns 0, or -1 when the file is missing or carries no version. */
int32_t corGetFileVersion(const char* fileName, int32_t* major, int32_t* minor, int32_t* build,
                          int32_t* revision);

#ifdef __cplusplus
}
#endif

#endif /* CORVEL_H */
