// The thumbnail grid on a started viewer with the real libraries, and the
// files it leaves in the shared thumbnail cache, checked against the rules
// other programs read them by.
#include "child_frame.h"
#include "command_ids.h"
#include "main_frame.h"
#include "pelora_app.h"
#include "png_texts.h"
#include "test_support.h"
#include "thumbnail_cache.h"
#include "thumbnail_grid.h"
#include "tile_loader.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <sys/stat.h>
#include <utime.h>

namespace pelora::viewer {
namespace {

using testing::writePicture;

const QString CameraSample =
    QStringLiteral(PELORA_SOURCE_DIR "/../shared/data/exif-samples/jpg/hdr/canon_hdr_NO.jpg");

mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

void setModified(const QString& path, time_t when)
{
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

class ThumbnailGrid : public testing::ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        cache = scratch() + "/cache";
        qputenv("XDG_CACHE_HOME", cache.toLocal8Bit());
        folder = scratch() + "/pictures";
        QDir().mkpath(folder);
    }

    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        qunsetenv("XDG_CACHE_HOME");
        ViewerTest::TearDown();
    }

    void start()
    {
        app = std::make_unique<CPeloraApp>(options({folder}));
        app->openUrl = [this](const QUrl& url) {
            openedUrls.append(url);
            return true;
        };
        ASSERT_TRUE(app->InitInstance());
        frame = app->mainFrame();
        frame->resize(900, 640);
        frame->show();
        QApplication::setActiveWindow(frame);
        frame->updateCommandStates();
    }

    void press(Qt::Key key)
    {
        frame->updateCommandStates();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
        QTest::keyClick(target, key);
    }

    // Lets the workers finish and hands their tiles to the grid.
    void settle()
    {
        CThumbnailGrid* grid = frame->thumbnailGrid();
        grid->loader().waitIdle();
        QCoreApplication::processEvents();
        grid->requestVisible();
        grid->loader().waitIdle();
        QCoreApplication::processEvents();
    }

    QStringList tileNames()
    {
        QStringList names;
        for (const auto& tile : frame->thumbnailGrid()->tiles().tiles())
            names.append(tile.name);
        return names;
    }

    CThumbnailModel::TileState state(int row) { return frame->thumbnailGrid()->tiles().tile(row).state; }

    QString cache, folder;
    std::unique_ptr<CPeloraApp> app;
    CMainFrame* frame = nullptr;
};

TEST_F(ThumbnailGrid, CacheFilesFollowTheSharedThumbnailRules)
{
    const QString picture = folder + "/wide picture.jpg";
    writePicture(picture, 640, 320);
    setModified(picture, 1700000000);
    auto started = std::make_unique<CPeloraApp>(options({folder}));
    ASSERT_TRUE(started->InitInstance());
    std::mutex lock;
    const CTileMaker maker(started->lumora().lum(), &started->kestra().kes(), &lock);

    const TileResult made = maker.make(picture, ThumbnailSize::Normal);
    ASSERT_FALSE(made.broken);
    EXPECT_FALSE(made.fromCache);
    const QByteArray uri = fileUri(picture);
    const QString entry = cache + "/thumbnails/normal/" + thumbnailFileName(uri);
    ASSERT_TRUE(QFile::exists(entry));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    file.close();
    const QImage stored(entry);
    EXPECT_EQ(stored.text("Thumb::URI").toLatin1(), uri);
    EXPECT_EQ(stored.text("Thumb::MTime"), QStringLiteral("1700000000"));
    EXPECT_EQ(stored.size(), QSize(128, 64));
    EXPECT_EQ(modeOf(entry), 0600u);
    EXPECT_EQ(modeOf(cache + "/thumbnails"), 0700u);
    EXPECT_EQ(modeOf(cache + "/thumbnails/normal"), 0700u);
    // Nothing but the entry: the temporary name was renamed into place.
    EXPECT_EQ(QDir(cache + "/thumbnails/normal").entryList(QDir::Files), QStringList{thumbnailFileName(uri)});

    EXPECT_TRUE(maker.make(picture, ThumbnailSize::Normal).fromCache);
    EXPECT_TRUE(thumbnailIsCurrent(ThumbnailSize::Normal, *stampOf(picture)));
    // A changed file makes the entry stale: it is made again and replaced.
    setModified(picture, 1700000100);
    EXPECT_TRUE(readThumbnail(ThumbnailSize::Normal, *stampOf(picture)).isNull());
    EXPECT_FALSE(thumbnailIsCurrent(ThumbnailSize::Normal, *stampOf(picture)));
    EXPECT_FALSE(maker.make(picture, ThumbnailSize::Normal).fromCache);
    EXPECT_EQ(QImage(entry).text("Thumb::MTime"), QStringLiteral("1700000100"));

    // The large size keeps up to 256 pixels a side.
    ASSERT_FALSE(maker.make(picture, ThumbnailSize::Large).broken);
    EXPECT_EQ(QImage(cache + "/thumbnails/large/" + thumbnailFileName(uri)).size(), QSize(256, 128));

    // A broken file gets a failure mark instead, and is not decoded again.
    const QString broken = folder + "/broken.jpg";
    QFile garbage(broken);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray::fromRawData("\xff\xd8\xff\xe0 not a picture", 19));
    garbage.close();
    EXPECT_TRUE(maker.make(broken, ThumbnailSize::Normal).broken);
    EXPECT_TRUE(QFile::exists(cache + "/thumbnails/fail/pelora/" + thumbnailFileName(fileUri(broken))));
    EXPECT_TRUE(hasFailureMark(*stampOf(broken)));

    // Pictures inside the cache are shown but never cached themselves.
    const QString inside = cache + "/thumbnails/normal/copy.png";
    writePicture(inside, 300, 200);
    const int before = QDir(cache + "/thumbnails/normal").count();
    EXPECT_FALSE(maker.make(inside, ThumbnailSize::Normal).broken);
    EXPECT_EQ(QDir(cache + "/thumbnails/normal").count(), before);
    started->ExitInstance();
}

