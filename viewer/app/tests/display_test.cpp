// The image view on real pictures: fitting, the visible span of a zoomed
// picture, gamma and saturation of the display copy, and renders of every
// layout on the bundled samples.
#include "display_fixture.h"

#include "lumora_binder.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace pelora::viewer {
namespace {

class ImageView : public testing::DisplayTest {
protected:
    // A view of its own over a picture record the test fills.
    void makeView(int width, int height, int pictureWidth, int pictureHeight, float loadScale = 1.0f)
    {
        writePictureFolder();
        shared = std::make_unique<CSplitView>(app->etcetera(), app->lumora(), app->resources(), QFont());
        record.Image = app->lumora().lum().lumCreateImage(0, pictureWidth, pictureHeight, 24, 0);
        ASSERT_NE(record.Image, nullptr);
        record.Depth = 24;
        record.LoadedWidth = pictureWidth;
        record.LoadedHeight = pictureHeight;
        record.LoadScale = loadScale;
        view = std::make_unique<CSplitView2>(*shared, app->property()->settings(), [] { return 0; });
        view->resize(width, height);
        view->show();
        QCoreApplication::processEvents();
        view->setPicture(&record);
        view->Relayout();
    }
    void writePictureFolder()
    {
        testing::writePicture(folder + "/a.png", 8, 6);
        app = startApp({folder});
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override
    {
        view.reset();
        if (record.Image != nullptr)
            app->lumora().lum().lumDestroyImage(record.Image);
        shared.reset();
        DisplayTest::TearDown();
    }

    std::unique_ptr<CSplitView> shared;
    std::unique_ptr<CSplitView2> view;
    PictureRecord record;
};

TEST_F(ImageView, FitsAPictureIntoTheClientWithoutScrollBars)
{
    makeView(1030, 830, 4000, 3000);
    ASSERT_EQ(view->viewport()->size(), QSize(1030, 830));
    EXPECT_FLOAT_EQ(view->display.Zoom, 0.25f);
    EXPECT_EQ(view->display.DisplayWidth, 1000);
    EXPECT_EQ(view->display.DisplayHeight, 750);
    EXPECT_FALSE(view->hasScrollBar(Qt::Horizontal));
    EXPECT_FALSE(view->hasScrollBar(Qt::Vertical));
    view->grab();
    EXPECT_EQ(view->display.Left, 13);
    EXPECT_EQ(view->display.Top, 38);
    EXPECT_EQ(view->display.Right - view->display.Left, 1004);
    EXPECT_EQ(view->display.Bottom - view->display.Top, 754);
}

TEST_F(ImageView, NeverEnlargesAndSwapsSidesForAQuarterTurn)
{
    makeView(1200, 1000, 600, 400);
    EXPECT_FLOAT_EQ(view->display.Zoom, 1.0f);
    EXPECT_EQ(view->display.DisplayWidth, 600);
    view->setRotation(90);
    view->Relayout();
    EXPECT_EQ(view->display.DisplayWidth, 400);
    EXPECT_EQ(view->display.DisplayHeight, 600);
}

TEST_F(ImageView, ScrolledZoomConvertsOnlyTheVisibleSpan)
{
    makeView(800, 600, 2000, 1000);
    view->ZoomPercent = 200;
    view->Relayout();
    EXPECT_FLOAT_EQ(view->display.Zoom, 2.0f);
    ASSERT_TRUE(view->hasScrollBar(Qt::Horizontal));
    view->horizontalScrollBar()->setValue(1200);
    view->grab();
    const int client = view->viewport()->width();
    EXPECT_EQ(view->display.Right - view->display.Left, client + 2);
    EXPECT_EQ(view->display.Left, 0);
    EXPECT_EQ(view->Redraw, 0);
    // An arrow key moves by a tenth of the limit and asks for a rebuild.
    const int before = view->horizontalScrollBar()->value();
    view->scrollByKey(Qt::Key_Right);
    EXPECT_EQ(view->horizontalScrollBar()->value(), before + view->horizontalScrollBar()->maximum() / 10);
    EXPECT_EQ(view->Redraw, 1);
}

// The visible span of a zoomed, turned, scrolled picture shows exactly the
// pixels the whole turned display has at that place.
TEST_F(ImageView, ScrolledSpanMatchesTheWholeDisplayInEveryTurn)
{
    makeView(200, 150, 300, 200);
    auto& lum = app->lumora().lum();
    QImage ramp(300, 200, QImage::Format_RGB888);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ramp.setPixelColor(x, y, QColor(x * 255 / 299, y * 255 / 199, (x + y) % 7 * 30));
    ASSERT_TRUE(ramp.save(folder + "/ramp.png"));
    lum.lumDestroyImage(record.Image);
    record.Image = lum.lumLoadImage(0, (folder + "/ramp.png").toUtf8().constData());
    ASSERT_NE(record.Image, nullptr);
    app->property()->settings().view.Gamma = 10;
    view->ZoomPercent = 200;
    for (int rotation : {0, 90, -90, 180, 270, -270}) {
        SCOPED_TRACE(rotation);
        view->setRotation(rotation);
        view->Relayout();
        const int W = view->display.DisplayWidth, H = view->display.DisplayHeight;
        LumTransform whole{0, 0, 300, 200, 24, rotation, 2.0f, 2.0f, 0, 0, W, H};
        LumHandle* reference = lum.lumCreateImage(0, W, H, 24, 0);
        ASSERT_EQ(lum.lumCopy(0, 0, &whole, record.Image, reference, nullptr), 0);
        view->horizontalScrollBar()->setValue(100);
        view->verticalScrollBar()->setValue(120);
        const QImage shot = view->viewport()->grab().toImage();
        // Inside, and on the last column and row the client shows.
        const int lastX = shot.width() - 1, lastY = shot.height() - 1;
        for (QPoint p : {QPoint(10, 10), QPoint(150, 20), QPoint(40, 120), QPoint(170, 130),
                         QPoint(lastX, 20), QPoint(40, lastY), QPoint(lastX, lastY)}) {
            const uint32_t want = lum.lumGetColor(reference, 100 + p.x(), 120 + p.y());
            const QColor got = shot.pixelColor(p);
            EXPECT_NEAR(got.red(), int(want & 0xFF), 12) << p.x() << "," << p.y();
            EXPECT_NEAR(got.green(), int((want >> 8) & 0xFF), 12) << p.x() << "," << p.y();
        }
        lum.lumDestroyImage(reference);
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
    }
}

// What the view shows, pixel for pixel: black around a grey ring two pixels
// wide, and inside it the display copy exactly as built (its unwritten
// margin is black), fitted, zoomed and scrolled, turned, with gamma.
TEST_F(ImageView, ShowsExactlyTheDisplayCopyInsideTheRing)
{
    makeView(200, 150, 300, 200);
    auto& lum = app->lumora().lum();
    QImage ramp(300, 200, QImage::Format_RGB888);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ramp.setPixelColor(x, y, QColor(x * 255 / 299, y * 255 / 199, (x * 7 + y * 3) % 256));
    ASSERT_TRUE(ramp.save(folder + "/ramp.png"));
    lum.lumDestroyImage(record.Image);
    record.Image = lum.lumLoadImage(0, (folder + "/ramp.png").toUtf8().constData());
    ASSERT_NE(record.Image, nullptr);
    const struct {
        int zoom, rotation, gamma, scrollX, scrollY;
    } cases[] = {{10000, 0, 10, 0, 0},
                 {10000, 90, 25, 0, 0},
                 {200, 0, 10, 130, 70},
                 {200, -90, 20, 40, 250},
                 {200, 180, 10, 0, 0}};
    const QColor grey(0xA9, 0xA9, 0xA9);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "zoom " << c.zoom << " turn " << c.rotation << " gamma " << c.gamma);
        app->property()->settings().view.Gamma = c.gamma;
        view->ZoomPercent = c.zoom;
        view->setRotation(c.rotation);
        view->Relayout();
        view->horizontalScrollBar()->setValue(c.scrollX);
        view->verticalScrollBar()->setValue(c.scrollY);
        const QImage shot = view->viewport()->grab().toImage();
        const DisplayState& d = view->display;
        ASSERT_NE(d.Image, nullptr);
        const QRect inside(d.Left, d.Top, d.Right - d.Left, d.Bottom - d.Top);
        const QRect ring = inside.adjusted(-2, -2, 2, 2);
        int wrong = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                QColor want = Qt::black;
                if (inside.contains(x, y)) {
                    const uint32_t c = lum.lumGetColor(d.Image, x - d.Left, y - d.Top);
                    want = QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
                } else if (ring.contains(x, y)) {
                    want = grey;
                }
                if (shot.pixelColor(x, y) != want && wrong++ < 5)
                    ADD_FAILURE() << "at " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
    }
    view->setRotation(0);
}

