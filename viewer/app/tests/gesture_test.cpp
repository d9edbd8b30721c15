// Strokes drawn on the picture window's views, end to end: a real press on
// the view, the cursor moved along a shape one sampling tick at a time (the
// stroke library's timer fired by hand, never waited for), a real release,
// and then what the viewer did and what the overlay shows.
#include "command_ids.h"
#include "display_fixture.h"
#include "gesture_overlay.h"
#include "gesture_table.h"
#include "stroke_generator.h"
#include "toolbox.h"
#include "toolbox_owner.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>
#include <numbers>

namespace pelora::viewer {
namespace {

namespace gen = corvel::testing;
using Track = std::vector<corvel::Point>;

constexpr double kPi = std::numbers::pi;

Track shifted(Track track, int dx, int dy)
{
    for (auto& p : track) {
        p.x += dx;
        p.y += dy;
    }
    return track;
}

class Gestures : public testing::DisplayTest {
protected:
    // A folder of `pictures` small pictures, the window open on the first,
    // tracks drawn and wiped as the settings say.
    void openOn(int pictures, int layout = 0, int drawTracks = 1, int wipeTracks = 0)
    {
        for (int i = 0; i < pictures; ++i)
            testing::writePicture(QStringLiteral("%1/p%2.png").arg(folder).arg(i, 2, 10, QChar(u'0')), 40,
                                  30);
        app = startApp({folder});
        ASSERT_NE(app, nullptr);
        GestureGroup& gesture = app->property()->settings().gesture;
        gesture.RQ_DrawTracks = drawTracks;
        gesture.RQ_WipeTracks = wipeTracks;
        gesture.RQ_PointSize = 0;
        app->ConfigureGestures(gesture);
        frame = std::make_unique<CChildFrame>(app->services(), app->mainFrame(), main().menuFont(), layout);
        frame->resize(1400, 900);
        frame->show();
        frame->ApplyLayout();
        QCoreApplication::processEvents();
        frame->ShowPicture(images(), images().current(), false);
        QCoreApplication::processEvents();
    }

    // Closes the viewer and empties the folder for the next openOn.
    void closeViewer()
    {
        frame.reset();
        app.reset();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }

    // The window of a layout's view and a track moved into its stroke area
    // (the side panel's picture area begins at x 710).
    QWidget* viewFor(int layout) { return layout == 1 ? sideWindow() : imageWindow(); }
    static Track placed(int layout, const Track& track)
    {
        return layout == 1 ? shifted(track, 720, 0) : track;
    }

    CMainFrame& main() { return *app->mainFrame(); }
    CImageManager& images() { return main().images(); }
    CChiefRQ& overlay() { return frame->strokeOverlay(); }
    QWidget* imageWindow() { return frame->imageView()->viewport(); }
    QWidget* sideWindow() { return frame->sidePanel(); }

    void goTo(int index)
    {
        ImageNode* node = images().Navigate(NavigateToIndex, index);
        ASSERT_NE(node, nullptr);
        main().history().Record(node->Index);
    }

    void press(QWidget* window, QPoint at, Qt::KeyboardModifiers keys = {})
    {
        QCursor::setPos(window->mapToGlobal(at));
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), QPointF(window->mapToGlobal(at)),
                          Qt::LeftButton, Qt::LeftButton, keys);
        QApplication::sendEvent(window, &event);
    }

    QTimer* samplingTimer(QWidget* window) { return window->findChild<QTimer*>("corvel-timer-1000"); }

    // One sampling tick with the cursor at a client point of the window.
    void tick(QWidget* window, QPoint at)
    {
        QCursor::setPos(window->mapToGlobal(at));
        QMetaObject::invokeMethod(samplingTimer(window), "timeout", Qt::DirectConnection);
    }

    void release(QWidget* window, QPoint at, Qt::KeyboardModifiers keys = {},
                 Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = button == Qt::LeftButton ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(QEvent::MouseButtonRelease, QPointF(at), QPointF(window->mapToGlobal(at)), button,
                          held, keys);
        QApplication::sendEvent(window, &event);
        QCoreApplication::processEvents();
    }

