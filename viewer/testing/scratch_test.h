// The base of every viewer test: a temporary registry, instance and scratch
// folder, and a recorder in place of the message boxes. It needs nothing
// above the base layer, so a test of any layer can stand on it; the tests
// that start the whole application use test_support.h on top of it.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class QWidget;

namespace pelora::viewer::testing {

struct RecordedBox {
    int code = 0;
    QString text;
    int style = 0;
};

// Every test gets its own registry folder, instance folder and box record.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString registryFolder() const { return registry_.path(); }
    QString instanceFolder() const { return instances_.path(); }
    QString scratch() const { return scratch_.path(); }

    // Codes of the boxes shown so far.
    QList<int> boxCodes() const;

    QList<RecordedBox> boxes;

private:
    QTemporaryDir registry_;
    QTemporaryDir instances_;
    QTemporaryDir scratch_;
};

// The texts under root that do not fit their widget, one line each ("name:
// text"): labels (wrapped ones by their laid-out height), buttons, radio
// buttons and check boxes, as laid out with their own fonts. Hidden widgets
// and those in a scrolling viewport are left out.
QStringList clippedTexts(const QWidget* root);

// Writes a small real picture (any format Qt writes: png, jpg, bmp).
void writePicture(const QString& path, int width = 8, int height = 6);
// Writes a 40 x 30 PNG of one colour whose values are tagged as AdobeRGB (an
// embedded profile, as a wide-gamut camera writes).
void writeAdobeRgbPicture(const QString& path, const QColor& colour);
// The colour that AdobeRGB values stand for, in sRGB.
QColor adobeRgbInSrgb(const QColor& colour);
// The mean red of the lowest quarter of the picture (the sea of the bundled
// harbour samples); -1 for an empty picture.
double seaRed(const QImage& picture);
// Gives the JPEG at path an Exif block whose only entry is the orientation
// (1 to 8), as a camera records how it was held.
void tagOrientation(const QString& path, int orientation);
// A copy of the build's output folder (symbolic links) in folder, less the
// named files.
void linkBinFolder(const QString& folder, const QStringList& leaveOut = {});
// Copies file to target and replaces every occurrence of from by to (same
// length) in the copy.
void copyPatched(const QString& file, const QString& target, const QByteArray& from, const QByteArray& to);

} // namespace pelora::viewer::testing