TEST_F(ImageView, GreySlideShowAndGammaChangeOnlyTheDisplayCopy)
{
    makeView(300, 200, 100, 50);
    auto& lum = app->lumora().lum();
    // A red picture.
    ASSERT_EQ(lum.lumGetColor(record.Image, 0, 0), 0u);
    QImage red(100, 50, QImage::Format_RGB888);
    red.fill(QColor(200, 30, 30));
    red.save(folder + "/red.png");
    lum.lumDestroyImage(record.Image);
    record.Image = lum.lumLoadImage(0, (folder + "/red.png").toUtf8().constData());
    ASSERT_NE(record.Image, nullptr);

    app->property()->settings().view.Gamma = 10;
    view->SlideShowMode = 104;
    view->Relayout();
    QImage shot = view->viewport()->grab().toImage();
    const QColor centre = shot.pixelColor(150, 100);
    EXPECT_EQ(centre.red(), centre.green());
    EXPECT_EQ(centre.green(), centre.blue());
    EXPECT_EQ(lum.lumGetColor(record.Image, 10, 10), 0x001E1EC8u); // the picture keeps its colour

    view->SlideShowMode = 0; // gamma 10: no gamma step either
    view->Relayout();
    shot = view->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(150, 100), QColor(200, 30, 30));
    app->property()->settings().view.Gamma = 20;
    view->Relayout();
    shot = view->viewport()->grab().toImage();
    EXPECT_NE(shot.pixelColor(150, 100), QColor(200, 30, 30));
}

