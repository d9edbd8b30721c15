// The reduced load against load-then-copy on any bytes: the first byte picks
// the scale, the rest is the file. Both must fail together or give the same
// picture; a difference aborts.
#include <cstdlib>
#include <cstring>

#include "codecs/codec_table.h"
#include "geometry/geometry.h"
#include "load/load_budget.h"
#include "load/orientation.h"
#include "model/services.h"

namespace {

float scaleOf(int32_t, int32_t, int32_t, uint64_t user)
{
    float scale = 0;
    std::memcpy(&scale, &user, sizeof scale);
    return scale;
}

} // namespace

// A budget well inside the memory limits the fuzzer runs under
// (scripts/fuzz-smoke.sh): four pictures of it may be alive at once here, and
// no load may ask for more than it, whatever the bytes declare.
constexpr uint64_t kFuzzBudget = uint64_t{128} << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lumora::setLoadBudgetBytes(kFuzzBudget);
    if (size < 1)
        return 0;
    const float scale = float(data[0] + 1) / 200.0f; // 0.005 to 1.28
    uint64_t user = 0;
    std::memcpy(&user, &scale, sizeof scale);
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    // The file's own orientation, read as an upright load reads it from a
    // JPEG's, PNG's, WebP's or TIFF's Exif: always one of the eight.
    const int32_t recorded = lumora::exifOrientation(bytes);
    if (recorded < 1 || recorded > 8)
        std::abort();
    LumLoadInfo info{}, splitInfo{};
    const auto reduced = lumora::decodeReducedBytes(bytes, scaleOf, user, info);
    // The two-part decode, which only large files take, forced on these.
    const auto split = lumora::decodeReducedBytes(bytes, scaleOf, user, splitInfo, {1, 0.0});
    const auto whole = lumora::decodeBytes(bytes);
    // The whole decode in two parts, likewise: a picture only where the
    // whole decode gives the same one.
    if (const auto parts = lumora::codecs::decodeJpegInTwoParts(bytes))
        if (!whole || whole->bitsPerPixel() != 24 || whole->byteSize() != parts->byteSize() ||
            std::memcmp(whole->pixels(), parts->pixels(), parts->byteSize()) != 0)
            std::abort();
    if (!whole) {
        // Only a file cut short, shown for what it holds and marked so.
        if ((reduced && !info.damaged) || (split && !splitInfo.damaged))
            std::abort();
        return 0;
    }
    const int32_t w = int32_t(float(whole->width()) * scale), h = int32_t(float(whole->height()) * scale);
    auto expected = w >= 1 && h >= 1 ? lumora::Picture::create(w, h, whole->bitsPerPixel()) : nullptr;
    if (!expected) {
        if (reduced || split)
            std::abort();
        return 0;
    }
    LumTransform t{};
    t.right = whole->width();
    t.bottom = whole->height();
    t.scaleX = scale;
    t.scaleY = scale;
    lumora::ProgressReporter silent(nullptr, LUM_PROGRESS_COPY, 0);
    lumora::geometricCopy(*whole, *expected, 0, t, silent);
    for (const auto* made : {reduced.get(), split.get()})
        if (!made || made->width() != w || made->height() != h ||
            std::memcmp(made->pixels(), expected->pixels(), expected->byteSize()) != 0)
            std::abort();
    // Down the routes of pictures too large to hold, under a budget just
    // short of the whole decode's: any copy made has the target's size, and
    // a PNG's (whose rows are exactly the whole decode's colours) the bytes
    // of the whole picture's colours copied.
    if (lumora::codecs::sniffPng(bytes) || lumora::codecs::sniffTiff(bytes)) {
        lumora::setLoadBudgetBytes(uint64_t(whole->width()) * uint64_t(whole->height()) * 7);
        LumLoadInfo rowsInfo{};
        const auto rows = lumora::decodeReducedBytes(bytes, scaleOf, user, rowsInfo);
        lumora::setLoadBudgetBytes(kFuzzBudget);
        if (rows && (rows->width() != w || rows->height() != h || rows->bitsPerPixel() != 24))
            std::abort();
        if (rows && lumora::codecs::sniffPng(bytes)) {
            auto wide = lumora::Picture::create(whole->width(), whole->height(), 24);
            auto widened = lumora::Picture::create(w, h, 24);
            if (!wide || !widened)
                return 0;
            for (int32_t y = 0; y < whole->height(); ++y)
                for (int32_t x = 0; x < whole->width(); ++x)
                    wide->setColorAt(x, y, whole->colorAt(x, y));
            lumora::geometricCopy(*wide, *widened, 0, t, silent);
            if (std::memcmp(rows->pixels(), widened->pixels(), widened->byteSize()) != 0)
                std::abort();
        }
    }
    // Asked for upright, with the orientation the scale byte's low bits
    // pick: a copy blended into its upright place has the bytes of the
    // copy turned afterwards; one the load left as stored, the stored ones.
    const int32_t orientation = 1 + data[0] % 8;
    LumLoadInfo turnedInfo{};
    const auto turned = lumora::decodeReducedBytes(bytes, scaleOf, user, turnedInfo, {}, orientation);
    const auto upright = turnedInfo.orientation == orientation
                             ? lumora::applyOrientation(lumora::clonePicture(*expected), orientation)
                             : lumora::clonePicture(*expected);
    if (!turned || !upright || turned->width() != upright->width() || turned->height() != upright->height() ||
        std::memcmp(turned->pixels(), upright->pixels(), upright->byteSize()) != 0)
        std::abort();
    return 0;
}
