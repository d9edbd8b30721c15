// A started viewer on a folder of pictures with a picture window of a chosen
// size: the fixture of the picture-display tests.
#pragma once

#include "child_frame.h"
#include "image_view.h"
#include "main_frame.h"
#include "picture_window.h"
#include "side_panel.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace pelora::viewer::testing {

class DisplayTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        folder = scratch() + "/pictures";
        QDir().mkpath(folder);
        temporary = scratch() + "/tmp";
        QDir().mkpath(temporary);
        qputenv("TMPDIR", temporary.toLocal8Bit());
        CChildFrame::resetRememberedReduction();
    }
    void TearDown() override
    {
        frame.reset();
        app.reset();
        qunsetenv("TMPDIR");
        ViewerTest::TearDown();
    }

    // Copies a bundled sample picture into the folder.
    void addSample(const QString& name, const QString& as = {})
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(PELORA_SOURCE_DIR "/samples/pictures/") + name,
                                folder + "/" + (as.isEmpty() ? name : as)));
    }

    // Starts the viewer on the folder and opens a picture window.
    void open(int width = 1200, int height = 800, int layout = 0)
    {
        app = startApp({folder});
        ASSERT_NE(app, nullptr);
        frame = openPictureWindow(*app, width, height, layout);
    }

    ImageNode* node(const QString& name) { return findPicture(*app, name); }

    int show(const QString& name)
    {
        return frame->ShowPicture(app->mainFrame()->images(), node(name), false);
    }

    // Renders the window to a PNG in the scratch folder, and beside the
    // build's output when PELORA_RENDER_DIR names a folder to look at them.
    QImage render(const QString& name)
    {
        QCoreApplication::processEvents();
        const QImage image = frame->grab().toImage();
        image.save(scratch() + "/" + name + ".png");
        const QByteArray out = qgetenv("PELORA_RENDER_DIR");
        if (!out.isEmpty())
            image.save(QString::fromLocal8Bit(out) + "/" + name + ".png");
        return image;
    }

    QString folder;
    QString temporary;
    std::unique_ptr<CPeloraApp> app;
    std::unique_ptr<CChildFrame> frame;
};

} // namespace pelora::viewer::testing
