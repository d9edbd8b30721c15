// The main frame's commands on a started application with the real
// libraries: slide shows driven tick by tick, file operations in a
// temporary folder, window sizes, help pages and drops.
#include "child_frame.h"
#include "command_ids.h"
#include "main_frame.h"
#include "pelora_app.h"
#include "step_timer.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QTest>
#include <QUrl>

namespace pelora::viewer {
namespace {

using testing::writePicture;

using testing::StepTimer;

class MainFrame : public testing::ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        folder = scratch() + "/pictures";
        QDir().mkpath(folder);
        destination = scratch() + "/elsewhere";
        QDir().mkpath(destination);
    }

    // Names are zero-padded to two digits, so name order is number order and p02 comes before p10.
    // Pictures already in the folder are kept and add to the count.
    void start(int pictures)
    {
        for (int i = 0; i < pictures; ++i)
            writePicture(QStringLiteral("%1/p%2.png").arg(folder).arg(i, 2, 10, QChar(u'0')));
        AppOptions o = options({folder});
        // The hook goes into the options before the application is built from them. It captures
        // the fixture, so the frame must not outlive the test object; TearDown sees to that.
        o.frameReady = [this](CMainFrame& frame) {
            auto manual = std::make_unique<StepTimer>();
            // The raw pointer is taken before ownership passes to the frame. It lets tests read
            // the timer's state, and is valid only while the frame keeps that timer.
            timer = manual.get();
            frame.setSlideShowTimer(std::move(manual));
            // Reads the member at the time of the call, so a test can change the folder between
            // two operations. An empty optional stands for a cancelled dialog.
            frame.chooseFolder = [this](const QString&, const QString&) { return chosen; };
            // Every question is recorded before it is answered, so a test can check both that the
            // user was asked and what a yes or no led to.
            frame.confirm = [this](int question, const QString&, const QString&) {
                questions.append(question);
                return answer;
            };
        };
        app = std::make_unique<CPeloraApp>(o);
        app->openUrl = [this](const QUrl& url) {
            openedUrls.append(url);
            return true;
        };
        ASSERT_TRUE(app->InitInstance());
        frame = app->mainFrame();
        // Whatever starting up recorded is dropped, so that tests can compare these lists exactly
        // with what their own steps caused.
        boxes.clear();
        openedUrls.clear();
    }

    // The application is shut down and destroyed before the base fixture cleans up. The test for
    // null covers a test that ended before start() made one.
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        ViewerTest::TearDown();
    }

    int position() { return frame->images().CurrentIndex; }
    // Names in the list begin with a slash, so folder and name join without a separator:
    // "/pictures" and "/p00.png" give "/pictures/p00.png".
    QString currentPath() { return frame->images().FolderName + frame->images().current()->Name; }

    QString folder, destination;
    std::unique_ptr<CPeloraApp> app;
    CMainFrame* frame = nullptr;
    StepTimer* timer = nullptr;
    std::optional<QString> chosen;
    QList<int> questions;
    bool answer = true;
};

TEST_F(MainFrame, ForwardSlideShowStopsAfterShowingTheLastPicture)
{
    start(10);
    frame->images().Navigate(NavigateToIndex, 2);
    frame->StartSlideShow(command::SlideShowForward);
    EXPECT_EQ(frame->slideShowMode(), 101);
    EXPECT_EQ(position(), 3); // one step at once
    ASSERT_TRUE(timer->active);
    EXPECT_EQ(timer->id(), 1);
    EXPECT_EQ(timer->period, 5000);
    // Ticks are delivered by hand, so no real time passes. The loop has no limit of its own and
    // ends when the show switches its timer off.
    while (timer->active)
        frame->SlideShowStep(timer->id());
    EXPECT_EQ(position(), 9);
    EXPECT_EQ(frame->slideShowMode(), 0);
    // The pane counts from one while the position counts from zero, so index 9 of ten pictures
    // reads 10/10.
    EXPECT_EQ(frame->paneText(command::PanePosition), QStringLiteral("10/10"));
}

