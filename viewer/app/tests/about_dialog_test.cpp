// The About dialog over the real utility and picture libraries: the
// component rows, the facts it opens with, the hidden processor report, and
// a picture of every dialog page and toolbox for looking at.
#include "about_dialog.h"

#include "child_frame.h"
#include "dialog_template.h"
#include "main_frame.h"
#include "pelora_app.h"
#include "settings_dialog.h"
#include "test_support.h"
#include "toolbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <cstring>

namespace pelora::viewer {
namespace {

// Gives each test its own app, started on the scratch folder. A failed start is a fatal failure in
// SetUp, so the test body is then skipped and may use the app without checking it.
class About : public testing::ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        app = startApp({scratch()});
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the app ends while what the base fixture prepared still exists.
        app.reset();
        ViewerTest::TearDown();
    }
    std::unique_ptr<CPeloraApp> app;
};

TEST_F(About, ComponentRowsShowVersionsAndWriteTimes)
{
    const QStringList library = componentRow(app->etcetera(), "libtessel.so");
    EXPECT_EQ(library[0], "libtessel.so");
    // Only the major number is pinned, so another 3.x build of the library still passes.
    EXPECT_TRUE(library[1].startsWith("3.")) << library[1].toStdString();
    EXPECT_NE(library[2], "00/00/0 00:00:00");

    // A file that cannot be found still gives a full row, with zeros in place of the version and
    // the time.
    const QStringList missing = componentRow(app->etcetera(), "libnot-there-at-all.so");
    EXPECT_EQ(missing[1], "0.0.0.0");
    EXPECT_EQ(missing[2], "00/00/0 00:00:00");

    // A file without any version shows zeros and its real last-write time.
    const QString plain = scratch() + "/plain.so";
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a shared object");
    // Closed before the row is asked for, so that the bytes are written out and the last-write
    // time no longer moves.
    file.close();
    const QStringList unversioned = componentRow(app->etcetera(), plain.toStdString());
    EXPECT_EQ(unversioned[1], "0.0.0.0");
    const QDateTime written = QFileInfo(plain).lastModified();
    EXPECT_EQ(unversioned[2], written.toString("MM/dd/yyyy HH:mm:ss"));
}

TEST_F(About, OpensOnTheBannerWithEveryModuleAndThirteenFacts)
{
    CAboutDlg dialog(app->resources(), app->etcetera(), app->lumora(), app->moduleTable(), nullptr);
    // isVisible() is true only when the parents are shown as well, so the page checks below need
    // the dialog on screen.
    dialog.show();
    EXPECT_EQ(dialog.tabs()->count(), 3);
    EXPECT_EQ(dialog.tabs()->currentIndex(), 0);
    EXPECT_TRUE(dialog.page0()->isVisible());
    EXPECT_FALSE(dialog.page1()->isVisible());
    EXPECT_FALSE(dialog.page2()->isVisible());
    dialog.tabs()->setCurrentIndex(2);
    EXPECT_TRUE(dialog.page2()->isVisible());
    EXPECT_FALSE(dialog.page0()->isVisible());

    QTreeWidget* components = dialog.page1()->list();
    // A fatal check, because topLevelItem() returns null past the end and the loop would
    // dereference it. The rows keep the order of the module table.
    ASSERT_EQ(components->topLevelItemCount(), 10);
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(components->topLevelItem(r)->text(0).toStdString(),
                  app->moduleTable()[static_cast<size_t>(r)]);

    QTreeWidget* facts = dialog.page2()->list();
    ASSERT_EQ(facts->topLevelItemCount(), 13);
    EXPECT_EQ(facts->topLevelItem(10)->text(0), app->resources().string(3521));
    // The codec table: eight extensions on the first row, the rest below.
    EXPECT_EQ(facts->topLevelItem(10)->text(1), ".BMP.DIB.RLE.JPG.JPEG.JPE.JFIF.GIF");
    // The extension list runs over rows 10 to 12, and its order is part of what is checked.
    EXPECT_EQ(facts->topLevelItem(11)->text(1), ".TIF.TIFF.PNG.WEBP.HEIC.HEIF.AVIF.JXL.DNG");
    EXPECT_EQ(facts->topLevelItem(12)->text(1), ".NEF.CR2.ARW.PEF.SRW.ORF.RW2");
    EXPECT_FALSE(facts->topLevelItem(5)->text(1).isEmpty());
}

