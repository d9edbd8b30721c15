// The colour-depth conversions of lumDecolor, each from a source picture into
// a destination of the same size that the caller made beforehand.
#pragma once

#include <cstdint>

#include "model/picture.h"
#include "model/progress.h"

namespace lumora::depth {

constexpr uint32_t kDeeperCopy = 0x100;
constexpr uint32_t kPosterize = 0x200;
constexpr uint32_t kMedianCut = 0x300;
constexpr uint32_t kBlackAndWhite = 0x400;

constexpr uint32_t kChannelMask = 0xF0000;
constexpr uint32_t kChannelRed = 0x10000;
constexpr uint32_t kChannelGreen = 0x20000;
constexpr uint32_t kChannelBlue = 0x30000;
constexpr uint32_t kSpeckle = 0x100000;   // black and white; posterize 256: levels 4/8/8
constexpr uint32_t kLevels766 = 0x200000; // posterize 256: levels 7/6/6
constexpr uint32_t kGrey = 0x400000;      // posterize 16: grey

// Does the conversion accept these depths?
bool depthsSuit(uint32_t conversion, int32_t sourceBits, int32_t destinationBits);

// Each reports one work item per pixel.
void deeperCopy(const Picture& source, Picture& destination, ProgressReporter& progress);
void posterize(const Picture& source, Picture& destination, uint32_t mode, ProgressReporter& progress);
void blackAndWhite(const Picture& source, Picture& destination, uint32_t mode, ProgressReporter& progress);
// Median cut into a palette of 2^depth colours (median_cut.cpp).
void medianCut(const Picture& source, Picture& destination, uint32_t mode, ProgressReporter& progress);

// The grey value black and white compares: one channel, or trunc(Y).
uint32_t greyForThreshold(uint32_t color, uint32_t channelCode);
// The automatic threshold of a grey histogram of pixelCount pixels; -1 when
// no candidate scores above 0 (every pixel then turns black).
int32_t automaticThreshold(const uint64_t histogram[256], uint64_t pixelCount);

} // namespace lumora::depth
