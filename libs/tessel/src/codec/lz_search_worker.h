// A second thread for the dictionary search: it runs one tree set over the
// block it is given while the calling thread runs the other set and writes
// the previous block's tokens.
#ifndef TESSEL_CODEC_LZ_SEARCH_WORKER_H
#define TESSEL_CODEC_LZ_SEARCH_WORKER_H

#include "lz_match_finder.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace tessel::codec {

class LzSearchWorker {
public:
    // Starts the thread; throws std::system_error when it cannot be had.
    explicit LzSearchWorker(LzTreeSet& trees) : trees_(trees), thread_([this] { serve(); }) {}

    ~LzSearchWorker()
    {
        stop_.store(true, std::memory_order_relaxed);
        post(requested_, requested_.load(std::memory_order_relaxed) + 1);
        thread_.join();
    }

    LzSearchWorker(const LzSearchWorker&) = delete;
    LzSearchWorker& operator=(const LzSearchWorker&) = delete;

    // Hands over the block [from, to); the caller leaves the history and
    // matches alone until wait() returns.
    void search(int64_t from, int64_t to, LzMatch* matches)
    {
        from_ = from;
        to_ = to;
        matches_ = matches;
        post(requested_, requested_.load(std::memory_order_relaxed) + 1);
    }

    void wait() { awaitAtLeast(done_, requested_.load(std::memory_order_relaxed)); }

private:
    static void post(std::atomic<uint64_t>& counter, uint64_t value)
    {
        counter.store(value, std::memory_order_release);
        counter.notify_one();
    }

    // The two threads finish a block at nearly the same time, so a short spin
    // usually saves the sleep and the wake-up; a long wait sleeps.
    static void awaitAtLeast(const std::atomic<uint64_t>& counter, uint64_t value)
    {
        for (int spin = 0; spin < (1 << 14); ++spin) {
            if (counter.load(std::memory_order_acquire) >= value) {
                return;
            }
            __builtin_ia32_pause();
        }
        for (uint64_t seen = counter.load(std::memory_order_acquire); seen < value;
             seen = counter.load(std::memory_order_acquire)) {
            counter.wait(seen, std::memory_order_acquire);
        }
    }

    void serve()
    {
        for (uint64_t block = 1;; ++block) {
            awaitAtLeast(requested_, block);
            if (stop_.load(std::memory_order_relaxed)) {
                return;
            }
            trees_.run(from_, to_, matches_);
            post(done_, block);
        }
    }

    LzTreeSet& trees_;
    int64_t from_ = 0;
    int64_t to_ = 0;
    LzMatch* matches_ = nullptr;
    std::atomic<uint64_t> requested_{0};
    std::atomic<uint64_t> done_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace tessel::codec

#endif