// A picture with transparency: the tile made now is the tile the cache gives
// back later. The decoded words carry the picture's alpha in the byte an
// opaque tile leaves unused, and a fresh tile once painted blank.
TEST_F(ThumbnailGrid, AFreshTileOfATransparentPictureIsTheCachedOne)
{
    const QString picture = folder + "/alpha.png";
    QImage source(200, 100, QImage::Format_ARGB32);
    source.fill(qRgba(0, 0, 255, 0));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            source.setPixel(x, y, qRgba(200, 30, 20, x < 50 ? 255 : 128));
    ASSERT_TRUE(source.save(picture));
    auto started = std::make_unique<CPeloraApp>(options({folder}));
    ASSERT_TRUE(started->InitInstance());
    std::mutex lock;
    const CTileMaker maker(started->lumora().lum(), &started->kestra().kes(), &lock);
    const TileResult fresh = maker.make(picture, ThumbnailSize::Normal);
    ASSERT_FALSE(fresh.broken);
    ASSERT_FALSE(fresh.fromCache);
    const TileResult cached = maker.make(picture, ThumbnailSize::Normal);
    ASSERT_TRUE(cached.fromCache);
    ASSERT_EQ(fresh.image.size(), cached.image.size());
    // As the grid paints them: onto white.
    const auto painted = [](const QImage& tile) {
        QImage out(tile.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter painter(&out);
        painter.drawPixmap(0, 0, QPixmap::fromImage(tile));
        return out;
    };
    const QImage a = painted(fresh.image), b = painted(cached.image);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << ", " << y;
    // An opaque tile's words are 0xffRRGGBB; a zero in the top byte reads
    // as transparent wherever the tile is scaled or blended.
    ASSERT_EQ(fresh.image.format(), QImage::Format_RGB32);
    for (int y = 0; y < fresh.image.height(); ++y) {
        const auto* words = reinterpret_cast<const quint32*>(fresh.image.constScanLine(y));
        for (int x = 0; x < fresh.image.width(); ++x)
            ASSERT_EQ(words[x] >> 24, 0xffu) << x << ", " << y;
    }
    EXPECT_GT(qRed(a.pixel(2, a.height() / 2)), 150);
    EXPECT_LT(qGreen(a.pixel(2, a.height() / 2)), 100) << "a red half, not a blank tile";
    started->ExitInstance();
}

TEST_F(ThumbnailGrid, EmbeddedExifThumbnailsAreUsed)
{
    if (!QFile::exists(CameraSample))
        GTEST_SKIP() << "no camera sample";
    auto started = std::make_unique<CPeloraApp>(options({folder}));
    ASSERT_TRUE(started->InitInstance());
    std::mutex lock;
    const CTileMaker maker(started->lumora().lum(), &started->kestra().kes(), &lock);
    const QImage embedded = maker.exifThumbnail(CameraSample);
    EXPECT_EQ(embedded.size(), QSize(160, 120));
    const QImage none = maker.exifThumbnail(folder + "/missing.jpg");
    EXPECT_TRUE(none.isNull());
    // The sample is turned a quarter (orientation 6): its tile stands upright.
    EXPECT_EQ(maker.exifFacts(CameraSample).orientation, 6);
    EXPECT_EQ(maker.make(CameraSample, ThumbnailSize::Normal).image.size(), QSize(96, 128));
    started->ExitInstance();
}

// A picture tagged with a wide-gamut profile gets its tile in sRGB, as the
// shared cache holds tiles: the bundled harbour stored in such a profile's
// values has the sea of the same harbour drawn in sRGB, not its duller
// stored red.
TEST_F(ThumbnailGrid, TaggedPicturesGetTilesInStandardColours)
{
    auto started = std::make_unique<CPeloraApp>(options({folder}));
    ASSERT_TRUE(started->InitInstance());
    std::mutex lock;
    const CTileMaker maker(started->lumora().lum(), &started->kestra().kes(), &lock);
    const auto tileSeaRed = [&](const char* name) {
        return testing::seaRed(
            maker.make(QStringLiteral(PELORA_SOURCE_DIR "/samples/pictures/") + name, ThumbnailSize::Normal)
                .image);
    };
    const double wide = tileSeaRed("harbour-wide-gamut.jpg"), plain = tileSeaRed("plain-no-exif.jpg");
    ASSERT_GT(plain, 0);
    EXPECT_NEAR(wide, plain, 4.0);
    started->ExitInstance();
}

TEST_F(ThumbnailGrid, KeysOpenTheGridAndShowTheChosenPicture)
{
    for (int i = 0; i < 6; ++i)
        writePicture(QStringLiteral("%1/p%2.png").arg(folder).arg(i, 2, 10, QChar(u'0')), 200, 150);
    QFile garbage(folder + "/p03.png");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    garbage.write("damaged");
    garbage.close();
    if (QFile::exists(CameraSample))
        QFile::copy(CameraSample, folder + "/p06.jpg");
    start();
    ASSERT_NE(frame->childFrame(), nullptr);
    press(Qt::Key_Right);
    ASSERT_EQ(frame->images().CurrentIndex, 1);
    EXPECT_EQ(frame->windowTitle(),
              frame->images().current()->Name.mid(1) + QStringLiteral(" \u2014 Pelora"));

    press(Qt::Key_G);
    ASSERT_TRUE(frame->thumbnailGridShown());
    CThumbnailGrid* grid = frame->thumbnailGrid();
    EXPECT_FALSE(frame->childFrame()->isVisible());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("pictures \u2014 Pelora"));
    // The image list's order, and the picture shown selected.
    QStringList listed;
    for (ImageNode* node = frame->images().Head; node != nullptr; node = node->Next)
        listed.append(node->Name.mid(1));
    EXPECT_EQ(tileNames(), listed);
    EXPECT_EQ(grid->selectedRow(), 1);

    settle();
    const int broken = int(tileNames().indexOf("p03.png"));
    for (int row = 0; row < grid->tiles().rowCount(); ++row) {
        SCOPED_TRACE(tileNames()[row].toStdString());
        EXPECT_EQ(state(row),
                  row == broken ? CThumbnailModel::TileState::Broken : CThumbnailModel::TileState::Ready);
    }
    EXPECT_EQ(grid->tiles().tile(0).picture.size(), QSize(128, 128));

    // In the grid the stepping keys move the selection, not the picture.
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_EQ(frame->images().CurrentIndex, 1);
    const int chosen = grid->selectedRow();
    EXPECT_EQ(chosen, 3);
    const QString count = QString::number(grid->tiles().rowCount());
    // The status bar's position follows the selection, not the picture.
    EXPECT_EQ(frame->paneText(command::PanePosition), QStringLiteral("4/") + count);
    press(Qt::Key_Return);
    EXPECT_FALSE(frame->thumbnailGridShown());
    EXPECT_TRUE(frame->childFrame()->isVisible());
    EXPECT_EQ(frame->images().CurrentIndex, frame->thumbnailGrid()->tiles().tile(chosen).nodeIndex);
    EXPECT_EQ(frame->windowTitle(), tileNames()[chosen] + QStringLiteral(" \u2014 Pelora"));

    // Esc leaves the grid to the picture shown before.
    const int before = frame->images().CurrentIndex;
    press(Qt::Key_Return);
    ASSERT_TRUE(frame->thumbnailGridShown());
    press(Qt::Key_Home);
    EXPECT_EQ(frame->paneText(command::PanePosition), QStringLiteral("1/") + count);
    press(Qt::Key_Escape);
    EXPECT_EQ(frame->paneText(command::PanePosition), QStringLiteral("%1/").arg(before + 1) + count);
    EXPECT_FALSE(frame->thumbnailGridShown());
    EXPECT_EQ(frame->images().CurrentIndex, before);

    // A double click on a tile shows its picture.
    press(Qt::Key_G);
    ASSERT_TRUE(frame->thumbnailGridShown());
    const QRect tile = grid->visualRect(grid->tiles().index(4));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tile.center());
    EXPECT_EQ(frame->paneText(command::PanePosition), QStringLiteral("5/") + count);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, tile.center());
    EXPECT_FALSE(frame->thumbnailGridShown());
    EXPECT_EQ(frame->images().CurrentIndex, grid->tiles().tile(4).nodeIndex);
}

