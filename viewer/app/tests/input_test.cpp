// The picture window under real input: zoom keys and Ctrl+wheel, arrow keys
// on a picture larger than the view, the settings redrawing what shows, the
// zoom pane after a resize, right clicks during a slide show, the overlay's
// clear command, the line-up key, and the picture window's creation.
#define QTEST_QPA_MOUSE_HANDLING // mouse input through the window, as a desktop delivers it
#include "command_ids.h"
#include "display_geometry.h"
#include "input_fixture.h"
#include "instances.h"

#include <QCursor>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace pelora::viewer {
namespace {

class Input : public testing::InputTest {
protected:
    QString zoomPane() const { return frame->paneText(command::PaneZoom); }
    QString expectedZoomPane() const { return QString::asprintf(" x%1.3f", double(child()->paneZoom())); }

    void wheel(QWidget* on, int delta, Qt::KeyboardModifiers keys, std::optional<QPoint> where = std::nullopt)
    {
        const QPoint at = where.value_or(QPoint(on->width() / 2, on->height() / 2));
        QWheelEvent event(at, on->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, keys,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(on, &event);
    }
};

TEST_F(Input, ZoomKeysMenuItemsAndCtrlWheelStepTheZoom)
{
    addPictures(3, 640, 480);
    start();
    CSplitView2* view = imageView();
    ASSERT_EQ(view->ZoomPercent, ZoomFit);
    EXPECT_TRUE(actionEnabled(command::ZoomIn));
    EXPECT_TRUE(actionEnabled(command::ZoomOut));

    struct Step {
        Qt::Key key;
        int direction;
    };
    for (const Step step : {Step{Qt::Key_Plus, ZoomIn}, Step{Qt::Key_Equal, ZoomIn},
                            Step{Qt::Key_Minus, ZoomOut}, Step{Qt::Key_Minus, ZoomOut}}) {
        const int expected = zoomStep(view->ZoomPercent, view->DisplayedZoom(), step.direction);
        press(step.key);
        EXPECT_EQ(view->ZoomPercent, expected) << QKeySequence(step.key).toString().toStdString();
        EXPECT_EQ(zoomPane(), expectedZoomPane());
    }
    EXPECT_EQ(view->ZoomPercent, 100); // fitted at 1.000, then 150, 200, 150, 100

    // The menu items run the same steps.
    frame->action(command::ZoomOut)->trigger();
    EXPECT_EQ(view->ZoomPercent, 80);
    frame->action(command::ZoomIn)->trigger();
    EXPECT_EQ(view->ZoomPercent, 100);

    // Ctrl+wheel: one step a notch; half notches add up; a plain wheel does
    // not zoom.
    wheel(view->viewport(), 120, Qt::ControlModifier);
    EXPECT_EQ(view->ZoomPercent, 150);
    wheel(view->viewport(), -60, Qt::ControlModifier);
    EXPECT_EQ(view->ZoomPercent, 150);
    wheel(view->viewport(), -60, Qt::ControlModifier);
    EXPECT_EQ(view->ZoomPercent, 100);
    wheel(view->viewport(), 120, Qt::NoModifier);
    EXPECT_EQ(view->ZoomPercent, 100);
    wheel(child()->sidePanel()->metadataList()->viewport(), 120, Qt::ControlModifier);
    EXPECT_EQ(view->ZoomPercent, 100);

    // The side panel alone never zooms.
    press(Qt::Key_F3);
    ASSERT_EQ(child()->Layout, 1);
    EXPECT_FALSE(actionEnabled(command::ZoomIn));
    press(Qt::Key_Plus);
    EXPECT_EQ(view->ZoomPercent, 100);
}

// A picture whose every pixel tells where it is: red the column, green the
// row (both below 256).
QString writeCoordinatePicture(const QString& folder, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, 128));
    const QString path = folder + QStringLiteral("/coordinates.png");
    image.save(path);
    return path;
}

