/*
 * Shares the parts of a job between the calling thread and threads it keeps between calls. The
 * caller hands out parts from 1 up, runs part 0 and those without a helper itself, then waits. The
 * job is passed by pointer, which stays valid because the call does not return before the started
 * parts have ended. Each calling thread has helpers of its own.
 */
#include "kept_helpers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sched.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace lumora {

namespace {

// The caller, done with its own part, watches this long for the helpers to
// finish before it sleeps: their parts end at about the same time as its
// own, and being woken costs more than watching.
constexpr auto kWatchTime = std::chrono::microseconds(200);

class Helper {
public:
    Helper() : thread_([this] { run(); }) {}
    ~Helper()
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        jobArrived_.notify_one();
        thread_.join();
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    // Call only when the previous job is done, since job_, part_ and done_ describe a single job.
    void start(const std::function<void(int32_t)>* job, int32_t part)
    {
        {
            std::lock_guard lock(mutex_);
            job_ = job;
            part_ = part;
            done_.store(false, std::memory_order_relaxed);
        }
        jobArrived_.notify_one();
    }

    bool done() const { return done_.load(std::memory_order_acquire); }

    void waitDone()
    {
        std::unique_lock lock(mutex_);
        jobDone_.wait(lock, [&] { return done_.load(std::memory_order_relaxed); });
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            jobArrived_.wait(lock, [&] { return quit_ || job_; });
            if (quit_)
                return;
            const std::function<void(int32_t)>* job = std::exchange(job_, nullptr);
            const int32_t part = part_;
            lock.unlock();
            (*job)(part);
            lock.lock();
            // The release pairs with the acquire in done(), so a caller that sees true also sees
            // what the job wrote.
            done_.store(true, std::memory_order_release);
            jobDone_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable jobArrived_, jobDone_;
    const std::function<void(int32_t)>* job_ = nullptr;
    int32_t part_ = 0;
    bool quit_ = false;
    std::atomic<bool> done_{true};
    std::thread thread_; // last: it starts once the rest is in place
};

// The calling thread's helpers, as many as it has asked for so far.
std::vector<std::unique_ptr<Helper>>& keptHelpers()
{
    // Held by pointer so that a Helper keeps its address when the vector grows; its thread uses
    // that address as this.
    thread_local std::vector<std::unique_ptr<Helper>> kept;
    return kept;
}

} // namespace

int64_t usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    // hardware_concurrency may return 0 when the number is unknown, hence the lower bound.
    return std::max<int64_t>(1, std::thread::hardware_concurrency());
}

void runOnKeptHelpers(int32_t count, const std::function<void(int32_t)>& job)
{
    auto& helpers = keptHelpers();
    int32_t started = 1;
    for (; started < count; ++started) {
        if (size_t(started - 1) == helpers.size()) {
            try {
                helpers.push_back(std::make_unique<Helper>());
            } catch (const std::system_error&) {
                break;
            }
        }
        helpers[size_t(started - 1)]->start(&job, started);
    }
    job(0);
    // With count 4 and only one helper to be had, started is 2: the helper has part 1 and the
    // caller runs 0, 2 and 3.
    for (int32_t part = started; part < count; ++part)
        job(part);
    const auto until = std::chrono::steady_clock::now() + kWatchTime;
    for (int32_t i = 0; i + 1 < started; ++i) {
        Helper& helper = *helpers[size_t(i)];
        for (int32_t turn = 0; !helper.done(); ++turn) {
            // The clock is read once in 64 turns to keep the watch cheap; the time limit is shared
            // by all helpers, not renewed for each.
            if (turn % 64 == 63 && std::chrono::steady_clock::now() >= until)
                break;
#if defined(__x86_64__)
            _mm_pause();
#endif
        }
        helper.waitDone();
    }
}

} // namespace lumora