    // Press at the track's start, a tick at every point, release at its end.
    void draw(QWidget* window, const Track& track, Qt::KeyboardModifiers keys = {},
              Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint first(track.front().x, track.front().y);
        press(window, first, keys);
        ASSERT_EQ(overlay().tracking, 1) << "no stroke started";
        // A timer that stopped itself (full buffer, time out) ticks no more.
        for (const auto& p : track)
            if (samplingTimer(window)->isActive())
                tick(window, QPoint(p.x, p.y));
        release(window, QPoint(track.back().x, track.back().y), keys, button);
        ASSERT_EQ(overlay().tracking, 0);
    }

    int samplingPeriod() const
    {
        const int period = app->property()->settings().gesture.RQ_TimerElapse;
        return period >= 1 && period <= 64 ? period : 11;
    }

    CorResult lastResult()
    {
        CorResult result{};
        overlay().cor().corGetResult(&result);
        return result;
    }
};

// Tracks of the shapes, in image-view pixels.
Track slant(double x0, double y0, double x1, double y1)
{
    return gen::trace(gen::line(x0, y0, x1, y1), 10);
}
Track straight(double x0, double y0, double x1, double y1)
{
    return slant(x0, y0, x1, y1);
}
Track arch()
{
    return gen::trace(gen::parabola(100, 400, 300, 100), 10);
}
Track dip()
{
    return gen::trace(gen::parabola(100, 400, 200, -100), 10);
}
Track upDownUp()
{
    return gen::trace(gen::cubic(100, 400, 250, 60), 10);
}
Track bulgeLeftDown()
{
    return gen::trace(gen::transposed(gen::parabola(100, 400, 300, 100)), 10);
}
Track bulgeRightDown()
{
    return gen::trace(gen::transposed(gen::parabola(100, 400, 200, -100)), 10);
}
Track leftRightLeftDown()
{
    return gen::trace(gen::transposed(gen::cubic(100, 400, 250, 60)), 10);
}
Track leftRightLeftUp()
{
    return gen::trace(gen::transposed(gen::cubic(400, 100, 250, 60)), 10);
}
Track circle(bool clockwise)
{
    return gen::trace(gen::circle(250, 250, 100, 0, clockwise), 10);
}

// Navigation rows: from the picture at `from`, where the stroke leads.
struct NavigationCase {
    const char* name;
    Track (*track)();
    int shape;
    int from;
    int expected;
};

const NavigationCase kNavigation[] = {
    // Shallow, 45 degree and steep slants step 1, 5 and 10 pictures.
    {"back_1_shallow", [] { return slant(100, 300, 400, 190); }, 1, 15, 14},
    {"back_5_diagonal", [] { return slant(100, 400, 400, 100); }, 1, 15, 10},
    {"back_10_steep", [] { return slant(250, 450, 330, 100); }, 1, 15, 5},
    {"forward_1_shallow", [] { return slant(400, 190, 100, 300); }, 257, 15, 16},
    {"forward_5_diagonal", [] { return slant(400, 100, 100, 400); }, 257, 15, 20},
    {"forward_10_steep", [] { return slant(330, 100, 250, 450); }, 257, 15, 25},
    {"forward_stops_at_the_last", [] { return slant(400, 100, 100, 400); }, 257, 27, 29},
    {"back_stops_at_the_first", [] { return slant(100, 400, 400, 100); }, 1, 2, 0},
    {"last", leftRightLeftDown, 1027, 3, 29},
    {"first", leftRightLeftUp, 1795, 20, 0},
};