TEST_F(About, TheAboutCommandOpensTheDialogModally)
{
    bool opened = false;
    // Queued before the command runs, because a modal dialog holds runCommand() until it closes.
    // The timer fires inside the dialog's own event loop, notes its type and accepts it, which
    // lets the command return.
    QTimer::singleShot(0, [&opened] {
        auto* dialog = dynamic_cast<CAboutDlg*>(QApplication::activeModalWidget());
        opened = dialog != nullptr;
        if (dialog != nullptr)
            dialog->accept();
    });
    EXPECT_TRUE(app->mainFrame()->runCommand(57664));
    EXPECT_TRUE(opened);
}

TEST_F(About, ProcessorReportOnlyWithCtrlAndShift)
{
    // The documents folder of the user-dirs file in the test's home.
    const QString documents = scratch() + "/Documents";
    QDir().mkpath(documents);
    QDir().mkpath(scratch() + "/.config");
    QFile dirs(scratch() + "/.config/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    dirs.close();
    // If set, this variable would take the place of .config under the home folder, and the file
    // just written would not be read.
    qunsetenv("XDG_CONFIG_HOME");

    CAboutDlg dialog(app->resources(), app->etcetera(), app->lumora(), app->moduleTable(), nullptr);
    QStringList told;
    // Collects the messages in a list, so the test can count them and read their text.
    dialog.page2()->inform = [&told](const QString& text) { told << text; };
    // The near misses: each key alone, both with Alt added, and none. The match has to be exact,
    // so each returns an empty path and leaves neither a file nor a message.
    for (Qt::KeyboardModifiers keys :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
          Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, Qt::KeyboardModifiers()})
        EXPECT_TRUE(dialog.page2()->OnDoubleClick(keys).isEmpty());
    EXPECT_TRUE(QDir(documents).isEmpty());
    EXPECT_TRUE(told.isEmpty());

    const QString path = dialog.page2()->OnDoubleClick(Qt::ControlModifier | Qt::ShiftModifier);
    // The expected path is resource string 3523 with its %s replaced by the documents folder.
    EXPECT_EQ(path, QString(app->resources().string(3523)).replace("%s", documents));
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(path));
}

