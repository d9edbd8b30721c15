/*
 * Holds the one stroke that can run at a time and carries it from start to result. start arms a
 * host timer whose ticks reach the sample buffer through onTick; stop ends the timer and, if it
 * was still running, has the buffered samples analysed into the result record that the two getters
 * read. busy_ refuses a second start until stop, and a stop without a successful start. One
 * differentiator serves both curve classification and differentiate, so a stencil chosen by a
 * request also affects later strokes.
 */
#include "corvel_app.h"

#include "analysis.h"
#include "result_order.h"
#include "tolerant_analysis.h"

namespace corvel {

CCorvelApp::CCorvelApp(StrokeHost& host) : host_(host)
{
    differentiation_.select(3);
}

int32_t CCorvelApp::initialize(const CorInitialization* init)
{
    if (!init)
        return COR_ERROR;
    const uint32_t flags = static_cast<uint32_t>(init->flags);
    const int32_t lineMode = static_cast<int32_t>(flags & COR_FLAG_LINE_MODE_MASK);
    // Checked before the first assignment, so a rejected call leaves the settings as they were.
    if (lineMode > 3)
        return COR_ERROR;

    options_.lineMode = lineMode;
    // Mode 1 keeps only 30-60 degree slants, so nearly flat strokes must be
    // caught as straight; modes 2 and 3 classify flat strokes by steepness.
    if (lineMode == 1)
        options_.straightDetection = true;
    else if (lineMode >= 2)
        options_.straightDetection = false;
    else
        options_.straightDetection = (flags & COR_FLAG_STRAIGHT) != 0;
    options_.circleStartDirection = (flags & COR_FLAG_CIRCLE_START) != 0;
    options_.tolerant = (flags & COR_FLAG_TOLERANT) != 0;
    liveRedraw_ = (flags & COR_FLAG_LIVE_REDRAW) != 0;
    tracing_ = (flags & COR_FLAG_TRACE) != 0;
    if (tracing_ && !trace_)
        trace_ = std::make_unique<CProgressFile>();

    // A period out of range is replaced, not clamped: 100 becomes 11, not 64.
    tracks_.setPeriod((init->period >= 1 && init->period <= 64) ? init->period
                                                                : CMouseTracks::kDefaultPeriod);
    differentiation_.select(3);
    return COR_OK;
}

int32_t CCorvelApp::start(uint64_t window, const CorTrackArea* area)
{
    if (busy_)
        return -1;
    busy_ = true;

    result_.number = result_.number == 2147483647 ? 0 : result_.number + 1;
    result_.changeCount = 0;
    result_.sampleCount = 0;
    // 0 is also the code of a rightward line; during sampling, COR_SAMPLING in the error field
    // tells that no shape is known yet.
    result_.type = 0;
    for (double& coefficient : result_.coef)
        coefficient = 0.0;
    result_.error = COR_SAMPLING;
    workspace_.changePoints.fill(0);

    RepaintRequest repaint;
    if (liveRedraw_ && area) {
        repaint.left = area->left;
        repaint.top = area->top;
        repaint.right = area->right;
        repaint.bottom = area->bottom;
        repaint.erase = area->erase != 0;
        repaint.wholeWindow = area->left == 0 && area->top == 0 && area->right == 0 && area->bottom == 0;
    } else if (liveRedraw_) {
        repaint.erase = false;
    }
    // The tracks must be reset before the timer starts, since the ticks work on them.
    tracks_.reset(window, liveRedraw_, repaint);

    timerId_ = host_.startTimer(window, COR_TIMER_ID, tracks_.period(), &CCorvelApp::onTick, this);
    // Without a timer no stroke runs, so the next start must not be refused. The stroke number has
    // already advanced.
    if (timerId_ == 0)
        busy_ = false;
    return static_cast<int32_t>(timerId_);
}

void CCorvelApp::onTick(void* context)
{
    auto* app = static_cast<CCorvelApp*>(context);
    app->tracks_.tick(app->host_, app->timerId_);
}

int32_t CCorvelApp::stop(uint64_t window)
{
    if (!busy_)
        return COR_ERROR;

    result_.type = COR_TYPE_NONE;
    // If stopTimer succeeds, sampling was still going at the release. Otherwise tracks_ tells why
    // it had ended, and a timeout takes precedence over a full buffer.
    int32_t error;
    if (timerId_ == 0) {
        error = COR_ERROR;
    } else if (host_.stopTimer(window, timerId_)) {
        error = COR_OK;
        timerId_ = 0;
    } else if (tracks_.timedOut()) {
        error = COR_ERROR_TIMEOUT;
    } else if (tracks_.full()) {
        error = COR_ERROR_BUFFER_FULL;
    } else {
        error = COR_ERROR_TIMER;
    }
    result_.error = error;
    const int n = tracks_.pointCount();
    result_.sampleCount = n;

    if (error == COR_OK) {
        CProgressFile* trace = (tracing_ && trace_) ? trace_.get() : nullptr;
        if (trace)
            trace->open();
        Classifier classifier{fit_, differentiation_, trace};
        // The tolerant reading widens what is recognised, never narrows it:
        // a stroke the strict chain names keeps that name (and its fit), so
        // switching tolerance on costs no gesture that worked before.
        // Tolerant strokes trace only their summary: the strict pass under
        // them is not what the trace is asked to show.
        Classifier quiet{fit_, differentiation_, nullptr};
        analyseStroke(tracks_.buffer().data(), n, options_, options_.tolerant ? quiet : classifier,
                      workspace_, result_);
        // An unsupported number of change points comes back with COR_OK, so the error alone cannot
        // show that a shape was found.
        const bool named =
            result_.error == COR_OK && result_.type != COR_TYPE_NONE && result_.type != COR_TYPE_UNSUPPORTED;
        if (options_.tolerant && !named)
            analyseTolerantly(tracks_.buffer().data(), n, options_, classifier, workspace_, result_);
        if (trace) {
            trace->writeSummary(result_.number, result_.type, result_.changeCount, result_.sampleCount,
                                result_.error);
            trace->close();
        }
    }
    // Failed strokes end here too, so the next start is accepted.
    busy_ = false;
    return result_.error;
}

void CCorvelApp::getResult(CorResult* result) const
{
    // result_ keeps the highest power first; only the caller's copy is reordered.
    if (result)
        *result = toHostOrder(result_);
}

void CCorvelApp::getSamplingPosition(int32_t index, CorSamplingPosition* position) const
{
    if (!position)
        return;
    position->number = result_.number;
    position->count = tracks_.pointCount();
    position->isChangePoint = 0;
    const int changeCount = result_.changeCount < 0 ? 0 : std::min(result_.changeCount, kMaxChangePoints);
    for (int i = 0; i < changeCount; ++i)
        if (workspace_.changePoints[i] == index)
            position->isChangePoint = 1;
    // The bound is the buffer size, not the sample count: index 150 of a 100-sample stroke passes
    // and reads a slot that stroke did not fill.
    if (index >= 0 && index < kCapacity) {
        position->x = tracks_.buffer()[index].x;
        position->y = tracks_.buffer()[index].y;
    } else {
        position->x = -1;
        position->y = -1;
    }
}

double CCorvelApp::differentiate(const CorDerivativeRequest* request)
{
    // 0.0 is also a valid derivative, so the return value alone does not reveal a refused request.
    if (!request || !request->function)
        return 0.0;
    // A supported stencil stays selected for later strokes as well.
    if (!differentiation_.select(request->points))
        return 0.0;
    return differentiation_.derivative(request->function, request->user, request->x, request->h);
}

} // namespace corvel