class Navigation : public Gestures, public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(Navigation, StrokeOnEitherViewMovesThroughTheList)
{
    const NavigationCase& c = GetParam();
    for (int layout : {2, 1}) {
        SCOPED_TRACE(layout == 2 ? "image view" : "side panel");
        openOn(30, layout);
        goTo(c.from);
        const int pushes = main().history().Pushes;
        draw(viewFor(layout), placed(layout, c.track()));
        EXPECT_EQ(lastResult().type, c.shape);
        EXPECT_EQ(overlay().commandResult, GestureRanCommand);
        EXPECT_EQ(images().CurrentIndex, c.expected);
        EXPECT_GE(main().history().Pushes, pushes);
        // Overlay 1026: points, shape and the end-of-list marker.
        EXPECT_EQ(overlay().showPoints, 1);
        EXPECT_EQ(overlay().showCurve, 1);
        EXPECT_EQ(overlay().showMarker, 1);
        EXPECT_EQ(overlay().showMessage, 0);
        closeViewer();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Navigation, ::testing::ValuesIn(kNavigation),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Gestures, HistoryStrokesRetraceTheVisitsAndShowTheLabel)
{
    for (int layout : {2, 1}) {
        SCOPED_TRACE(layout == 2 ? "image view" : "side panel");
        openOn(30, layout);
        QWidget* window = viewFor(layout);
        goTo(0);
        draw(window, placed(layout, slant(400, 100, 100, 400))); // forward 5
        draw(window, placed(layout, slant(400, 100, 100, 400))); // forward 5 more
        ASSERT_EQ(images().CurrentIndex, 10);

        draw(window, placed(layout, slant(400, 400, 100, 100))); // upper left: back in the history
        EXPECT_EQ(lastResult().type, 769);
        EXPECT_EQ(overlay().commandResult, GestureRanHistory);
        EXPECT_EQ(images().CurrentIndex, 5);
        // Overlay 1027: points, shape and the picture-number label.
        EXPECT_EQ(overlay().showLabel, 1);
        EXPECT_EQ(overlay().showCurve, 1);
        EXPECT_EQ(overlay().showMarker, 0);
        render(layout == 2 ? "gesture_history_label" : "gesture_side_panel_label");

        draw(window, placed(layout, slant(100, 100, 400, 400))); // lower right: forward again
        EXPECT_EQ(lastResult().type, 513);
        EXPECT_EQ(overlay().commandResult, GestureRanHistory);
        EXPECT_EQ(images().CurrentIndex, 10);

        // At 20 degrees the stroke is no history step.
        draw(window, placed(layout, slant(100, 200, 400, 309)));
        EXPECT_EQ(lastResult().type, 513);
        EXPECT_EQ(overlay().commandResult, GestureNothing);
        EXPECT_EQ(images().CurrentIndex, 10);
        closeViewer();
    }
}

TEST_F(Gestures, ZoomStrokesWorkOnTheImageViewOnly)
{
    openOn(3, 0);
    frame->SetZoom(100);
    draw(imageWindow(), arch());
    EXPECT_EQ(lastResult().type, 2);
    EXPECT_EQ(overlay().commandResult, GestureRanCommand);
    EXPECT_EQ(frame->imageView()->ZoomPercent, 150);
    EXPECT_EQ(overlay().showCurve, 1);
    EXPECT_EQ(overlay().showMarker, 0);
    render("gesture_arch_zoom_in");

    draw(imageWindow(), dip());
    EXPECT_EQ(lastResult().type, 514);
    EXPECT_EQ(frame->imageView()->ZoomPercent, 100);
    draw(imageWindow(), dip());
    EXPECT_EQ(frame->imageView()->ZoomPercent, 80);
    draw(imageWindow(), upDownUp());
    EXPECT_EQ(lastResult().type, 3);
    EXPECT_EQ(frame->imageView()->ZoomPercent, 10000);

    // The largest step has no step above it: the zoom stays.
    frame->SetZoom(1600);
    draw(imageWindow(), arch());
    EXPECT_EQ(frame->imageView()->ZoomPercent, 1600);
    EXPECT_EQ(overlay().commandResult, GestureRanCommand);
}

TEST_F(Gestures, ArchOverTheSidePanelRunsNothing)
{
    openOn(3, 1);
    draw(sideWindow(), placed(1, arch()));
    EXPECT_EQ(lastResult().type, 2);
    EXPECT_EQ(overlay().commandResult, GestureNothing);
    EXPECT_EQ(frame->imageView()->ZoomPercent, 10000);
    // Overlay 1024 without a command: no tracks, but a brief note that the
    // stroke ran nothing, taken away by its own timer.
    EXPECT_EQ(overlay().showPoints + overlay().showCurve + overlay().showMessage, 0);
    EXPECT_EQ(overlay().noMatchMessage, 3717);
    QTimer* note = overlay().noMatchTimer(sideWindow());
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isActive());
    EXPECT_EQ(note->interval(), CChiefRQ::NoMatchPeriodMs);
    const QImage noted = sideWindow()->grab().toImage();
    QMetaObject::invokeMethod(note, "timeout", Qt::DirectConnection);
    EXPECT_EQ(overlay().noMatchMessage, 0);
    EXPECT_NE(sideWindow()->grab().toImage(), noted); // the note was drawn, and is gone
}