// The picture point under the cursor stays under it through Ctrl+wheel
// zooms, in to the largest and out again, while the picture scrolls (a
// picture that fits stays centred).
TEST_F(Input, CtrlWheelZoomsAroundThePointUnderTheCursor)
{
    writeCoordinatePicture(folder, 250, 250);
    start();
    app->property()->settings().view.Gamma = 10; // colours as they are
    CSplitView2* view = imageView();
    press(Qt::Key_1, Qt::ControlModifier);
    while (view->ZoomPercent < 400)
        press(Qt::Key_Plus);
    ASSERT_TRUE(view->hasScrollBar(Qt::Horizontal) && view->hasScrollBar(Qt::Vertical));
    QWidget* picture = view->viewport();
    const QPoint cursor = picture->rect().center() + QPoint(37, 23);
    const QRgb under = picture->grab().toImage().pixel(cursor);
    ASSERT_EQ(qBlue(under), 128) << "the cursor is over the picture";
    const int expected[] = {600, 800, 1200, 1600, 1600, 1200, 800, 600, 400};
    for (int i = 0; i < 9; ++i) {
        wheel(picture, i < 5 ? 120 : -120, Qt::ControlModifier, cursor);
        ASSERT_EQ(view->ZoomPercent, expected[i]);
        const QRgb now = picture->grab().toImage().pixel(cursor);
        SCOPED_TRACE(view->ZoomPercent);
        EXPECT_EQ(qBlue(now), 128);
        EXPECT_LE(std::abs(qRed(now) - qRed(under)), 1);
        EXPECT_LE(std::abs(qGreen(now) - qGreen(under)), 1);
    }
}

// Far in, every picture pixel is a block of zoom x zoom screen pixels, at
// any scroll position, from a display copy no larger than the view needs.
TEST_F(Input, SixteenHundredPerCentShowsEachPixelAsABlockOfTheVisiblePart)
{
    writeCoordinatePicture(folder, 120, 90);
    start();
    app->property()->settings().view.Gamma = 10;
    CSplitView2* view = imageView();
    press(Qt::Key_1, Qt::ControlModifier);
    for (int i = 0; i < 12 && view->ZoomPercent != 1600; ++i)
        press(Qt::Key_Plus);
    ASSERT_EQ(view->ZoomPercent, 1600);
    EXPECT_FLOAT_EQ(view->DisplayedZoom(), 16.0f);
    EXPECT_EQ(view->display.DisplayWidth, 120 * 16);
    EXPECT_EQ(frame->paneText(command::PaneZoom), QStringLiteral(" x16.000"));
    view->horizontalScrollBar()->setValue(333);
    view->verticalScrollBar()->setValue(211);
    QWidget* picture = view->viewport();
    const QImage shown = picture->grab().toImage();
    for (int y = 0; y < picture->height() - 20; y += 7)
        for (int x = 0; x < picture->width() - 20; x += 11) {
            const QRgb pixel = shown.pixel(x, y);
            ASSERT_EQ(QPoint(qRed(pixel), qGreen(pixel)), QPoint((333 + x) / 16, (211 + y) / 16))
                << "at " << x << ", " << y;
        }
    int width = 0, height = 0;
    app->lumora().lum().lumGetImageData(view->display.Image, &width, &height, nullptr);
    EXPECT_LE(width, picture->width() / 16 + 4);
    EXPECT_LE(height, picture->height() / 16 + 4);
}

// With the option on, a step shows the next picture at the zoom and the
// place in the picture the previous one was seen at.
TEST_F(Input, KeepZoomStepsToTheSamePlaceOfTheNextPicture)
{
    addPictures(1, 1200, 900);
    testing::writePicture(folder + QStringLiteral("/p01.png"), 1500, 1125); // the next one larger
    start();
    app->property()->settings().view.KeepZoom = 1;
    CSplitView2* view = imageView();
    press(Qt::Key_1, Qt::ControlModifier);
    press(Qt::Key_Plus); // 150 %
    ASSERT_TRUE(view->hasScrollBar(Qt::Horizontal) && view->hasScrollBar(Qt::Vertical));
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() * 3 / 4);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 3);
    const QPointF place = view->viewCentreShare();
    const int width = view->display.DisplayWidth;
    press(Qt::Key_Space);
    ASSERT_EQ(position(), 1);
    ASSERT_GT(view->display.DisplayWidth, width);
    EXPECT_EQ(view->ZoomPercent, 150);
    EXPECT_NEAR(view->viewCentreShare().x(), place.x(), 0.002);
    EXPECT_NEAR(view->viewCentreShare().y(), place.y(), 0.002);
}

