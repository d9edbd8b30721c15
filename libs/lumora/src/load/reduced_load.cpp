// The reduced load: a picture decoded and scaled down in one pass. For a
// colour JPEG the decoder hands its rows through a small ring to a second
// thread that blends the reduced rows behind it, so the full-size picture is
// never held (no 72 MB buffer to fault in and zero for a 24-megapixel file)
// and the scaling runs beside the decode instead of after it; a large baseline
// file is decoded in two parts at once instead, each blending its own rows.
// Every other picture is decoded whole and copied, exactly as load-then-copy
// does.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "codecs/codec_table.h"
#include "codecs/raw_preview.h"
#include "geometry/geometry.h"
#include "load/load_budget.h"
#include "load/orientation.h"
#include "load/sampled_pixels.h"
#include "model/handle.h"
#include "model/services.h"
#include "operations.h"
#include "threads/kept_helpers.h"

namespace lumora {

namespace {

// Source rows the ring holds, and the rows the blender waits for beyond the
// ones it needs before it wakes: each hand-over costs a wake-up of the other
// thread, so rows go across in batches rather than as libjpeg gives them out
// (one or two at a time).
constexpr int32_t kRingRows = 128;
constexpr int32_t kBatchRows = 32;
// A watching blender wakes at no cost, so it follows the decoder closely.
constexpr int32_t kWatchedBatchRows = 8;

// Before it sleeps, a blender waiting for rows watches for them this long:
// the rows of a batch come in well within it, and waking a sleeping thread
// on another processor costs more than the watching. It only watches where
// the process has a second processor for it (on one, it would take the
// decoder's time) and for a caller at normal priority: a decode ahead's
// blender spent more processor time watching than its decoder spent
// decoding, on the processor the user's next step may want.
constexpr auto kWatchTime = std::chrono::microseconds(300);

inline void pause()
{
#if defined(__x86_64__)
    _mm_pause();
#endif
}

// The reduced picture's size for scale, as the caller's lumCreateImage would
// be asked for it.
struct Target {
    int32_t width, height;
};
Target targetOf(const Picture& full, float scale)
{
    return {int32_t(float(full.width()) * scale), int32_t(float(full.height()) * scale)};
}

LumTransform wholePicture(int32_t width, int32_t height, int32_t depth, float scale, Target target)
{
    LumTransform transform{};
    transform.right = width;
    transform.bottom = height;
    transform.depth = depth;
    transform.scaleX = scale;
    transform.scaleY = scale;
    transform.outWidth = target.width;
    transform.outHeight = target.height;
    return transform;
}

// The destination lumCreateImage would make, or null where it (or the copy's
// scale check) would fail.
std::unique_ptr<Picture> destinationFor(Target target, int32_t depth, float scale)
{
    if (target.width < 1 || target.height < 1 || !acceptableScale(scale))
        return nullptr;
    return Picture::create(target.width, target.height, depth);
}

// Load-then-copy on a picture already decoded whole.
std::unique_ptr<Picture> copyReduced(const Picture& full, float scale)
{
    const Target target = targetOf(full, scale);
    auto reduced = destinationFor(target, full.bitsPerPixel(), scale);
    if (!reduced)
        return nullptr;
    ProgressReporter silent(nullptr, LUM_PROGRESS_COPY, 0);
    geometricCopy(full, *reduced, 0,
                  wholePicture(full.width(), full.height(), full.bitsPerPixel(), scale, target), silent);
    return reduced;
}

// The decoder (the calling thread) fills the ring; the blender (a thread of
// its own) turns the rows into reduced rows as soon as the rows they read are
// in, and frees ring slots behind it. The two share the blending: a decoder
// that finds the ring full blends the next rows itself rather than wait, and
// blends what is left once the file is decoded, so a blender that falls
// behind (or shares the decoder's core) never holds the decode up.
class RingPipeline final : public codecs::JpegRowSink {
public:
    RingPipeline(const StreamedCopy& copy, int32_t height, int32_t stride)
        : copy_(copy),
          rows_(copy.gridRows()),
          height_(height),
          stride_(stride),
          ring_(ringFor(size_t(kRingRows) * size_t(stride)))
    {
    }
    ~RingPipeline()
    {
        if (ring_.size() > kKeptRingBytes)
            std::vector<uint8_t>().swap(ring_);
    }