// The display copy of a paletted picture carries the picture's palette, so
// its margin would take the colour of palette entry 0 (green in the 4-bit
// sample, white in the 8-bit one) unless the view keeps it black.
TEST_F(ImageView, PalettedPicturesKeepABlackMargin)
{
    const struct {
        const char* name;
        int zoom;
    } cases[] = {{"checks-4bit.bmp", 10000},
                 {"portrait-8bit.bmp", 10000},
                 {"checks-4bit.bmp", 200},
                 {"portrait-8bit.bmp", 200}};
    addSample("checks-4bit.bmp");
    addSample("portrait-8bit.bmp");
    open(400, 380, 2);
    CSplitView2* v = frame->imageView();
    const auto& lum = app->lumora().lum();
    const QColor grey(0xA9, 0xA9, 0xA9);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.zoom));
        ASSERT_EQ(show(c.name), 0);
        ASSERT_LE(frame->picture.Depth, 8);
        frame->SetZoom(c.zoom);
        QCoreApplication::processEvents();
        const QImage shot = v->viewport()->grab().toImage();
        const DisplayState& d = v->display;
        const bool scrolled = c.zoom != 10000;
        ASSERT_EQ(v->hasScrollBar(Qt::Horizontal), scrolled);
        const int midX = (d.Left + d.Right) / 2, midY = (d.Top + d.Bottom) / 2;
        // Grey frame, then two black pixels, then the picture, on each side
        // the view shows.
        for (int i : {0, 1}) {
            EXPECT_EQ(shot.pixelColor(d.Left - 1 - i, midY), grey);
            EXPECT_EQ(shot.pixelColor(d.Left + i, midY), QColor(Qt::black)) << "left margin " << i;
            EXPECT_EQ(shot.pixelColor(midX, d.Top + i), QColor(Qt::black)) << "top margin " << i;
            if (!scrolled) {
                EXPECT_EQ(shot.pixelColor(d.Right - 1 - i, midY), QColor(Qt::black)) << "right margin " << i;
                EXPECT_EQ(shot.pixelColor(midX, d.Bottom - 1 - i), QColor(Qt::black))
                    << "bottom margin " << i;
            }
        }
        // The picture itself fills the rest, corner to corner.
        const float zoom = v->display.Zoom;
        const auto source = [&](int x, int y) {
            const uint32_t c =
                lum.lumGetColor(frame->picture.Image, static_cast<int>(x / zoom), static_cast<int>(y / zoom));
            return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        };
        EXPECT_EQ(shot.pixelColor(d.Left + 2, d.Top + 2), source(0, 0));
        if (!scrolled) {
            EXPECT_EQ(shot.pixelColor(d.Right - 3, d.Bottom - 3),
                      source(d.Right - d.Left - 5, d.Bottom - d.Top - 5));
        }
        render(QStringLiteral("paletted-margin-%1-%2").arg(QFileInfo(c.name).completeBaseName()).arg(c.zoom));
    }
}

