// The progress protocol of every pixel-walking operation: one report when the
// work starts, one whenever the count of finished items reaches a multiple of
// the step (about 50 in all), one when it is done. Without a callback (or with
// a null function) nothing is reported and the reporter costs a branch.
#pragma once

#include <cstdint>

#include "lumora.h"

namespace lumora {

class ProgressReporter {
public:
    // items: the operation's work count n. extraStepInTotal: announce n + step
    // as the total (the contrast operation does).
    ProgressReporter(const LumCallback* callback, int32_t kind, int64_t items, bool extraStepInTotal = false)
    {
        if (!callback || !callback->function.progress)
            return;
        function_ = callback->function.progress;
        const int64_t reports = items / 612500 + 2;
        step_ = reports < 51 ? items / reports : items / 50;
        // A work count smaller than the count of reports gives a step of 0;
        // reporting after every item is the natural reading of it.
        if (step_ < 1)
            step_ = 1;
        report_.kind = kind;
        report_.total = int32_t(extraStepInTotal ? items + step_ : items);
        report_.current = 0;
        report_.user = callback->user;
        function_(&report_);
    }

    bool active() const { return function_ != nullptr; }

    // One work item done.
    void advance()
    {
        if (!function_)
            return;
        ++done_;
        if (done_ % step_ == 0)
            emit(done_);
    }

    // count work items done at once; reports exactly as count calls of advance().
    void advanceBy(int64_t count)
    {
        if (!function_ || count <= 0)
            return;
        const int64_t end = done_ + count;
        for (int64_t next = (done_ / step_ + 1) * step_; next <= end; next += step_)
            emit(next);
        done_ = end;
    }

    // The work is done: the last report shows current == total.
    void finish()
    {
        if (!function_)
            return;
        report_.current = report_.total;
        function_(&report_);
        function_ = nullptr;
    }

private:
    void emit(int64_t current)
    {
        report_.current = int32_t(current);
        function_(&report_);
    }

    LumProgressFn function_ = nullptr;
    LumProgress report_{};
    int64_t step_ = 1;
    int64_t done_ = 0;
};

} // namespace lumora
