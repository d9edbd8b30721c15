// The library's operations as the export wrapper (exports.cpp) calls them.
// Each returns its export's result directly; none throws on bad input, but
// any of them may let std::bad_alloc out, which the wrapper turns into the
// export's failure value. The "window" argument of the exports is never read
// and is not passed on.
#pragma once

#include <cstdint>

#include "lumora.h"

namespace lumora {

// Tone (tone.cpp and friends, src/ops/).
int32_t adjustContrast(uint32_t mode, LumContrastParams* params, LumHandle* handle,
                       const LumCallback* callback);
int32_t adjustGamma(uint32_t mode, LumGammaParams* params, LumHandle* handle, const LumCallback* callback);
int32_t adjustGamma2(uint32_t mode, LumToneCurveParams* params, LumHandle* handle,
                     const LumCallback* callback);
// Quality and filters (src/ops/).
int32_t adjustQuality(uint32_t mode, const LumQualityParams* params, LumHandle* handle,
                      const LumCallback* callback);
int32_t filter(uint32_t mode, LumFilterParams* params, LumHandle* handle, const LumCallback* callback);
// Colour depth (src/ops/).
int32_t decolor(uint32_t mode, LumHandle* source, LumHandle* destination, const LumCallback* callback);
// Undo history and clipboard (src/ops/).
int32_t reverseAction(int32_t direction, LumHandle* handle);
LumHandle* getClipboardImage(uint32_t flags, uint64_t ownerWindow);
int32_t setClipboardImage(uint64_t ownerWindow, LumHandle* handle);

// Geometry (geometry_export.cpp).
int32_t copy(uint32_t mode, LumTransform* transform, LumHandle* source, LumHandle* destination,
             const LumCallback* callback);
int32_t rotate(uint32_t mode, const int32_t* angle, LumHandle* handle, const LumCallback* callback);
// Measurement (histogram.cpp, colour_count.cpp).
int32_t getHistogram(LumHandle* handle, LumHistogram* histogram, const LumCallback* callback);
int32_t countColor(LumHandle* handle, const LumCallback* callback);

// Lifecycle (lifecycle.cpp).
LumHandle* createImage(uint32_t flags, int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t options);
LumHandle* loadImage(uint32_t flags, const char* path);
// Reduced load (reduced_load.cpp); info is filled as the export says.
LumHandle* loadReducedImage(uint32_t flags, const char* path, LumReductionFn reduction, uint64_t user,
                            LumLoadInfo* info);
LumHandle* attachImage(uint32_t flags, void* packedBitmap);
int32_t saveImage(uint32_t flags, LumHandle* handle, const char* path, const LumCallback* quality);
uint32_t getColor(LumHandle* handle, int32_t x, int32_t y);
int32_t getFileVersion(const char* path, uint32_t* major, uint32_t* minor, uint32_t* build,
                       uint32_t* revision);
int32_t getCodecFilter(int32_t kind, char* buffer, uint32_t size);

// Drawing (draw_qt.cpp).
int32_t drawImage(uint64_t deviceContext, int32_t x, int32_t y, int32_t width, int32_t height,
                  int32_t sourceX, int32_t sourceY, uint32_t rasterOperation, LumHandle* handle);

} // namespace lumora
