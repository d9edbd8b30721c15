/*
 * Maps a stroke to a numeric shape code by fitting a curve by least squares and reading the shape
 * from the fit and the change points. Lines are judged by their slope, curves by the alternating
 * slope signs of their pieces, circles by the way the four chords between change points run. For
 * lines and curves the direction flags then choose among the codes. Each classifier copies the
 * solution out of the shared fit object, and a failed fit returns -1 with the coefficients
 * untouched.
 */
#include "classification.h"

#include <cmath>

#include "differentiation.h"
#include "least_squares.h"
#include "progress_file.h"
#include "stroke_preparation.h"

namespace corvel {

namespace {

constexpr int32_t kNone = -1;

// Index of the first set flag in the order rightward, leftward, downward,
// upward, or -1.
int firstDirection(uint32_t flags)
{
    // With several flags set the first one wins: rightward and downward together give 0. The index
    // selects the column in the code tables below.
    for (int i = 0; i < 4; ++i)
        if (flags & (1u << i))
            return i;
    return -1;
}

void copySolution(const CLeastSquaresMethod& fit, int count, double coefficients[4])
{
    // Unused slots are zeroed, so a line leaves no higher terms of an earlier stroke behind.
    for (int i = 0; i < 4; ++i)
        coefficients[i] = i < count ? fit.solution(i) : 0.0;
}

} // namespace

// The line-mode limits are the tangents of 5, 28, 30, 32, 40, 50, 58, 60, 62
// and 85 degrees, rounded to the digits compared.
int32_t applyLineMode(int32_t code, double slope, int32_t swapped, int32_t lineMode)
{
    // The limits leave gaps that give -1. In mode 2 a slope of 1.0 falls between 0.839 and 1.1917;
    // in mode 3 the same slope turns 513 into 513 + 0x2000, unless the axes were exchanged.
    const double a = std::fabs(slope);
    switch (lineMode) {
    case 1:
        return (0.5773 < a && a < 1.732) ? code : kNone;
    case 2:
        if (!swapped && 0.0874 <= a && a < 0.839)
            return code + 0x1000;
        if (1.1917 <= a && a < 11.43)
            return code + 0x2000;
        return kNone;
    case 3:
        if (!swapped && 0.0874 <= a && a < 0.5317)
            return code + 0x1000;
        if (!swapped && 0.6248 <= a && a < 1.6)
            return code + 0x2000;
        if (1.8807 <= a && a < 11.43)
            return code + 0x3000;
        return kNone;
    default:
        return code;
    }
}

namespace {

// Carries the coefficients through the void* argument of derivative. It only borrows the array,
// which must outlive that call.
struct Polynomial {
    const double* coefficients;
    int degree;
};

double evaluatePolynomial(double x, void* user)
{
    const auto* polynomial = static_cast<const Polynomial*>(user);
    return CLeastSquaresMethod::evaluate(polynomial->coefficients, polynomial->degree, x);
}

} // namespace

int32_t classifyLine(Classifier& classifier, const Point* points, int n, uint32_t flags, int32_t swapped,
                     const StrokeOptions& options, double coefficients[4])
{
    if (classifier.fit.fitPolynomial(points, n, 1) != CLeastSquaresMethod::kFitted)
        return kNone;
    copySolution(classifier.fit, 2, coefficients);
    const double slope = coefficients[0];

    // On an exchanged stroke the slope is x over y, so a nearly vertical line also falls into this
    // band. A drift of 10 over 200 pixels gives 0.05 and counts as straight.
    if (options.straightDetection && -0.0875 < slope && slope < 0.0875) {
        constexpr int32_t kStraight[4] = {0, 256, 512, 768};
        const int direction = firstDirection(flags);
        if (direction >= 0)
            return kStraight[direction];
    }

    int32_t code = kNone;
    if (slope < 0) {
        if (flags & (kRightward | kUpward))
            code = 1;
        else if (flags & (kLeftward | kDownward))
            code = 257;
    } else if (slope > 0) {
        if (flags & (kRightward | kDownward))
            code = 513;
        else if (flags & (kLeftward | kUpward))
            code = 769;
    }
    // Returning here keeps class bits off a missing code: -1 + 0x1000 would come out as 4095.
    if (code == kNone)
        return kNone;
    return applyLineMode(code, slope, swapped, options.lineMode);
}

int32_t classifyCurve(Classifier& classifier, const Point* points, const int32_t* changePoints, int n,
                      int degree, uint32_t flags, double coefficients[4])
{
    if (classifier.fit.fitPolynomial(points, n, degree) != CLeastSquaresMethod::kFitted)
        return kNone;
    copySolution(classifier.fit, degree + 1, coefficients);

    // One change point at index 50 of 100 samples gives the boundaries 0, 50 and 99, hence two
    // pieces.
    int boundaries[4] = {0, 0, 0, 0};
    for (int j = 0; j < degree - 1; ++j)
        boundaries[j + 1] = changePoints[j];
    boundaries[degree] = n - 1;

    Polynomial polynomial{coefficients, degree};
    if (classifier.trace)
        classifier.trace->writeSlopeHeading(degree);
    // Sign pattern of the slopes at the piece middles: +1, -1, or 0 for a slope
    // of exactly 0, which has no sign and so matches no shape.
    int signs[3] = {0, 0, 0};
    for (int j = 0; j < degree; ++j) {
        const double start = points[boundaries[j]].x;
        const double end = points[boundaries[j + 1]].x;
        const int32_t middle = truncateToInt(start + (end - start) / 2.0);
        const double slope =
            classifier.differentiation.derivative(evaluatePolynomial, &polynomial, middle, 0.5);
        if (classifier.trace)
            classifier.trace->writeSlopeRow(middle, coefficients, slope);
        signs[j] = slope > 0 ? 1 : (slope < 0 ? -1 : 0);
    }

    const int direction = firstDirection(flags);
    if (direction < 0)
        return kNone;
    // Base codes per direction: rightward, leftward, downward, upward.
    constexpr int32_t kFallingFirst[2][4] = {{2, 258, 1026, 1282}, {3, 259, 1027, 1283}};
    constexpr int32_t kRisingFirst[2][4] = {{514, 770, 1538, 1794}, {515, 771, 1539, 1795}};
    const int table = degree - 2;
    // One loop checks both alternating patterns. Slopes -, + on a rightward stroke give 2; +, -, +
    // on a downward one gives 1539.
    bool fallingFirst = true;
    bool risingFirst = true;
    for (int j = 0; j < degree; ++j) {
        const int expected = (j % 2 == 0) ? -1 : 1;
        fallingFirst = fallingFirst && signs[j] == expected;
        risingFirst = risingFirst && signs[j] == -expected;
    }
    if (fallingFirst)
        return kFallingFirst[table][direction];
    if (risingFirst)
        return kRisingFirst[table][direction];
    return kNone;
}

int32_t classifyCircle(Classifier& classifier, const Point* points, const int32_t* changePoints, int n,
                       const StrokeOptions& options, double coefficients[4])
{
    if (classifier.fit.fitCircle(points, n) != CLeastSquaresMethod::kFitted)
        return kNone;
    copySolution(classifier.fit, 3, coefficients);

    // One nibble per quarter chord: whether it runs right (X) and down (Y).
    uint32_t rightward = 0;
    uint32_t downward = 0;
    // The last chord runs from the fourth change point back to the first. Chords going left-down,
    // left-up, right-up and right-down set rightward to 0x1100 and downward to 0x1001, the first
    // clockwise row.
    for (int q = 0; q < 4; ++q) {
        const Point& from = points[changePoints[q]];
        const Point& to = points[changePoints[(q + 1) % 4]];
        rightward |= static_cast<uint32_t>(to.x > from.x) << (4 * q);
        downward |= static_cast<uint32_t>(to.y > from.y) << (4 * q);
    }
    // The four rotations of a clockwise pass on the screen (y grows downward).
    constexpr uint32_t kClockwise[4][2] = {
        {0x1100, 0x1001}, {0x0110, 0x1100}, {0x0011, 0x0110}, {0x1001, 0x0011}};
    int32_t code = 1152;
    for (const auto& order : kClockwise)
        if (rightward == order[0] && downward == order[1])
            code = 128;
    // Both patterns have the lowest bit set, so the first chord runs down and 128 becomes 4224.
    // Other patterns get 0x2000.
    if (options.circleStartDirection)
        code += (downward == 0x1001 || downward == 0x0011) ? 0x1000 : 0x2000;
    return code;
}

} // namespace corvel
