// The picture window on real pictures: what a load keeps in memory, when a
// zoom reloads the file, turns, layouts and the status panes.
#include "display_fixture.h"

#include "display_geometry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QTreeWidget>

#include <zlib.h>

namespace pelora::viewer {
namespace {

using testing::writePicture;

class ChildFrame : public testing::DisplayTest {};

TEST_F(ChildFrame, KeepsPicturesThatFitTheWorkAreaWholeAndReducesLargerOnes)
{
    writePicture(folder + "/a-small.png", 1600, 1200);
    writePicture(folder + "/b-fit.png", 2000, 1500);
    open(1400, 800);
    ASSERT_EQ(frame->ClientWidth, 1400);

    ASSERT_EQ(show("a-small.png"), 0);
    EXPECT_FLOAT_EQ(frame->picture.LoadScale, 1.0f);
    EXPECT_EQ(frame->picture.LoadedWidth, 1600);
    EXPECT_EQ(frame->picture.FileWidth, 1600);
    EXPECT_EQ(frame->picture.State, PictureLoaded);

    ASSERT_EQ(show("b-fit.png"), 0);
    EXPECT_FLOAT_EQ(frame->picture.LoadScale, 0.7f);
    EXPECT_EQ(frame->picture.LoadedWidth, 1400);
    EXPECT_EQ(frame->picture.LoadedHeight, 1050);
    EXPECT_EQ(frame->picture.FileWidth, 2000);
    EXPECT_EQ(frame->picture.FileHeight, 1500);
    EXPECT_EQ(CChildFrame::rememberedReduction(), 70);
}

TEST_F(ChildFrame, ZoomReloadsOnlyWhenTheReductionChanges)
{
    writePicture(folder + "/big.png", 3000, 2000);
    open(1400, 800);
    ASSERT_EQ(show("big.png"), 0);

    ASSERT_TRUE(frame->runCommand(4025)); // 80 %
    EXPECT_FLOAT_EQ(frame->picture.LoadScale, 0.3f);
    EXPECT_EQ(frame->picture.LoadedWidth, 900);
    EXPECT_EQ(frame->picture.LoadedHeight, 600);
    EXPECT_EQ(frame->imageView()->ZoomPercent, 80);

    ASSERT_TRUE(frame->runCommand(4028)); // 200 %
    EXPECT_EQ(frame->picture.LoadedWidth, 2100);
    EXPECT_EQ(frame->picture.LoadedHeight, 1400);
    EXPECT_NEAR(frame->imageView()->display.Zoom, 2.857f, 0.001f);

    ASSERT_TRUE(frame->runCommand(4026)); // 100 %: 0.6
    const LumHandle* held = frame->picture.Image;
    EXPECT_EQ(frame->picture.LoadedWidth, 1800);
    // 150 % also holds the picture at 0.6: the file is not read again. A
    // removed file proves it.
    ASSERT_TRUE(QFile::remove(folder + "/big.png"));
    ASSERT_TRUE(frame->runCommand(4027));
    EXPECT_EQ(frame->picture.Image, held);
    EXPECT_EQ(frame->imageView()->ZoomPercent, 150);
    // A zoom that needs another factor cannot reload now: the picture stays.
    ASSERT_TRUE(frame->runCommand(4019));
    EXPECT_EQ(frame->picture.Image, held);
    EXPECT_EQ(frame->picture.State, PictureLoaded);
}

// A plain RGB PNG of one grey, written row by row: a picture larger than
// memory allows at its own size, made in a moment.
void writeGreyPng(const QString& path, uint32_t width, uint32_t height)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const auto chunk = [&file](const char* type, const QByteArray& data) {
        const auto big = [](uint32_t v) {
            const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
            return QByteArray(bytes, 4);
        };
        const QByteArray body = QByteArray(type, 4) + data;
        file.write(
            big(uint32_t(data.size())) + body +
            big(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())))));
    };
    file.write("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    for (int i = 0; i < 4; ++i) {
        header[i] = char(width >> (24 - 8 * i));
        header[4 + i] = char(height >> (24 - 8 * i));
    }
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    chunk("IHDR", header);
    z_stream zs{};
    ASSERT_EQ(deflateInit(&zs, 1), Z_OK);
    QByteArray row(1 + qsizetype(width) * 3, char(0x60));
    row[0] = 0; // no filter
    QByteArray out(1 << 20, '\0');
    for (uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        zs.next_in = reinterpret_cast<Bytef*>(row.data());
        zs.avail_in = last ? 0 : uInt(row.size());
        do {
            zs.next_out = reinterpret_cast<Bytef*>(out.data());
            zs.avail_out = uInt(out.size());
            deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            if (const qsizetype n = out.size() - zs.avail_out; n > 0)
                chunk("IDAT", out.left(n));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    chunk("IEND", {});
}

// Zoomed to where only its own size would do, a picture that cannot be held
// at its own size keeps the reduced copy it has, drawn larger: it does not
// go away.
TEST_F(ChildFrame, AZoomPastWhatMemoryAllowsKeepsTheReducedCopy)
{
    writeGreyPng(folder + "/huge.png", 20000, 20000);
    open(1200, 800);
    ASSERT_EQ(show("huge.png"), 0);
    const LumHandle* held = frame->picture.Image;
    ASSERT_NE(held, nullptr);
    ASSERT_LT(frame->picture.LoadScale, 0.1f);

    ASSERT_TRUE(frame->runCommand(4073)); // 300 %: the whole raster, refused
    EXPECT_EQ(frame->picture.Image, held);
    EXPECT_EQ(frame->picture.State, PictureLoaded);
    EXPECT_EQ(frame->imageView()->ZoomPercent, 300);
    EXPECT_NEAR(frame->imageView()->DisplayedZoom(), 3.0f, 0.001f);
    EXPECT_TRUE(frame->enabled(57634));
}

// A fresh load always replaces the picture held, even when its factor
// truncates to the remembered one (0 after a fresh load): the frame never
// keeps showing the previous picture.
TEST_F(ChildFrame, AFreshLoadReplacesThePictureWhateverItsFactor)
{
    writePicture(folder + "/a-first.png", 40, 30);
    writePicture(folder + "/b-huge.png", 2000, 1500);
    open(10, 10);
    ASSERT_EQ(show("a-first.png"), 0);
    ASSERT_EQ(show("b-huge.png"), 0); // fit factor 10 / 1500: trunc(0.67) is 0
    EXPECT_EQ(frame->picture.FileWidth, 2000);
    EXPECT_EQ(frame->picture.LoadedWidth, 13);
    EXPECT_EQ(frame->picture.LoadedHeight, 10);
    EXPECT_EQ(CChildFrame::rememberedReduction(), 0);
}

// A colour JPEG is reduced while it decodes; what the frame holds is what
// ReducePicture makes of the whole decoded picture, at a fresh load and at a
// zoom's reload.
TEST_F(ChildFrame, ReducedLoadsHoldWhatReducePictureMakesOfTheWholePicture)
{
    QImage photo(3001, 1999, QImage::Format_RGB888);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 255 / 3000, y * 255 / 1998, (x * 7 + y * 13) % 256));
    ASSERT_TRUE(photo.save(folder + "/big.jpg", "JPEG", 90));
    open(1400, 800);
    const auto& lum = app->lumora().lum();
    struct Held {
        PictureRecord record;
        QImage pixels;
    };
    auto held = [&] {
        Held h{frame->picture,
               QImage(frame->picture.LoadedWidth, frame->picture.LoadedHeight, QImage::Format_RGB32)};
        QPainter painter(&h.pixels);
        lum.lumDrawImage(reinterpret_cast<uint64_t>(&painter), 0, 0, h.pixels.width(), h.pixels.height(), 0,
                         0, 0xCC0020, frame->picture.Image);
        return h;
    };
    auto expectSame = [&](const Held& reduced, int zoom) {
        LumHandle* whole = lum.lumLoadImage(0, (folder + "/big.jpg").toUtf8().constData());
        ASSERT_NE(whole, nullptr);
        ASSERT_EQ(frame->ReducePicture(zoom, whole, 3001, 1999, 24), 0);
        const Held expected = held();
        EXPECT_EQ(reduced.record.LoadScale, expected.record.LoadScale);
        EXPECT_EQ(reduced.record.LoadedWidth, expected.record.LoadedWidth);
        EXPECT_EQ(reduced.record.LoadedHeight, expected.record.LoadedHeight);
        EXPECT_EQ(reduced.record.FileWidth, 3001);
        EXPECT_EQ(reduced.record.FileHeight, 1999);
        EXPECT_EQ(reduced.record.Depth, 24);
        EXPECT_TRUE(reduced.pixels == expected.pixels);
    };

    ASSERT_EQ(show("big.jpg"), 0);
    EXPECT_EQ(CChildFrame::rememberedReduction(), 46); // fit: max(1400 / 3001, 800 / 1999)
    expectSame(held(), ZoomFit);
    ASSERT_TRUE(frame->runCommand(4025)); // 80 %: read again at 0.3
    EXPECT_EQ(frame->picture.LoadedWidth, 900);
    expectSame(held(), 80);
}