    int32_t reserve(int32_t y, uint8_t** rows) override
    {
        std::unique_lock lock(mutex_);
        while (!stopped_ && y >= floor_ + kRingRows) {
            if (!blendNext(lock, Decoder)) {
                decoderWaiting_ = true;
                roomMade_.wait(lock);
                decoderWaiting_ = false;
            }
        }
        if (stopped_)
            return 0;
        const int32_t n = std::min({MaxRows, floor_ + kRingRows - y, height_ - y});
        for (int32_t i = 0; i < n; ++i)
            rows[i] = ring_.data() + size_t((y + i) % kRingRows) * size_t(stride_);
        return n;
    }

    void publish(int32_t count) override
    {
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            decoded_ = count;
            arrived_.store(count, std::memory_order_release);
            wake = blenderWaitsFor_ >= 0 && decoded_ > blenderWaitsFor_;
        }
        if (wake)
            rowsArrived_.notify_one();
    }

    // The decoder has finished (or failed): a blender still waiting for rows
    // gives up, and a decoder waiting for room stops.
    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            stopSeen_.store(true, std::memory_order_release);
        }
        rowsArrived_.notify_all();
        roomMade_.notify_all();
    }

    // The blender thread's loop. watch: whether it watches for rows before
    // it sleeps.
    void blend(bool watch)
    {
        std::unique_lock lock(mutex_);
        while (next_ < rows_ && !stopped_) {
            if (blendNext(lock, Blender))
                continue;
            // A batch beyond the rows needed, as far as the ring lets the
            // decoder go.
            const int32_t waitFor =
                std::min({copy_.lastSourceRow(next_) + (watch ? kWatchedBatchRows : kBatchRows),
                          copy_.firstSourceRow(next_) + kRingRows - 1, height_ - 1});
            if (watch && watchFor(lock, waitFor))
                continue;
            blenderWaitsFor_ = waitFor;
            rowsArrived_.wait(lock, [&] { return stopped_ || decoded_ > blenderWaitsFor_; });
            blenderWaitsFor_ = -1;
        }
    }

    // The decoding thread, once every row is in: the rows left.
    void finish()
    {
        std::unique_lock lock(mutex_);
        while (!stopped_ && blendNext(lock, Decoder)) {
        }
    }

    // Once both sides are done: was every reduced row made?
    bool complete()
    {
        std::lock_guard lock(mutex_);
        return !outOfMemory_ && next_ == rows_;
    }