TEST_F(ThumbnailGrid, AFolderSeenOnceOpensFromTheCache)
{
    for (int i = 0; i < 4; ++i)
        writePicture(QStringLiteral("%1/p%2.jpg").arg(folder).arg(i), 400, 300);
    start();
    ASSERT_TRUE(frame->runCommand(command::ThumbnailGrid));
    settle();
    ASSERT_TRUE(frame->runCommand(command::ThumbnailGrid));
    EXPECT_EQ(QDir(cache + "/thumbnails/normal").entryList(QDir::Files).size(), 4);

    // Opened again, every tile comes from the cache: no file is read but the
    // cache's (a picture made unreadable still shows its tile).
    for (int i = 0; i < 4; ++i)
        ::chmod(QFile::encodeName(QStringLiteral("%1/p%2.jpg").arg(folder).arg(i)).constData(), 0);
    ASSERT_TRUE(frame->runCommand(command::ThumbnailGrid));
    settle();
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(state(row), CThumbnailModel::TileState::Ready);
    for (int i = 0; i < 4; ++i)
        ::chmod(QFile::encodeName(QStringLiteral("%1/p%2.jpg").arg(folder).arg(i)).constData(), 0644);
}

TEST_F(ThumbnailGrid, FilesThatAppearOrDisappearWhileShown)
{
    for (int i = 0; i < 3; ++i)
        writePicture(QStringLiteral("%1/p%2.png").arg(folder).arg(i), 200, 150);
    start();
    ASSERT_TRUE(frame->runCommand(command::ThumbnailGrid));
    CThumbnailGrid* grid = frame->thumbnailGrid();
    settle();
    ASSERT_TRUE(QFile::remove(folder + "/p1.png"));
    writePicture(folder + "/new.png", 200, 150);
    writePicture(folder + "/notes.txt", 4, 4);
    grid->rescanFolder();
    settle();
    ASSERT_EQ(grid->tiles().rowCount(), 4);
    EXPECT_EQ(state(int(tileNames().indexOf("p1.png"))), CThumbnailModel::TileState::Gone);
    const int added = int(tileNames().indexOf("new.png"));
    ASSERT_EQ(added, 3);
    EXPECT_EQ(state(added), CThumbnailModel::TileState::Ready);

    // The new picture is not in the image list yet: choosing it opens the
    // folder again at it.
    grid->selectRow(added);
    press(Qt::Key_Return);
    EXPECT_FALSE(frame->thumbnailGridShown());
    EXPECT_EQ(frame->images().Count, 3);
    ASSERT_NE(frame->images().current(), nullptr);
    EXPECT_EQ(frame->images().current()->Name, QStringLiteral("/new.png"));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ThumbnailGrid, Screenshot)
{
    for (int i = 0; i < 14; ++i) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 25, 160, 220));
        ASSERT_TRUE(image.save(QStringLiteral("%1/colour %2.jpg").arg(folder).arg(i, 2, 10, QChar(u'0'))));
    }
    QFile garbage(folder + "/damaged.jpg");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("damaged");
    garbage.close();
    if (QFile::exists(CameraSample))
        QFile::copy(CameraSample, folder + "/camera.jpg");
    start();
    ASSERT_TRUE(frame->runCommand(command::ThumbnailGrid));
    settle();
    const QString shots = qEnvironmentVariable("PELORA_RENDER_DIR", scratch());
    EXPECT_TRUE(frame->grab().save(shots + "/thumbnail-grid.png"));
}

} // namespace
} // namespace pelora::viewer