TEST_F(ChildFrame, UnreadableFileLeavesAnEmptyRecordAndTheStateBadge)
{
    QFile unreadable(folder + "/unreadable.jpg");
    ASSERT_TRUE(unreadable.open(QIODevice::WriteOnly));
    unreadable.write("\xFF\xD8\xFF not a picture");
    unreadable.close();
    writePicture(folder + "/good.png", 40, 30);
    open();
    ASSERT_EQ(show("good.png"), 0);
    EXPECT_EQ(show("unreadable.jpg"), -1);
    EXPECT_EQ(frame->picture.State, PictureNotLoadable);
    EXPECT_EQ(frame->picture.Image, nullptr);
    EXPECT_EQ(frame->picture.LoadedWidth, 0);
    EXPECT_TRUE(frame->picture.Path.endsWith("/unreadable.jpg"));
    EXPECT_EQ(node("unreadable.jpg")->Flags, NodeShown);
    EXPECT_FALSE(frame->enabled(4044));
    EXPECT_FALSE(frame->enabled(57634));
    // The previous node got the state it was left in.
    EXPECT_EQ(node("good.png")->Flags, NodeLoaded);
}

TEST_F(ChildFrame, ADamagedFileShowsWhatItHoldsUnderTheBadge)
{
    // The bundled sample is a JPEG cut short: its top rows are shown, the
    // rest grey, and the state badge is drawn over the picture.
    addSample("damaged.jpg");
    open();
    ASSERT_EQ(show("damaged.jpg"), 0);
    EXPECT_EQ(frame->picture.State, PictureLoaded);
    EXPECT_TRUE(frame->picture.Damaged);
    ASSERT_NE(frame->picture.Image, nullptr);
    const auto& lum = app->lumora().lum();
    const uint32_t bottom = lum.lumGetColor(frame->picture.Image, frame->picture.LoadedWidth / 2,
                                            frame->picture.LoadedHeight - 1);
    EXPECT_NEAR(int(bottom & 0xFF), 128, 8);
    render("damaged-shown");
    QWidget* viewport = frame->imageView()->viewport();
    const QImage shown = viewport->grab().toImage();
    frame->picture.Damaged = false;
    const QImage withoutBadge = viewport->grab().toImage();
    // The badge covers the view's top left corner.
    EXPECT_NE(shown.copy(0, 0, 90, 50), withoutBadge.copy(0, 0, 90, 50));
    EXPECT_EQ(shown.copy(0, 100, shown.width(), shown.height() - 100),
              withoutBadge.copy(0, 100, shown.width(), shown.height() - 100));
}

