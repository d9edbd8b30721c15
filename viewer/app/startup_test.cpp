// Start-up with its refusals, against the real libraries and copies of them.
#include "child_frame.h"
#include "display_geometry.h"
#include "etcetera.h"
#include "instances.h"
#include "lining_up.h"
#include "main_frame.h"
#include "pelora_app.h"
#include "test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QWidget>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <tuple>

namespace pelora::viewer {
namespace {

using testing::copyPatched;
using testing::linkBinFolder;
using testing::writePicture;

// The pointer as the user sees it: the top of the override stack, or the
// normal one without any.
Qt::CursorShape pointer()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor != nullptr ? cursor->shape() : Qt::ArrowCursor;
}

class Startup : public testing::ViewerTest {
protected:
    // Start-up from a copy of the output folder in which one file is
    // missing or replaced.
    bool startFrom(const QString& folder)
    {
        AppOptions o = options({});
        o.libraryFolder = folder.toStdString();
        CPeloraApp app(o);
        app.openUrl = [](const QUrl&) { return true; };
        return app.InitInstance();
    }

    QString libraries()
    {
        const QString folder = scratch() + "/bin";
        // mkpath also succeeds on an existing folder and leaves its contents alone, so repeated
        // calls add to what is there.
        QDir().mkpath(folder);
        return folder;
    }

    QString pictures(const QStringList& names)
    {
        // An empty list gives just the folder, which the large picture test uses to write its own
        // file.
        const QString folder = scratch() + "/pictures";
        QDir().mkpath(folder);
        for (const QString& name : names)
            writePicture(folder + "/" + name);
        return folder;
    }
};

TEST_F(Startup, RefusesWithoutEachLibrary)
{
    for (const char* missing : {"libtessel.so", "liblumora.so", "libkestra.so", "libcorvel.so"}) {
        SCOPED_TRACE(missing);
        // Boxes pile up over the rounds; uncleared, the second round would see two codes instead
        // of one.
        boxes.clear();
        // The first round links liblumora.so, which the second must do without, so each round
        // starts from an empty folder.
        QDir(scratch() + "/bin").removeRecursively();
        const QString folder = libraries();
        linkBinFolder(folder, {missing});
        EXPECT_FALSE(startFrom(folder));
        // Asserted rather than expected, because boxes[0] is read next. CTessel falls back to the
        // loader's search path, so the libtessel.so round needs a system where no copy is found
        // there.
        ASSERT_EQ(boxCodes(), QList<int>{3731});
        EXPECT_TRUE(boxes[0].text.contains("libcorvel.so")); // the resource library's wording
        EXPECT_EQ(boxes[0].style, BoxStop);
    }
}

TEST_F(Startup, RefusesAUtilityLibraryWithoutFileVersionEx)
{
    const QString folder = libraries();
    linkBinFolder(folder, {"libtessel.so"});
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELORA_BIN_DIR "/liblumora.so"), folder + "/libtessel.so"));
    EXPECT_FALSE(startFrom(folder));
    EXPECT_EQ(boxCodes(), QList<int>{3731});
}

TEST_F(Startup, RefusesAGestureLibraryOfMajorVersionFour)
{
    const QString folder = libraries();
    linkBinFolder(folder, {"libcorvel.so"});
    // Both strings have the same length, so the replacement need not shift anything else inside
    // the library.
    copyPatched(PELORA_BIN_DIR "/libcorvel.so", folder + "/libcorvel.so", "\"version\":\"3.0.0.0\"",
                "\"version\":\"4.0.0.0\"");
    EXPECT_FALSE(startFrom(folder));
    EXPECT_EQ(boxCodes(), QList<int>{3731});
}

TEST_F(Startup, RefusesWithoutTheResourceLibraryInItsOwnWords)
{
    const QString folder = libraries();
    linkBinFolder(folder, {"libPeloraENU.so"});
    EXPECT_FALSE(startFrom(folder));
    ASSERT_EQ(boxCodes(), QList<int>{3720});
    // With the resource library absent this wording cannot come from it, so the whole text is
    // compared.
    EXPECT_EQ(boxes[0].text, QStringLiteral("This system can't read characters from the resource !!"));
}

TEST_F(Startup, RefusesAResourceLibraryOfAnotherVersion)
{
    const QString folder = libraries();
    linkBinFolder(folder, {"libPeloraENU.so"});
    // A different minor number is enough for refusal here. The code is the same as for an absent
    // library; only the text tells the two cases apart.
    copyPatched(PELORA_BIN_DIR "/libPeloraENU.so", folder + "/libPeloraENU.so", "\"version\":\"3.0.0.0\"",
                "\"version\":\"3.1.0.0\"");
    EXPECT_FALSE(startFrom(folder));
    ASSERT_EQ(boxCodes(), QList<int>{3720});
    EXPECT_TRUE(boxes[0].text.contains("Reinstall")); // string 3720 of the library itself
}