TEST_F(MainFrame, BackwardSlideShowStopsAtTheFirstPicture)
{
    start(6);
    frame->images().Navigate(NavigateToIndex, 4);
    frame->StartSlideShow(command::SlideShowBackward);
    EXPECT_EQ(timer->id(), -1);
    int ticks = 0;
    // The bound keeps a show that fails to stop from hanging the test. The counter is not raised
    // once the timer is inactive, so it equals the steps made.
    while (timer->active && ticks++ < 10)
        frame->SlideShowStep(timer->id());
    EXPECT_EQ(position(), 0);
    // Starting steps from 4 to 3 at once, then three ticks show 2, 1 and 0. The tick that reaches
    // the first picture also ends the show; a fourth would mean that it stopped one tick late.
    EXPECT_EQ(ticks, 3);
}

TEST_F(MainFrame, RandomSlideShowNeverStopsByItself)
{
    start(12);
    frame->StartSlideShow(command::SlideShowRandomPale);
    EXPECT_EQ(frame->slideShowMode(), 103);
    EXPECT_EQ(timer->id(), 300);
    EXPECT_EQ(frame->randomMask(), 1u); // 12 pictures: single steps
    QSet<int> visited;
    // Far more ticks than there are pictures, to give a walk in single steps time to reach both
    // index 0 and index 11.
    for (int i = 0; i < 400; ++i) {
        frame->SlideShowStep(timer->id());
        visited.insert(position());
    }
    EXPECT_TRUE(timer->active);
    EXPECT_TRUE(visited.contains(0) && visited.contains(11)); // it bounced off both ends
    frame->StopSlideShow();
    EXPECT_FALSE(timer->active);
    EXPECT_EQ(frame->slideShowMode(), 0);
}

TEST_F(MainFrame, CopyAndMoveToAChosenFolder)
{
    start(3);
    const QString source = currentPath();
    chosen = destination;
    // Changed on disk since it was shown: the copy shows the picture again,
    // as it is now.
    ASSERT_EQ(frame->childFrame()->picture.FileWidth, 8);
    // The new width of 12 differs from the 8 checked above, so the later check can pass only if
    // the file was read again after the copy.
    writePicture(source, 12, 6);
    frame->FileOperation(command::CopyToFolder);
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_TRUE(QFile::exists(destination + "/p00.png"));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(frame->childFrame()->picture.FileWidth, 12);

    // The copy is there now: replacing it asks first; no means nothing.
    answer = false;
    frame->FileOperation(command::CopyToFolder);
    EXPECT_EQ(questions, QList<int>{QuestionReplace});
    EXPECT_TRUE(boxes.isEmpty());

    // The answer is still no, so the earlier copy is removed to keep a replace question from
    // stopping the move.
    QFile::remove(destination + "/p00.png");
    frame->FileOperation(command::MoveToFolder);
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_TRUE(QFile::exists(destination + "/p00.png"));
    // A moved picture stays in the list as a flagged entry, which is why its name and the count
    // can still be read. A move must set both low bits; the delete test asks for just the bit
    // worth 2.
    EXPECT_EQ(frame->images().current()->Flags & 3, 3);
    EXPECT_EQ(frame->images().Count, 3); // the list keeps its size

    chosen.reset(); // the user cancels the folder dialog
    // Step off the entry whose file has just been moved, so that the cancelled move has an
    // existing file to leave alone.
    frame->images().Navigate(NavigateForward, 1);
    frame->FileOperation(command::MoveToFolder);
    EXPECT_TRUE(QFile::exists(currentPath()));
}

TEST_F(MainFrame, DeleteAndTrash)
{
    start(3);
    const QString first = currentPath();
    answer = false;
    frame->FileOperation(command::Delete);
    EXPECT_TRUE(QFile::exists(first));
    answer = true;
    frame->FileOperation(command::Delete);
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_EQ(frame->images().current()->Flags & 2, 2);
    // Deleting asks each time, whether the answer was no or yes. This is checked before the trash
    // command runs, so it says nothing about that one.
    EXPECT_EQ(questions, (QList<int>{QuestionDelete, QuestionDelete}));

    frame->images().Navigate(NavigateForward, 1);
    const QString second = currentPath();
    frame->FileOperation(command::DeleteToTrash);
    EXPECT_FALSE(QFile::exists(second));
    // The entry outlives its file, so its name, with the leading slash, still completes the path
    // inside the trash.
    EXPECT_TRUE(QFile::exists(scratch() + "/data/Trash/files" + frame->images().current()->Name));
    EXPECT_TRUE(boxes.isEmpty());
}

