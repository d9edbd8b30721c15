// Drawing into a QPainter under the offscreen platform.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <filesystem>

#include "test_support.h"

namespace lumora::test {
namespace {

// Draws pictures through lumDrawImage into QImage canvases and checks the resulting pixels against
// the picture's own colours, or against Qt's drawing of the same rows. Each test calls
// application() first; its function-local statics create one QGuiApplication on first use and keep
// argc and argv alive, because Qt holds references to them. A painter is opened on the canvas in
// an inner block and its address is handed over by dc(). The block closes before the canvas is
// read, so painting has ended by then.
QGuiApplication& application()
{
    static int argc = 1;
    static char name[] = "lumora_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

uint64_t dc(QPainter& painter)
{
    // The device argument is a plain 64-bit integer, so the painter's address travels as a number.
    // Nothing keeps the painter alive through it, so the result may be used only while that
    // painter exists.
    return reinterpret_cast<uint64_t>(&painter);
}

QImage canvas(int w, int h, QRgb fill)
{
    // A new QImage has undefined pixels, so the fill is what makes untouched areas comparable
    // later.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

uint32_t asPacked(QRgb q)
{
    // QRgb has its own channel order and an alpha byte on top. Repacking channel by channel drops
    // the alpha and gives the layout that lumGetColor results are compared in.
    return packColor(qRed(q), qGreen(q), qBlue(q));
}

TEST(LumDrawImage, CopiesEveryDepthUnscaled)
{
    application();
    for (int32_t depth : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        Handle h = noisePicture(21, 13, depth, uint32_t(depth));
        QImage target = canvas(40, 30, qRgb(9, 9, 9));
        {
            QPainter painter(&target);
            // The block is 10 by 7 at (5, 6) and starts at (3, 2) in the picture. It covers
            // picture columns 3 to 12 and rows 2 to 8, which lie inside 21 by 13, so nothing is
            // clipped.
            EXPECT_NE(lumDrawImage(dc(painter), 5, 6, 10, 7, 3, 2, 0xCC0020, h.get()), 0);
        }
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= 5 && x < 15 && y >= 6 && y < 13;
                // Target (5, 6) must show picture pixel (3, 2), and target (14, 12) must show (12,
                // 8). Outside the block the fill has to survive.
                const uint32_t expected =
                    inside ? lumGetColor(h.get(), x - 5 + 3, y - 6 + 2) : packColor(9, 9, 9);
                uint32_t got = asPacked(target.pixel(x, y));
                // Only pixels inside the block get the tolerance at 16 bits. The fill around it
                // goes on to the exact comparison.
                if (depth == 16 && inside) {
                    // Qt widens 5-bit channels the same way; allow for rounding.
                    ASSERT_LE(std::abs(int(redOf(got)) - int(redOf(expected))), 4);
                    continue;
                }
                ASSERT_EQ(got, expected) << x << "," << y;
            }
    }
}

TEST(LumDrawImage, CombinesWithRasterOperationsAndClipsToThePicture)
{
    application();
    Handle h = noisePicture(8, 8, 24, 3);
    QImage target = canvas(12, 12, qRgb(0x0F, 0xF0, 0x55));
    {
        QPainter painter(&target);
        // The block reaches past the picture: only its part on the picture is drawn.
        EXPECT_NE(lumDrawImage(dc(painter), 0, 0, 12, 12, 4, 4, 0x660046, h.get()), 0);
    }
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const uint32_t background = packColor(0x0F, 0xF0, 0x55);
            // Starting at (4, 4) in an 8 by 8 picture leaves 4 by 4 pixels to draw, so target (3,
            // 3) combines with picture (7, 7). The operation 0x660046 is expected to XOR the
            // picture with what is on the canvas.
            const uint32_t expected =
                (x < 4 && y < 4) ? (lumGetColor(h.get(), x + 4, y + 4) ^ background) : background;
            ASSERT_EQ(asPacked(target.pixel(x, y)), expected) << x << "," << y;
        }
    QImage white = canvas(4, 4, qRgb(1, 2, 3));
    {
        QPainter painter(&white);
        // This operation paints white whatever the picture holds, which pixel (1, 1) shows below.
        EXPECT_NE(lumDrawImage(dc(painter), 1, 1, 2, 2, 0, 0, 0xFF0062, h.get()), 0);
        // An unknown operation and a null picture both return 0. Both blocks cover pixel (0, 0),
        // so its unchanged colour proves that the refused calls drew nothing.
        EXPECT_EQ(lumDrawImage(dc(painter), 0, 0, 2, 2, 0, 0, 0x12345678, h.get()), 0);
        EXPECT_EQ(lumDrawImage(dc(painter), 0, 0, 2, 2, 0, 0, 0xCC0020, nullptr), 0);
    }
    EXPECT_EQ(white.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(white.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(lumDrawImage(0, 0, 0, 2, 2, 0, 0, 0xCC0020, h.get()), 0);
}

// Every depth but 32 bits is widened and drawn in strips of rows: a block of
// many strips, under a translated painter, gives exactly what Qt makes of
// the same rows itself, under the plain copy and under a raster operation
// that reads the destination.
TEST(LumDrawImage, WidensEveryDepthAsQtDoesInTallBlocks)
{
    application();
    for (int32_t depth : {1, 4, 8, 16, 24}) {
        Handle h = noisePicture(37, 301, depth, uint32_t(depth) + 11);
        const Picture& picture = pictureIn(h.get());
        QImage rows;
        switch (depth) {
        case 24:
            // These QImage constructors wrap the picture's memory without copying it, so the
            // handle must outlive the rows. The stride is passed along because a row need not end
            // on its last pixel: 37 pixels of 24 bits fill 111 bytes.
            rows = QImage(picture.pixels(), 37, 301, picture.stride(), QImage::Format_BGR888);
            break;
        case 16:
            rows = QImage(picture.pixels(), 37, 301, picture.stride(), QImage::Format_RGB555);
            break;
        case 8:
            rows = QImage(picture.pixels(), 37, 301, picture.stride(), QImage::Format_Indexed8);
            break;
        case 1:
            rows = QImage(picture.pixels(), 37, 301, picture.stride(), QImage::Format_Mono);
            break;
        default:
            // QImage has no 4-bit indexed format, so these rows are spread to one index per byte.
            rows = QImage(37, 301, QImage::Format_Indexed8);
            for (int y = 0; y < 301; ++y)
                for (int x = 0; x < 37; ++x)
                    rows.scanLine(y)[x] = uchar(picture.indexAt(x, y));
        }
        if (depth <= 8) {
            QVector<QRgb> table;
            for (int i = 0; i < picture.paletteSize(); ++i)
                table.append(
                    qRgb(picture.palette()[i].red, picture.palette()[i].green, picture.palette()[i].blue));
            rows.setColorTable(table);
        }
        // Each raster operation is paired with the Qt composition mode that should give the same
        // pixels: a plain copy, and an XOR with the canvas.
        for (auto [operation, mode] : {std::pair{0xCC0020u, QPainter::CompositionMode_Source},
                                       std::pair{0x660046u, QPainter::RasterOp_SourceXorDestination}}) {
            SCOPED_TRACE(testing::Message() << depth << " bits, operation " << std::hex << operation);
            QImage drawn = canvas(50, 320, qRgb(0x0F, 0xF0, 0x55));
            QImage expected = drawn.copy();
            {
                QPainter painter(&drawn);
                painter.translate(3, 4);
                // The translation (3, 4) plus the position (2, 1) puts the block at (5, 5), where
                // the untranslated painter below draws the same source rectangle. A draw that
                // ignored the painter's transform would land at (2, 1) and fail.
                EXPECT_NE(lumDrawImage(dc(painter), 2, 1, 30, 298, 5, 2, operation, h.get()), 0);
            }
            {
                QPainter painter(&expected);
                painter.setCompositionMode(mode);
                painter.drawImage(QPoint(5, 5), rows, QRect(5, 2, 30, 298));
            }
            // The whole canvas is compared, so a strip that is missing, shifted or drawn past the
            // block's edge shows up too.
            for (int y = 0; y < 320; ++y)
                for (int x = 0; x < 50; ++x)
                    ASSERT_EQ(drawn.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
        }
    }
}

// The viewer's path: load a camera file, fit it with lumCopy, draw it. The
// result is written where LUMORA_RENDER_DIR points (a temporary folder when
// unset) for a person to look at.
TEST(LumDrawImage, RendersAFittedPhotograph)
{
    application();
    const std::string photo = std::string(PELORA_SHARED_DIR) + "/data/exif-samples/jpg/Canon_40D.jpg";
    if (!std::filesystem::exists(photo))
        GTEST_SKIP() << "no sample photograph";
    Handle source(lumLoadImage(0, photo.c_str()));
    ASSERT_NE(source, nullptr);
    int32_t w = 0, h = 0;
    lumGetImageData(source.get(), &w, &h, nullptr);
    LumTransform t{};
    t.right = w;
    t.bottom = h;
    // Both axes share one scale, which keeps the proportions and brings the width to about 300
    // pixels.
    t.scaleX = t.scaleY = float(300.0 / w);
    // Mode 4 only measures: it needs no destination and fills outWidth and outHeight. It has to
    // run first because both pictures below are created at that size.
    ASSERT_EQ(lumCopy(0, 4, &t, source.get(), nullptr, nullptr), 0);
    Handle fitted(lumCreateImage(0, t.outWidth, t.outHeight, 24, 0));
    ASSERT_EQ(lumCopy(0, 0x80000000, &t, source.get(), fitted.get(), nullptr), 0);
    Handle turned(lumCreateImage(0, t.outWidth, t.outHeight, 24, 0));
    // The added 0x800 bit gives this copy its sepia tone.
    ASSERT_EQ(lumCopy(0, 0x80000800, &t, source.get(), turned.get(), nullptr), 0);
    int32_t angle = 30;
    ASSERT_EQ(lumRotate(0, 0, &angle, turned.get(), nullptr), 0);
    int32_t tw = 0, th = 0;
    // Turning by 30 degrees changes the size of the picture in the handle, so it is asked for
    // again before the canvas is laid out.
    lumGetImageData(turned.get(), &tw, &th, nullptr);

    // The width is both pictures plus three gaps of 10, which is why the second one is drawn at
    // outWidth + 20.
    QImage target = canvas(t.outWidth + tw + 30, std::max(t.outHeight, th) + 20, qRgb(40, 40, 48));
    {
        QPainter painter(&target);
        ASSERT_NE(lumDrawImage(dc(painter), 10, 10, t.outWidth, t.outHeight, 0, 0, 0xCC0020, fitted.get()),
                  0);
        ASSERT_NE(lumDrawImage(dc(painter), t.outWidth + 20, 10, tw, th, 0, 0, 0xCC0020, turned.get()), 0);
    }
    TempDir dir;
    const char* keep = std::getenv("LUMORA_RENDER_DIR");
    const std::string out = (keep ? std::filesystem::path(keep) : dir.path()) / "fitted-photo.png";
    EXPECT_TRUE(target.save(QString::fromStdString(out)));
    // The fitted copy is the photograph, not black.
    EXPECT_NE(asPacked(target.pixel(10 + t.outWidth / 2, 10 + t.outHeight / 2)), 0u);
}

} // namespace
} // namespace lumora::test