TEST_F(ChildFrame, RotationIsRememberedPerPictureAndShownInTheStatusPane)
{
    writePicture(folder + "/a.png", 60, 40);
    writePicture(folder + "/b.png", 60, 40);
    open();
    ASSERT_EQ(show("a.png"), 0);
    EXPECT_EQ(frame->rotationPane().icon, 0);
    EXPECT_FALSE(frame->rotationPane().iconChanged);
    ASSERT_TRUE(frame->runCommand(4042));
    ASSERT_TRUE(frame->runCommand(4042));
    EXPECT_EQ(frame->imageView()->rotation(), -180);
    EXPECT_EQ(frame->sidePanel()->display.Rotation, -180);
    const CChildFrame::Pane pane = frame->rotationPane();
    EXPECT_EQ(pane.icon, 2);
    EXPECT_TRUE(pane.iconChanged);
    ASSERT_TRUE(frame->runCommand(4044));
    EXPECT_EQ(frame->rotationPane().icon, 3); // -90

    ASSERT_EQ(show("b.png"), 0);
    EXPECT_EQ(frame->imageView()->rotation(), 0);
    EXPECT_EQ(node("a.png")->SavedRotation, -90);
    ASSERT_EQ(show("a.png"), 0);
    EXPECT_EQ(frame->imageView()->rotation(), -90);
    EXPECT_EQ(frame->imageView()->display.DisplayWidth, 40); // turned: 40 x 60
    EXPECT_EQ(frame->imageView()->display.DisplayHeight, 60);
}