// A stroke over the picture, stopped half way through: the press, the
// cursor moved one sampling tick at a time (the stroke library's timer fired
// by hand) and the window rendered before the release.
class StrokeOverPicture : public testing::DisplayTest {
protected:
    void pressAt(QWidget* window, QPoint at)
    {
        QCursor::setPos(window->mapToGlobal(at));
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), QPointF(window->mapToGlobal(at)),
                          Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(window, &event);
    }
    void tickAt(QWidget* window, QPoint at)
    {
        QCursor::setPos(window->mapToGlobal(at));
        QTimer* sampling = window->findChild<QTimer*>("corvel-timer-1000");
        ASSERT_NE(sampling, nullptr);
        QMetaObject::invokeMethod(sampling, "timeout", Qt::DirectConnection);
    }
    // A right-button release ends the stroke without running a command.
    void cancelAt(QWidget* window, QPoint at)
    {
        QMouseEvent event(QEvent::MouseButtonRelease, QPointF(at), QPointF(window->mapToGlobal(at)),
                          Qt::RightButton, Qt::LeftButton, {});
        QApplication::sendEvent(window, &event);
        QCoreApplication::processEvents();
    }
};

TEST_F(StrokeOverPicture, PictureStaysOnScreenUnderTheLiveTrack)
{
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(200, 60, 30));
    ASSERT_TRUE(picture.save(folder + "/red.png"));
    // Layout 0 strokes over the image view; layout 1 over the side panel's
    // picture, with its histogram and strips around it.
    for (int layout : {0, 1}) {
        SCOPED_TRACE(layout == 0 ? "image view" : "side panel");
        open(1280, 760, layout);
        GestureGroup& gesture = app->property()->settings().gesture;
        gesture.RQ_DrawTracks = 1;
        app->ConfigureGestures(gesture);
        ASSERT_EQ(show("red.png"), 0);
        QWidget* window =
            layout == 0 ? frame->imageView()->viewport() : static_cast<QWidget*>(frame->sidePanel());
        const QPoint centre = layout == 0 ? window->rect().center() : QPoint(710 + 150, 10 + 100);
        const QImage before = render(QStringLiteral("stroke-before-layout%1").arg(layout));
        ASSERT_EQ(before.pixelColor(window->mapTo(frame.get(), centre)), QColor(200, 60, 30));

        // A track along a row above the centre.
        const int row = centre.y() - 60;
        pressAt(window, QPoint(centre.x() - 100, row));
        ASSERT_EQ(frame->strokeOverlay().tracking, 1);
        for (int x = centre.x() - 100; x <= centre.x() + 100; x += 10)
            tickAt(window, QPoint(x, row));
        EXPECT_EQ(layout == 0 ? frame->imageView()->DrawPicture : frame->sidePanel()->DrawPicture, 0);
        const QImage live = render(QStringLiteral("stroke-live-layout%1").arg(layout));

        // The track is drawn, and every pixel away from it is as it was.
        CorSamplingPosition sample{};
        frame->strokeOverlay().cor().corGetSamplingPosition(1, &sample);
        ASSERT_GE(sample.count, 3);
        EXPECT_EQ(live.pixelColor(window->mapTo(frame.get(), QPoint(sample.x, sample.y))), QColor(Qt::white));
        const int trackTop = window->mapTo(frame.get(), QPoint(0, row)).y() - 8;
        int changed = 0;
        for (int y = 0; y < live.height(); ++y)
            for (int x = 0; x < live.width(); ++x)
                if ((y < trackTop || y > trackTop + 16) && live.pixel(x, y) != before.pixel(x, y))
                    ++changed;
        EXPECT_EQ(changed, 0);

        cancelAt(window, QPoint(centre.x() + 100, row));
        EXPECT_EQ(frame->strokeOverlay().tracking, 0);
        frame.reset();
        app.reset();
    }
}

class Renders : public testing::DisplayTest {};