// A stroke of no known shape is told so, on either view.
TEST_F(Gestures, AStrokeOfNoShapeGetsABriefNote)
{
    openOn(3, 0);
    draw(imageWindow(), gen::trace(gen::sine(100, 500, 250, 40, 5), 10));
    ASSERT_EQ(lastResult().error, 0);
    EXPECT_EQ(lastResult().type, COR_TYPE_UNSUPPORTED);
    EXPECT_EQ(overlay().commandResult, GestureNothing);
    EXPECT_EQ(overlay().noMatchMessage, 3716);
    // The next press starts afresh.
    press(imageWindow(), QPoint(300, 300));
    EXPECT_EQ(overlay().noMatchMessage, 0);
    release(imageWindow(), QPoint(300, 300));
}

TEST_F(Gestures, RotationStrokesOnBothViews)
{
    const struct {
        Track (*track)();
        int shape;
        int rotation;
    } rows[] = {{bulgeLeftDown, 1026, -90},
                {bulgeRightDown, 1538, 90},
                {[] { return circle(true); }, 128, 180},
                {[] { return circle(false); }, 1152, 180}};
    for (int layout : {2, 1}) {
        openOn(3, layout);
        QWidget* window = viewFor(layout);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.shape);
            frame->runCommand(4041); // upright
            draw(window, placed(layout, row.track()));
            EXPECT_EQ(lastResult().type, row.shape);
            EXPECT_EQ(overlay().commandResult, GestureRanCommand);
            EXPECT_EQ(frame->imageView()->rotation(), row.rotation);
        }
        if (layout == 2)
            render("gesture_circle_rotation");
        closeViewer();
    }
}

TEST_F(Gestures, RightButtonReleasePassesNoChildFrame)
{
    openOn(30, 0);
    goTo(15);
    draw(imageWindow(), circle(true), {}, Qt::RightButton);
    EXPECT_EQ(lastResult().type, 128);
    EXPECT_EQ(overlay().commandResult, GestureNothing);
    EXPECT_EQ(frame->imageView()->rotation(), 0);
    // Navigation needs no child frame.
    draw(imageWindow(), slant(400, 100, 100, 400), {}, Qt::RightButton);
    EXPECT_EQ(images().CurrentIndex, 20);
    // The view clears the overlay on a right release.
    EXPECT_EQ(overlay().showPoints + overlay().showCurve + overlay().showMarker, 0);
}