TEST_F(ChildFrame, ZoomPaneAndZoomStepFollowTheDisplayedZoom)
{
    writePicture(folder + "/wide.png", 4000, 400);
    open(1000, 700);
    ASSERT_EQ(show("wide.png"), 0);
    // Fit: the image view's client less 30 over 4000 pixels.
    const float zoom = frame->imageView()->display.Zoom;
    EXPECT_LT(zoom, 0.2f);
    const CChildFrame::Pane pane = frame->zoomPane();
    EXPECT_EQ(pane.text, QString::asprintf(" x%1.3f", static_cast<double>(zoom)));
    EXPECT_EQ(pane.icon, 0);
    EXPECT_EQ(frame->ZoomStep(ZoomIn), zoomStep(ZoomFit, zoom, ZoomIn));
    ASSERT_TRUE(frame->runCommand(4026));
    EXPECT_EQ(frame->zoomPane().text, QStringLiteral(" x1.000"));
    EXPECT_EQ(frame->zoomPane().icon, 1);
    EXPECT_EQ(frame->ZoomStep(ZoomOut), 80);
    bool checked = false;
    EXPECT_TRUE(frame->enabled(4026, &checked));
    EXPECT_TRUE(checked);
}

TEST_F(ChildFrame, LayoutCommandsSetTheColumns)
{
    writePicture(folder + "/a.png", 60, 40);
    open(1000, 600);
    QList<int> panes;
    frame->setPane = [&panes](int layout) { panes.append(layout); };
    auto* splitter = frame->findChild<QSplitter*>();
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->sizes().at(0), 355);

    ASSERT_TRUE(frame->runCommand(4053));
    EXPECT_EQ(splitter->sizes().at(1), 0);
    bool checked = false;
    EXPECT_TRUE(frame->enabled(4053, &checked));
    EXPECT_TRUE(checked);
    ASSERT_EQ(show("a.png"), 0);
    EXPECT_FALSE(frame->enabled(4026)); // no fixed zoom with the side panel alone

    ASSERT_TRUE(frame->runCommand(4054));
    EXPECT_EQ(splitter->sizes().at(0), 0);
    EXPECT_EQ(panes, (QList<int>{1, 2}));
}

TEST_F(ChildFrame, CopyPutsThePictureHeldOnTheClipboard)
{
    writePicture(folder + "/big.png", 3000, 2000);
    open(1400, 800);
    ASSERT_EQ(show("big.png"), 0);
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(frame->runCommand(57634));
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(frame->picture.LoadedWidth, frame->picture.LoadedHeight));
    EXPECT_TRUE(boxes.isEmpty());
    frame->setSlideShowMode(101);
    EXPECT_FALSE(frame->enabled(57634));
}