// A window of another copy: its title and its answering socket.
struct OtherCopy {
    explicit OtherCopy(const QString& folder) : server(&window, folder)
    {
        window.setWindowTitle(QStringLiteral("Pelora"));
        server.listen();
    }
    // Declared before server, which is given its address: members are built in this order and
    // destroyed in reverse, so the window outlives the server.
    QWidget window;
    InstanceServer server;
};

TEST_F(Startup, RefusesASixtyFifthCopyAndPlacesTheSixtyFourth)
{
    // Held by pointer because a QWidget can be neither copied nor moved, and each server keeps to
    // the address of its own window.
    std::vector<std::unique_ptr<OtherCopy>> others;
    for (int i = 0; i < 63; ++i)
        others.push_back(std::make_unique<OtherCopy>(instanceFolder()));
    // A window of another title is no copy of the viewer.
    QWidget stranger;
    // This window listens like the others and differs in its title, so the count of 63 below shows
    // that the title decides.
    stranger.setWindowTitle(QStringLiteral("Other"));
    InstanceServer strangerServer(&stranger, instanceFolder());
    strangerServer.listen();

    {
        auto app = startApp({pictures({"a.png"})});
        ASSERT_NE(app, nullptr) << boxCodes().size();
        EXPECT_EQ(app->instancesAtStart(), 63);
        // The expected rectangle comes from the same arithmetic the start uses, fed with the 63
        // copies already running, so the new one is the sixty-fourth.
        CLiningUp expected;
        expected.ComputeDefault(WorkArea{1920, 1040});
        WindowRect rect;
        expected.PlaceNewInstance(63, rect);
        EXPECT_EQ(app->mainFrame()->pos(), QPoint(rect.left, rect.top));
        EXPECT_EQ(app->mainFrame()->size(), QSize(rect.width(), rect.height()));
        EXPECT_GT(app->instanceWindowCount(), 1);
        app->ExitInstance();
    }

    // The app above has ended, so one more window brings the others to 64 and the next start would
    // be the sixty-fifth.
    others.push_back(std::make_unique<OtherCopy>(instanceFolder()));
    boxes.clear();
    EXPECT_EQ(startApp({pictures({"a.png"})}), nullptr);
    EXPECT_EQ(boxCodes(), QList<int>{3732});
}

