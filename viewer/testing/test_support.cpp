/*
 * Prepares an isolated environment for tests that start the whole application, and holds the
 * helpers that make their input files. SetUp() redirects the folders and installs the box recorder
 * before startApp() builds an application from options(). What the application reports ends up in
 * the fixture's lists of boxes and links, so a refused start can still be examined through
 * boxCodes().
 */
#include "test_support.h"

#include "etcetera.h"
#include "lining_up.h"
#include "work_area.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

namespace pelora::viewer::testing {

void ViewerTest::SetUp()
{
    // Without all three folders the variables below would point nowhere useful, so a failure stops
    // the set-up here.
    ASSERT_TRUE(registry_.isValid() && instances_.isValid() && scratch_.isValid());
    qputenv("TESSEL_REGISTRY_DIR", registry_.path().toLocal8Bit());
    // The trash and the desktop's folders of the tests stay in the scratch folder.
    qputenv("XDG_DATA_HOME", (scratch_.path() + "/data").toLocal8Bit());
    qputenv("HOME", scratch_.path().toLocal8Bit());
    QDir().mkpath(scratch_.path() + "/Pictures");
    setWorkAreaOverride(WorkArea{1920, 1040});
    CLiningUp::resetPlacementOffset();
    CEtcetera::setPresenter([this](QWidget*, const QString& text, int style) {
        RecordedBox box;
        const QRegularExpression pattern(QStringLiteral("^Error Code : (-?\\d+)\\n"));
        // The pattern is anchored at the start, so an error code quoted later in a message is not
        // taken for the box's own; such a box gets code 0.
        const auto match = pattern.match(text);
        box.code = match.hasMatch() ? match.captured(1).toInt() : 0;
        box.text = text.mid(match.capturedLength());
        box.style = style;
        boxes.append(box);
    });
}

void ViewerTest::TearDown()
{
    // The presenter refers to this fixture and has to be removed while the fixture still exists.
    CEtcetera::resetPresenter();
    setWorkAreaOverride(std::nullopt);
}

AppOptions ViewerTest::options(QStringList arguments) const
{
    AppOptions o;
    o.libraryFolder = PELORA_BIN_DIR;
    o.programPath = std::string(PELORA_BIN_DIR) + "/pelora";
    o.language = QStringLiteral("ENU");
    o.instanceFolder = instances_.path();
    o.arguments = std::move(arguments);
    o.workingFolder = scratch_.path();
    return o;
}

std::unique_ptr<CPeloraApp> ViewerTest::startApp(QStringList arguments)
{
    auto app = std::make_unique<CPeloraApp>(options(std::move(arguments)));
    app->openUrl = [this](const QUrl& url) { openedUrls.append(url); };
    // On a refused start the application is destroyed on return, but the boxes it showed remain in
    // the fixture.
    if (!app->InitInstance())
        return nullptr;
    return app;
}

QList<int> ViewerTest::boxCodes() const
{
    QList<int> codes;
    for (const RecordedBox& box : boxes)
        codes.append(box.code);
    return codes;
}

void writePicture(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    // The suffix is lowered first, so "A.PNG" is written as PNG as well.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const char* format = suffix == u"png" ? "PNG" : (suffix == u"bmp" ? "BMP" : "JPG");
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

void linkBinFolder(const QString& folder, const QStringList& leaveOut)
{
    const QDir bin(QStringLiteral(PELORA_BIN_DIR));
    for (const QString& name : bin.entryList(QDir::Files)) {
        if (!leaveOut.contains(name)) {
            // Linking does not overwrite, so the folder must exist and must not yet hold a file of
            // the same name.
            ASSERT_TRUE(QFile::link(bin.filePath(name), folder + "/" + name));
        }
    }
    QFile::link(bin.filePath("help"), folder + "/help");
}

void copyPatched(const QString& file, const QString& target, const QByteArray& from, const QByteArray& to)
{
    ASSERT_EQ(from.size(), to.size());
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    ASSERT_TRUE(bytes.contains(from)) << "no " << from.toStdString() << " in " << file.toStdString();
    // Every occurrence is replaced, not just the first; the source file itself stays untouched.
    bytes.replace(from, to);
    QFile out(target);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

} // namespace pelora::viewer::testing