// Other programs take the clipboard's pixels as sRGB: a picture tagged with
// a wide-gamut profile goes there converted while colour management is on,
// and as stored when it is off; the picture held keeps its values.
TEST_F(ChildFrame, CopyOfATaggedPictureIsInStandardColours)
{
    const QColor stored(90, 160, 60);
    testing::writeAdobeRgbPicture(folder + "/tagged.png", stored);
    open(1000, 600);
    ASSERT_EQ(show("tagged.png"), 0);
    const QColor expected = testing::adobeRgbInSrgb(stored);
    const auto copied = [this] {
        QGuiApplication::clipboard()->clear();
        EXPECT_TRUE(frame->runCommand(57634));
        return QGuiApplication::clipboard()->image().pixelColor(20, 15);
    };
    app->property()->settings().view.ColourManagement = 1;
    const QColor converted = copied();
    EXPECT_NEAR(converted.red(), expected.red(), 2);
    EXPECT_NEAR(converted.green(), expected.green(), 2);
    EXPECT_NEAR(converted.blue(), expected.blue(), 2);
    EXPECT_EQ(app->lumora().lum().lumGetColor(frame->picture.Image, 5, 5), 0x003CA05Au);
    app->property()->settings().view.ColourManagement = 0;
    EXPECT_EQ(copied(), stored);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ChildFrame, PicturesAreShownUprightUnlessTheSettingIsOff)
{
    // A portrait stored on its side (orientation 6): shown, reported and
    // copied as the camera held it.
    const QString samples = QStringLiteral(PELORA_SHARED_DIR "/data/exif-samples/jpg/orientation/");
    ASSERT_TRUE(QFile::copy(samples + "portrait_6.jpg", folder + "/portrait_6.jpg"));
    ASSERT_TRUE(QFile::copy(samples + "portrait_1.jpg", folder + "/portrait_1.jpg"));
    open(1400, 800);
    ASSERT_EQ(show("portrait_1.jpg"), 0);
    const int uprightWidth = frame->picture.FileWidth, uprightHeight = frame->picture.FileHeight;
    ASSERT_LT(uprightWidth, uprightHeight);
    ASSERT_EQ(show("portrait_6.jpg"), 0);
    EXPECT_EQ(frame->picture.FileWidth, uprightWidth);
    EXPECT_EQ(frame->picture.FileHeight, uprightHeight);
    int32_t w = 0, h = 0;
    app->lumora().lum().lumGetImageData(frame->picture.Image, &w, &h, nullptr);
    EXPECT_LT(w, h);
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(frame->runCommand(57634));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(w, h));

    app->property()->settings().view.ExifOrientation = 0;
    ASSERT_EQ(show("portrait_1.jpg"), 0);
    ASSERT_EQ(show("portrait_6.jpg"), 0);
    EXPECT_EQ(frame->picture.FileWidth, uprightHeight);
    EXPECT_EQ(frame->picture.FileHeight, uprightWidth);
}

TEST_F(ChildFrame, AZoomOnATurnedPictureKeepsTheFactorOfItsStoredSize)
{
    // A 3000 x 2000 photo whose Exif says 6, shown upright as 2000 x 3000:
    // fitted into 1400 x 800 it is held at the stored raster's factor,
    // max(1400 / 3000, 800 / 2000), and a zoom back to fit finds that
    // factor again instead of reading the file once more.
    QImage photo(3000, 2000, QImage::Format_RGB888);
    photo.fill(QColor(90, 120, 150));
    ASSERT_TRUE(photo.save(folder + "/turned.jpg", "JPEG", 90));
    testing::tagOrientation(folder + "/turned.jpg", 6);
    open(1400, 800);
    ASSERT_EQ(show("turned.jpg"), 0);
    EXPECT_EQ(frame->picture.Orientation, 6);
    EXPECT_EQ(frame->picture.FileWidth, 2000);
    EXPECT_EQ(frame->picture.FileHeight, 3000);
    EXPECT_EQ(CChildFrame::rememberedReduction(), 46);
    EXPECT_EQ(frame->picture.LoadedWidth, 933);
    EXPECT_EQ(frame->picture.LoadedHeight, 1400);
    const LumHandle* held = frame->picture.Image;
    ASSERT_EQ(frame->ReducePicture(ZoomFit, nullptr, frame->picture.FileWidth, frame->picture.FileHeight, 24),
              0);
    EXPECT_EQ(frame->picture.Image, held);
}

