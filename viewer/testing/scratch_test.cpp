/*
 * Gives each test a private environment and supplies the picture, layout and file helpers that
 * tests share. SetUp() points the registry, data and home variables at temporary folders, fixes
 * the work area and puts a recorder in place of the message boxes; this has to happen before the
 * code under test reads any of them. Boxes then collect in the fixture until TearDown() removes
 * the recorder and the override. The helpers are free functions, and those that write files report
 * failures as fatal assertions, which end the helper but not the calling test.
 */
#include "scratch_test.h"

#include "etcetera.h"
#include "work_area.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace pelora::viewer::testing {

void ScratchTest::SetUp()
{
    // A fatal failure here leaves SetUp() at once, and the framework then skips the test body but
    // still runs TearDown().
    ASSERT_TRUE(registry_.isValid() && instances_.isValid() && scratch_.isValid());
    qputenv("TESSEL_REGISTRY_DIR", registry_.path().toLocal8Bit());
    // The trash and the desktop's folders of the tests stay in the scratch folder.
    qputenv("XDG_DATA_HOME", (scratch_.path() + "/data").toLocal8Bit());
    qputenv("HOME", scratch_.path().toLocal8Bit());
    QDir().mkpath(scratch_.path() + "/Pictures");
    setWorkAreaOverride(WorkArea{1920, 1040});
    // The recorder writes into this fixture, so it must not stay installed after the fixture is
    // destroyed; TearDown() takes it out.
    CEtcetera::setPresenter([this](QWidget*, const QString& text, int style) {
        RecordedBox box;
        const QRegularExpression pattern(QStringLiteral("^Error Code : (-?\\d+)\\n"));
        const auto match = pattern.match(text);
        box.code = match.hasMatch() ? match.captured(1).toInt() : 0;
        // "Error Code : -12\nNo file" is stored as code -12 and text "No file". Without the prefix
        // the matched length is 0, so the whole text is kept with code 0.
        box.text = text.mid(match.capturedLength());
        box.style = style;
        boxes.append(box);
    });
}

void ScratchTest::TearDown()
{
    CEtcetera::resetPresenter();
    setWorkAreaOverride(std::nullopt);
}

QList<int> ScratchTest::boxCodes() const
{
    QList<int> codes;
    for (const RecordedBox& box : boxes)
        codes.append(box.code);
    return codes;
}

QStringList clippedTexts(const QWidget* root)
{
    QStringList out;
    // The walk starts at the parent and stops before root, so neither a scroll area itself nor a
    // scrolling root causes a widget to be left out.
    const auto inScrollArea = [root](const QWidget* widget) {
        for (const QWidget* w = widget->parentWidget(); w != nullptr && w != root; w = w->parentWidget())
            if (qobject_cast<const QAbstractScrollArea*>(w) != nullptr)
                return true;
        return false;
    };
    for (const QWidget* widget : root->findChildren<const QWidget*>()) {
        // Visibility is asked relative to root, so a dialog that was never shown can be checked
        // too.
        if (!widget->isVisibleTo(root) || inScrollArea(widget))
            continue;
        // Controls past the edge of a narrower parent (the side panel's
        // picture controls beside the image view) are not on the screen.
        if (!QRect(widget->mapTo(root, QPoint(0, 0)), widget->size()).intersects(root->rect()))
            continue;
        QString text;
        QSize needed;
        QSize room = widget->size();
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            text = label->text();
            if (text.isEmpty() || label->textFormat() == Qt::RichText)
                continue;
            // A label's frame and margins take space from its text, so the room is the contents
            // rectangle and not the widget's size.
            const QRect inside = label->contentsRect();
            room = inside.size();
            const QFontMetrics metrics(label->font());
            // Wrapped text is laid out at the label's real width with a height that is practically
            // unlimited, so a label with too few lines shows up as too low. Unwrapped text is
            // measured as it stands, line breaks included.
            needed =
                label->wordWrap()
                    ? metrics.boundingRect(QRect(0, 0, inside.width(), 100000), Qt::TextWordWrap, text).size()
                    : metrics.size(0, text);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            text = button->text();
            if (text.isEmpty())
                continue;
            if (qobject_cast<const QPushButton*>(widget) != nullptr) {
                // The push button's hint adds a generous minimum width; the
                // text and icon with the frame's margins are what must fit.
                const QFontMetrics metrics(button->font());
                QString shown = text;
                // The ampersand marks the shortcut letter and is not drawn, so it must not count
                // towards the width.
                shown.remove(u'&');
                const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
                // With a text 60 wide and an icon 16 wide, the button needs 60 + 20 + 8 = 88
                // across.
                needed = QSize(metrics.horizontalAdvance(shown) + icon + 8, metrics.height());
            } else {
                // Radio buttons and check boxes: the indicator and the text
                // across, the text's line down (the hint's extra height is
                // the style's padding).
                needed = QSize(button->sizeHint().width(), QFontMetrics(button->font()).height());
            }
        } else {
            // Other kinds of widget are not measured.
            continue;
        }
        if (needed.width() > room.width() || needed.height() > room.height())
            out << QStringLiteral("%1: \"%2\" needs %3x%4 in %5x%6")
                       .arg(widget->objectName(), text)
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(room.width())
                       .arg(room.height());
    }
    return out;
}