// One key press does one thing: scroll a picture larger than the view along
// that axis, or step (Left and Right) when it fits.
TEST_F(Input, ArrowKeysScrollAPictureLargerThanTheViewElseStep)
{
    addPictures(4, 3000, 300); // wide: a horizontal bar at 100 per cent only
    start();
    CSplitView2* view = imageView();
    press(Qt::Key_1, Qt::ControlModifier); // 100 per cent
    ASSERT_EQ(view->ZoomPercent, 100);
    ASSERT_TRUE(view->hasScrollBar(Qt::Horizontal));
    ASSERT_FALSE(view->hasScrollBar(Qt::Vertical));
    QScrollBar* bar = view->horizontalScrollBar();
    const int step = bar->maximum() * 10 / 100;
    ASSERT_GT(step, 0);
    ASSERT_EQ(QApplication::focusWidget(), view)
        << QApplication::focusWidget()->metaObject()->className() << " "
        << QApplication::focusWidget()->objectName().toStdString();

    press(Qt::Key_Right);
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(bar->value(), step);
    press(Qt::Key_Right);
    EXPECT_EQ(bar->value(), 2 * step);
    press(Qt::Key_Left);
    EXPECT_EQ(bar->value(), step);
    EXPECT_EQ(position(), 0);
    // No vertical bar: Up and Down do nothing, and move no picture.
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    EXPECT_EQ(bar->value(), step);
    EXPECT_EQ(position(), 0);

    // Fitted, the picture fits: Right and Left step, and the release scrolls
    // nothing on the picture the step brought.
    press(Qt::Key_0, Qt::ControlModifier);
    ASSERT_FALSE(view->hasScrollBar(Qt::Horizontal));
    press(Qt::Key_Right);
    EXPECT_EQ(position(), 1);
    press(Qt::Key_Right);
    EXPECT_EQ(position(), 2);
    press(Qt::Key_Left);
    EXPECT_EQ(position(), 1);
}

// A large photo at 100 per cent must not trap the arrows: they scroll while
// the picture can still move that way, and step once the view is at that
// edge (the zoom carries over, so the next picture starts at its left edge).
TEST_F(Input, LeftAndRightStepAtTheEdgeOfALargePicture)
{
    addPictures(3, 2048, 1536);
    start();
    CSplitView2* view = imageView();
    press(Qt::Key_1, Qt::ControlModifier);
    ASSERT_EQ(view->ZoomPercent, 100);
    QScrollBar* bar = view->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    press(Qt::Key_Left); // at the left edge of the first: nothing before it
    EXPECT_EQ(position(), 0);
    int presses = 0;
    while (bar->value() < bar->maximum() && presses < 50) {
        press(Qt::Key_Right);
        ++presses;
        ASSERT_EQ(position(), 0) << "a scroll press must not step";
    }
    ASSERT_EQ(bar->value(), bar->maximum());
    press(Qt::Key_Right);
    ASSERT_EQ(position(), 1);
    ASSERT_EQ(imageView()->ZoomPercent, 100);
    // Back the other way: Left scrolls to the left edge, then steps.
    bar = imageView()->horizontalScrollBar();
    presses = 0;
    while (bar->value() > bar->minimum() && presses < 50) {
        press(Qt::Key_Left);
        ++presses;
        ASSERT_EQ(position(), 1) << "a scroll press must not step";
    }
    press(Qt::Key_Left);
    EXPECT_EQ(position(), 0);
    // Up and Down only scroll, at the edge too.
    QScrollBar* down = imageView()->verticalScrollBar();
    down->setValue(down->maximum());
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    EXPECT_EQ(position(), 0);
    EXPECT_LT(down->value(), down->maximum());
}

// Help asked for without a browser says where the page is, instead of
// doing nothing.
TEST_F(Input, HelpWithoutABrowserNamesThePage)
{
    addPictures(1, 320, 240);
    start();
    app->openUrl = [](const QUrl&) { return false; };
    press(Qt::Key_F1);
    ASSERT_EQ(boxCodes(), QList<int>{3733});
    const QString page = app->helpPage(help::Contents);
    EXPECT_TRUE(boxes[0].text.contains(page)) << boxes[0].text.toStdString();
    EXPECT_FALSE(boxes[0].text.contains(QStringLiteral("%s")));
}