TEST_F(ChildFrame, CtrlTabInEitherViewHandsTheFocusToTheToolboxes)
{
    writePicture(folder + "/a.png", 60, 40);
    open();
    ASSERT_EQ(show("a.png"), 0);
    int turns = 0;
    frame->focusToolboxes = [&turns] { ++turns; };
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::ControlModifier);
    QCoreApplication::sendEvent(frame->imageView(), &release);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QCoreApplication::sendEvent(frame->sidePanel()->metadataList(), &press);
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(frame->sidePanel()->metadataList(), &plain);
    EXPECT_EQ(turns, 2);
}

// The picture reaches the screen before the side panel reads the file's
// details: the image view paints while the panel still names the picture
// before, and the panel has caught up when ShowPicture returns.
TEST_F(ChildFrame, PaintsThePictureBeforeTheSidePanelIsFilled)
{
    writePicture(folder + "/a.png", 60, 40);
    writePicture(folder + "/b.png", 80, 50);
    open();
    ASSERT_EQ(show("a.png"), 0);
    QLabel* name = frame->sidePanel()->findChild<QLabel*>(QStringLiteral("c2052"));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->text().contains("a.png"));

    struct PaintWatch : QObject {
        QLabel* name = nullptr;
        QStringList namesAtPaint;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                namesAtPaint << name->text();
            return false;
        }
    } watch;
    watch.name = name;
    frame->imageView()->viewport()->installEventFilter(&watch);
    ASSERT_EQ(show("b.png"), 0);
    frame->imageView()->viewport()->removeEventFilter(&watch);

    ASSERT_FALSE(watch.namesAtPaint.isEmpty());
    EXPECT_TRUE(watch.namesAtPaint.first().contains("a.png")) << watch.namesAtPaint.first().toStdString();
    EXPECT_TRUE(name->text().contains("b.png"));
    EXPECT_EQ(frame->sidePanel()->Picture, &frame->picture);
}

// The neighbours start decoding once the window has painted the step, not
// beside that paint: the window's update request is delivered first, and the
// decode ahead is asked for right after it, so the next step is still served
// from the cache.
TEST_F(ChildFrame, DecodesTheNeighboursAheadOnceTheWindowHasPainted)
{
    writePicture(folder + "/a.png", 60, 40);
    writePicture(folder + "/b.png", 80, 50);
    open();
    CPreloader& preloader = frame->decodeAhead().preloader();

    struct PaintWatch : QObject {
        CDecodeAhead* ahead = nullptr;
        QList<bool> pendingAtPaint;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::UpdateRequest)
                pendingAtPaint << ahead->planPending();
            return false;
        }
    } watch;
    watch.ahead = &frame->decodeAhead();
    ASSERT_EQ(show("a.png"), 0);
    EXPECT_TRUE(frame->decodeAhead().planPending());
    frame->installEventFilter(&watch);
    ASSERT_FALSE(frame->decodeAhead().lastWanted().empty());
    EXPECT_EQ(frame->decodeAhead().lastWanted().front(), folder + "/b.png");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    frame->removeEventFilter(&watch);
    ASSERT_FALSE(watch.pendingAtPaint.isEmpty());
    EXPECT_TRUE(watch.pendingAtPaint.first());
    EXPECT_FALSE(frame->decodeAhead().planPending());

    preloader.waitIdle();
    EXPECT_TRUE(preloader.holds(folder + "/b.png"));
    ASSERT_EQ(show("b.png"), 0);
    EXPECT_FALSE(preloader.holds(folder + "/b.png")); // taken by the step
    EXPECT_EQ(frame->picture.LoadedWidth, 80);
}

} // namespace
} // namespace pelora::viewer