TEST_F(Gestures, MenuBarShownAndHiddenWithShiftAndCtrl)
{
    openOn(3, 0);
    main().show();
    draw(imageWindow(), straight(250, 400, 250, 100), Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(lastResult().type, 768);
    EXPECT_EQ(overlay().commandResult, GestureRanPanel);
    EXPECT_FALSE(main().menuBar()->isVisibleTo(&main()));
    EXPECT_EQ(app->property()->settings().Menubar, 0);

    draw(imageWindow(), straight(250, 100, 250, 400), Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(lastResult().type, 512);
    EXPECT_EQ(overlay().commandResult, GestureRanPanel);
    EXPECT_TRUE(main().menuBar()->isVisibleTo(&main()));
    EXPECT_EQ(app->property()->settings().Menubar, 5);
    // Overlay 1024 after a panel command: nothing shown.
    EXPECT_EQ(overlay().showPoints + overlay().showCurve, 0);

    // Only Shift: no row.
    draw(imageWindow(), straight(250, 400, 250, 100), Qt::ShiftModifier);
    EXPECT_EQ(overlay().commandResult, GestureNothing);
    EXPECT_TRUE(main().menuBar()->isVisibleTo(&main()));
}

// The closing rows go through the frame's toolboxes, so the frame knows at
// once that the toolbox is gone: its commands are enabled again and open a
// new window, which the old one's destruction leaves alone.
TEST_F(Gestures, ToolboxStrokesCloseOnlyOpenToolboxes)
{
    openOn(30, 0);
    goTo(5);
    CToolboxes& toolboxes = main().toolboxes();
    const struct {
        int which;
        Track track;
        Qt::KeyboardModifiers keys;
        int shape;
        int command;
    } rows[] = {{CToolboxes::B, straight(100, 250, 400, 250), Qt::ShiftModifier, 0, 4040},
                {CToolboxes::A, straight(100, 250, 400, 250), Qt::ControlModifier, 0, 4039},
                {CToolboxes::C, straight(250, 400, 250, 100), Qt::ControlModifier, 768, 4017}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        // Not open: nothing runs.
        draw(imageWindow(), row.track, row.keys);
        EXPECT_EQ(lastResult().type, row.shape);
        EXPECT_EQ(overlay().commandResult, GestureNothing);

        toolboxes.OpenToolbox(row.which, CToolboxes::Open);
        ASSERT_TRUE(toolboxes.isOpen(row.which));
        QPointer<QWidget> closed = row.which == CToolboxes::A   ? static_cast<QWidget*>(toolboxes.a())
                                   : row.which == CToolboxes::B ? static_cast<QWidget*>(toolboxes.b())
                                                                : static_cast<QWidget*>(toolboxes.c());
        draw(imageWindow(), row.track, row.keys);
        EXPECT_EQ(overlay().commandResult, GestureRanPanel);
        EXPECT_FALSE(toolboxes.isOpen(row.which));
        EXPECT_FALSE(toolboxes.anyVisible());

        // Opened again before the closed window is destroyed.
        ASSERT_TRUE(main().runCommand(row.command));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(closed.isNull());
        EXPECT_TRUE(toolboxes.isOpen(row.which));
        toolboxes.OpenToolbox(row.which, CToolboxes::Hide);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Gestures, OpenHistoryToolboxKeepsNavigationStrokesOff)
{
    openOn(30, 0);
    goTo(15);
    main().toolboxes().OpenToolbox(CToolboxes::B, CToolboxes::Open);
    ASSERT_TRUE(main().toolboxes().isOpen(CToolboxes::B));
    draw(imageWindow(), slant(400, 100, 100, 400));
    EXPECT_EQ(overlay().commandResult, GestureNothing);
    EXPECT_EQ(images().CurrentIndex, 15);
    draw(imageWindow(), leftRightLeftDown());
    EXPECT_EQ(images().CurrentIndex, 15);
    main().toolboxes().OpenToolbox(CToolboxes::B, CToolboxes::Hide);
}

// The opening rows run the main frame's toolbox commands, which create and
// place the toolboxes; a command the frame does not run makes the stroke run
// nothing.
// A stroke needs only a ready main frame: each toolbox opens although the one
// opened before it disables the menu commands (no toolbox may be shown).
TEST_F(Gestures, ToolboxOpeningStrokesNeedOnlyAReadyMainFrame)
{
    openOn(30, 0);
    goTo(5);
    goTo(9);
    const struct {
        Track track;
        Qt::KeyboardModifiers keys;
        int shape;
        int command;
        int toolbox;
    } rows[] = {{straight(400, 250, 100, 250), Qt::ShiftModifier, 256, 4040, CToolboxes::B},
                {straight(400, 250, 100, 250), Qt::ControlModifier, 256, 4039, CToolboxes::A},
                {straight(250, 100, 250, 400), Qt::ControlModifier, 512, 4017, CToolboxes::C}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        draw(imageWindow(), row.track, row.keys);
        EXPECT_EQ(lastResult().type, row.shape);
        EXPECT_EQ(overlay().commandResult, GestureRanPanel);
        EXPECT_TRUE(main().toolboxes().isOpen(row.toolbox));
        EXPECT_FALSE(main().status(row.command).enabled);
    }
}

TEST_F(Gestures, PressOutsideOrOnTheBorderStartsNothing)
{
    openOn(3, 0);
    const QSize client = imageWindow()->size();
    for (QPoint at : {QPoint(0, 100), QPoint(100, 0), QPoint(client.width(), 100),
                      QPoint(100, client.height()), QPoint(-5, 100)}) {
        press(imageWindow(), at);
        EXPECT_EQ(overlay().tracking, 0) << at.x() << "," << at.y();
        EXPECT_EQ(frame->imageView()->DrawPicture, 1);
        EXPECT_TRUE(samplingTimer(imageWindow()) == nullptr || !samplingTimer(imageWindow())->isActive());
        release(imageWindow(), at);
    }
    // Inside by one pixel starts the stroke.
    press(imageWindow(), QPoint(1, 1));
    EXPECT_EQ(overlay().tracking, 1);
    EXPECT_EQ(frame->imageView()->DrawPicture, 0);
    release(imageWindow(), QPoint(1, 1));
}

TEST_F(Gestures, ClearingTheOverlayMidStrokeKeepsTheStrokeAlive)
{
    openOn(3, 0);
    frame->SetZoom(100);
    const Track track = arch();
    press(imageWindow(), QPoint(track.front().x, track.front().y));
    overlay().clearOverlay(); // what a scroll or a new picture does
    EXPECT_EQ(overlay().tracking, 1);
    for (const auto& p : track)
        tick(imageWindow(), QPoint(p.x, p.y));
    release(imageWindow(), QPoint(track.back().x, track.back().y));
    EXPECT_EQ(frame->imageView()->ZoomPercent, 150);
}

// Errors of the stroke library: which box shows and what else stays.
struct ErrorCase {
    const char* name;
    Track (*track)();
    int error;
    int message; // 0: no box
};

Track steps(int count, int dx)
{
    Track track;
    for (int i = 0; i < count; ++i)
        track.push_back({100 + dx * i, 300});
    return track;
}

// More samples than the buffer holds: rows of 7-pixel steps.
Track overlong()
{
    Track track;
    for (int i = 0; i < 270; ++i)
        track.push_back({100 + 7 * (i % 100), 150 + 10 * (i / 100)});
    return track;
}

const ErrorCase kErrors[] = {
    {"buffer_full", overlong, COR_ERROR_BUFFER_FULL, 3710},
    {"too_few_six_samples", [] { return steps(6, 10); }, COR_ERROR_TOO_FEW, 3712},
    {"too_few_two_samples", [] { return steps(2, 10); }, COR_ERROR_TOO_FEW, 0},
    {"turn_too_near_the_start",
     [] {
         return gen::trace(gen::polyline({{100, 300}, {160, 100}, {400, 300}}), 10);
     },
     COR_ERROR_TURN, 3713},
    {"arch_ends_apart", [] { return gen::trace(gen::parabola(100, 400, 300, 100, 0.5, 40), 10); },
     COR_ERROR_ENDS, 3714},
    {"kinked_line",
     [] {
         return gen::trace(gen::polyline({{100, 100}, {250, 160}, {400, 400}}), 10);
     },
     COR_ERROR_RESIDUAL, 3715},
};

class Errors : public Gestures, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(Errors, ShowTheirBox)
{
    const ErrorCase& c = GetParam();
    openOn(3, 0);
    draw(imageWindow(), c.track());
    EXPECT_EQ(lastResult().error, c.error);
    EXPECT_EQ(overlay().showMessage, c.message != 0 ? 1 : 0);
    EXPECT_EQ(overlay().showPoints, c.message != 0 ? 1 : 0);
    EXPECT_EQ(overlay().commandResult, c.message != 0 ? GestureNotRecognised : 0);
    if (c.message != 0) {
        EXPECT_EQ(CChiefRQ::messageFor(c.error), c.message);
    }
    EXPECT_TRUE(boxes.isEmpty()); // shown in the overlay, never as a message box
}

INSTANTIATE_TEST_SUITE_P(Strokes, Errors, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Gestures, TimedOutStrokeShowsItsPointsAndTheBox)
{
    openOn(3, 0);
    press(imageWindow(), QPoint(300, 300));
    QTimer* timer = samplingTimer(imageWindow());
    ASSERT_NE(timer, nullptr);
    int ticks = 0;
    while (timer->isActive() && ticks < 1000)
        tick(imageWindow(), QPoint(300 + (ticks++ % 40), 300));
    release(imageWindow(), QPoint(300, 300));
    EXPECT_EQ(lastResult().error, COR_ERROR_TIMEOUT);
    EXPECT_EQ(overlay().showMessage, 1);
    EXPECT_EQ(overlay().showPoints, 1);
    EXPECT_EQ(CChiefRQ::messageFor(COR_ERROR_TIMEOUT), 3711);
    render("gesture_error_box");
}

TEST_F(Gestures, TooFewSamplesWithoutTracksShowNothing)
{
    openOn(3, 0, /*drawTracks=*/0);
    draw(imageWindow(), steps(6, 10));
    EXPECT_EQ(lastResult().error, COR_ERROR_TOO_FEW);
    EXPECT_EQ(overlay().showMessage, 0);
    EXPECT_EQ(overlay().showPoints, 0);
    // Any other error still shows the box, without the points.
    draw(imageWindow(), overlong());
    EXPECT_EQ(overlay().showMessage, 1);
    EXPECT_EQ(overlay().showPoints, 0);
}

TEST_F(Gestures, MessagesOfEveryError)
{
    const std::pair<int, int> table[] = {{0, 0},       {-1001, 3708}, {-500, 3709}, {-501, 3710},
                                         {-502, 3711}, {-503, 3712},  {-504, 3713}, {-505, 3714},
                                         {-580, 3715}, {500, 3717},   {-1, 3716},   {7, 3716}};
    for (const auto& [error, message] : table)
        EXPECT_EQ(CChiefRQ::messageFor(error), message) << error;
}

TEST_F(Gestures, WipeTimerClearsTheTracksOfACommand)
{
    openOn(30, 0, 1, 1);
    goTo(27);
    frame->splitView().setEndMarker(2);
    draw(imageWindow(), slant(400, 100, 100, 400));
    ASSERT_EQ(overlay().commandResult, GestureRanCommand);
    QTimer* wipe = overlay().wipeTimer(imageWindow());
    ASSERT_NE(wipe, nullptr);
    EXPECT_TRUE(wipe->isActive());
    EXPECT_EQ(wipe->interval(), CChiefRQ::WipePeriodMs);
    EXPECT_EQ(overlay().showCurve, 1);
    QMetaObject::invokeMethod(wipe, "timeout", Qt::DirectConnection);
    EXPECT_FALSE(wipe->isActive());
    EXPECT_EQ(overlay().showPoints + overlay().showCurve + overlay().showMarker, 0);

    // A stroke that ran nothing starts no wipe.
    draw(imageWindow(), straight(100, 250, 400, 250));
    EXPECT_EQ(overlay().commandResult, GestureNothing);
    EXPECT_FALSE(wipe->isActive());

    // The next press ends a wipe still pending: it would blank the new stroke.
    draw(imageWindow(), slant(400, 100, 100, 400));
    ASSERT_TRUE(wipe->isActive());
    press(imageWindow(), QPoint(300, 300));
    EXPECT_FALSE(wipe->isActive());
    EXPECT_EQ(overlay().showPoints, 1);
    release(imageWindow(), QPoint(300, 300));
}

TEST_F(Gestures, ReachingTheEndShowsTheMarker)
{
    openOn(30, 0);
    goTo(27);
    // The picture window reports where the picture reached stands.
    frame->splitView().setEndMarker(0);
    draw(imageWindow(), slant(400, 100, 100, 400));
    EXPECT_EQ(images().CurrentIndex, 29);
    EXPECT_EQ(overlay().showMarker, 1);
    render("gesture_end_marker");
}

TEST_F(Gestures, LiveSamplesWhileDrawing)
{
    openOn(3, 0);
    GestureGroup& gesture = app->property()->settings().gesture;
    gesture.RQ_PointSize = 1;
    const Track track = circle(true);
    press(imageWindow(), QPoint(track.front().x, track.front().y));
    for (size_t i = 0; i < track.size() / 2; ++i)
        tick(imageWindow(), QPoint(track[i].x, track[i].y));
    EXPECT_EQ(overlay().showPoints, 1);
    render("gesture_live_samples");
    release(imageWindow(), QPoint(track.back().x, track.back().y));
}

TEST_F(Gestures, SettingsChangeReconfiguresTheLibrary)
{
    openOn(3, 0, 0);
    // Tracks off: no live redraw and no points.
    press(imageWindow(), QPoint(300, 300));
    EXPECT_EQ(overlay().showPoints, 0);
    release(imageWindow(), QPoint(300, 300));

    GestureGroup changed = app->property()->settings().gesture;
    changed.RQ_DrawTracks = 1;
    changed.RQ_TimerElapse = 20;
    app->property()->settings().gesture = changed;
    app->ConfigureGestures(changed);
    press(imageWindow(), QPoint(300, 300));
    EXPECT_EQ(overlay().showPoints, 1);
    EXPECT_EQ(samplingTimer(imageWindow())->interval(), 20);
    release(imageWindow(), QPoint(300, 300));
}

// Strokes people drew (the unistroke logs in the shared data), replayed in
// real time: at every sampling tick the cursor stands at the last point
// logged at or before it. Scaled up three times, as the logs were drawn with
// a stylus on a small screen.
Track replayedLog(const QString& path, int periodMs, int scale, QPoint offset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression point(R"re(<Point X="(-?\d+)" Y="(-?\d+)" T="(\d+)")re");
    struct Logged {
        qint64 t;
        int x, y;
    };
    std::vector<Logged> logged;
    for (auto match = point.globalMatch(text); match.hasNext();) {
        const auto m = match.next();
        logged.push_back({m.captured(3).toLongLong(), m.captured(1).toInt(), m.captured(2).toInt()});
    }
    Track ticks;
    if (logged.empty())
        return ticks;
    const qint64 start = logged.front().t;
    size_t at = 0;
    for (qint64 tick = 0; tick <= logged.back().t - start + periodMs; tick += periodMs) {
        while (at + 1 < logged.size() && logged[at + 1].t - start <= tick)
            ++at;
        ticks.push_back({logged[at].x * scale + offset.x(), logged[at].y * scale + offset.y()});
    }
    return ticks;
}

TEST_F(Gestures, LoggedCirclesTurnThePictureInTolerantMode)
{
    const QString logs = QStringLiteral(PELORA_SHARED_DIR "/data/strokes");
    if (!QFile::exists(logs + "/s01"))
        GTEST_SKIP() << "no stroke logs in " << logs.toStdString();
    openOn(3, 2);
    const GestureGroup& gesture = app->property()->settings().gesture;
    const CorInitialization tolerant{
        gesture.RQ_TimerElapse,
        static_cast<int32_t>(COR_FLAG_STRAIGHT | COR_FLAG_LIVE_REDRAW | COR_FLAG_TOLERANT)};
    ASSERT_EQ(overlay().cor().corInitialize(&tolerant), 0);
    const int period = samplingPeriod();
    int circles = 0, strokes = 0;
    for (const char* subject : {"s01", "s02", "s03"}) {
        for (const char* speed : {"slow", "medium", "fast"}) {
            for (int n = 1; n <= 3; ++n) {
                const QString path = QStringLiteral("%1/%2/%3/circle%4.xml")
                                         .arg(logs, subject, speed)
                                         .arg(n, 2, 10, QChar(u'0'));
                const Track track = replayedLog(path, period, 3, QPoint(-150, -150));
                if (track.size() < 2)
                    continue;
                SCOPED_TRACE(path.toStdString());
                ++strokes;
                frame->runCommand(4041);
                draw(imageWindow(), track);
                const CorResult result = lastResult();
                if (result.error == 0 && (result.type & 0x80)) {
                    ++circles;
                    EXPECT_EQ(frame->imageView()->rotation(), 180);
                    EXPECT_EQ(overlay().commandResult, GestureRanCommand);
                } else {
                    EXPECT_EQ(frame->imageView()->rotation(), 0);
                }
            }
        }
    }
    ASSERT_GT(strokes, 0);
    // People draw loosely; the tolerant mode still takes most of their circles.
    EXPECT_GE(circles * 10, strokes * 8) << circles << " of " << strokes;
}

} // namespace
} // namespace pelora::viewer
