// StrokeOverlay: what a view asks of the stroke overlay drawn over it. The
// views sit below the gesture layer, so they hold the overlay through this
// interface; the picture window makes the real one and hands it to them.
#pragma once

class QFont;
class QPainter;
class QPoint;
class QRect;
class QSize;

namespace pelora::viewer {

class StrokeOverlay {
public:
    virtual ~StrokeOverlay() = default;

    // Hides what the last stroke left drawn (a stroke still being sampled
    // keeps going).
    virtual void clearOverlay() = 0;
    // Left button down at point of the view being pressed: 0 when a stroke
    // started, 1 otherwise. The point must lie strictly inside area.
    virtual int press(const QSize& client, const QPoint& point, const QRect& area) = 0;
    virtual void paintOverlay(QPainter& painter, const QFont& labelFont, const QFont& messageFont) const = 0;
    // Where the picture shown stands: 0 the last, 1 the first, 2 any other.
    virtual void setEndMarker(int marker) = 0;
};

} // namespace pelora::viewer