private:
    enum Side { Blender = 0, Decoder = 1 };

    // Watches, with the lock released, for row waitFor to arrive or the
    // decoder to stop: true if either happened within the watching time.
    bool watchFor(std::unique_lock<std::mutex>& lock, int32_t waitFor)
    {
        lock.unlock();
        const auto until = std::chrono::steady_clock::now() + kWatchTime;
        bool seen = false;
        for (int32_t turn = 0; !seen; ++turn) {
            seen = arrived_.load(std::memory_order_acquire) > waitFor ||
                   stopSeen_.load(std::memory_order_acquire);
            if (!seen && turn % 64 == 63 && std::chrono::steady_clock::now() >= until)
                break;
            if (!seen)
                pause();
        }
        lock.lock();
        return seen;
    }
    static constexpr int32_t kChunkRows = 16;

    // Claims the next rows whose source rows are in and blends them with the
    // lock released; false when none are ready (or all are taken).
    bool blendNext(std::unique_lock<std::mutex>& lock, Side side)
    {
        if (next_ >= rows_ || copy_.lastSourceRow(next_) >= decoded_)
            return false;
        const int32_t r0 = next_;
        int32_t r1 = r0;
        while (r1 < rows_ && r1 - r0 < kChunkRows && copy_.lastSourceRow(r1) < decoded_)
            ++r1;
        next_ = r1;
        claimed_[side] = r0;
        lock.unlock();
        bool made = true;
        try {
            copy_.blendRows(ring_.data(), stride_, kRingRows, r0, r1);
        } catch (const std::bad_alloc&) {
            made = false;
        }
        lock.lock();
        claimed_[side] = -1;
        if (!made) {
            outOfMemory_ = true;
            stopped_ = true; // neither side may wait for rows or room that never come
            stopSeen_.store(true, std::memory_order_release);
            rowsArrived_.notify_all();
        }
        floor_ = lowestRowRead();
        if (decoderWaiting_ || !made)
            roomMade_.notify_all();
        return true;
    }

    // The lowest source row a claimed or a coming grid row reads.
    int32_t lowestRowRead() const
    {
        int32_t lowest = next_ < rows_ ? copy_.firstSourceRow(next_) : INT_MAX - kRingRows;
        for (const int32_t r : claimed_)
            if (r >= 0)
                lowest = std::min(lowest, copy_.firstSourceRow(r));
        return lowest;
    }

    // The ring stays with the loading thread for its next load: a fresh one
    // would be faulted in and zeroed by the kernel every time. Rows wider
    // than any camera's get a ring that is not kept.
    static constexpr size_t kKeptRingBytes = size_t{16} << 20;
    static std::vector<uint8_t>& ringFor(size_t bytes)
    {
        thread_local std::vector<uint8_t> kept;
        if (kept.size() < bytes)
            kept = std::vector<uint8_t>(bytes);
        return kept;
    }

    const StreamedCopy& copy_;
    const int32_t rows_, height_, stride_;
    std::vector<uint8_t>& ring_;
    std::mutex mutex_;
    std::condition_variable rowsArrived_, roomMade_;
    int32_t decoded_ = 0;               // rows 0..decoded_-1 are in the ring
    std::atomic<int32_t> arrived_{0};   // decoded_, for the watching blender
    std::atomic<bool> stopSeen_{false}; // stopped_, likewise
    int32_t next_ = 0;                  // the next grid row to claim
    int32_t claimed_[2] = {-1, -1};     // the first grid row each side is blending
    int32_t floor_ = 0;                 // the lowest source row still to be read
    int32_t blenderWaitsFor_ = -1;      // the row the waiting blender wakes for
    bool decoderWaiting_ = false;
    bool outOfMemory_ = false;
    bool stopped_ = false;
};

// One part of a picture decoded by two threads at once: a thread decodes
// the source rows its grid rows read (the rows above them only skipped, so
// their data is read but never turned into pixels) and blends its own grid
// rows as their rows come in, with no hand-over between threads at all.
class HalfPipeline final : public codecs::JpegRowSink {
public:
    // Each part has a ring of its own, both kept by the loading thread (the
    // one that makes the pipelines) for its next load.
    HalfPipeline(const StreamedCopy& copy, int32_t r0, int32_t r1, bool toTheEnd, int32_t stride, int part)
        : copy_(copy),
          next_(r0),
          end_(r1),
          stride_(stride),
          lastNeeded_(toTheEnd ? INT_MAX : copy.lastSourceRow(r1 - 1)),
          decoded_(copy.firstSourceRow(r0)),
          floor_(decoded_),
          ring_(ringFor(size_t(kRingRows) * size_t(stride), part))
    {
    }
    ~HalfPipeline()
    {
        if (ring_.size() > kKeptRingBytes)
            std::vector<uint8_t>().swap(ring_);
    }
    int32_t firstRow() const { return copy_.firstSourceRow(next_); }

    int32_t reserve(int32_t y, uint8_t** rows) override
    {
        if (failed_ || y > lastNeeded_)
            return 0;
        // Rows past the last grid row (read on to the end of the file, so
        // that a cut file is judged as the whole decode judges it) need no
        // room: they all go to one slot.
        if (next_ >= end_) {
            for (int32_t i = 0; i < MaxRows; ++i)
                rows[i] = ring_.data();
            return MaxRows;
        }
        if (floor_ + kRingRows - y < MaxRows)
            blendReady();
        const int32_t n = std::min(MaxRows, floor_ + kRingRows - y);
        if (n <= 0) {
            failed_ = true; // a grid row that reads more rows than the ring holds
            return 0;
        }
        for (int32_t i = 0; i < n; ++i)
            rows[i] = ring_.data() + size_t((y + i) % kRingRows) * size_t(stride_);
        return n;
    }

