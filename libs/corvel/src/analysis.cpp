/*
 * Turns the accepted samples of one stroke into a shape code, fitted coefficients and an error
 * code. The samples become direction flags and a working copy, whose change points decide which
 * shape is tried. That shape must pass the tests that apply to it before one classifier fits it,
 * and the fit must then pass the residual test. The first failing test sets the error and skips
 * what follows.
 */
#include "analysis.h"

#include "result_order.h"
#include "shape_tests.h"

namespace corvel {

namespace {

// Fewest samples each shape needs: six per piece plus one.
int minimumSamples(ShapeKind shape)
{
    switch (shape) {
    case kShapeLine:
        return 7;
    case kShapeOneBend:
        return 13;
    case kShapeTwoBends:
        return 19;
    default:
        return 25;
    }
}

} // namespace

void analyseStroke(const Point* samples, int n, const StrokeOptions& options, Classifier& classifier,
                   StrokeWorkspace& workspace, CorResult& result)
{
    result.type = COR_TYPE_NONE;
    // The order matters: the flags steer how the working copy is built, and the change points are
    // searched in that copy.
    const uint32_t flags = directionFlags(samples, n);
    result.swapped = buildWorkingCopy(samples, n, flags, workspace);
    result.changeCount = findChangePoints(workspace, n, classifier.trace);

    ShapeKind shape;
    switch (result.changeCount) {
    case 0:
        shape = kShapeLine;
        break;
    case 1:
        shape = kShapeOneBend;
        break;
    case 2:
        shape = kShapeTwoBends;
        break;
    case 4:
        if (flags == 0) {
            shape = kShapeCircle;
            break;
        }
        [[fallthrough]];
    default:
        // An unsupported count is reported through the type alone while error is COR_OK, so
        // callers must look at both fields.
        result.type = COR_TYPE_UNSUPPORTED;
        result.error = COR_OK;
        return;
    }

    const Point* points = workspace.copy.data();
    const int32_t* changePoints = workspace.changePoints.data();
    // A stroke of 12 samples with one change point stops here, since 12 is below 13.
    int32_t error = n < minimumSamples(shape) ? COR_ERROR_TOO_FEW : COR_OK;
    if (error == COR_OK && (shape == kShapeOneBend || shape == kShapeTwoBends))
        error = changePointPositionTest(points, changePoints, n, shape == kShapeOneBend ? 2 : 3);
    if (error == COR_OK && shape != kShapeLine)
        error = endTest(points, changePoints, n, shape);

    if (error == COR_OK) {
        int32_t type;
        switch (shape) {
        case kShapeLine:
            type = classifyLine(classifier, points, n, flags, result.swapped, options, result.coef);
            break;
        case kShapeCircle:
            type = classifyCircle(classifier, points, changePoints, n, options, result.coef);
            break;
        default:
            type = classifyCurve(classifier, points, changePoints, n, shape == kShapeOneBend ? 2 : 3, flags,
                                 result.coef);
            break;
        }
        result.type = type;
        // The residual test takes coefficients in host order, so it gets a converted copy. The
        // result itself stays in internal order, because getResult converts it when it is read.
        const CorResult host = toHostOrder(result);
        error = residualTest(points, changePoints, n, shape, host.coef);
        if (error != COR_OK)
            result.type = COR_TYPE_NONE;
        else if (type == COR_TYPE_NONE)
            error = COR_ERROR_NO_SHAPE;
    }
    result.error = error;

    // A rejected line shows no fitted line; rejected curves and circles keep
    // theirs for the overlay.
    if (shape == kShapeLine && (error != COR_OK || result.type == COR_TYPE_NONE))
        for (double& coefficient : result.coef)
            coefficient = 0.0;
}

} // namespace corvel