// A picture moved to another folder, or trashed, is gone, not damaged: it
// reads as moved or deleted, without a size, pixels, a zoom or the badge.
TEST_F(Input, AMovedOrTrashedPictureShowsAsGone)
{
    addPictures(3, 320, 240);
    start();
    chosenFolder = elsewhere;
    const auto expectGone = [this](const char* how) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(child()->picture.Gone);
        CSplitView1* panel = child()->sidePanel();
        EXPECT_EQ(panel->controlText(2051), QStringLiteral("Moved or deleted"));
        EXPECT_EQ(panel->controlText(2054), QString());
        EXPECT_EQ(panel->controlText(2053), QString());
        EXPECT_EQ(frame->paneText(command::PaneZoom), QString());
        // Only black where the damaged badge would sit.
        const QImage shown = imageView()->viewport()->grab().toImage();
        const QRect middle = QRect(QPoint(), shown.size()).adjusted(40, 40, -40, -40);
        bool black = true;
        for (int y = middle.top(); y <= middle.bottom() && black; y += 3)
            for (int x = middle.left(); x <= middle.right() && black; x += 3)
                black = (shown.pixel(x, y) & 0xffffff) == 0;
        EXPECT_TRUE(black) << "a badge over a picture that is gone";
    };
    press(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_FALSE(QFile::exists(folder + QStringLiteral("/p00.png")));
    expectGone("moved");
    press(Qt::Key_Right);
    ASSERT_EQ(position(), 1);
    EXPECT_FALSE(child()->picture.Gone);
    EXPECT_FALSE(frame->paneText(command::PaneZoom).isEmpty());
    press(Qt::Key_Delete);
    ASSERT_FALSE(QFile::exists(folder + QStringLiteral("/p01.png")));
    expectGone("trashed");
}