    // Rows are blended in runs: each run sets up its own row buffers and
    // blends its first source rows afresh.
    void publish(int32_t count) override
    {
        decoded_ = count;
        if (readyEnd() - next_ >= runRows_ || decoded_ > lastNeeded_)
            blendReady();
    }

    // Once the decode has ended: the grid rows whose rows came in.
    void finish() { blendReady(); }

    bool complete() const { return !failed_ && next_ == end_; }
    // Rows 0 to rowsIn() - 1 have come in.
    int32_t rowsIn() const { return decoded_; }

private:
    static constexpr int32_t kRunRows = 32;
    static constexpr size_t kKeptRingBytes = size_t{16} << 20;
    static std::vector<uint8_t>& ringFor(size_t bytes, int part)
    {
        thread_local std::vector<uint8_t> kept[2];
        if (kept[part].size() < bytes)
            kept[part] = std::vector<uint8_t>(bytes);
        return kept[part];
    }

    int32_t readyEnd() const
    {
        int32_t r = next_;
        while (r < end_ && copy_.lastSourceRow(r) < decoded_)
            ++r;
        return r;
    }
    void blendReady()
    {
        const int32_t r1 = readyEnd();
        if (r1 == next_ || failed_)
            return;
        try {
            copy_.blendRows(ring_.data(), stride_, kRingRows, next_, r1);
        } catch (const std::bad_alloc&) {
            failed_ = true;
            return;
        }
        next_ = r1;
        floor_ = next_ < end_ ? copy_.firstSourceRow(next_) : INT_MAX - kRingRows;
    }

    const StreamedCopy& copy_;
    int32_t next_;
    const int32_t end_, stride_, lastNeeded_;
    int32_t decoded_, floor_;
    std::vector<uint8_t>& ring_;
    bool failed_ = false;
    // A turned copy's runs are as long as the ring lets them be: each run's
    // rows are written out as one stretch of upright columns, and short
    // stretches touch every upright row (and its page) once per run.
    const int32_t runRows_ = copy_.turned() ? kRingRows : kRunRows;
};

enum class Streamed { Done, Failed, NotStreamed };

// The top and the bottom grid rows decoded and blended at once, the bottom
// part on a kept helper. True when every row was made; false when the file
// must go to the whole decode to be judged.
bool decodeInTwoParts(codecs::Bytes bytes, int32_t width, int32_t height, int32_t stride,
                      const StreamedCopy& copy, double share)
{
    const int32_t rows = copy.gridRows();
    const int32_t m = std::clamp(int32_t(double(rows) * share), 1, rows - 1);
    HalfPipeline parts[2] = {{copy, 0, m, false, stride, 0}, {copy, m, rows, true, stride, 1}};
    codecs::JpegRows decoded[2] = {codecs::JpegRows::Undecided, codecs::JpegRows::Undecided};
    runOnKeptHelpers(2, [&](int32_t part) {
        decoded[part] = codecs::decodeJpegRows(bytes, width, height, parts[part], parts[part].firstRow());
        parts[part].finish();
    });
    // The bottom part read every byte of the file (the top part's only
    // skipped), so its verdict is the whole decode's; anything unexpected
    // goes to the whole decode to judge.
    return decoded[0] == codecs::JpegRows::Stopped && decoded[1] == codecs::JpegRows::Decoded &&
           parts[0].complete() && parts[1].complete();
}