void writePicture(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Any suffix other than png and bmp is written as JPEG, whatever the name says.
    const char* format = suffix == u"png" ? "PNG" : (suffix == u"bmp" ? "BMP" : "JPG");
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

void writeAdobeRgbPicture(const QString& path, const QColor& colour)
{
    QImage tagged(40, 30, QImage::Format_RGB888);
    tagged.fill(colour);
    // Setting the colour space only labels the pixels and converts nothing, so the file holds the
    // very numbers of the given colour.
    tagged.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    ASSERT_TRUE(tagged.save(path)) << path.toStdString();
}

QColor adobeRgbInSrgb(const QColor& colour)
{
    return QColorSpace(QColorSpace::AdobeRgb).transformationToColorSpace(QColorSpace::SRgb).map(colour);
}

double seaRed(const QImage& picture)
{
    double red = 0;
    int count = 0;
    // A picture 10 high starts at row 7 and averages rows 7 to 9; the integer division rounds the
    // start down.
    for (int y = picture.height() * 3 / 4; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x, ++count)
            red += qRed(picture.pixel(x, y));
    return count > 0 ? red / count : -1.0;
}

void tagOrientation(const QString& path, int orientation)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QByteArray bytes = file.readAll();
    file.close();
    // APP1 "Exif": a little-endian TIFF header, one directory, one SHORT.
    QByteArray exif("\xFF\xE1\x00\x22"
                    "Exif\0\0"
                    "II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x01\0\0\0\0\0\0\0",
                    36);
    // The orientation's value follows 4 bytes of marker and length, 6 of "Exif", 8 of TIFF header,
    // 2 of entry count and 8 of tag, type and count: offset 28. Being little-endian, its low byte
    // comes first.
    exif[28] = char(orientation);
    // The block goes right behind the two-byte start marker that opens a JPEG, ahead of the other
    // segments.
    bytes.insert(2, exif);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

void linkBinFolder(const QString& folder, const QStringList& leaveOut)
{
    const QDir bin(QStringLiteral(PELORA_BIN_DIR));
    for (const QString& name : bin.entryList(QDir::Files)) {
        if (!leaveOut.contains(name)) {
            ASSERT_TRUE(QFile::link(bin.filePath(name), folder + "/" + name));
        }
    }
    // The listing above takes files only, so the help folder is linked separately. The result is
    // not checked, and leaveOut has no effect on it.
    QFile::link(bin.filePath("help"), folder + "/help");
}

void copyPatched(const QString& file, const QString& target, const QByteArray& from, const QByteArray& to)
{
    // Equal lengths keep everything behind a replacement at its old offset, which a binary file
    // depends on.
    ASSERT_EQ(from.size(), to.size());
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // A pattern that is absent fails the test here, before an unpatched copy could be taken for a
    // patched one.
    ASSERT_TRUE(bytes.contains(from)) << "no " << from.toStdString() << " in " << file.toStdString();
    bytes.replace(from, to);
    QFile out(target);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

} // namespace pelora::viewer::testing