// The trash keeps the original place percent-encoded, as file managers read
// it to put a file back: a "%", spaces and other letters survive the trip.
TEST_F(MainFrame, TheTrashKeepsWhereAPictureCameFrom)
{
    // Written before start() so that the list includes it. It sorts after p00.png, which is why
    // going to the last picture reaches it.
    const QString odd = folder + QStringLiteral("/z 50% ü.png");
    writePicture(odd);
    start(1);
    frame->images().Navigate(NavigateLast, 0);
    ASSERT_EQ(currentPath(), odd);
    frame->FileOperation(command::DeleteToTrash);
    ASSERT_FALSE(QFile::exists(odd));
    QFile info(scratch() + "/data/Trash/info/z 50% ü.png.trashinfo");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = info.readAll().split('\n');
    ASSERT_TRUE(lines.contains("[Trash Info]"));
    // Stays empty if no line starts with the key, and then the comparison below fails. The five
    // characters cut off are "Path=".
    QByteArray path;
    for (const QByteArray& line : lines)
        if (line.startsWith("Path="))
            path = line.mid(5);
    // Slashes are left unencoded, and the rest is encoded as UTF-8 bytes: "/z 50% ü.png" becomes
    // "/z%2050%25%20%C3%BC.png".
    EXPECT_EQ(path, QUrl::toPercentEncoding(odd, "/"));
    EXPECT_EQ(QUrl::fromPercentEncoding(path), odd);
}

TEST_F(MainFrame, FailedFileOperationsSayWhatHappened)
{
    start(2);
    // Opening for writing creates the file, and the temporary object closes it at the end of the
    // statement.
    QFile(scratch() + "/a-file").open(QIODevice::WriteOnly);
    struct Case {
        std::optional<QString> destination;
        int message;
    };
    const Case cases[] = {
        {folder, 3728},                // the same file
        {scratch() + "/a-file", 3726}, // a file, not a folder
        {scratch() + "/no/such/place", 3727},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination->toStdString());
        boxes.clear();
        chosen = c.destination;
        frame->FileOperation(command::CopyToFolder);
        ASSERT_EQ(boxCodes(), QList<int>{c.message});
        EXPECT_EQ(boxes[0].style, BoxExclamation);
    }
    // A source that vanished behind the viewer's back.
    QFile::remove(currentPath());
    boxes.clear();
    frame->FileOperation(command::DeleteToTrash);
    // The same code as for a destination folder that does not exist, here because the source is
    // missing.
    EXPECT_EQ(boxCodes(), QList<int>{3727});
}

TEST_F(MainFrame, WindowSizesMenuBarAndHelp)
{
    start(2);
    app->property()->settings().window.UserWidth = 1024;
    app->property()->settings().window.UserHeight = 720;
    EXPECT_TRUE(frame->runCommand(command::SizeUser));
    // The place matches centring in an area of 1920 by 1040: 448 + 1024 + 448 across and 160 + 720
    // + 160 down.
    EXPECT_EQ(frame->pos(), QPoint(448, 160));
    EXPECT_EQ(frame->size(), QSize(1024, 720));
    EXPECT_TRUE(frame->runCommand(command::SizeStandard));
    EXPECT_EQ(frame->size(), QSize(1344, 752));

    // isVisibleTo() tells whether the bar would show if the frame did, so the check does not
    // depend on the frame being on screen.
    EXPECT_FALSE(frame->menuBar()->isVisibleTo(frame)); // hidden by default
    EXPECT_TRUE(frame->runCommand(command::MenuBar));
    EXPECT_TRUE(frame->menuBar()->isVisibleTo(frame));
    EXPECT_EQ(app->property()->settings().Menubar, 5);
    frame->updateCommandStates();
    EXPECT_TRUE(frame->action(command::MenuBar)->isChecked());
    EXPECT_TRUE(frame->runCommand(command::ToolbarToggle));
    EXPECT_EQ(app->property()->settings().Toolbar, 5);

    for (int command :
         {int(command::HelpContents), int(command::HelpGestures), int(command::HelpGettingStarted)})
        EXPECT_TRUE(frame->runCommand(command));
    ASSERT_EQ(openedUrls.size(), 3);
    for (const QUrl& url : openedUrls)
        EXPECT_TRUE(QFile::exists(url.toLocalFile())) << url.toString().toStdString();

    // With the picture window the navigation commands run.
    EXPECT_TRUE(frame->action(command::Forward1)->isEnabled());
    EXPECT_TRUE(frame->runCommand(command::Forward1));
    EXPECT_EQ(position(), 1);
}