// A colour JPEG reduced while it decodes into reduced (already made at the
// target size, turned upright for an orientation of 2 to 8: each reduced
// row goes straight to its upright place). NotStreamed when the transform
// takes another route of the copy, or the file needs the whole decode to
// judge it.
Streamed decodeJpegReduced(codecs::Bytes bytes, int32_t width, int32_t height, float scale, Target target,
                           Picture& reduced, int32_t orientation, const ReducedLoadTuning& tuning)
{
    const auto copy = StreamedCopy::plan(width, height, wholePicture(width, height, 24, scale, target),
                                         reduced, orientation);
    if (!copy)
        return Streamed::NotStreamed;
    const int32_t stride = int32_t(strideFor(24, width));
    if (int64_t(width) * height >= tuning.splitFromPixels && copy->gridRows() >= 2 &&
        codecs::jpegIsBaseline(bytes) && codecs::secondDecoderWanted()) {
        const double share = tuning.topShare > 0
                                 ? tuning.topShare
                                 : codecs::jpegTopShare(bytes.size(), int64_t(width) * height);
        return decodeInTwoParts(bytes, width, height, stride, *copy, share) ? Streamed::Done
                                                                            : Streamed::NotStreamed;
    }
    // The blender is one of the loading thread's kept helpers: starting and
    // ending a thread for every picture costs a good part of what the blend
    // itself does. Without a helper the decoder blends every row itself.
    RingPipeline pipeline(*copy, height, stride);
    const bool watch = codecs::secondDecoderWanted();
    codecs::JpegRows decoded = codecs::JpegRows::Undecided;
    runOnKeptHelpers(2, [&](int32_t part) {
        if (part == 1) {
            pipeline.blend(watch);
            return;
        }
        decoded = codecs::decodeJpegRows(bytes, width, height, pipeline);
        if (decoded == codecs::JpegRows::Decoded)
            pipeline.finish();
        pipeline.stop();
    });
    const bool blended = decoded == codecs::JpegRows::Decoded && pipeline.complete();
    if (decoded == codecs::JpegRows::Failed)
        return Streamed::Failed;
    // Running out of memory while blending stops the decoder too; that, and a
    // damaged file the row decode cannot judge, go to the whole decode.
    return blended ? Streamed::Done : Streamed::NotStreamed;
}

float keepWhole(int32_t, int32_t, int32_t, uint64_t)
{
    return 0.0f;
}

// Whether the whole decode of a picture of this size and depth may be held:
// the picture itself, and as much again for the codec's own buffers.
bool wholeFits(int32_t width, int32_t height, int32_t depth)
{
    const uint64_t bytes = uint64_t(strideFor(depth, width)) * uint64_t(height);
    return bytes <= kMaxPixelBytes && withinBudget(uint64_t(width) * uint64_t(height), bytes * 2);
}

// A picture wanted whole that cannot be held whole comes as large as a
// quarter of what one picture may take.
float fittingScale(int32_t width, int32_t height)
{
    const double limit = double(std::min(kMaxPixelBytes, loadBudgetBytes())) / 4.0;
    return float(std::min(1.0, std::sqrt(limit / (double(width) * double(height) * 3.0))));
}

// The depth the whole decode of a PNG is budgeted at, whatever it gives:
// the decoder asks for four bytes a pixel (and as much again) before it
// knows what the rows become, so a grey picture that would fit at one byte
// a pixel but not at four is reduced rather than refused.
int32_t pngWholeDepth(codecs::Bytes)
{
    return 32;
}

// The rows a broken file did not give, grey, into the pipeline.
void greyRowsBelow(HalfPipeline& pipeline, int32_t width, int32_t height)
{
    uint8_t* rows[codecs::JpegRowSink::MaxRows];
    for (int32_t y = pipeline.rowsIn(); y < height;) {
        const int32_t n = std::min(pipeline.reserve(y, rows), height - y);
        if (n <= 0)
            return;
        for (int32_t i = 0; i < n; ++i)
            std::memset(rows[i], 0x80, size_t(width) * 3);
        y += n;
        pipeline.publish(y);
    }
}