TEST_F(Input, UpAndDownScrollATallPictureOnceAPress)
{
    addPictures(2, 300, 3000);
    start();
    CSplitView2* view = imageView();
    press(Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(view->hasScrollBar(Qt::Vertical));
    QScrollBar* bar = view->verticalScrollBar();
    const int step = bar->maximum() * 10 / 100;
    press(Qt::Key_Down);
    EXPECT_EQ(bar->value(), step);
    press(Qt::Key_Down);
    EXPECT_EQ(bar->value(), 2 * step);
    press(Qt::Key_Up);
    EXPECT_EQ(bar->value(), step);
    // Left and Right still step: the picture fits across.
    press(Qt::Key_Right);
    EXPECT_EQ(position(), 1);
}

TEST_F(Input, SettingsRedrawBothViewsWithTheNewGamma)
{
    addPictures(2, 320, 240);
    start();
    CSplitView2* view = imageView();
    const QImage before = view->viewport()->grab().toImage();
    editSettings = [](SettingsGroups& edited) {
        edited.view.Applied = 1;
        edited.view.Gamma = 25;
    };
    press(Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_EQ(settingsSheets, 1);
    ASSERT_EQ(app->property()->settings().view.Gamma, 25);
    const QImage after = view->viewport()->grab().toImage();
    EXPECT_NE(before, after);
    // What a fresh build at that gamma shows.
    child()->redrawViews();
    EXPECT_EQ(view->viewport()->grab().toImage(), after);
}

// The fitted zoom changes with the view's size; the pane follows each way the
// size changes.
TEST_F(Input, ZoomPaneFollowsResizesWindowSizesAndSplitterSnaps)
{
    addPictures(2, 2400, 1800);
    start();
    const QString first = zoomPane();
    ASSERT_EQ(first, expectedZoomPane());

    frame->resize(900, 700);
    QCoreApplication::processEvents();
    EXPECT_NE(zoomPane(), first);
    EXPECT_EQ(zoomPane(), expectedZoomPane());

    const QString small = zoomPane();
    press(Qt::Key_3, Qt::AltModifier); // full width
    QCoreApplication::processEvents();
    EXPECT_NE(zoomPane(), small);
    EXPECT_EQ(zoomPane(), expectedZoomPane());

    // Dragging the bar far right leaves the side panel alone (layout 1),
    // whose own fitted zoom the pane shows then.
    const QString both = zoomPane();
    auto* splitter = child()->findChild<QSplitter*>();
    ASSERT_NE(splitter, nullptr);
    splitter->setSizes({child()->width() * 9 / 10, child()->width() / 10});
    QCoreApplication::processEvents();
    ASSERT_EQ(child()->Layout, 1);
    EXPECT_NE(zoomPane(), both);
    EXPECT_EQ(zoomPane(), expectedZoomPane());
}

// A right click over either view, its list included, stops the slide show
// and opens no menu; without a show the window's menu opens.
TEST_F(Input, RightClickStopsTheSlideShowOnBothViews)
{
    addPictures(8);
    start();
    QTreeWidget* list = child()->sidePanel()->metadataList();
    for (QWidget* target : {static_cast<QWidget*>(imageView()->viewport()),
                            static_cast<QWidget*>(child()->sidePanel()), list->viewport()}) {
        SCOPED_TRACE(target->metaObject()->className());
        frame->images().Navigate(NavigateFirst, 0);
        press(Qt::Key_F5);
        ASSERT_NE(frame->slideShowMode(), 0);
        const int menus = popupsDuring([&] { QTest::mouseClick(target, Qt::RightButton, {}, QPoint(5, 5)); });
        EXPECT_EQ(frame->slideShowMode(), 0);
        EXPECT_FALSE(timer->active);
        EXPECT_EQ(menus, 0);
    }
    EXPECT_EQ(
        popupsDuring([&] { QTest::mouseClick(imageView()->viewport(), Qt::RightButton, {}, QPoint(5, 5)); }),
        1);
}

TEST_F(Input, ClearStrokesCommandEmptiesTheOverlay)
{
    addPictures(8);
    start();
    CChiefRQ& overlay = child()->strokeOverlay();
    EXPECT_TRUE(actionEnabled(command::ClearOverlay));
    overlay.showPoints = overlay.showCurve = overlay.showLabel = 1;
    press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(overlay.showPoints + overlay.showCurve + overlay.showLabel, 0);
    press(Qt::Key_F5);
    EXPECT_FALSE(actionEnabled(command::ClearOverlay));
}

// Another copy listening in the instance folder makes the key live; both
// windows end placed, shown and not minimised.
TEST_F(Input, LineUpKeyPlacesEveryCopyShown)
{
    addPictures(2);
    start();
    QWidget other;
    other.setWindowTitle(QStringLiteral("Pelora"));
    other.resize(300, 200);
    other.show();
    InstanceServer server(&other, instanceFolder());
    ASSERT_TRUE(server.listen());
    EXPECT_TRUE(actionEnabled(command::LineUp));
    press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    for (int i = 0; i < 50 && other.pos() == QPoint(0, 0); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QList<QPoint> places = CLiningUp::lineUpPositions(2);
    EXPECT_TRUE(places.contains(other.pos()));
    EXPECT_TRUE(places.contains(frame->pos()));
    for (QWidget* window : {static_cast<QWidget*>(&other), static_cast<QWidget*>(frame)}) {
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(Input, PictureWindowStartsWithThePointerOverThePicture)
{
    addPictures(2);
    start();
    // The fixture resized the window after the folder opened: open it again
    // in the window as it is now.
    QCursor::setPos(0, 0);
    frame->OpenFolder(folder);
    EXPECT_EQ(QCursor::pos(), child()->mapToGlobal(QPoint(child()->width() / 2, child()->height() / 3)));
}

TEST_F(Input, APictureWindowThatCannotBeMadeIsReported)
{
    addPictures(2);
    start();
    frame->makeChildFrame = [](QWidget*) -> CChildFrame* {
        throw std::runtime_error("no window handles left");
    };
    EXPECT_EQ(frame->OpenFolder(folder), 3703);
    ASSERT_EQ(boxCodes(), QList<int>{-1000});
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("no window handles left")));
    EXPECT_EQ(child(), nullptr);
    EXPECT_FALSE(actionEnabled(command::Forward1));
}

} // namespace
} // namespace pelora::viewer
