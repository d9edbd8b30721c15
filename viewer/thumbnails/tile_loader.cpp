/*
 * Runs a pool of threads that turn file rows into tiles, all sharing one state behind a mutex. The
 * GUI side fills a queue of wanted rows; a worker sleeps until nextJob hands it a row, makes the
 * tile with the lock released and appends the result to a batch. A queued call then has the
 * receiver's thread collect the batch through takeFinished. A generation number ties a result to
 * the request state it was made under, so late ones are discarded.
 */
#include "tile_loader.h"

#include <QMetaObject>

#include <algorithm>

#include <sched.h>

namespace pelora::viewer {

CTileLoader::CTileLoader(CTileMaker maker, int workers, QObject* receiver, std::function<void()> delivered)
    : maker_(maker), receiver_(receiver), delivered_(std::move(delivered))
{
    // One thread starts even when workers is 0 or negative. Starting them in the body means every
    // member that run() uses is already built.
    for (int i = 0; i < std::max(1, workers); ++i)
        workers_.emplace_back([this] { run(); });
}

CTileLoader::~CTileLoader()
{
    {
        // Set under the lock, so a worker cannot test the flag, miss the change and then sleep
        // through the notify.
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

int CTileLoader::defaultWorkerCount()
{
    // The processors this process may run on (taskset and cgroups narrow
    // them), not the machine's.
    cpu_set_t set;
    CPU_ZERO(&set);
    // 1 usable processor gives 2 workers, 3 give 3 and 16 give 4; a failed query counts as 2.
    const int usable = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 2;
    return std::clamp(usable, 2, 4);
}

void CTileLoader::setFiles(const QStringList& absolutePaths, ThumbnailSize size)
{
    std::lock_guard<std::mutex> guard(lock_);
    ++generation_;
    paths_ = absolutePaths;
    size_ = size;
    filled_.assign(static_cast<size_t>(paths_.size()), 0);
    wanted_.clear();
    fillCursor_ = 0;
    finished_.clear();
    paused_ = false;
    wake_.notify_all();
}

void CTileLoader::addFiles(const QStringList& absolutePaths)
{
    std::lock_guard<std::mutex> guard(lock_);
    paths_ += absolutePaths;
    filled_.resize(static_cast<size_t>(paths_.size()), 0);
    wake_.notify_all();
}

void CTileLoader::want(const QList<int>& rows)
{
    std::lock_guard<std::mutex> guard(lock_);
    wanted_.clear();
    for (int row : rows) {
        if (wanted_.size() >= RequestLimit)
            break;
        if (row >= 0 && row < paths_.size())
            wanted_.push_back(row);
    }
    // Even an empty request ends a pause, which lets the background fill go on as well.
    paused_ = false;
    wake_.notify_all();
}

void CTileLoader::setBackgroundFill(bool on)
{
    std::lock_guard<std::mutex> guard(lock_);
    fill_ = on;
    wake_.notify_all();
}

void CTileLoader::pause()
{
    std::unique_lock<std::mutex> guard(lock_);
    ++generation_;
    paused_ = true;
    wanted_.clear();
    finished_.clear();
    // The wait releases the lock so that busy workers can finish; their results no longer match
    // the generation and are dropped.
    idle_.wait(guard, [this] { return busy_ == 0; });
}

std::vector<FinishedTile> CTileLoader::takeFinished()
{
    std::lock_guard<std::mutex> guard(lock_);
    deliveryPosted_ = false;
    return std::exchange(finished_, {});
}

void CTileLoader::waitIdle()
{
    std::unique_lock<std::mutex> guard(lock_);
    idle_.wait(guard, [this] {
        if (busy_ != 0)
            return false;
        if (paused_)
            return true;
        const bool fillLeft =
            fill_ &&
            std::find(filled_.begin() + static_cast<std::ptrdiff_t>(std::min(fillCursor_, filled_.size())),
                      filled_.end(), 0) != filled_.end();
        return wanted_.empty() && !fillLeft;
    });
}

// Under the lock: the next row to make, the asked-for ones first.
bool CTileLoader::nextJob(int& row, QString& path, ThumbnailSize& size, uint64_t& generation, bool& asked)
{
    if (paused_)
        return false;
    asked = !wanted_.empty();
    if (asked) {
        row = wanted_.front();
        wanted_.pop_front();
    } else if (fill_) {
        while (fillCursor_ < filled_.size() && filled_[fillCursor_] != 0)
            ++fillCursor_;
        if (fillCursor_ >= filled_.size())
            return false;
        row = static_cast<int>(fillCursor_++);
    } else {
        return false;
    }
    // Only the fill skips marked rows: a row it has taken can still be asked for, and is then made
    // again with its image.
    filled_[static_cast<size_t>(row)] = 1;
    path = paths_[row];
    size = size_;
    generation = generation_;
    return true;
}

void CTileLoader::run()
{
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        int row = 0;
        QString path;
        ThumbnailSize size = ThumbnailSize::Normal;
        uint64_t generation = 0;
        bool asked = false;
        // The predicate itself claims the job, so testing it changes state; stopping_ is tested
        // first so that no row is taken at shutdown.
        wake_.wait(guard, [&] { return stopping_ || nextJob(row, path, size, generation, asked); });
        if (stopping_)
            return;
        ++busy_;
        guard.unlock();
        TileResult result = maker_.make(path, size, asked);
        guard.lock();
        --busy_;
        if (generation == generation_) {
            finished_.push_back({row, std::move(result)});
            // One call is queued at a time: five tiles finished before takeFinished runs share a
            // single delivery.
            if (!deliveryPosted_ && receiver_ != nullptr) {
                deliveryPosted_ = true;
                QMetaObject::invokeMethod(
                    receiver_.data(), [this] { delivered_(); }, Qt::QueuedConnection);
            }
        }
        idle_.notify_all();
    }
}

} // namespace pelora::viewer
