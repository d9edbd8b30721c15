// The library's one engine: options, the sampler, the stroke workspace, the
// fits and the current result record. Every export is a call on it. All of
// it is allocated with the object, so sampling and analysis never allocate.
#pragma once

#include <array>
#include <memory>

#include "classification.h"
#include "corvel.h"
#include "differentiation.h"
#include "equations.h"
#include "least_squares.h"
#include "mouse_tracks.h"
#include "progress_file.h"
#include "stroke_host.h"
#include "stroke_preparation.h"

namespace corvel {

class CCorvelApp {
public:
    explicit CCorvelApp(StrokeHost& host);
    CCorvelApp(const CCorvelApp&) = delete;
    CCorvelApp& operator=(const CCorvelApp&) = delete;

    int32_t initialize(const CorInitialization* init);
    int32_t start(uint64_t window, const CorTrackArea* area);
    int32_t stop(uint64_t window);
    void getResult(CorResult* result) const;
    void getSamplingPosition(int32_t index, CorSamplingPosition* position) const;
    double differentiate(const CorDerivativeRequest* request);

    bool busy() const { return busy_; }
    int32_t period() const { return tracks_.period(); }
    const StrokeOptions& options() const { return options_; }
    int32_t selectedStencil() const { return differentiation_.points(); }
    // The trace file of the last analysed stroke ("COR" when none was made).
    const CProgressFile* trace() const { return trace_.get(); }

private:
    static void onTick(void* context);

    StrokeHost& host_;
    CDifferentiation differentiation_;
    CSimultaneousEquations chordSolver_; // unused: chords are told apart without a solve
    CLeastSquaresMethod fit_;
    CMouseTracks tracks_;
    uint32_t timerId_ = 0;
    std::unique_ptr<CProgressFile> trace_;
    CorResult result_{};
    StrokeWorkspace workspace_;
    bool busy_ = false;
    StrokeOptions options_;
    bool tracing_ = false;
    bool liveRedraw_ = false;
};

} // namespace corvel
