// The shared thumbnail cache's names and texts, and the tiles' turns, without
// a window.
#include "png_texts.h"
#include "thumbnail_cache.h"
#include "tile_maker.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>

#include <gtest/gtest.h>

namespace pelora::viewer {
namespace {

TEST(ThumbnailCache, FileUrisAreEscapedAsTheDesktopEscapesThem)
{
    const struct {
        const char* path;
        const char* uri;
    } cases[] = {
        {"/home/u/a.jpg", "file:///home/u/a.jpg"},
        {"/home/u/My Pictures/a b.jpg", "file:///home/u/My%20Pictures/a%20b.jpg"},
        {"/p/x;y#z?%.jpg", "file:///p/x%3By%23z%3F%25.jpg"},
        {"/p/(1)+[2]&'!$,=@~_-.jpg", "file:///p/(1)+%5B2%5D&'!$,=@~_-.jpg"},
        {"/p/caf\u00e9.jpg", "file:///p/caf%C3%A9.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fileUri(QString::fromUtf8(c.path)), QByteArray(c.uri));
    }
    // The entry of the first case, as every program names it.
    EXPECT_EQ(thumbnailFileName("file:///home/u/a.jpg"),
              QString::fromLatin1(
                  QCryptographicHash::hash("file:///home/u/a.jpg", QCryptographicHash::Md5).toHex()) +
                  ".png");
}

// The texts the cache is checked by, read from a file's head without its
// pixels: short texts come as tEXt, long ones compressed as zTXt.
TEST(ThumbnailCache, PngTextsAreReadFromTheHeadAlone)
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QByteArray longUri = "file:///" + QByteArray(300, 'x') + ".jpg";
    image.setText("Thumb::URI", QString::fromLatin1(longUri));
    image.setText("Thumb::MTime", "1700000000");
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    const QHash<QByteArray, QByteArray> texts = pngTexts(png);
    EXPECT_EQ(texts.value("Thumb::URI"), longUri);
    EXPECT_EQ(texts.value("Thumb::MTime"), QByteArray("1700000000"));
    // Cut anywhere, or not a PNG: what is whole is read, nothing more.
    for (qsizetype cut : {qsizetype(0), qsizetype(7), qsizetype(20), png.size() / 2})
        EXPECT_LE(pngTexts(png.left(cut)).size(), 2) << cut;
    EXPECT_TRUE(pngTexts("GIF89a").isEmpty());
    QByteArray damaged = png;
    damaged[33 + 3] = char(0x7f); // the first text chunk's length runs past the end
    EXPECT_FALSE(pngTexts(damaged).contains("Thumb::MTime") && pngTexts(damaged).contains("Thumb::URI"));
}

// Each Exif orientation brings the right corner of the stored picture to the
// top left.
TEST(ThumbnailCache, TilesAreTurnedAsTheirExifOrientationSays)
{
    QImage stored(3, 2, QImage::Format_RGB32);
    stored.fill(Qt::black);
    stored.setPixel(0, 0, qRgb(255, 0, 0));
    stored.setPixel(2, 0, qRgb(0, 255, 0));
    stored.setPixel(0, 1, qRgb(0, 0, 255));
    stored.setPixel(2, 1, qRgb(255, 255, 255));
    const struct {
        int orientation;
        QRgb topLeft;
        QSize size;
    } cases[] = {
        {1, qRgb(255, 0, 0), {3, 2}},     {2, qRgb(0, 255, 0), {3, 2}}, {3, qRgb(255, 255, 255), {3, 2}},
        {4, qRgb(0, 0, 255), {3, 2}},     {5, qRgb(255, 0, 0), {2, 3}}, {6, qRgb(0, 0, 255), {2, 3}},
        {7, qRgb(255, 255, 255), {2, 3}}, {8, qRgb(0, 255, 0), {2, 3}},
    };
    for (const auto& c : cases) {
        const QImage turned = CTileMaker::oriented(stored, c.orientation);
        EXPECT_EQ(turned.size(), c.size) << c.orientation;
        EXPECT_EQ(turned.pixel(0, 0) & 0xFFFFFF, c.topLeft & 0xFFFFFF) << c.orientation;
    }
}

} // namespace
} // namespace pelora::viewer
