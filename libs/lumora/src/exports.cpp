// The exported C functions. This is the one place where failures that escape
// the operations as exceptions (memory exhaustion above all) become the
// export's failure value; nothing is allowed to unwind into the caller.
#include <new>

#include "animation/player.h"
#include "colour/colour_export.h"
#include "lumora.h"
#include "model/handle.h"
#include "operations.h"

#include "pelora_export.h"

using pelora::platform::guarded;

using namespace lumora;

// The unnamed first argument is part of the exported signature but is dropped here, so its value
// has no effect. The lambda captures the parameters by reference, so it has to run before this
// function returns. params is passed on as a pointer and not read here, so a null one reaches
// adjustContrast as it came.
PELORA_EXPORT int32_t lumAdjustContrast(uint64_t, uint32_t mode, LumContrastParams* params, LumHandle* handle,
                                        const LumCallback* callback)
{
    return guarded(int32_t{LUM_ERROR}, [&] { return adjustContrast(mode, params, handle, callback); });
}

PELORA_EXPORT int32_t lumAdjustGamma(uint64_t, uint32_t mode, LumGammaParams* params, LumHandle* handle,
                                     const LumCallback* callback)
{
    return guarded(int32_t{LUM_ERROR}, [&] { return adjustGamma(mode, params, handle, callback); });
}

PELORA_EXPORT int32_t lumAdjustGamma2(uint64_t, uint32_t mode, LumToneCurveParams* params, LumHandle* handle,
                                      const LumCallback* callback)
{
    return guarded(int32_t{LUM_ERROR}, [&] { return adjustGamma2(mode, params, handle, callback); });
}

PELORA_EXPORT int32_t lumAdjustQuality(uint64_t, uint32_t mode, const LumQualityParams* params,
                                       LumHandle* handle, const LumCallback* callback)
{
    return guarded(int32_t{LUM_ERROR}, [&] { return adjustQuality(mode, params, handle, callback); });
}

PELORA_EXPORT int32_t lumFilter(uint64_t, uint32_t mode, LumFilterParams* params, LumHandle* handle,
                                const LumCallback* callback)
{
    return guarded(int32_t{LUM_ERROR}, [&] { return filter(mode, params, handle, callback); });
}

PELORA_EXPORT int32_t lumCopy(uint64_t, uint32_t mode, LumTransform* transform, LumHandle* source,
                              LumHandle* destination, const LumCallback* callback)
{
    return guarded(int32_t{LUM_ERROR}, [&] { return copy(mode, transform, source, destination, callback); });
}

PELORA_EXPORT int32_t lumDecolor(uint64_t, uint32_t mode, LumHandle* source, LumHandle* destination,
                                 const LumCallback* callback)
{
    return guarded(int32_t{LUM_ERROR}, [&] { return decolor(mode, source, destination, callback); });
}

// angle is handed over as a pointer, not as a value, so a null reaches rotate unchanged and has to
// be dealt with there.
PELORA_EXPORT int32_t lumRotate(uint64_t, uint32_t mode, const int32_t* angle, LumHandle* handle,
                                const LumCallback* callback)
{
    return guarded(int32_t{LUM_ERROR}, [&] { return rotate(mode, angle, handle, callback); });
}

PELORA_EXPORT int32_t lumGetHistogram(uint64_t, LumHandle* handle, LumHistogram* histogram,
                                      const LumCallback* callback)
{
    return guarded(int32_t{LUM_ERROR}, [&] { return getHistogram(handle, histogram, callback); });
}

// Two leading arguments are dropped here, where the calls above drop one; only the handle and the
// callback reach countColor.
PELORA_EXPORT int32_t lumCountColor(uint64_t, uint64_t, LumHandle* handle, const LumCallback* callback)
{
    return guarded(int32_t{LUM_ERROR}, [&] { return countColor(handle, callback); });
}

PELORA_EXPORT int32_t lumReverseAction(int32_t direction, LumHandle* handle)
{
    return guarded(int32_t{LUM_ERROR}, [&] { return reverseAction(direction, handle); });
}

// Flags come first here, while lumSetClipboardImage takes the window first. Both are integers, so
// swapped arguments would still compile.
PELORA_EXPORT LumHandle* lumGetClipboardImage(uint32_t flags, uint64_t ownerWindow)
{
    // A bare nullptr has the type std::nullptr_t, which cannot hold a handle; the cast gives the
    // fallback the pointer type this function returns.
    return guarded(static_cast<LumHandle*>(nullptr), [&] { return getClipboardImage(flags, ownerWindow); });
}

PELORA_EXPORT int32_t lumSetClipboardImage(uint64_t ownerWindow, LumHandle* handle)
{
    return guarded(int32_t{LUM_ERROR}, [&] { return setClipboardImage(ownerWindow, handle); });
}

PELORA_EXPORT LumHandle* lumCreateImage(uint32_t flags, int32_t width, int32_t height, int32_t bitsPerPixel,
                                        uint32_t options)
{
    return guarded(static_cast<LumHandle*>(nullptr),
                   [&] { return createImage(flags, width, height, bitsPerPixel, options); });
}

PELORA_EXPORT LumHandle* lumLoadImage(uint32_t flags, const char* path)
{
    return guarded(static_cast<LumHandle*>(nullptr), [&] { return loadImage(flags, path); });
}

