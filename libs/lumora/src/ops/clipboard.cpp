// Clipboard exchange through Qt's clipboard. A copied picture goes on as
// "image/bmp" (a bitmap file, the packed bitmap behind a 14-byte file header)
// and as an image other programs can paste; paste takes "image/bmp" when it is
// offered, through the packed-bitmap rule, and otherwise any image offered.
//
// The clipboard belongs to the GUI thread of a QGuiApplication; without one,
// or from another thread, both directions fail at once instead of waiting.
#include <QByteArray>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QThread>

#include <cstring>
#include <span>

#include "clipboard_block.h"
#include "model/handle.h"
#include "model/services.h"
#include "operations.h"

namespace lumora {

namespace {

constexpr const char* kBitmapMime = "image/bmp";

QClipboard* usableClipboard()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    return QGuiApplication::clipboard();
}

// The picture as a QImage for programs that paste images rather than bitmap files.
QImage imageOf(const Picture& picture)
{
    const int width = picture.width(), height = picture.height();
    if (picture.isPaletted()) {
        QImage image(width, height, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int32_t i = 0; i < picture.paletteSize(); ++i) {
            const PaletteEntry& e = picture.palette()[i];
            table.push_back(qRgb(e.red, e.green, e.blue));
        }
        image.setColorTable(table);
        for (int y = 0; y < height; ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                line[x] = uchar(picture.indexAt(x, y));
        }
        return image;
    }
    QImage::Format format = QImage::Format_BGR888;
    if (picture.bitsPerPixel() == 16)
        format = QImage::Format_RGB555;
    else if (picture.bitsPerPixel() == 32)
        format = picture.hasAlpha() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    QImage image(width, height, format);
    if (image.isNull())
        return image;
    // The row layouts agree (blue, green, red[, alpha] bytes; x1r5g5b5 words);
    // only a picture without alpha must show an opaque fourth byte to Qt.
    const size_t bytes = std::min<size_t>(size_t(image.bytesPerLine()), size_t(picture.stride()));
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        std::memcpy(line, picture.row(y), bytes);
        if (format == QImage::Format_RGB32)
            for (int x = 0; x < width; ++x)
                line[4 * x + 3] = 0xFF;
    }
    return image;
}

// Any other program's image: 32 bits with alpha when it has alpha, else 24.
std::unique_ptr<Picture> pictureFromImage(const QImage& offered)
{
    if (offered.isNull())
        return nullptr;
    const bool alpha = offered.hasAlphaChannel();
    const QImage image = offered.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    auto picture = Picture::create(image.width(), image.height(), alpha ? 32 : 24);
    if (!picture)
        return nullptr;
    picture->setAlpha(alpha);
    const size_t bytes = std::min<size_t>(size_t(image.bytesPerLine()), size_t(picture->stride()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(picture->row(y), image.constScanLine(y), bytes);
    return picture;
}

std::unique_ptr<Picture> pictureOfBitmapMime(const QByteArray& data)
{
    const std::span<const uint8_t> file(reinterpret_cast<const uint8_t*>(data.constData()),
                                        size_t(data.size()));
    const auto block = clipboard::packedBlockOfBitmapFile(file);
    if (!block)
        return nullptr;
    const auto rebuilt = clipboard::bitmapFileFromPackedBlock(*block);
    if (!rebuilt)
        return nullptr;
    return decodeBytes(*rebuilt);
}

} // namespace

int32_t setClipboardImage(uint64_t, LumHandle* handle)
{
    const Picture* picture = pictureOf(handle);
    if (!picture)
        return LUM_ERROR;
    QClipboard* clipboard = usableClipboard();
    if (!clipboard)
        return LUM_ERROR;
    // The bitmap file is made in memory: the library can write one directly,
    // so no temporary file is needed on the way to the clipboard.
    const std::vector<uint8_t> file = encodeBitmapFile(*picture);
    if (file.size() < 14 || file[0] != 'B' || file[1] != 'M')
        return LUM_ERROR;
    auto* data = new QMimeData;
    data->setData(kBitmapMime,
                  QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
    const QImage image = imageOf(*picture);
    if (!image.isNull())
        data->setImageData(image);
    clipboard->setMimeData(data); // the clipboard owns data from here on
    return LUM_OK;
}

LumHandle* getClipboardImage(uint32_t flags, uint64_t)
{
    QClipboard* clipboard = usableClipboard();
    if (!clipboard)
        return nullptr;
    const QMimeData* data = clipboard->mimeData();
    if (!data)
        return nullptr;
    std::unique_ptr<Picture> picture;
    if (data->hasFormat(kBitmapMime))
        picture = pictureOfBitmapMime(data->data(kBitmapMime));
    else if (data->hasImage())
        picture = pictureFromImage(qvariant_cast<QImage>(data->imageData()));
    if (!picture)
        return nullptr;
    LumHandle* handle = makeHandle(flags, std::move(picture));
    if (handle && handle->undo)
        recordState(*handle, UndoAction::ClipboardPaste); // the handle stands either way
    return handle;
}

} // namespace lumora