// A picture too large to be held whole, decoded row by row into its reduced
// copy on the calling thread (turned upright as it is made): only the ring
// of rows the copy reads is held. The copy and the ring take at most half
// of the load budget, the decoder's own buffers the other half. Null when
// the file does not decode (info untouched) or the copy cannot be made
// (info filled).
template <typename DecodeRows>
std::unique_ptr<Picture> reduceRowByRow(int32_t width, int32_t height, float scale, int32_t orientation,
                                        LumLoadInfo& info, DecodeRows decodeRows)
{
    const Target target{int32_t(float(width) * scale), int32_t(float(height) * scale)};
    const uint64_t held =
        uint64_t(strideFor(24, std::max(target.width, 0))) * uint64_t(std::max(target.height, 0)) +
        uint64_t(kRingRows) * strideFor(24, width);
    auto reduced =
        withinBudget(uint64_t(width) * uint64_t(height), held * 2)
            ? destinationFor(swapsAxes(orientation) ? Target{target.height, target.width} : target, 24, scale)
            : nullptr;
    const auto copy = reduced
                          ? StreamedCopy::plan(width, height, wholePicture(width, height, 24, scale, target),
                                               *reduced, orientation)
                          : nullptr;
    if (!copy || copy->gridRows() < 1) {
        info = {width, height, 24, scale, 0, 0};
        return nullptr;
    }
    HalfPipeline pipeline(*copy, 0, copy->gridRows(), true, int32_t(strideFor(24, width)), 0);
    const codecs::JpegRows decoded = decodeRows(pipeline, *copy);
    // A file that breaks after some rows is shown for them, the rows below
    // grey, as a damaged file held whole is.
    const bool damaged = decoded == codecs::JpegRows::Failed && pipeline.rowsIn() > 0;
    if (damaged)
        greyRowsBelow(pipeline, width, height);
    pipeline.finish();
    if ((decoded != codecs::JpegRows::Decoded && !damaged) || !pipeline.complete())
        return nullptr;
    info = {width, height, 24, scale, orientation, damaged ? 1 : 0};
    return reduced;
}

} // namespace

namespace {

std::unique_ptr<Picture> decodeReducedWhole(std::span<const uint8_t> bytes, LumReductionFn reduction,
                                            uint64_t user, LumLoadInfo& info, const ReducedLoadTuning& tuning,
                                            int32_t orientation)
{
    if (!reduction)
        reduction = keepWhole;
    // A camera raw file is shown by its JPEG preview, reduced as any JPEG.
    bytes = codecs::jpegPreviewOrWhole(bytes);
    int32_t width = 0, height = 0;
    if (codecs::sniffJpeg(bytes) && codecs::jpegColourSize(bytes, width, height)) {
        // Refused before the reduced copy and the ring are made.
        if (!codecs::jpegAffordable(bytes, 0))
            return nullptr;
        float scale = reduction(width, height, 24, user);
        if (scale == 0.0f && !wholeFits(width, height, 24))
            scale = fittingScale(width, height);
        // Kept whole and stored turned: turned while it decodes, so that no
        // second picture of its size is made (and faulted in).
        if (scale == 0.0f && orientation != 1)
            if (auto upright = codecs::decodeJpegUpright(bytes, orientation)) {
                info = {width, height, 24, 0.0f, orientation, 0};
                return upright;
            }
        if (scale != 0.0f) {
            const Target target{int32_t(float(width) * scale), int32_t(float(height) * scale)};
            auto reduced = destinationFor(
                swapsAxes(orientation) ? Target{target.height, target.width} : target, 24, scale);
            if (!reduced) {
                // The copy cannot be made; the file must still decode for
                // the caller to learn its size.
                if (!codecs::decodeJpeg(bytes))
                    return nullptr;
                info = {width, height, 24, scale, 0, 0};
                return nullptr;
            }
            const Streamed streamed =
                decodeJpegReduced(bytes, width, height, scale, target, *reduced, orientation, tuning);
            if (streamed == Streamed::Failed)
                return nullptr;
            if (streamed == Streamed::Done) {
                info = {width, height, 24, scale, orientation, 0};
                return reduced;
            }
        }
    }
    bool interlaced = false;
    if (codecs::pngRowsSize(bytes, width, height, &interlaced) &&
        !wholeFits(width, height, pngWholeDepth(bytes))) {
        float scale = reduction(width, height, 24, user);
        // An interlaced file's gathered pixels are four times its copy:
        // wanted whole, it comes at half the size, holding what a plain
        // file's copy holds.
        if (scale == 0.0f)
            scale = fittingScale(width, height) * (interlaced ? 0.5f : 1.0f);
        return reduceRowByRow(width, height, scale, orientation, info,
                              [&](codecs::JpegRowSink& sink, const StreamedCopy& copy) {
                                  return interlaced
                                             ? decodeInterlacedPngRows(bytes, width, height, copy, sink)
                                             : codecs::decodePngRows(bytes, sink);
                              });
    }
    int32_t tiffDepth = 0;
    if (codecs::tiffRowsSize(bytes, width, height, tiffDepth) && !wholeFits(width, height, tiffDepth)) {
        float scale = reduction(width, height, 24, user);
        if (scale == 0.0f)
            scale = fittingScale(width, height);
        return reduceRowByRow(width, height, scale, orientation, info,
                              [&](codecs::JpegRowSink& sink, const StreamedCopy&) {
                                  return codecs::decodeTiffRows(bytes, sink);
                              });
    }
    auto full = codecs::decode(bytes);
    if (!full)
        return nullptr;
    info = {full->width(), full->height(), full->bitsPerPixel(), 0.0f, 0, 0};
    const float scale = reduction(full->width(), full->height(), full->bitsPerPixel(), user);
    if (scale == 0.0f)
        return full;
    info.scale = scale;
    return copyReduced(*full, scale);
}

} // namespace

