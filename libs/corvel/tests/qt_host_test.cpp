// The Qt host under the offscreen platform, through the real library: the
// timer is found on the widget and fired by hand, never waited for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include "library_binding.h"

namespace corvel::testing {
namespace {

// Records the region of every paint event the widget gets.
class PaintProbe : public QWidget {
public:
    QRegion painted;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painted += event->region();
        ++paints;
    }
};

class QtHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        widget_.setGeometry(100, 80, 400, 300);
        widget_.show();
        QCoreApplication::processEvents();
        const CorInitialization init{11, static_cast<int32_t>(COR_FLAG_STRAIGHT | COR_FLAG_LIVE_REDRAW)};
        ASSERT_EQ(library_.initialize(&init), 0);
    }

    uint64_t window() { return reinterpret_cast<uintptr_t>(&widget_); }
    QTimer* timer() { return widget_.findChild<QTimer*>("corvel-timer-1000"); }

    // One tick with the cursor at a client position of the widget.
    void tickAt(int x, int y)
    {
        QCursor::setPos(widget_.mapToGlobal(QPoint(x, y)));
        QMetaObject::invokeMethod(timer(), "timeout", Qt::DirectConnection);
    }

    const CorvelLibrary& library_ = CorvelLibrary::get();
    PaintProbe widget_;
};

TEST_F(QtHost, SamplesTheCursorInClientCoordinatesOnAPreciseTimer)
{
    ASSERT_EQ(library_.start(window(), nullptr), COR_TIMER_ID);
    QTimer* sampling = timer();
    ASSERT_NE(sampling, nullptr);
    EXPECT_TRUE(sampling->isActive());
    EXPECT_EQ(sampling->interval(), 11);
    EXPECT_EQ(sampling->timerType(), Qt::PreciseTimer);

    for (int i = 0; i < 10; ++i)
        tickAt(20 + 30 * i, 150);
    CorSamplingPosition position{};
    library_.getSamplingPosition(3, &position);
    EXPECT_EQ(position.count, 10);
    EXPECT_EQ(position.x, 110);
    EXPECT_EQ(position.y, 150);

    EXPECT_EQ(library_.stop(window()), COR_OK);
    EXPECT_FALSE(sampling->isActive());
    CorResult result{};
    library_.getResult(&result);
    EXPECT_EQ(result.type, 0);
    EXPECT_EQ(result.sampleCount, 10);
}

TEST_F(QtHost, LiveRedrawUpdatesTheTrackArea)
{
    const CorTrackArea area{120, 10, 60, 20, 1}; // bottom, left, right, top
    ASSERT_EQ(library_.start(window(), &area), COR_TIMER_ID);
    widget_.painted = QRegion();
    tickAt(30, 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(widget_.painted.boundingRect(), QRect(QPoint(10, 20), QPoint(59, 119)));
    library_.stop(window());
}

TEST_F(QtHost, TimerThatStoppedItselfReportsTheTimeOut)
{
    ASSERT_EQ(library_.start(window(), nullptr), COR_TIMER_ID);
    int ticks = 0;
    while (timer()->isActive() && ticks < 1000) {
        tickAt(50, 50);
        ++ticks;
    }
    EXPECT_EQ(ticks, 273);
    EXPECT_EQ(library_.stop(window()), COR_ERROR_TIMEOUT);
}

TEST_F(QtHost, RefusesMissingWindowsAndForeignStops)
{
    EXPECT_EQ(library_.start(0, nullptr), 0);
    EXPECT_EQ(library_.stop(0), -1);

    ASSERT_EQ(library_.start(window(), nullptr), COR_TIMER_ID);
    EXPECT_EQ(library_.start(window(), nullptr), -1);
    QWidget other;
    EXPECT_EQ(library_.stop(reinterpret_cast<uintptr_t>(&other)), COR_ERROR_TIMER);
    // The same widget reuses its one timer for the next stroke.
    ASSERT_EQ(library_.start(window(), nullptr), COR_TIMER_ID);
    EXPECT_EQ(widget_.findChildren<QTimer*>().size(), 1);
    EXPECT_EQ(library_.stop(window()), COR_ERROR_TOO_FEW);
}

TEST_F(QtHost, WidgetDestroyedDuringAStroke)
{
    auto* doomed = new QWidget;
    const uint64_t handle = reinterpret_cast<uintptr_t>(doomed);
    ASSERT_EQ(library_.start(handle, nullptr), COR_TIMER_ID);
    delete doomed; // takes its timer with it
    EXPECT_EQ(library_.stop(handle), COR_ERROR_TIMER);
}

} // namespace
} // namespace corvel::testing

// The application lives in main, so it is gone before Qt's own globals are.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
