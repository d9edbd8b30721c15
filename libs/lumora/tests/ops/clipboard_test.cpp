// Clipboard exchange under QT_QPA_PLATFORM=offscreen (set for every test),
// whose clipboard lives inside the process.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <thread>

#include "../../src/ops/clipboard_block.h"
#include "../test_support.h"

namespace lumora {
namespace {

using test::colours;
using test::Handle;
using test::noisePicture;
using test::pictureIn;

// The first call creates the application object that Qt's clipboard needs, and later calls reuse
// it. The thread that makes that first call becomes the one the clipboard belongs to.
QClipboard* clipboard()
{
    // QGuiApplication keeps a reference to argc and the argv pointer, so both must live as long as
    // the application does.
    static int argc = 1;
    static char name[] = "lumora_ops_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    return QGuiApplication::clipboard();
}

// Copies the bytes out, so the result stays valid after the next change of the clipboard. An
// absent image/bmp format gives an empty vector.
std::vector<uint8_t> bitmapOnClipboard()
{
    const QByteArray data = clipboard()->mimeData()->data("image/bmp");
    return {data.begin(), data.end()};
}

// Joins single bytes, so unaligned offsets such as 10 work on any host byte order. The caller
// makes sure that at + 3 is inside the vector.
uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(Clipboard, CopyPutsABitmapFileAndAnImage)
{
    // Called for its side effect: the application must exist before the exports reach for the
    // clipboard.
    clipboard();
    Handle h = noisePicture(3, 2, 24, 1);
    ASSERT_EQ(lumSetClipboardImage(0, h.get()), 0);
    const std::vector<uint8_t> file = bitmapOnClipboard();
    // File header, the 40-byte header, two rows of 9 bytes padded to 12, bottom row first.
    ASSERT_EQ(file.size(), 14u + 40u + 24u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(le32(file, 14), 40u);
    EXPECT_EQ(le32(file, 10), 54u); // no colour table
    const Picture& p = pictureIn(h.get());
    // Pixel data starts at 54 with the bottom row, and the top row follows one padded row later,
    // at 54 + 12 = 66.
    EXPECT_EQ(file[54], p.row(1)[0]);
    EXPECT_EQ(file[66], p.row(0)[0]);
    // Programs that paste images get the same pixels.
    const QImage image = clipboard()->image();
    ASSERT_EQ(image.size(), QSize(3, 2));
    // colorAt keeps red in the lowest byte while QImage keeps blue there, so the channels are
    // taken apart and rebuilt. The mask drops alpha, which a 24-bit picture does not have.
    EXPECT_EQ(image.pixel(2, 1) & 0xFFFFFFu,
              QColor(p.colorAt(2, 1) & 0xFF, (p.colorAt(2, 1) >> 8) & 0xFF, p.colorAt(2, 1) >> 16).rgb() &
                  0xFFFFFFu);

    Handle paletted = noisePicture(5, 3, 8, 2);
    ASSERT_EQ(lumSetClipboardImage(0, paletted.get()), 0);
    const std::vector<uint8_t> withTable = bitmapOnClipboard();
    EXPECT_EQ(le32(withTable, 10), 14u + 40u + 1024u); // the 256-entry colour table follows
    EXPECT_EQ(lumSetClipboardImage(0, nullptr), -1);
}

TEST(Clipboard, PasteGivesBackWhatWasCopied)
{
    clipboard();
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        Handle h = noisePicture(7, 5, bits, uint32_t(bits));
        ASSERT_EQ(lumSetClipboardImage(0, h.get()), 0);
        Handle pasted(lumGetClipboardImage(0, 0));
        ASSERT_TRUE(pasted);
        const Picture& a = pictureIn(h.get());
        const Picture& b = pictureIn(pasted.get());
        EXPECT_EQ(b.width(), 7);
        EXPECT_EQ(b.height(), 5);
        EXPECT_EQ(b.bitsPerPixel(), bits);
        // Compares colours rather than indices, so a palette in another order would still pass.
        EXPECT_EQ(colours(b), colours(a));
    }
    // With history the pasted picture is the first state (action 9): nothing to undo.
    Handle withHistory(lumGetClipboardImage(LUM_FLAG_HISTORY, 0));
    ASSERT_TRUE(withHistory);
    // The clipboard still holds the 32-bit picture from the loop's last pass. The history exists
    // even though it has no earlier state to return to.
    EXPECT_NE(withHistory->undo, nullptr);
    EXPECT_EQ(lumReverseAction(1, withHistory.get()), -1);
}

TEST(Clipboard, PasteRefusesTextAndForeignHeaders)
{
    clipboard()->setText("not a picture");
    EXPECT_EQ(lumGetClipboardImage(0, 0), nullptr);

    // A bitmap file with a 124-byte header (colour profiles) is not taken.
    Handle h = noisePicture(4, 4, 24, 3);
    ASSERT_EQ(lumSetClipboardImage(0, h.get()), 0);
    std::vector<uint8_t> file = bitmapOnClipboard();
    // Byte 14 is the low byte of the header's size field, so 40 becomes 124 while the rest of the
    // file stays as copied.
    file[14] = 124;
    auto* data = new QMimeData;
    data->setData("image/bmp",
                  QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
    // The clipboard takes ownership of the object, so the test does not delete it.
    clipboard()->setMimeData(data);
    EXPECT_EQ(lumGetClipboardImage(0, 0), nullptr);
}

TEST(Clipboard, PasteTakesAnyOfferedImage)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    // An alpha of 40 is neither 0 nor 255, so a dropped or defaulted alpha would show up in the
    // check of the fourth byte below.
    image.fill(QColor(10, 20, 30, 40));
    image.setPixel(1, 1, qRgba(200, 100, 50, 255));
    clipboard()->setImage(image);
    Handle pasted(lumGetClipboardImage(0, 0));
    ASSERT_TRUE(pasted);
    const Picture& p = pictureIn(pasted.get());
    EXPECT_EQ(p.bitsPerPixel(), 32);
    EXPECT_TRUE(p.hasAlpha());
    EXPECT_EQ(p.colorAt(1, 1), packColor(200, 100, 50));
    EXPECT_EQ(p.row(0)[3], 40);
}

TEST(Clipboard, OtherThreadsAreRefused)
{
    clipboard();
    Handle h = noisePicture(2, 2, 24, 4);
    // Both start values differ from the expected failures, so the checks also prove that each call
    // ran and returned.
    int32_t copied = 0;
    LumHandle* pasted = reinterpret_cast<LumHandle*>(1);
    std::thread([&] {
        copied = lumSetClipboardImage(0, h.get());
        pasted = lumGetClipboardImage(0, 0);
    }).join();
    EXPECT_EQ(copied, -1);
    EXPECT_EQ(pasted, nullptr);
}

// Always returns 40 bytes, whatever size says: size only fills the first field. A negative height
// is stored as its two's complement.
std::vector<uint8_t> header(uint32_t size, int32_t width, int32_t height, uint16_t bits,
                            uint32_t compression = 0, uint32_t imageBytes = 0, uint32_t colorsUsed = 0)
{
    std::vector<uint8_t> h(40, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put(0, size), put(4, uint32_t(width)), put(8, uint32_t(height));
    h[12] = 1, h[14] = uint8_t(bits), h[15] = uint8_t(bits >> 8);
    put(16, compression), put(20, imageBytes), put(32, colorsUsed);
    return h;
}

TEST(PackedBitmapBlock, SizesComeFromTheHeaderAndAreChecked)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> head;
        size_t extra; // bytes after the header in the block
        // Empty when the block must be refused; otherwise 14 bytes of file header plus the whole
        // block.
        std::optional<size_t> fileSize;
        uint32_t offBits = 0;
    } cases[] = {
        {"24-bit 3 x 2", header(40, 3, 2, 24), 24, 78, 54},
        {"8-bit with its table", header(40, 2, 2, 8), 1024 + 8, 14 + 40 + 1032, 14 + 40 + 1024},
        {"colours used", header(40, 2, 2, 8, 0, 0, 3), 12 + 8, 14 + 40 + 20, 14 + 40 + 12},
        {"bit fields carry masks", header(40, 2, 1, 32, 3), 12 + 8, 14 + 40 + 20, 14 + 40 + 12},
        {"run length uses size-of-image", header(40, 4, 4, 8, 1, 10), 1024 + 10, 14 + 40 + 1034,
         14 + 40 + 1024},
        {"top-down rows", header(40, 3, -2, 24), 24, 78, 54},
        {"short block", header(40, 3, 2, 24), 23, std::nullopt},
        {"124-byte header", header(124, 3, 2, 24), 24 + 84, std::nullopt},
        {"zero width", header(40, 0, 2, 24), 24, std::nullopt},
        {"too many colours", header(40, 2, 2, 8, 0, 0, 257), 2000, std::nullopt},
        {"huge", header(40, 0x7FFFFFFF, 0x7FFFFFFF, 32), 16, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> block = c.head;
        // The 124-byte case reaches its claimed length only here, by 84 of its extra bytes: 40 +
        // 84 = 124. It is therefore refused for its header, not for being short.
        block.resize(block.size() + c.extra, 0x5A);
        const auto file = clipboard::bitmapFileFromPackedBlock(block);
        ASSERT_EQ(file.has_value(), c.fileSize.has_value());
        if (!file)
            continue;
        EXPECT_EQ(file->size(), *c.fileSize);
        // Offset 2 holds the file size and offset 10 the start of the pixels, which lies after any
        // colour table or masks.
        EXPECT_EQ(le32(*file, 2), *c.fileSize);
        EXPECT_EQ(le32(*file, 10), c.offBits);
    }
    // The size-of-image field of an uncompressed block is rewritten.
    std::vector<uint8_t> block = header(40, 3, 2, 24, 0, 999);
    block.resize(64);
    // The field sits at 20 in the block and so at 14 + 20 = 34 in the file. The 999 gives way to
    // two padded rows of 12 bytes.
    EXPECT_EQ(le32(*clipboard::bitmapFileFromPackedBlock(block), 34), 24u);
    EXPECT_FALSE(clipboard::packedBlockOfBitmapFile(std::vector<uint8_t>{'B', 'M', 0}).has_value());
}

} // namespace
} // namespace lumora