PELORA_EXPORT LumHandle* lumLoadReducedImage(uint32_t flags, const char* path, LumReductionFn reduction,
                                             uint64_t user, LumLoadInfo* info)
{
    // Reset before the load starts and outside guarded, so that a load that throws cannot leave
    // the caller reading values from an earlier call. A null info is allowed here and is passed on
    // as null.
    if (info)
        *info = LumLoadInfo{};
    return guarded(static_cast<LumHandle*>(nullptr),
                   [&] { return loadReducedImage(flags, path, reduction, user, info); });
}

// No length is passed along with the bitmap, so attachImage can learn its extent only from the
// data itself.
PELORA_EXPORT LumHandle* lumAttachImage(uint32_t flags, void* packedBitmap)
{
    return guarded(static_cast<LumHandle*>(nullptr), [&] { return attachImage(flags, packedBitmap); });
}

// quality is a LumCallback, the type other exports take as callback, and not a number.
PELORA_EXPORT int32_t lumSaveImage(uint32_t flags, LumHandle* handle, const char* path,
                                   const LumCallback* quality)
{
    return guarded(int32_t{LUM_ERROR}, [&] { return saveImage(flags, handle, path, quality); });
}

// The fallback and the normal result are both LUM_OK, so a caller cannot tell from the return
// value that an exception was stopped here.
PELORA_EXPORT int32_t lumDestroyImage(LumHandle* handle)
{
    return guarded(int32_t{LUM_OK}, [&] {
        destroyHandle(handle);
        return int32_t{LUM_OK};
    });
}

// Failure is 0 here rather than LUM_ERROR, which matches drawImage's own failure value.
PELORA_EXPORT int32_t lumDrawImage(uint64_t deviceContext, int32_t x, int32_t y, int32_t width,
                                   int32_t height, int32_t sourceX, int32_t sourceY, uint32_t rasterOperation,
                                   LumHandle* handle)
{
    return guarded(int32_t{0}, [&] {
        // Six signed integers stand in a row, so the compiler would not notice two of them
        // swapped. In draw/draw_qt.cpp the source block is clipped to the picture and the target
        // moves with it: x 100 with sourceX -10 starts drawing at column 110.
        return drawImage(deviceContext, x, y, width, height, sourceX, sourceY, rasterOperation, handle);
    });
}

// Returns nothing, so a handle without a picture shows only in the outputs staying as they were. A
// caller that needs to notice this must set them beforehand, for instance width to 0.
PELORA_EXPORT void lumGetImageData(LumHandle* handle, int32_t* width, int32_t* height, int32_t* bitsPerPixel)
{
    // Not wrapped in guarded, unlike the other exports that work on a handle, so code added to
    // this function must not throw.
    const Picture* picture = pictureOf(handle);
    if (!picture)
        return;
    // Each output is optional: a caller that wants only the height passes null for the other two.
    if (width)
        *width = picture->width();
    if (height)
        *height = picture->height();
    if (bitsPerPixel)
        *bitsPerPixel = picture->bitsPerPixel();
}

// An exception comes back as 0xFFFFFFFF, all 32 bits set, since the result is an unsigned colour
// and not a status.
PELORA_EXPORT uint32_t lumGetColor(LumHandle* handle, int32_t x, int32_t y)
{
    return guarded(uint32_t{0xFFFFFFFFu}, [&] { return getColor(handle, x, y); });
}

PELORA_EXPORT int32_t lumGetFileVersion(const char* path, uint32_t* major, uint32_t* minor, uint32_t* build,
                                        uint32_t* revision)
{
    return guarded(int32_t{LUM_ERROR}, [&] { return getFileVersion(path, major, minor, build, revision); });
}

PELORA_EXPORT int32_t lumGetCodecFilter(int32_t kind, char* buffer, uint32_t size)
{
    return guarded(int32_t{LUM_ERROR}, [&] { return getCodecFilter(kind, buffer, size); });
}

PELORA_EXPORT int32_t lumGetColorProfile(const char* path, void* buffer, uint32_t size)
{
    return guarded(int32_t{LUM_ERROR}, [&] { return colour::getColorProfile(path, buffer, size); });
}

// Each profile travels as a pointer and its own size, and the two pairs must stay in the order
// source, target. Swapping whole pairs would compile and convert the wrong way round.
PELORA_EXPORT int32_t lumMatchColors(LumHandle* handle, const void* sourceProfile, uint32_t sourceSize,
                                     const void* targetProfile, uint32_t targetSize)
{
    return guarded(int32_t{LUM_ERROR}, [&] {
        return colour::matchColors(handle, sourceProfile, sourceSize, targetProfile, targetSize);
    });
}

PELORA_EXPORT LumAnimation* lumOpenAnimation(const char* path, LumAnimationInfo* info)
{
    // Cleared first for the same reason as in lumLoadReducedImage: if opening throws, info holds
    // default values and not those of a previous animation.
    if (info)
        *info = LumAnimationInfo{};
    return guarded(static_cast<LumAnimation*>(nullptr), [&] { return animation::openAnimation(path, info); });
}

// delay is not reset here, unlike info in lumOpenAnimation, so after a null result its value
// should not be relied on.
PELORA_EXPORT LumHandle* lumNextAnimationFrame(LumAnimation* animation, int32_t* delay)
{
    return guarded(static_cast<LumHandle*>(nullptr),
                   [&] { return animation::nextAnimationFrame(animation, delay); });
}

PELORA_EXPORT void lumCloseAnimation(LumAnimation* animation)
{
    // With no return value there is no fallback to give, hence guardedVoid; an exception while
    // closing is not reported to the caller.
    pelora::platform::guardedVoid([&] { animation::closeAnimation(animation); });
}
