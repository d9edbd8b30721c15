// StrokeOverlay: what a view asks of the stroke overlay drawn over it: to
// paint it and to clear it. The views sit below the gesture layer, so they
// hold the overlay through this interface; the picture window makes the real
// one and hands it to them. Strokes themselves start and end in the overlay,
// which watches the views' mouse events.
#pragma once

class QFont;
class QPainter;

namespace pelora::viewer {

class StrokeOverlay {
public:
    virtual ~StrokeOverlay() = default;

    // Hides what the last stroke left drawn (a stroke still being sampled
    // keeps going).
    virtual void clearOverlay() = 0;
    virtual void paintOverlay(QPainter& painter, const QFont& labelFont, const QFont& messageFont) const = 0;
    // Where the picture shown stands: 0 the last, 1 the first, 2 any other.
    virtual void setEndMarker(int marker) = 0;
};

} // namespace pelora::viewer
