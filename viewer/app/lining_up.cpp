#include "lining_up.h"

#include "instances.h"

#include <cmath>
#include <numbers>

namespace pelora::viewer {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Radius = 120.0;

// Angles compare to three decimals, so that the steps of a turn summed in
// floating point still meet the quarter marks: (angle - x) x 1000 truncated
// toward zero is 0.
bool sameAngle(double angle, double x)
{
    // Repeated steps of pi/12 gather rounding errors, so an exact comparison could miss. The steps
    // are about 0.26 apart, far wider than this tolerance of 0.001.
    return static_cast<long long>((angle - x) * 1000.0) == 0;
}

// The offset is shared by all CLiningUp objects and keeps its value between calls until
// resetPlacementOffset.
double& placementOffset()
{
    static double offset = 120.0;
    return offset;
}

} // namespace

void CLiningUp::ComputeDefault(WorkArea area)
{
    // Narrow screens (class 0) give the window more of their width.
    static constexpr int percent[3] = {90, 80, 70};
    const WindowRect rect = centredRect(area, percent);
    DefaultLeft = rect.left;
    DefaultTop = rect.top;
    DefaultHeight = rect.height();
    DefaultWidth = rect.width();
}

void CLiningUp::PlaceNewInstance(int n, WindowRect& rect) const
{
    // With the offset at 120, n = 0 gives left 4 and top 88; n = 11 reaches two pi, taken as 0,
    // and gives 240 and 120.
    double angle = n * Pi / 12.0 + 13.0 * Pi / 12.0;
    if (sameAngle(angle, 2.0 * Pi))
        angle = 0.0;
    if (sameAngle(angle, Pi / 2.0))
        angle = Pi;
    double& offset = placementOffset();
    if (sameAngle(angle, Pi))
        offset += 120.0;
    rect.left = static_cast<int>(std::cos(angle) * Radius + offset);
    rect.top = static_cast<int>(std::sin(angle) * Radius + offset);
    rect.right = rect.left + DefaultWidth;
    rect.bottom = rect.top + DefaultHeight;
}

QList<QPoint> CLiningUp::lineUpPositions(int count)
{
    QList<QPoint> positions;
    double angle = 13.0 * Pi / 12.0;
    double centre = 120.0;
    for (int i = 0; i < count; ++i) {
        positions.append(QPoint(static_cast<int>(std::cos(angle) * Radius + centre),
                                static_cast<int>(std::sin(angle) * Radius + centre)));
        angle += Pi / 12.0;
        if (sameAngle(angle, 2.0 * Pi))
            angle = 0.0;
        // The quarter below the centre is skipped by jumping from pi/2 to pi, which also moves the
        // centre. Position 0 is (4, 88); position 17 is the first after a jump, at (120, 240).
        if (sameAngle(angle, Pi / 2.0))
            angle = Pi;
        if (sameAngle(angle, Pi))
            centre += 120.0;
    }
    return positions;
}

void CLiningUp::LineUpInstances(const QString& folder, const InstanceServer* own) const
{
    // No copy is minimised first: under a window manager the request to
    // minimise is carried out after the window is placed and shown again,
    // and every copy stayed minimised. Placing them in order, each raised
    // in turn, stacks them the same way.
    const QList<InstanceWindow> windows = collectInstances(folder, own);
    const QList<QPoint> positions = lineUpPositions(static_cast<int>(windows.size()));
    for (qsizetype i = 0; i < windows.size(); ++i)
        placeInstance(windows[i], positions[i].x(), positions[i].y(), DefaultWidth, DefaultHeight);
}

void CLiningUp::resetPlacementOffset()
{
    placementOffset() = 120.0;
}

} // namespace pelora::viewer
