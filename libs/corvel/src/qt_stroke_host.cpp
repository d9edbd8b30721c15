/*
 * Drives stroke sampling with Qt timers, one per pair of window value and id, kept in a list that
 * outlasts the widgets. A start finds or makes the timer and rewires its timeout to the given
 * callback; a stop looks it up in the same list. Timers are children of their widget, so Qt may
 * delete them first, and the guarded pointers then read null.
 */
#include "qt_stroke_host.h"

#include <QCoreApplication>
#include <QCursor>
#include <QThread>
#include <QWidget>

namespace corvel {

namespace {

QWidget* widgetOf(uint64_t window)
{
    // Nothing checks the value: any nonzero window must be the address of a live QWidget.
    return reinterpret_cast<QWidget*>(static_cast<uintptr_t>(window));
}

} // namespace

QtStrokeHost::~QtStrokeHost()
{
    for (const Timer& entry : timers_)
        delete entry.timer.data();
}

QString QtStrokeHost::timerName(uint32_t id)
{
    return QStringLiteral("corvel-timer-%1").arg(id);
}

QTimer* QtStrokeHost::findTimer(uint64_t window, uint32_t id) const
{
    // A dead entry is skipped even when its window matches, since a new widget can reuse the old
    // address.
    for (const Timer& entry : timers_)
        if (entry.window == window && entry.id == id && entry.timer)
            return entry.timer.data();
    return nullptr;
}

uint32_t QtStrokeHost::startTimer(uint64_t window, uint32_t id, int32_t period, TickFunction tick,
                                  void* context)
{
    QWidget* widget = widgetOf(window);
    // A timer needs an event loop, and it must live on the widget's thread.
    if (!widget || !QCoreApplication::instance() || widget->thread() != QThread::currentThread())
        return 0;
    QTimer* timer = findTimer(window, id);
    if (!timer) {
        timer = new QTimer(widget);
        timer->setObjectName(timerName(id));
        timers_.removeIf([](const Timer& entry) { return entry.timer.isNull(); });
        timers_.append(Timer{window, id, timer});
    }
    // Drops the connection of an earlier start; without this a restarted timer would call back
    // twice per period.
    QObject::disconnect(timer, &QTimer::timeout, nullptr, nullptr);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [tick, context] { tick(context); });
    timer->start(period);
    return id;
}

bool QtStrokeHost::stopTimer(uint64_t window, uint32_t id)
{
    QTimer* timer = findTimer(window, id);
    // A timer that has already been stopped stays in the list but is inactive, so a second stop
    // returns false.
    if (!timer || !timer->isActive())
        return false;
    timer->stop();
    return true;
}

bool QtStrokeHost::cursorPosition(uint64_t window, Point& client)
{
    QWidget* widget = widgetOf(window);
    if (!widget)
        return false;
    const QPoint local = widget->mapFromGlobal(QCursor::pos());
    client = Point{local.x(), local.y()};
    return true;
}

// The request's right and bottom are exclusive but QRect's corners are inclusive, hence the minus
// 1: left 10 and right 20 cover x 10 to 19.
void QtStrokeHost::repaint(uint64_t window, const RepaintRequest& request)
{
    QWidget* widget = widgetOf(window);
    if (!widget)
        return;
    // Qt paints over the widget's own background policy, so the erase flag
    // has nothing to switch; a repaint always starts from the background.
    if (request.wholeWindow)
        widget->update();
    else
        widget->update(
            QRect(QPoint(request.left, request.top), QPoint(request.right - 1, request.bottom - 1)));
}

} // namespace corvel