// Every layout, zoom and turn on the bundled samples, rendered to look at.
TEST_F(Renders, EveryLayoutOnTheSamples)
{
    for (const char* name :
         {"harbour-intel.jpg", "portrait-turned.jpg", "damaged.jpg", "meadow-palette.gif", "checks-4bit.bmp"})
        addSample(name);
    // The 24 MP picture is drawn here: the bundled one is made on a first run, not kept.
    QImage large(6000, 4000, QImage::Format_RGB888);
    {
        QPainter painter(&large);
        QLinearGradient sky(0, 0, 0, 2600);
        sky.setColorAt(0, QColor(40, 90, 170));
        sky.setColorAt(1, QColor(200, 220, 240));
        painter.fillRect(0, 0, 6000, 2600, sky);
        painter.fillRect(0, 2600, 6000, 1400, QColor(60, 130, 50));
        painter.setBrush(QColor(250, 230, 160));
        painter.drawEllipse(4200, 500, 700, 700);
        painter.fillRect(600, 1800, 300, 1400, QColor(120, 70, 40)); // a post, to tell the turns apart
    }
    ASSERT_TRUE(large.save(folder + "/large-6000x4000.jpg", "JPEG", 85));
    open(1280, 760, 0);
    ASSERT_EQ(show("harbour-intel.jpg"), 0);
    QImage both = render("layout0-harbour");
    EXPECT_EQ(both.width(), 1280);

    ASSERT_EQ(show("large-6000x4000.jpg"), 0);
    EXPECT_LT(frame->picture.LoadScale, 1.0f);
    render("layout0-large-fit");
    ASSERT_TRUE(frame->runCommand(4028));
    frame->imageView()->horizontalScrollBar()->setValue(frame->imageView()->horizontalScrollBar()->maximum() /
                                                        2);
    render("layout0-large-200");
    ASSERT_TRUE(frame->runCommand(4044));
    render("layout0-large-200-turned");
    ASSERT_TRUE(frame->runCommand(4029));
    ASSERT_TRUE(frame->runCommand(4043));
    render("layout0-large-fit-270");

    ASSERT_TRUE(frame->runCommand(4053));
    ASSERT_EQ(show("harbour-intel.jpg"), 0);
    render("layout1-harbour");
    ASSERT_EQ(show("meadow-palette.gif"), 0);
    frame->sidePanel()->selectChannel(0);
    render("layout1-palette-red");
    ASSERT_EQ(show("damaged.jpg"), 0);
    render("layout1-damaged");

    ASSERT_TRUE(frame->runCommand(4054));
    ASSERT_EQ(show("portrait-turned.jpg"), 0);
    render("layout2-portrait");
    ASSERT_EQ(show("checks-4bit.bmp"), 0);
    ASSERT_TRUE(frame->runCommand(4022)); // 30 %
    ASSERT_TRUE(frame->runCommand(4042));
    render("layout2-checks-30-turned");
    frame->setSlideShowMode(104);
    frame->imageView()->Relayout();
    const QImage grey = render("layout2-checks-grey");
    EXPECT_FALSE(grey.isNull());
}

// Every bundled sample in every layout: each one, the damaged file (shown
// for what it holds) too, has a display copy in the pane the layout shows;
// rendered to look at.
TEST_F(Renders, EverySampleInEveryLayout)
{
    const QStringList samples =
        QDir(QStringLiteral(PELORA_SOURCE_DIR "/samples/pictures")).entryList(QDir::Files);
    ASSERT_GE(samples.size(), 10);
    for (const QString& name : samples)
        addSample(name);
    open(1280, 760, 0);
    for (int layout : {0, 1, 2}) {
        ASSERT_TRUE(frame->runCommand(4052 + layout));
        for (const QString& name : samples) {
            SCOPED_TRACE(name.toStdString() + " in layout " + std::to_string(layout));
            const bool loads = true;
            EXPECT_EQ(show(name), 0);
            render(QStringLiteral("all-layout%1-%2").arg(layout).arg(QFileInfo(name).completeBaseName()));
            const DisplayState& shown =
                layout == 1 ? frame->sidePanel()->display : frame->imageView()->display;
            if (loads) {
                EXPECT_NE(shown.Image, nullptr);
            }
        }
    }
}

} // namespace
} // namespace pelora::viewer