// Renders every settings page, toolbox and About page in both languages
// into the scratch folder, or into $PELORA_DIALOG_SHOTS when it is set, and
// checks that every text fits its control there.
TEST_F(About, RendersEveryDialogInBothLanguagesWithEveryTextInItsControl)
{
    const QString folder = qEnvironmentVariableIsSet("PELORA_DIALOG_SHOTS")
                               ? qEnvironmentVariable("PELORA_DIALOG_SHOTS")
                               : scratch() + "/shots";
    QDir().mkpath(folder);
    const QString pictures = scratch() + "/pictures";
    QDir().mkpath(pictures);
    // Eight pictures of different sizes, from 90 x 60 for p0 up to 160 x 95 for p7.
    for (int i = 0; i < 8; ++i)
        testing::writePicture(QStringLiteral("%1/p%2.png").arg(pictures).arg(i), 90 + 10 * i, 60 + 5 * i);

    for (const QString& lang : {QStringLiteral("ENU"), QStringLiteral("JPN")}) {
        SCOPED_TRACE(lang.toStdString());
        // The running app is ended before the language changes and the next one starts, so two
        // never exist side by side.
        app.reset();
        language = lang;
        app = startApp({scratch()});
        ASSERT_NE(app, nullptr);
        auto save = [&](QWidget* widget, const QString& name) {
            // Lets pending layout and paint events run first, so that the grab shows the finished
            // widget.
            QCoreApplication::processEvents();
            const QPixmap shot = widget->grab();
            EXPECT_FALSE(shot.isNull()) << name.toStdString();
            EXPECT_TRUE(shot.save(folder + "/" + lang + "-" + name + ".png")) << name.toStdString();
            // Joining the clipped texts and comparing with an empty string makes a failure print
            // the texts that do not fit.
            EXPECT_EQ(testing::clippedTexts(widget).join(u'\n').toStdString(), "") << name.toStdString();
        };

        SettingsGroups groups;
        groups.view = {0, 5000, 10};
        groups.window = {0, 720, 0, 1024, 216};
        groups.gesture = {0, 1, 0, 0, 11, 0};
        groups.metadata.ExifFormat = 8192;
        std::strcpy(groups.metadata.Author, "Ada");
        CDlgProperty sheet(app->resources(), 6, nullptr);
        sheet.Start(groups);
        sheet.show();
        for (int i = 0; i < CDlgProperty::PageCount; ++i) {
            sheet.ShowPage(i);
            save(&sheet, QStringLiteral("settings-%1").arg(i));
        }

        CAboutDlg about(app->resources(), app->etcetera(), app->lumora(), app->moduleTable(), nullptr);
        about.show();
        for (int i = 0; i < 3; ++i) {
            about.tabs()->setCurrentIndex(i);
            save(&about, QStringLiteral("about-%1").arg(i));
        }
        // Every information row in sight, without a sideways scroll.
        QTreeWidget* information = about.page2()->list();
        ASSERT_NE(information, nullptr);
        EXPECT_FALSE(information->horizontalScrollBar()->isVisible());
        // Index 12 is the last of the thirteen facts. Item rectangles are in viewport coordinates,
        // so one inside the viewport means no scrolling down is needed either. The loop above left
        // this page current, so it is laid out.
        const QRect lastRow = information->visualItemRect(information->topLevelItem(12));
        EXPECT_TRUE(information->viewport()->rect().contains(lastRow)) << lastRow.bottom();

        CMainFrame* frame = app->mainFrame();
        frame->OpenFolder(pictures);
        // Records the indices 0 to 7, one for each picture written above, so the history is not
        // empty when the toolboxes are drawn.
        for (int i = 0; i < 8; ++i)
            frame->history().Record(i);
        ToolboxHost host;
        // The host only points into the frame, so the frame has to outlive every toolbox that uses
        // it.
        host.images = &frame->images();
        host.history = &frame->history();
        // The child frame is looked up when a picture is asked for, not when the host is set up.
        host.takePicture = [frame](const QString& path, const PreloadGeometry& geometry) {
            return frame->childFrame()->pictureSource().take(path, geometry, 0);
        };
        {
            // The toolboxes live on the stack but have the frame as parent, which would delete
            // them if it went first. The block ends them before that, and before the main window
            // is pictured.
            CDlgToolboxA a(app->resources(), host, frame->images().Count, 3, frame);
            save(&a, "toolbox-a");
            CDlgToolboxB b(app->resources(), host, app->etcetera(), app->lumora(), frame->menuFont(), 7,
                           frame);
            save(&b, "toolbox-b");
            CDlgToolboxC c(app->resources(), host, {true, true, false, true, true, true}, frame);
            save(&c, "toolbox-c");
        }
        save(frame, "main-window");
        CChildFrame* child = frame->childFrame();
        ASSERT_NE(child, nullptr);
        // Commands 4053, 4054 and 4052 in turn, so the round finishes on layout 0.
        for (int layout : {1, 2, 0}) {
            ASSERT_TRUE(child->runCommand(4052 + layout));
            save(frame, QStringLiteral("main-window-layout-%1").arg(layout));
        }
    }
}

} // namespace
} // namespace pelora::viewer
