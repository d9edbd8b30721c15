// Drawing a picture into a QPainter, the stand-in for a device context. A
// 32-bit picture is blitted from its own rows; every other depth is widened
// to x8r8g8b8 a strip of rows at a time (see drawWidened), or, under a
// painter that scales, turns or records what is drawn, wrapped as Qt reads
// it (4-bit pictures widened to 8 bits for the block). Like a bit-block transfer the copy is
// unscaled and ignores alpha: a 32-bit picture is drawn as x8r8g8b8.
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QVector>

#include <algorithm>
#include <vector>

#include "model/handle.h"
#include "operations.h"
#include "ops/wide_vectors.h"

namespace lumora {

namespace {

struct RasterOperation {
    uint32_t code;
    QPainter::CompositionMode mode;
};

// The raster operations that need no brush, and the composition that gives
// the same bits.
constexpr RasterOperation kRasterOperations[] = {
    {0xCC0020, QPainter::CompositionMode_Source},              // SRCCOPY
    {0x8800C6, QPainter::RasterOp_SourceAndDestination},       // SRCAND
    {0xEE0086, QPainter::RasterOp_SourceOrDestination},        // SRCPAINT
    {0x660046, QPainter::RasterOp_SourceXorDestination},       // SRCINVERT
    {0x440328, QPainter::RasterOp_SourceAndNotDestination},    // SRCERASE
    {0x330008, QPainter::RasterOp_NotSource},                  // NOTSRCCOPY
    {0x1100A6, QPainter::RasterOp_NotSourceAndNotDestination}, // NOTSRCERASE
    {0xBB0226, QPainter::RasterOp_NotSourceOrDestination},     // MERGEPAINT
    {0x550009, QPainter::RasterOp_NotDestination},             // DSTINVERT
    {0x000042, QPainter::RasterOp_ClearDestination},           // BLACKNESS
    {0xFF0062, QPainter::RasterOp_SetDestination},             // WHITENESS
};

QVector<QRgb> colourTable(const Picture& picture)
{
    QVector<QRgb> table(picture.paletteSize());
    for (int i = 0; i < picture.paletteSize(); ++i) {
        const PaletteEntry& e = picture.palette()[i];
        table[i] = qRgb(e.red, e.green, e.blue);
    }
    return table;
}

// A QImage over the picture's own rows (or, for 4 bits, over a widened copy
// of the block at (left, top)); origin is where the block starts in it.
QImage wrap(const Picture& picture, const QRect& block, QPoint& origin)
{
    origin = block.topLeft();
    const uchar* bits = picture.pixels();
    const qsizetype stride = picture.stride();
    switch (picture.bitsPerPixel()) {
    case 32:
        return QImage(bits, picture.width(), picture.height(), stride, QImage::Format_RGB32);
    case 24:
        return QImage(bits, picture.width(), picture.height(), stride, QImage::Format_BGR888);
    case 16:
        return QImage(bits, picture.width(), picture.height(), stride, QImage::Format_RGB555);
    case 8:
    case 1: {
        QImage image(bits, picture.width(), picture.height(), stride,
                     picture.bitsPerPixel() == 8 ? QImage::Format_Indexed8 : QImage::Format_Mono);
        image.setColorTable(colourTable(picture));
        return image;
    }
    default: {
        QImage image(block.width(), block.height(), QImage::Format_Indexed8);
        image.setColorTable(colourTable(picture));
        for (int y = 0; y < block.height(); ++y) {
            uchar* out = image.scanLine(y);
            for (int x = 0; x < block.width(); ++x)
                out[x] = uchar(picture.indexAt(block.left() + x, block.top() + y));
        }
        origin = QPoint(0, 0);
        return image;
    }
    }
}

// Blue, green, red bytes to x8r8g8b8 words, the layout of Format_RGB32.
LUMORA_ROW_KERNEL(widenTrueColour, (const uchar* in, uint32_t* out, int count), (in, out, count))
{
    for (int x = 0; x < count; ++x)
        out[x] = 0xFF000000u | uint32_t(in[3 * x + 2]) << 16 | uint32_t(in[3 * x + 1]) << 8 | in[3 * x];
}

// x1r5g5b5 to x8r8g8b8, each channel's top bits repeated below it as Qt
// widens them.
LUMORA_ROW_KERNEL(widenHighColour, (const uchar* in, uint32_t* out, int count), (in, out, count))
{
    for (int x = 0; x < count; ++x) {
        const uint32_t v = uint32_t(in[2 * x]) | uint32_t(in[2 * x + 1]) << 8;
        const uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        out[x] = 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
    }
}

// One row of the block, left to left + count, as x8r8g8b8; colours is the
// palette as words for the paletted depths.
void widenRow(const Picture& picture, const uint32_t* colours, int y, int left, int count, uint32_t* out)
{
    const uchar* in = picture.pixels() + size_t(y) * size_t(picture.stride());
    switch (picture.bitsPerPixel()) {
    case 24:
        widenTrueColour(in + size_t(left) * 3, out, count);
        return;
    case 16:
        widenHighColour(in + size_t(left) * 2, out, count);
        return;
    case 8:
        for (int x = 0; x < count; ++x)
            out[x] = colours[in[left + x]];
        return;
    case 4:
        for (int x = 0; x < count; ++x) {
            const int at = left + x;
            out[x] = colours[(in[at >> 1] >> ((at & 1) != 0 ? 0 : 4)) & 0x0F];
        }
        return;
    default:
        for (int x = 0; x < count; ++x) {
            const int at = left + x;
            out[x] = colours[(in[at >> 3] >> (7 - (at & 7))) & 1];
        }
        return;
    }
}

// Qt has no blit from any of these depths: it converts them span by span,
// and for a block of more than about a hundred rows it hands the spans to
// its thread pool, whose wake-ups on other processors cost more than the
// conversion itself. Widened here on the caller's thread, a strip small
// enough to stay in the cache, each strip is blitted as it stands. Strips of
// at most 64 rows also keep Qt's span path (the raster operations) on this
// thread.
void drawWidened(QPainter& painter, const Picture& picture, const QRect& block, QPoint target)
{
    constexpr int StripPixels = 1 << 16, StripRows = 64;
    uint32_t colours[256] = {};
    for (int i = 0; i < picture.paletteSize(); ++i) {
        const PaletteEntry& e = picture.palette()[i];
        colours[i] = qRgb(e.red, e.green, e.blue);
    }
    const int width = block.width();
    const int rows = std::clamp(StripPixels / width, 1, StripRows);
    thread_local std::vector<uint32_t> strip;
    strip.resize(size_t(width) * size_t(std::min(rows, block.height())));
    for (int y = 0; y < block.height(); y += rows) {
        const int count = std::min(rows, block.height() - y);
        for (int r = 0; r < count; ++r)
            widenRow(picture, colours, block.top() + y + r, block.left(), width,
                     strip.data() + size_t(r) * width);
        const QImage image(reinterpret_cast<const uchar*>(strip.data()), width, count, qsizetype(width) * 4,
                           QImage::Format_RGB32);
        painter.drawImage(target + QPoint(0, y), image);
    }
}

} // namespace

int32_t drawImage(uint64_t deviceContext, int32_t x, int32_t y, int32_t width, int32_t height,
                  int32_t sourceX, int32_t sourceY, uint32_t rasterOperation, LumHandle* handle)
{
    auto* painter = reinterpret_cast<QPainter*>(static_cast<uintptr_t>(deviceContext));
    const Picture* picture = pictureOf(handle);
    if (!painter || !picture || !painter->isActive())
        return 0;
    const RasterOperation* operation = nullptr;
    for (const RasterOperation& candidate : kRasterOperations)
        if (candidate.code == rasterOperation)
            operation = &candidate;
    if (!operation)
        return 0;
    if (width <= 0 || height <= 0)
        return 1;

    // Only the part of the block that lies on the picture has pixels to give.
    const QRect requested(sourceX, sourceY, width, height);
    const QRect block = requested.intersected(QRect(0, 0, picture->width(), picture->height()));
    const QPoint target(x + (block.left() - sourceX), y + (block.top() - sourceY));

    const QPainter::CompositionMode previous = painter->compositionMode();
    painter->setCompositionMode(operation->mode);
    const bool destinationOnly =
        operation->code == 0x550009 || operation->code == 0x000042 || operation->code == 0xFF0062;
    if (destinationOnly) {
        // These ignore the source: the whole requested block of the target changes.
        painter->fillRect(QRect(x, y, width, height), Qt::white);
    } else if (!block.isEmpty() && picture->bitsPerPixel() != 32 &&
               painter->transform().type() <= QTransform::TxTranslate && painter->paintEngine() != nullptr &&
               painter->paintEngine()->type() == QPaintEngine::Raster) {
        // Strips only where they become pixels at once: drawn whole when
        // scaled or turned, so no strip edge is sampled apart, and on a
        // device that records what is drawn (a document, a picture file),
        // so the block stays one image there.
        drawWidened(*painter, *picture, block, target);
    } else if (!block.isEmpty()) {
        QPoint origin;
        const QImage image = wrap(*picture, block, origin);
        painter->drawImage(target, image, QRect(origin, block.size()));
    }
    painter->setCompositionMode(previous);
    return 1;
}

} // namespace lumora