// The stepping keys live in the picture window's key table, which replaces
// the frame's own while a picture window is open.
TEST_F(MainFrame, ArrowAndPageKeysStepThroughThePictures)
{
    start(12);
    ASSERT_NE(frame->childFrame(), nullptr);
    frame->show();
    QApplication::setActiveWindow(frame);
    frame->updateCommandStates();
    QWidget* view = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
    // The rows build on each other, each starting where the last one ended: 0, 1, 2, 1, 11, 0, 5,
    // 0. Adding or reordering a row changes the expected positions after it.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    } presses[] = {
        {Qt::Key_Right, Qt::NoModifier, 1},  {Qt::Key_Space, Qt::NoModifier, 2},
        {Qt::Key_Left, Qt::NoModifier, 1},   {Qt::Key_End, Qt::NoModifier, 11},
        {Qt::Key_Home, Qt::NoModifier, 0},   {Qt::Key_PageDown, Qt::NoModifier, 5},
        {Qt::Key_PageUp, Qt::NoModifier, 0},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(QKeySequence(press.key | press.modifiers).toString().toStdString());
        // States are refreshed by hand before each key, so that commands are enabled for the
        // picture now shown and not for the one before the last step.
        frame->updateCommandStates();
        QTest::keyClick(view, press.key, press.modifiers);
        EXPECT_EQ(position(), press.expected);
    }
}

TEST_F(MainFrame, ADroppedFileOpensItsFolderAtThatFile)
{
    start(1);
    const QString other = scratch() + "/dropped";
    QDir().mkpath(other);
    writePicture(other + "/x.png");
    writePicture(other + "/y.jpg");
    // The two files lie in different folders, which shows that the first one dropped decides what
    // opens.
    frame->DropFiles({QUrl::fromLocalFile(other + "/y.jpg"), QUrl::fromLocalFile(folder + "/p00.png")});
    EXPECT_EQ(frame->images().FolderName, other);
    EXPECT_EQ(frame->images().current()->Name, QStringLiteral("/y.jpg"));
    // The expected number comes from the entry's own index, so the test does not rely on how the
    // list orders the two files.
    EXPECT_EQ(frame->paneText(command::PanePosition),
              QStringLiteral("%1/2").arg(frame->images().current()->Index + 1));
}

// A file the folder's list would not hold (no picture, a hidden one, one
// that is gone) is not taken: it would end in the named-file-missing
// message, which closes the program. The folder shown stays.
TEST_F(MainFrame, ADroppedFileThatIsNoListedPictureIsRefused)
{
    start(2);
    const QString other = scratch() + "/dropped";
    QDir().mkpath(other);
    writePicture(other + "/x.png");
    writePicture(other + "/.hidden.png");
    QFile notes(other + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    // The last name is never created. Each file is both asked about and dropped, because the drop
    // itself must refuse it even when the question was skipped.
    for (const QString& name : {"/notes.txt", "/.hidden.png", "/gone.png"}) {
        const QList<QUrl> urls{QUrl::fromLocalFile(other + name)};
        EXPECT_FALSE(frame->opensOnDrop(urls)) << name.toStdString();
        frame->DropFiles(urls);
        EXPECT_FALSE(frame->closeRequested()) << name.toStdString();
        EXPECT_EQ(frame->images().FolderName, folder) << name.toStdString();
    }
    EXPECT_TRUE(boxes.isEmpty());
    // The same folder, and a listed picture in it, are accepted, so the refusals above come from
    // the files and not from where they lie.
    EXPECT_TRUE(frame->opensOnDrop({QUrl::fromLocalFile(other)}));
    EXPECT_TRUE(frame->opensOnDrop({QUrl::fromLocalFile(other + "/x.png")}));
}

} // namespace
} // namespace pelora::viewer