std::unique_ptr<Picture> decodeReducedBytes(std::span<const uint8_t> bytes, LumReductionFn reduction,
                                            uint64_t user, LumLoadInfo& info, const ReducedLoadTuning& tuning,
                                            int32_t orientation)
{
    auto picture = decodeReducedWhole(bytes, reduction, user, info, tuning, orientation);
    if (picture || info.width > 0)
        return picture;
    // A file cut short (or broken part way) is shown for the rows it holds,
    // marked damaged; the whole load still refuses it.
    auto cut = codecs::sniffJpeg(bytes)   ? codecs::decodeJpegCut(bytes)
               : codecs::sniffPng(bytes)  ? codecs::decodePngCut(bytes)
               : codecs::sniffGif(bytes)  ? codecs::decodeGifCut(bytes)
               : codecs::sniffTiff(bytes) ? codecs::decodeTiffCut(bytes)
                                          : nullptr;
    if (!cut)
        return nullptr;
    info = {cut->width(), cut->height(), cut->bitsPerPixel(), 0.0f, 0, 1};
    const float scale =
        (reduction ? reduction : keepWhole)(cut->width(), cut->height(), cut->bitsPerPixel(), user);
    if (scale == 0.0f)
        return cut;
    info.scale = scale;
    return copyReduced(*cut, scale);
}

LumHandle* loadReducedImage(uint32_t flags, const char* path, LumReductionFn reduction, uint64_t user,
                            LumLoadInfo* info)
{
    if (!path || !*path)
        return nullptr;
    const auto bytes = readWholeFile(path);
    if (!bytes)
        return nullptr;
    const int32_t orientation = (flags & LUM_FLAG_UPRIGHT) ? exifOrientation(*bytes) : 1;
    // The reduction is asked with the size as stored, before any turn: the
    // factor is then the same whether the picture is shown upright or not,
    // as it is for the user's own quarter turns, and a portrait's copy has
    // no more pixels than the same photo shown on its side.
    LumLoadInfo loaded{};
    auto picture = decodeReducedBytes(*bytes, reduction, user, loaded, {}, orientation);
    // The reduced copy is turned, never the picture at full size (a JPEG
    // kept whole came turned from its decode).
    if (loaded.orientation != orientation)
        picture = applyOrientation(std::move(picture), orientation);
    if (loaded.width > 0) {
        loaded.orientation = orientation;
        if (swapsAxes(orientation))
            std::swap(loaded.width, loaded.height);
    }
    if (info)
        *info = picture || loaded.width > 0 ? loaded : LumLoadInfo{};
    LumHandle* handle = makeHandle(flags, std::move(picture));
    if (handle && handle->undo)
        recordState(*handle, UndoAction::Load); // the handle is returned whatever the recording gives
    return handle;
}

} // namespace lumora
