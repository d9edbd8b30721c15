// A folder holding a camera raw file: the viewer lists it, shows its JPEG
// preview and lists the file's own metadata in the side panel.
#include "display_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTreeWidget>

namespace pelora::viewer {
namespace {

class CameraRawFolder : public testing::DisplayTest {};

void put16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}
void put32(QByteArray& out, uint32_t v)
{
    put16(out, uint16_t(v)), put16(out, uint16_t(v >> 16));
}

// A little-endian DNG: Make, Model and DNGVersion in IFD0, and a JPEG
// preview as its JPEGInterchangeFormat.
QByteArray dngWithPreview(const QByteArray& jpeg)
{
    const QByteArray make("Pelcam\0", 7), model("Studio R1\0", 10);
    QByteArray out("II*\0", 4);
    put32(out, 0); // IFD0's offset, written below
    const uint32_t jpegAt = uint32_t(out.size());
    out.append(jpeg);
    const uint32_t makeAt = uint32_t(out.size());
    out.append(make);
    const uint32_t modelAt = uint32_t(out.size());
    out.append(model);
    if (out.size() & 1)
        out.append('\0');
    const uint32_t ifd = uint32_t(out.size());
    put16(out, 5);
    put16(out, 271), put16(out, 2), put32(out, uint32_t(make.size())), put32(out, makeAt);
    put16(out, 272), put16(out, 2), put32(out, uint32_t(model.size())), put32(out, modelAt);
    put16(out, 513), put16(out, 4), put32(out, 1), put32(out, jpegAt);
    put16(out, 514), put16(out, 4), put32(out, 1), put32(out, uint32_t(jpeg.size()));
    put16(out, 50706), put16(out, 1), put32(out, 4), out.append("\1\4\0\0", 4);
    put32(out, 0);
    out[4] = char(ifd & 0xFF), out[5] = char(ifd >> 8 & 0xFF), out[6] = char(ifd >> 16 & 0xFF),
    out[7] = char(ifd >> 24);
    return out;
}

TEST_F(CameraRawFolder, ListsTheFileShowsItsPreviewAndItsMetadata)
{
    QImage preview(320, 200, QImage::Format_RGB32);
    preview.fill(QColor(30, 120, 200));
    QPainter(&preview).fillRect(40, 40, 120, 80, QColor(240, 200, 40));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(preview.save(&buffer, "JPEG", 90));
    QFile file(folder + "/camera.dng");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dngWithPreview(jpeg));
    file.close();

    open();
    ASSERT_NE(node("camera.dng"), nullptr) << "the folder scan left the raw file out";
    ASSERT_EQ(show("camera.dng"), 0);
    QStringList values;
    const QTreeWidget* list = frame->sidePanel()->metadataList();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        values << list->topLevelItem(i)->text(1);
    EXPECT_TRUE(values.contains(QStringLiteral("Pelcam"))) << values.join(", ").toStdString();
    EXPECT_TRUE(values.contains(QStringLiteral("Studio R1"))) << values.join(", ").toStdString();

    // The preview is what the picture view draws: its yellow patch shows.
    const QImage window = render(QStringLiteral("camera-raw-folder"));
    bool yellow = false;
    for (int y = 0; y < window.height() && !yellow; y += 2)
        for (int x = 0; x < window.width() && !yellow; x += 2) {
            const QColor c = window.pixelColor(x, y);
            yellow = c.red() > 220 && c.green() > 180 && c.blue() < 80;
        }
    EXPECT_TRUE(yellow);
}

} // namespace
} // namespace pelora::viewer
