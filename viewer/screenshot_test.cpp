// The program itself: `pelora --screenshot FILE PATH` on the bundled samples.
#include "scratch_test.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

namespace pelora::viewer {
namespace {

class Screenshot : public testing::ScratchTest {};

TEST_F(Screenshot, RendersTheMainWindowOnTheSampleFolder)
{
    const QString shot = scratch() + "/shot.png";
    QProcess pelora;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TESSEL_REGISTRY_DIR", registryFolder());
    environment.insert("XDG_RUNTIME_DIR", instanceFolder());
    environment.insert("LANG", "C.UTF-8");
    // The system's HEIF decoder keeps tables it never frees; the program
    // unloads it with the picture library at exit.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    pelora.setProcessEnvironment(environment);
    pelora.setWorkingDirectory(scratch());
    pelora.start(QStringLiteral(PELORA_BIN_DIR "/pelora"),
                 {"--screenshot", shot, QStringLiteral(PELORA_SOURCE_DIR "/samples/pictures")});
    ASSERT_TRUE(pelora.waitForFinished(120000));
    EXPECT_EQ(pelora.exitCode(), 0) << pelora.readAllStandardError().toStdString();
    EXPECT_EQ(pelora.readAllStandardOutput().trimmed(), shot.toUtf8());
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 300);
    EXPECT_GT(image.height(), 200);
}

} // namespace
} // namespace pelora::viewer