TEST_F(Startup, LineUpPlacesEveryCopyAlongTheCircle)
{
    {
        auto alone = startApp({pictures({"a.png"})});
        ASSERT_NE(alone, nullptr);
        // The command reports false when there is nobody to line up with, and true below once a
        // second copy listens.
        EXPECT_FALSE(alone->mainFrame()->runCommand(4059)); // no other copy
        alone->ExitInstance();
    }
    OtherCopy other(instanceFolder()); // its socket sorts first
    auto app = startApp({pictures({"a.png"})});
    ASSERT_NE(app, nullptr);
    CMainFrame* frame = app->mainFrame();
    EXPECT_TRUE(frame->runCommand(4059));
    const QList<QPoint> positions = CLiningUp::lineUpPositions(2);
    // The other copy acts when its socket delivers the command.
    for (int i = 0; i < 1000 && other.window.pos() != positions[0]; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The loop gives up after 1000 rounds of at most about 5 ms each, so a command that is never
    // delivered fails here instead of hanging the test.
    EXPECT_EQ(other.window.pos(), positions[0]);
    EXPECT_EQ(other.window.size(), QSize(app->liningUp().DefaultWidth, app->liningUp().DefaultHeight));
    EXPECT_EQ(frame->pos(), positions[1]);
    app->ExitInstance();
}

TEST_F(Startup, ForgetsSocketsNobodyAnswersOn)
{
    const QString stale = instanceFolder() + "/99999999";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and one byte is held back, so the path stays terminated. It has to
    // fit in sun_path, or the socket would be bound under a shortened name.
    std::strncpy(address.sun_path, stale.toLocal8Bit().constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd); // bound, never listened on, left behind

    // Nobody listens there, so a start does not count it either when it
    // decides, before the toolkit starts, how to decode its picture.
    EXPECT_FALSE(someInstanceListens(instanceFolder()));
    // Asked second, after someInstanceListens has met the leftover file. Closing a bound socket
    // does not remove its file, so its absence after these two calls shows that the viewer cleaned
    // it up.
    EXPECT_TRUE(collectInstances(instanceFolder()).isEmpty());
    EXPECT_FALSE(QFile::exists(stale));

    QWidget window;
    InstanceServer server(&window, instanceFolder());
    ASSERT_TRUE(server.listen());
    // The counterpart to the false above: the same folder gives true once a server really listens
    // in it.
    EXPECT_TRUE(someInstanceListens(instanceFolder()));
}

// The title names the picture shown; the copies know one another by its end.
TEST_F(Startup, CopiesShowingAPictureStillCountAsCopies)
{
    const struct {
        const char* title;
        bool counted;
    } cases[] = {{"Pelora", true},
                 {"IMG_0001.JPG \u2014 Pelora", true},
                 {"Holiday \u2014 Pelora", true},
                 {"Pelora Notes", false},
                 {"Pelorama", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        QWidget window;
        window.setWindowTitle(QString::fromUtf8(c.title));
        InstanceServer server(&window, instanceFolder());
        ASSERT_TRUE(server.listen());
        // Asked over the socket, as another copy asks, and as the own window.
        EXPECT_EQ(collectInstances(instanceFolder()).size(), c.counted ? 1 : 0);
        EXPECT_EQ(collectInstances(instanceFolder(), &server).size(), c.counted ? 1 : 0);
    }
}

TEST_F(Startup, AFirstRunOpensTheFolderAndTheGettingStartedPage)
{
    const QString folder = pictures({"a.png", "b.jpg", "c.bmp"});
    auto app = startApp({folder});
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(boxes.isEmpty());
    CMainFrame* frame = app->mainFrame();
    // The title names the picture shown.
    EXPECT_EQ(frame->windowTitle(),
              frame->images().current()->Name.mid(1) + QStringLiteral(" \u2014 Pelora"));
    EXPECT_EQ(frame->images().Count, 3);
    EXPECT_EQ(frame->paneText(4049), QStringLiteral("1/3"));
    EXPECT_EQ(frame->history().Pushes, 1);
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_TRUE(openedUrls[0].toLocalFile().endsWith("/help/ENU/getting-started.html"));
    EXPECT_TRUE(QFile::exists(openedUrls[0].toLocalFile()));
    EXPECT_EQ(app->property()->Loaded, 1);
    EXPECT_EQ(app->moduleTable()[CPeloraApp::ModuleKestraText], "libkes3Enu.so");
    app->ExitInstance();

    // The next run is no first run: no help page, and the window comes back
    // where it was.
    const QPoint where = frame->pos();
    app.reset();
    openedUrls.clear();
    auto again = startApp({folder + "/c.bmp"});
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(openedUrls.isEmpty());
    EXPECT_EQ(again->mainFrame()->pos(), where);
    const ImageNode* shown = again->mainFrame()->images().current();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Name, QStringLiteral("/c.bmp"));
    again->ExitInstance();
}

// A run that ends remembers its picture window's geometry, and the next run
// reduces its start picture for that window while it starts: the window
// holds exactly what its own load makes of the file.
TEST_F(Startup, TheNextStartReducesItsPictureForTheWindowItHadLastTime)
{
    const QString path = pictures({}) + "/large.jpg";
    writePicture(path, 2400, 1600); // larger than the 1920 x 1040 work area
    auto shown = [](CPeloraApp& app) {
        const CChildFrame* child = app.mainFrame()->childFrame();
        const PictureRecord& p = child->picture;
        QList<uint32_t> colours;
        for (int i = 0; i < 16; ++i)
            colours.append(
                app.lumora().lum().lumGetColor(p.Image, p.LoadedWidth * i / 16, p.LoadedHeight * i / 16));
        return std::tuple(p.State, p.LoadScale, p.LoadedWidth, p.LoadedHeight, colours);
    };
    auto first = startApp({path});
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->rememberedStartGeometry()) << "a first run has none";
    const auto decodedWhole = shown(*first);
    EXPECT_LT(std::get<1>(decodedWhole), 1.0f);
    first->ExitInstance();
    first.reset();

    auto again = startApp({path});
    ASSERT_NE(again, nullptr);
    const CChildFrame* child = again->mainFrame()->childFrame();
    EXPECT_EQ(again->rememberedStartGeometry(),
              (PreloadGeometry{ZoomFit, child->workArea.right, child->workArea.bottom, child->ClientWidth,
                               child->ClientHeight}));
    EXPECT_EQ(shown(*again), decodedWhole);
    again->ExitInstance();
}

