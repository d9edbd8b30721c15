#include "preloader.h"

#include "display_geometry.h"
#include "picture_source.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace pelora::viewer {

std::optional<FileStamp> FileStamp::of(const QString& path)
{
    struct stat info {};
    // stat follows symbolic links, so the stamp describes the target; directories and other
    // special files get no stamp and so are never decoded ahead.
    if (::stat(path.toUtf8().constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    FileStamp stamp;
    stamp.device = static_cast<uint64_t>(info.st_dev);
    stamp.inode = static_cast<uint64_t>(info.st_ino);
    stamp.size = static_cast<int64_t>(info.st_size);
    stamp.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

size_t pictureBytes(int width, int height, int depth)
{
    if (width <= 0 || height <= 0 || depth <= 0)
        return 0;
    // Rounds the row up to whole 32-bit words: 37 pixels at 24 bits are 888 bits, or 111 bytes,
    // and take 112. Widening to size_t first keeps the product from overflowing int.
    const size_t rowBytes = ((static_cast<size_t>(width) * static_cast<size_t>(depth) + 31) / 32) * 4;
    return rowBytes * static_cast<size_t>(height);
}

ScaledCopy scaledCopy(const LumoraEntries& lum, uint64_t window, LumHandle* full, int w, int h, int depth,
                      float scale)
{
    ScaledCopy copy;
    copy.width = static_cast<int>(static_cast<float>(w) * scale);
    copy.height = static_cast<int>(static_cast<float>(h) * scale);
    if (copy.width <= 0 && copy.height <= 0)
        return copy;
    LumoraPicture made = ownPicture(lum, lum.lumCreateImage(0, copy.width, copy.height, depth, 0));
    if (made == nullptr)
        return copy;
    LumTransform transform = wholePictureTransform(w, h, depth, scale);
    transform.outWidth = copy.width;
    transform.outHeight = copy.height;
    if (lum.lumCopy(window, 0, &transform, full, made.get(), nullptr) >= 0)
        copy.image = made.release();
    return copy;
}

namespace {

// The decode-ahead worker's nice value.
constexpr int WorkerNice = 10;

// The library reads a scale of 0 as "keep the picture whole"; a factor of 0
// (a frame not sized yet) must instead give no copy at all, as an empty
// target does, which a negative scale gives.
float asLibraryScale(float factor)
{
    return factor > 0.0f ? factor : -1.0f;
}

float geometryReduction(int32_t w, int32_t h, int32_t, uint64_t user)
{
    // user carries the address of the caller's PreloadGeometry, which must stay alive until the
    // load returns. No factor means the picture stays whole, hence the plain 0 that asLibraryScale
    // would turn into -1.
    const auto& g = *reinterpret_cast<const PreloadGeometry*>(static_cast<uintptr_t>(user));
    const std::optional<float> factor =
        reductionFactor(g.zoomPercent, w, h, g.workRight, g.workBottom, g.clientWidth, g.clientHeight);
    return factor ? asLibraryScale(*factor) : 0.0f;
}

float chosenReduction(int32_t, int32_t, int32_t, uint64_t user)
{
    return asLibraryScale(*reinterpret_cast<const float*>(static_cast<uintptr_t>(user)));
}

LoadOutcome reducedLoad(const LumoraEntries& lum, const QString& path, LumReductionFn reduction,
                        const void* rule, bool upright)
{
    LumLoadInfo info{};
    LoadOutcome outcome;
    LumHandle* image =
        lum.lumLoadReducedImage(loadFlags(upright), path.toUtf8().constData(), reduction,
                                static_cast<uint64_t>(reinterpret_cast<uintptr_t>(rule)), &info);
    outcome.decoded = info.width > 0;
    PreparedPicture& prepared = outcome.picture;
    prepared.image = image;
    prepared.fileWidth = info.width;
    prepared.fileHeight = info.height;
    prepared.depth = info.bitsPerPixel;
    prepared.damaged = info.damaged != 0;
    prepared.orientation = info.orientation > 0 ? info.orientation : 1;
    if (info.scale == 0.0f) {
        prepared.loadedWidth = info.width;
        prepared.loadedHeight = info.height;
        return outcome;
    }
    prepared.loadScale = info.scale;
    prepared.reductionPercent = static_cast<int>(info.scale * 100.0f);
    if (image != nullptr)
        lum.lumGetImageData(image, &prepared.loadedWidth, &prepared.loadedHeight, nullptr);
    return outcome;
}

} // namespace

uint32_t loadFlags(bool upright)
{
    return upright ? LUM_FLAG_UPRIGHT : 0u;
}

LoadOutcome loadForGeometry(const LumoraEntries& lum, const QString& path, const PreloadGeometry& geometry)
{
    return reducedLoad(lum, path, geometryReduction, &geometry, geometry.upright);
}

LoadOutcome loadAtScale(const LumoraEntries& lum, const QString& path, float scale, bool upright)
{
    return reducedLoad(lum, path, chosenReduction, &scale, upright);
}

std::optional<PreparedPicture> preparePicture(const LumoraEntries& lum, const QString& path,
                                              const PreloadGeometry& geometry)
{
    const LoadOutcome outcome = loadForGeometry(lum, path, geometry);
    if (outcome.picture.image == nullptr)
        return std::nullopt;
    return outcome.picture;
}

CStartDecode::CStartDecode(const LumoraEntries& lum, const QString& path,
                           std::optional<PreloadGeometry> expected)
    : lum_(lum), path_(path), expected_(expected), stamp_(FileStamp::of(path))
{
    // image_ and prepared_ are written by the thread alone until a take or
    // the destructor has joined it.
    if (!stamp_)
        return;
    thread_ = std::thread([this] {
        if (expected_)
            prepared_ = CPictureSource(lum_).decode(path_, *expected_).picture;
        else
            decodeWhole();
    });
}

CStartDecode::~CStartDecode()
{
    if (thread_.joinable())
        thread_.join();
    destroyPicture(lum_, prepared_.image);
}

bool CStartDecode::finish(const QString& path)
{
    if (path != path_)
        return false;
    if (thread_.joinable())
        thread_.join();
    if (FileStamp::of(path_) == stamp_)
        return true;
    image_.reset();
    destroyPicture(lum_, prepared_.image);
    return false;
}

void CStartDecode::decodeWhole()
{
    // The settings are not read yet: upright, as they have it unless the
    // user turned it off (take() then refuses this decode). Through the
    // reduced load kept whole, which tells the orientation applied: the
    // window reduces the picture on its stored size. A picture too large to
    // hold, or damaged, comes from the window's own load instead, which
    // shows it as such.
    LumLoadInfo info{};
    LumoraPicture image = ownPicture(
        lum_, lum_.lumLoadReducedImage(loadFlags(true), path_.toUtf8().constData(), nullptr, 0, &info));
    if (image == nullptr || info.scale != 0.0f || info.damaged != 0)
        return;
    image_ = std::move(image);
    orientation_ = info.orientation > 0 ? info.orientation : 1;
}

StartPicture CStartDecode::take(const QString& path, bool upright)
{
    if (!finish(path))
        return {};
    LumoraPicture image = std::move(image_);
    if (!upright)
        return {};
    return {image.release(), orientation_};
}

std::optional<PreparedPicture> CStartDecode::takePrepared(const QString& path,
                                                          const PreloadGeometry& geometry)
{
    if (expected_ != geometry || !finish(path) || prepared_.image == nullptr)
        return std::nullopt;
    return std::exchange(prepared_, PreparedPicture{});
}

size_t CPreloader::defaultByteBudget()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return size_t{256} << 20; // an unknown machine: a modest fixed budget
    return static_cast<size_t>(pages) * static_cast<size_t>(pageSize) / 4;
}

CPreloader::CPreloader(const LumoraEntries& lum, const CPictureSource& source, Threading threading,
                       size_t byteBudget, int maxPictures)
    : lum_(lum),
      source_(source),
      threading_(threading),
      byteBudget_(byteBudget),
      maxPictures_(std::max(maxPictures, 0))
{
    if (threading_ == Threading::Worker)
        worker_ = std::thread([this] { workerLoop(); });
}

CPreloader::~CPreloader()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    workAvailable_.notify_all();
    if (worker_.joinable())
        worker_.join();
    std::vector<LumoraPicture> garbage;
    destroyAll(garbage);
}

void CPreloader::destroyAll(std::vector<LumoraPicture>& handles)
{
    std::lock_guard lock(mutex_);
    for (Held& held : held_)
        handles.push_back(ownPicture(lum_, held.picture.image));
    held_.clear();
}

// Reads wanted_ and geometry_, so the caller must hold mutex_.
bool CPreloader::wanted(const QString& path, const PreloadGeometry& geometry) const
{
    return geometry == geometry_ && std::find(wanted_.begin(), wanted_.end(), path) != wanted_.end();
}

void CPreloader::dropUnwanted(std::vector<LumoraPicture>& garbage)
{
    auto gone = std::remove_if(held_.begin(), held_.end(), [&](const Held& held) {
        if (wanted(held.path, held.geometry))
            return false;
        garbage.push_back(ownPicture(lum_, held.picture.image));
        return true;
    });
    held_.erase(gone, held_.end());
}

void CPreloader::want(const std::vector<QString>& paths, const PreloadGeometry& geometry)
{
    // Freed when the call returns, outside the lock: the worker need not
    // wait for it.
    std::vector<LumoraPicture> garbage;
    {
        std::lock_guard lock(mutex_);
        wanted_.clear();
        for (const QString& path : paths) {
            if (static_cast<int>(wanted_.size()) >= maxPictures_)
                break;
            if (std::find(wanted_.begin(), wanted_.end(), path) == wanted_.end())
                wanted_.push_back(path);
        }
        geometry_ = geometry;
        dropUnwanted(garbage);
        // A new request outranks whatever was queued: the queue is rebuilt in
        // the new order, leaving out what is held or being decoded already.
        queue_.clear();
        for (const QString& path : wanted_) {
            const auto same = [&](const auto& item) {
                return item.path == path && item.geometry == geometry;
            };
            if (std::any_of(held_.begin(), held_.end(), same) ||
                std::any_of(running_.begin(), running_.end(), same))
                continue;
            queue_.push_back(Job{path, geometry});
        }
    }
    workAvailable_.notify_all();
}

std::optional<PreparedPicture> CPreloader::take(const QString& path, const PreloadGeometry& geometry)
{
    std::optional<Held> found;
    {
        std::unique_lock lock(mutex_);
        const auto same = [&](const auto& item) { return item.path == path && item.geometry == geometry; };
        // The caller decodes a queued picture itself: the worker would only
        // start it later.
        queue_.erase(std::remove_if(queue_.begin(), queue_.end(), same), queue_.end());
        jobFinished_.wait(lock, [&] { return std::none_of(running_.begin(), running_.end(), same); });
        auto it = std::find_if(held_.begin(), held_.end(), same);
        if (it == held_.end())
            return std::nullopt;
        found = std::move(*it);
        held_.erase(it);
    }
    // Served only while the file is still the one decoded.
    const std::optional<FileStamp> now = FileStamp::of(path);
    if (!now || !(*now == found->stamp)) {
        destroyPicture(lum_, found->picture.image);
        return std::nullopt;
    }
    return found->picture;
}

void CPreloader::runJob(std::unique_lock<std::mutex>& lock, const Job& job)
{
    running_.push_back(job);
    lock.unlock();
    // Stamped before the decode: a file rewritten while it is read gets a
    // newer time and is never served.
    const std::optional<FileStamp> stamp = FileStamp::of(job.path);
    std::optional<PreparedPicture> prepared;
    if (stamp) {
        const LoadOutcome made = source_.decode(job.path, job.geometry);
        if (made.picture.image != nullptr)
            prepared = made.picture;
    }
    lock.lock();
    running_.erase(std::find_if(running_.begin(), running_.end(), [&](const Job& item) {
        return item.path == job.path && item.geometry == job.geometry;
    }));
    LumoraPicture unused;
    if (prepared) {
        const size_t bytes = pictureBytes(prepared->loadedWidth, prepared->loadedHeight, prepared->depth);
        size_t heldBytes = 0;
        for (const Held& held : held_)
            heldBytes += held.bytes;
        if (!stopping_ && wanted(job.path, job.geometry) && heldBytes + bytes <= byteBudget_)
            held_.push_back(Held{job.path, job.geometry, *stamp, *prepared, bytes});
        else
            unused = ownPicture(lum_, prepared->image);
    }
    jobFinished_.notify_all();
    if (unused != nullptr) {
        lock.unlock();
        unused.reset();
        lock.lock();
    }
}

void CPreloader::workerLoop()
{
    // Below the user-interface thread: the neighbours decode while the step
    // that asked for them still paints, and that paint comes first. The
    // library's helper threads for the decode inherit the value. Not idle
    // priority: take() may wait for a decode that is running.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), WorkerNice);
    std::unique_lock lock(mutex_);
    for (;;) {
        workAvailable_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        // Copied, because want() may clear the queue while runJob has the mutex released.
        const Job job = queue_.front();
        queue_.pop_front();
        runJob(lock, job);
    }
}

bool CPreloader::runOne()
{
    std::unique_lock lock(mutex_);
    if (threading_ != Threading::Manual || queue_.empty())
        return false;
    const Job job = queue_.front();
    queue_.pop_front();
    runJob(lock, job);
    // Also true when the decode failed or its result was discarded. Each call removes one job, so
    // a loop on runOne() comes to an end.
    return true;
}

void CPreloader::waitIdle()
{
    std::unique_lock lock(mutex_);
    // In manual mode nothing would empty the queue during the wait, so it returns at once.
    if (threading_ != Threading::Worker)
        return;
    jobFinished_.wait(lock, [&] { return stopping_ || (queue_.empty() && running_.empty()); });
}

int CPreloader::heldCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(held_.size());
}

size_t CPreloader::heldBytes() const
{
    std::lock_guard lock(mutex_);
    size_t bytes = 0;
    for (const Held& held : held_)
        bytes += held.bytes;
    return bytes;
}

bool CPreloader::holds(const QString& path) const
{
    std::lock_guard lock(mutex_);
    // The path is enough: want() frees pictures of any other geometry and runJob files none, so
    // all held pictures share one.
    return std::any_of(held_.begin(), held_.end(), [&](const Held& held) { return held.path == path; });
}

} // namespace pelora::viewer
