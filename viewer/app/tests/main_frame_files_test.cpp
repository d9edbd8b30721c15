// Opening one picture and the recent folders of the File menu, through real
// keys and the menu on a started viewer.
#include "command_ids.h"
#include "main_frame.h"
#include "pelora_app.h"
#include "property.h"
#include "test_support.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace pelora::viewer {
namespace {

using testing::writePicture;

class FileMenu : public testing::ViewerTest {
protected:
    QString makeFolder(const QString& name, int pictures = 2)
    {
        const QString folder = scratch() + "/" + name;
        QDir().mkpath(folder);
        for (int i = 0; i < pictures; ++i)
            writePicture(QStringLiteral("%1/%2%3.png").arg(folder, name).arg(i));
        return folder;
    }
    void start(const QString& folder)
    {
        app = startApp({folder});
        ASSERT_NE(app, nullptr);
        frame = app->mainFrame();
        frame->show();
        QApplication::setActiveWindow(frame);
        frame->updateCommandStates();
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        ViewerTest::TearDown();
    }
    std::unique_ptr<CPeloraApp> app;
    CMainFrame* frame = nullptr;
};

TEST_F(FileMenu, CtrlShiftOOpensAPictureInItsFolder)
{
    start(makeFolder("first"));
    const QString other = makeFolder("second", 3);
    QString title, filter;
    frame->choosePicture = [&](const QString& t, const QString&, const QString& f) -> std::optional<QString> {
        title = t;
        filter = f;
        return other + "/second2.png";
    };
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame, Qt::Key_O,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(title, app->resources().string(3553));
    EXPECT_TRUE(filter.contains("*.png") && filter.contains("*.JPG")) << filter.toStdString();
    EXPECT_TRUE(filter.startsWith(QStringLiteral("Pictures (*."))) << filter.toStdString();
    EXPECT_TRUE(filter.endsWith(u')')) << filter.toStdString();
    EXPECT_EQ(frame->images().FolderName, other);
    ASSERT_NE(frame->images().current(), nullptr);
    EXPECT_EQ(frame->images().current()->Name, QStringLiteral("/second2.png"));
    EXPECT_EQ(app->property()->GetFolder(), other);
    // Cancelling changes nothing.
    frame->choosePicture = [](const QString&, const QString&, const QString&) {
        return std::optional<QString>();
    };
    EXPECT_TRUE(frame->runCommand(command::OpenPicture));
    EXPECT_EQ(frame->images().FolderName, other);
    // A file that is no picture the folder would list is not opened.
    writePicture(other + "/notes.txt");
    frame->choosePicture = [&](const QString&, const QString&, const QString&) -> std::optional<QString> {
        return other + "/notes.txt";
    };
    EXPECT_TRUE(frame->runCommand(command::OpenPicture));
    EXPECT_FALSE(frame->closeRequested());
    EXPECT_EQ(frame->images().current()->Name, QStringLiteral("/second2.png"));
    // Nor is a hidden picture (a name typed into the dialog): the folder's
    // list leaves it out, and opening at it would end the program.
    writePicture(other + "/.hidden.png");
    frame->choosePicture = [&](const QString&, const QString&, const QString&) -> std::optional<QString> {
        return other + "/.hidden.png";
    };
    EXPECT_TRUE(frame->runCommand(command::OpenPicture));
    EXPECT_FALSE(frame->closeRequested());
    EXPECT_EQ(frame->images().current()->Name, QStringLiteral("/second2.png"));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FileMenu, RecentFoldersKeepTheLastEightThatStillExist)
{
    QStringList folders;
    for (int i = 0; i < 10; ++i)
        folders.append(makeFolder(QStringLiteral("f%1").arg(i), 1));
    start(folders[0]);
    for (int i = 1; i < 10; ++i)
        ASSERT_EQ(frame->OpenFolder(folders[i]), 0);
    ASSERT_EQ(frame->OpenFolder(folders[7]), 0); // again: it moves to the front
    const QStringList expected{folders[7], folders[9], folders[8], folders[6],
                               folders[5], folders[4], folders[3], folders[2]};
    EXPECT_EQ(app->property()->RecentFolders(), expected);
    ASSERT_TRUE(QDir(folders[5]).removeRecursively());
    QStringList present = expected;
    present.removeAll(folders[5]);
    EXPECT_EQ(app->property()->RecentFolders(), present);

    // The File menu offers them, newest first; the third opens its folder.
    QMenu* recent = frame->menuBar()->findChild<QMenu*>(QStringLiteral("recent-folders"));
    ASSERT_NE(recent, nullptr);
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), present.size());
    EXPECT_TRUE(recent->actions()[0]->text().endsWith(folders[7]));
    recent->actions()[2]->trigger();
    EXPECT_EQ(frame->images().FolderName, present[2]);

    // Kept in the settings store for the next start.
    app->ExitInstance();
    app.reset();
    start(folders[1]);
    EXPECT_EQ(app->property()->RecentFolders(),
              QStringList({folders[1], folders[8], folders[7], folders[9], folders[6], folders[4], folders[3],
                           folders[2]}));
}

} // namespace
} // namespace pelora::viewer