TEST_F(Startup, AFileThatIsNotInItsFolderClosesTheProgram)
{
    const QString folder = pictures({"a.png"});
    QFile notAPicture(folder + "/notes.txt");
    ASSERT_TRUE(notAPicture.open(QIODevice::WriteOnly));
    notAPicture.close();
    for (const QString& name : {QStringLiteral("/A.png"), QStringLiteral("/notes.txt")}) {
        SCOPED_TRACE(name.toStdString());
        boxes.clear();
        auto app = startApp({folder + name});
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(boxCodes(), QList<int>{3719});
        EXPECT_TRUE(app->mainFrame()->closeRequested());
        EXPECT_EQ(app->mainFrame()->images().Count, 0);
        EXPECT_EQ(app->mainFrame()->startRequest().mode, 1);
    }
}

// A named file that is in the folder in no spelling does not exist: the
// start says so, as for a missing folder, and shows the folder instead of
// closing.
TEST_F(Startup, AMissingFileInAnExistingFolderSaysItDoesNotExist)
{
    const QString folder = pictures({"a.png", "b.png"});
    auto app = startApp({folder + "/does-not-exist.jpg"});
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(boxCodes(), QList<int>{3722});
    EXPECT_FALSE(app->mainFrame()->closeRequested());
    EXPECT_EQ(app->mainFrame()->images().Count, 2);
}

TEST_F(Startup, AStartWithoutPicturesSaysSo)
{
    auto app = startApp({});
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(boxCodes(), QList<int>{3718});
    EXPECT_EQ(boxes[0].style, BoxInformation);
    EXPECT_EQ(app->mainFrame()->paneText(4049), QStringLiteral("0/0"));
    // Having no pictures is only reported: the box is informational and the window stays open,
    // unlike after a named file that is missing.
    EXPECT_FALSE(app->mainFrame()->closeRequested());
}

TEST_F(Startup, APathThatDoesNotExistSaysSoNotThatTheFolderIsEmpty)
{
    const QString gone = scratch() + "/no-such-folder";
    for (const QString& path : {gone, gone + "/a.png"}) {
        SCOPED_TRACE(path.toStdString());
        boxes.clear();
        auto app = startApp({path});
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(boxCodes(), QList<int>{3722});
        EXPECT_FALSE(app->resources().string(3722).isEmpty());
    }
}

// The first start opens the getting-started page on its own; without a
// browser that must not greet a new user with a box.
TEST_F(Startup, AFirstStartWithoutABrowserShowsNoBox)
{
    const QString folder = pictures({"a.png"});
    CPeloraApp first(options({folder}));
    int tried = 0;
    first.openUrl = [&](const QUrl&) {
        ++tried;
        return false;
    };
    ASSERT_TRUE(first.InitInstance());
    EXPECT_EQ(tried, 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxCodes().size();
    first.ExitInstance();
}

// A message at start (here: no picture in the folder) is shown with the
// normal pointer, not the busy one the start runs under.
TEST_F(Startup, AMessageAtStartShowsTheNormalPointer)
{
    const QString folder = pictures({});
    QList<Qt::CursorShape> shapes;
    CEtcetera::setPresenter([&](QWidget*, const QString&, int) { shapes.append(pointer()); });
    CPeloraApp app(options({folder}));
    app.openUrl = [](const QUrl&) { return true; };
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(shapes, QList<Qt::CursorShape>{Qt::ArrowCursor});
    app.ExitInstance();
}

TEST_F(Startup, TheFolderOptionAsksForAFolderExceptOnTheFirstRun)
{
    const QString folder = pictures({"a.png", "b.png"});
    int asked = 0;
    AppOptions o = options({"-a"});
    o.frameReady = [&](CMainFrame& frame) {
        frame.chooseFolder = [&](const QString& title, const QString&) -> std::optional<QString> {
            ++asked;
            EXPECT_FALSE(title.isEmpty());
            EXPECT_EQ(pointer(), Qt::ArrowCursor);
            return folder;
        };
    };
    {
        CPeloraApp first(o);
        first.openUrl = [this](const QUrl& url) {
            openedUrls.append(url);
            return true;
        };
        ASSERT_TRUE(first.InitInstance());
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(openedUrls.size(), 1);
        first.ExitInstance();
    }
    CPeloraApp later(o);
    later.openUrl = [](const QUrl&) { return true; };
    ASSERT_TRUE(later.InitInstance());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(later.mainFrame()->images().Count, 2);
    EXPECT_EQ(later.property()->GetFolder(), folder); // a chosen folder is remembered
    later.ExitInstance();
}

} // namespace
} // namespace pelora::viewer
