// The Qt host of the sampler: a QTimer (Qt::PreciseTimer) made as a child of
// the QWidget carried in the window value and named after the timer id, so
// restarting an id on the same widget reuses its timer (the host keeps its
// own list, so a stop for a widget that is gone fails instead of touching it); QCursor::pos() mapped
// into the widget; QWidget::update for repaints.
#pragma once

#include <QList>
#include <QPointer>
#include <QTimer>

#include "stroke_host.h"

namespace corvel {

class QtStrokeHost final : public StrokeHost {
public:
    QtStrokeHost() = default;
    // Deletes the timers it made: their slots point into this library, which
    // may be unloaded while the widgets live on.
    ~QtStrokeHost() override;

    uint32_t startTimer(uint64_t window, uint32_t id, int32_t period, TickFunction tick,
                        void* context) override;
    bool stopTimer(uint64_t window, uint32_t id) override;
    bool cursorPosition(uint64_t window, Point& client) override;
    void repaint(uint64_t window, const RepaintRequest& request) override;

    // "corvel-timer-1000" for id 1000.
    static QString timerName(uint32_t id);

private:
    struct Timer {
        uint64_t window;
        uint32_t id;
        QPointer<QTimer> timer; // null once its widget is gone
    };
    QTimer* findTimer(uint64_t window, uint32_t id) const;

    QList<Timer> timers_;
};

} // namespace corvel
