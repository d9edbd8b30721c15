// The three toolboxes over a started viewer with real pictures, the real
// image list and the real history ring of the utility library.
#include "toolbox.h"

#include "child_frame.h"
#include "command_ids.h"
#include "dialog_template.h"
#include "main_frame.h"
#include "pelora_app.h"
#include "property.h"
#include "test_support.h"
#include "toolbox_owner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

namespace pelora::viewer {
namespace {

class Toolboxes : public testing::ViewerTest {
protected:
    void start(int pictures)
    {
        folder = scratch() + "/pictures";
        QDir().mkpath(folder);
        for (int i = 0; i < pictures; ++i)
            testing::writePicture(QStringLiteral("%1/p%2.png").arg(folder).arg(i, 2, 10, QChar(u'0')), 120,
                                  80);
        app = startApp({folder});
        ASSERT_NE(app, nullptr);
        frame = app->mainFrame();
        ASSERT_NE(frame, nullptr);
        host.images = &frame->images();
        host.history = &frame->history();
        host.takePicture = [this](const QString& path, const PreloadGeometry& geometry) {
            return frame->childFrame()->pictureSource().take(path, geometry, 0);
        };
        host.showNode = [this](ImageNode* node) {
            shown.append(node->Index);
            frame->images().setCurrent(node);
            frame->images().CurrentIndex = node->Index;
            return 0;
        };
        host.stepHistory = [this](int n) { steps.append(n); };
        host.runCommand = [this](int command) { commands.append(command); };
    }
    void TearDown() override
    {
        app.reset();
        ViewerTest::TearDown();
    }
    ImageNode* node(int index)
    {
        for (ImageNode* n = frame->images().Head; n != nullptr; n = n->Next)
            if (n->Index == index)
                return n;
        return nullptr;
    }
    // A tile of B holding state badge `badge` of the strip, on black, from
    // row 18 down, as B draws one for a picture it cannot show.
    QImage badgeTile(int badge) const
    {
        const QList<QPixmap> badges = app->resources().bitmapStrip(223, 70);
        QImage expected(70, 70, QImage::Format_RGB32);
        expected.fill(Qt::black);
        if (badge >= badges.size()) {
            ADD_FAILURE() << "the strip has no badge " << badge;
            return expected;
        }
        QPainter painter(&expected);
        painter.drawPixmap(QRect(0, 18, 70, badges[badge].height()), badges[badge]);
        return expected;
    }
    // The badge part of tile (right of and below the number label).
    static void expectBadgePart(const QImage& tile, const QImage& expected)
    {
        for (int y = 20; y < 70; y += 3)
            for (int x = 30; x < 70; x += 3)
                ASSERT_EQ(tile.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    }

    QString folder;
    std::unique_ptr<CPeloraApp> app;
    CMainFrame* frame = nullptr;
    ToolboxHost host;
    QList<int> shown, steps, commands;
};

TEST_F(Toolboxes, ASliderJumpsByTheDifferenceAndRecordsThePicture)
{
    start(30);
    CImageManager& images = frame->images();
    ASSERT_EQ(images.Count, 30);
    images.Navigate(NavigateToIndex, 6);
    CDlgToolboxA box(app->resources(), host, images.Count, images.CurrentIndex + 1, frame);
    EXPECT_EQ(box.slider()->pageStep(), 5);
    EXPECT_EQ(box.slider()->maximum(), 30);
    EXPECT_EQ(box.countText()->text(), "30");
    EXPECT_EQ(box.positionText()->text(), "7");

    // Ending on the picture already shown shows nothing new.
    box.slider()->setValue(7);
    EXPECT_TRUE(shown.isEmpty());

    const int32_t newestBefore = frame->history().Newest;
    box.slider()->setValue(3);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], 2);
    EXPECT_EQ(images.CurrentIndex, 2);
    EXPECT_EQ(box.Position, 3);
    EXPECT_EQ(box.positionText()->text(), "3");
    int32_t recorded = -1;
    app->etcetera().tes().tesStack(TES_HISTORY_CURRENT, &frame->history().Ring, &recorded);
    EXPECT_EQ(recorded, 2);
    EXPECT_NE(frame->history().Newest, newestBefore);

    // A drag reports positions while it runs and jumps once, at the end.
    box.slider()->setSliderDown(true);
    box.slider()->setValue(10);
    EXPECT_EQ(box.positionText()->text(), "10");
    EXPECT_EQ(shown.size(), 1);
    box.slider()->setSliderDown(false);
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], 9);

    box.Refresh(12);
    EXPECT_EQ(box.slider()->pageStep(), 2);
    EXPECT_EQ(box.countText()->text(), "12");
}

TEST_F(Toolboxes, BShowsAFullHistoryWithThePictureShownSelected)
{
    start(25);
    CReverseBuffer& history = frame->history();
    for (int i = 0; i < 25; ++i)
        history.Record(i);
    // The ring keeps the last twenty: pictures 5 to 24.
    CDlgToolboxB box(app->resources(), host, app->etcetera(), app->lumora(), frame->menuFont(), 24, frame);
    ASSERT_EQ(box.strip()->count(), 20);
    EXPECT_EQ(box.indices().first(), 5);
    EXPECT_EQ(box.indices().last(), 24);
    EXPECT_EQ(box.CurrentItem, 19);
    EXPECT_TRUE(box.strip()->item(19)->isSelected());
    EXPECT_EQ(box.strip()->currentRow(), 19);

    // A 120 x 80 picture becomes 70 x 46, centred: black above and below.
    const QImage& tile = box.tiles()[10];
    EXPECT_EQ(tile.size(), QSize(70, 70));
    EXPECT_EQ(tile.pixelColor(35, 5), QColor(Qt::black));
    EXPECT_NE(tile.pixelColor(35, 35), QColor(Qt::black));
    // The number sits on its grey label in the top-left corner.
    EXPECT_EQ(tile.pixelColor(0, 0), fromColorRef(0xA9A9A9));

    // Picking an older one steps back through the history by the distance.
    box.strip()->setCurrentRow(15);
    EXPECT_EQ(box.ChosenItem, 15);
    box.Jump();
    EXPECT_EQ(steps, QList<int>{4});
    EXPECT_EQ(box.CurrentItem, 15);
    box.strip()->setCurrentRow(18);
    box.Jump();
    EXPECT_EQ(steps, (QList<int>{4, -3}));
}

TEST_F(Toolboxes, BShowsTheStateBadgeOfAPictureThatNoLongerLoads)
{
    start(5);
    CReverseBuffer& history = frame->history();
    for (int i = 0; i < 4; ++i)
        history.Record(i);
    // Node indices follow the directory's order, not the names.
    ASSERT_TRUE(QFile::remove(folder + node(1)->Name));
    node(1)->Flags = NodeDeleted;
    CDlgToolboxB box(app->resources(), host, app->etcetera(), app->lumora(), frame->menuFont(), 3, frame);
    ASSERT_EQ(box.strip()->count(), 4);

    // Deleted: the second badge of the strip, on black, rows 18 to 51.
    const QImage expected = badgeTile(1);
    const QImage& tile = box.tiles()[1];
    if (qEnvironmentVariableIsSet("PELORA_DIALOG_SHOTS")) {
        tile.save(qEnvironmentVariable("PELORA_DIALOG_SHOTS") + "/badge-tile.png");
        expected.save(qEnvironmentVariable("PELORA_DIALOG_SHOTS") + "/badge-expected.png");
    }
    expectBadgePart(tile, expected);
    // Still numbered: picture 2.
    EXPECT_EQ(tile.pixelColor(0, 0), fromColorRef(0xA9A9A9));
    EXPECT_NE(box.tiles()[0].pixel(35, 35), tile.pixel(35, 35));

    // Removed by another program, so never marked: it is gone all the same,
    // not damaged.
    ASSERT_TRUE(QFile::remove(folder + node(2)->Name));
    box.Refresh(3);
    expectBadgePart(box.tiles()[2], expected);
}

TEST_F(Toolboxes, BTilesOfPalettedPicturesKeepTheirColours)
{
    start(2);
    // An 8-bit paletted picture in place of the first.
    QImage paletted(100, 100, QImage::Format_Indexed8);
    paletted.setColorTable({qRgb(200, 30, 30), qRgb(30, 200, 30)});
    paletted.fill(0);
    ASSERT_TRUE(paletted.save(folder + node(0)->Name, "PNG"));
    frame->history().Record(0);
    frame->history().Record(1);
    CDlgToolboxB box(app->resources(), host, app->etcetera(), app->lumora(), frame->menuFont(), 1, frame);
    ASSERT_EQ(box.tiles().size(), 2);
    EXPECT_EQ(box.tiles()[0].pixelColor(35, 35), QColor(200, 30, 30));
}

TEST_F(Toolboxes, BTilesAreCutFromTheWholePictureAsStored)
{
    start(2);
    // A one-pixel checkerboard, larger than the work area: the picture
    // window holds it reduced, which blends the squares. A tile cut
    // nearest-neighbour from the whole picture stays black and white.
    QImage checkers(2000, 1400, QImage::Format_RGB32);
    for (int y = 0; y < checkers.height(); ++y)
        for (int x = 0; x < checkers.width(); ++x)
            checkers.setPixel(x, y, (x + y) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    ASSERT_TRUE(checkers.save(folder + node(0)->Name, "JPG", 100));
    // The second ends early: no part picture, the badge of a picture that
    // does not load.
    const QString cut = folder + node(1)->Name;
    testing::writePicture(cut + ".jpg", 400, 300);
    QFile whole(cut + ".jpg");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile part(cut);
    ASSERT_TRUE(part.open(QIODevice::WriteOnly | QIODevice::Truncate));
    part.write(bytes.left(bytes.size() * 2 / 3));
    part.close();
    frame->history().Record(0);
    frame->history().Record(1);
    CDlgToolboxB box(app->resources(), host, app->etcetera(), app->lumora(), frame->menuFont(), 1, frame);
    ASSERT_EQ(box.tiles().size(), 2);

    // 2000 x 1400 becomes 70 x 49, rows 10 to 58; the label covers the top left.
    const QImage& tile = box.tiles()[0];
    int dark = 0, light = 0;
    for (int y = 20; y < 58; ++y)
        for (int x = 0; x < 70; ++x) {
            const int grey = qGray(tile.pixel(x, y));
            ASSERT_TRUE(grey < 64 || grey > 191) << x << "," << y << " " << grey;
            (grey < 64 ? dark : light) += 1;
        }
    EXPECT_GT(dark, 500);
    EXPECT_GT(light, 500);
    expectBadgePart(box.tiles()[1], badgeTile(0));
}

TEST_F(Toolboxes, CEnablesItsButtonsByTheRulesAndStartsTheShowOnceClosed)
{
    start(6);
    QPointer<CDlgToolboxC> box;
    bool visibleWhenRun = true;
    host.runCommand = [&](int command) {
        commands.append(command);
        visibleWhenRun = box->isVisible();
    };
    // Only a backward show and two of the random ones are possible.
    const std::array<bool, 6> enabled = {true, false, true, false, false, true};
    box = new CDlgToolboxC(app->resources(), host, enabled, frame);
    // Each button shows its picture from bitmap 230, after the badges.
    const QList<QPixmap> pictures = app->resources().bitmapStrip(230, 24);
    ASSERT_EQ(pictures.size(), 7);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(box->button(i)->isEnabled(), enabled[static_cast<size_t>(i)]) << i;
        const QImage shown =
            box->button(i)->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown, pictures[i + 1].toImage().convertToFormat(QImage::Format_ARGB32)) << i;
    }
    const int expected[6] = {4012, 4011, 4013, 4014, 4015, 4016};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(CDlgToolboxC::commandOf(i), expected[i]);

    // The slide-show commands are refused while a toolbox is visible, so the
    // window goes first.
    box->button(5)->click();
    EXPECT_EQ(commands, QList<int>{4016});
    EXPECT_FALSE(visibleWhenRun);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}

// B's tiles show a picture as the window does: upright by its Exif
// orientation while that setting is on, as stored while it is off. A white
// 120 x 60 photo saying 6 is 35 pixels wide in a tile upright, 70 as stored.
TEST_F(Toolboxes, BTilesShowPicturesUprightAsTheWindowDoes)
{
    start(2);
    frame->resize(1000, 700);
    frame->show();
    QImage wide(120, 60, QImage::Format_RGB32);
    wide.fill(Qt::white);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(wide.save(folder + node(i)->Name, "JPG", 95));
        testing::tagOrientation(folder + node(i)->Name, 6);
    }
    frame->history().Record(0);
    frame->history().Record(1);
    for (const int upright : {1, 0}) {
        SCOPED_TRACE(upright ? "upright" : "as stored");
        app->property()->settings().view.ExifOrientation = upright;
        ASSERT_TRUE(frame->runCommand(command::ToolboxHistory));
        QPointer<CDlgToolboxB> box = frame->toolboxes().b();
        ASSERT_FALSE(box.isNull());
        ASSERT_FALSE(box->tiles().isEmpty());
        // Row 40 lies below the tile's label in both shapes.
        const QImage& tile = box->tiles()[0];
        int white = 0;
        for (int x = 0; x < tile.width(); ++x)
            white += qGray(tile.pixel(x, 40)) > 200 ? 1 : 0;
        EXPECT_NEAR(white, upright ? 35 : 70, 2);
        frame->toolboxes().OpenToolbox(CToolboxes::B, CToolboxes::Hide);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The main frame's toolbox commands: each opens its window, placed over the
// frame, and while one is visible the frame's own navigation is disabled.
TEST_F(Toolboxes, CommandsOpenPlaceAndCloseTheToolboxes)
{
    start(8);
    frame->resize(1000, 700);
    frame->show();
    CToolboxes& toolboxes = frame->toolboxes();
    ASSERT_TRUE(frame->status(command::Forward1).enabled);
    ASSERT_TRUE(frame->runCommand(command::ToolboxJump));
    QPointer<CDlgToolboxA> a = toolboxes.a();
    ASSERT_FALSE(a.isNull());
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->objectName(), "CDlgToolboxA");
    EXPECT_EQ(a->Count, 8);
    EXPECT_EQ(a->Position, 1);
    // At the frame's right edge.
    EXPECT_EQ(frame->mapFromGlobal(a->pos()).x(), frame->width() - a->width());
    EXPECT_FALSE(frame->status(command::Forward1).enabled);
    EXPECT_FALSE(frame->status(command::ToolboxSlideShow).enabled);

    // Showing a picture moves A's slider along.
    frame->ShowNode(frame->images().Navigate(NavigateForward, 3), false);
    EXPECT_EQ(a->Position, 4);

    toolboxes.OpenToolbox(CToolboxes::A, CToolboxes::Hide);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(frame->status(command::Forward1).enabled);

    ASSERT_TRUE(frame->runCommand(command::ToolboxSlideShow));
    ASSERT_NE(toolboxes.c(), nullptr);
    // Picture 4 of 8 (index 3): backward needs index - 3 > 0, forward
    // 8 - 3 - 4 > 0.
    EXPECT_FALSE(toolboxes.c()->button(0)->isEnabled());
    EXPECT_TRUE(toolboxes.c()->button(1)->isEnabled());
    EXPECT_GE(frame->mapFromGlobal(toolboxes.c()->pos()).y(), 0);
}

// A folder opened while the toolboxes are shown: each one shows the new
// folder's count, history and slide-show choices.
TEST_F(Toolboxes, ShownToolboxesFollowANewFolder)
{
    start(8);
    frame->resize(1000, 700);
    frame->show();
    for (int index : {2, 4, 5})
        frame->ShowNode(frame->images().Navigate(NavigateToIndex, index), false),
            frame->history().Record(index);
    CToolboxes& toolboxes = frame->toolboxes();
    for (int which : {CToolboxes::A, CToolboxes::B, CToolboxes::C})
        toolboxes.OpenToolbox(which, CToolboxes::Open);
    ASSERT_EQ(toolboxes.b()->indices().size(), 4);
    // Picture 6 of 8: a backward show is possible, a forward one is not.
    ASSERT_TRUE(toolboxes.c()->button(0)->isEnabled());
    ASSERT_FALSE(toolboxes.c()->button(1)->isEnabled());

    const QString other = scratch() + "/other";
    QDir().mkpath(other);
    for (int i = 0; i < 12; ++i)
        testing::writePicture(QStringLiteral("%1/q%2.png").arg(other).arg(i, 2, 10, QChar(u'0')), 90, 60);
    ASSERT_EQ(frame->OpenFolder(other), 0);

    EXPECT_EQ(toolboxes.a()->Count, 12);
    EXPECT_EQ(toolboxes.a()->Position, 1);
    EXPECT_EQ(toolboxes.b()->indices(), QList<int32_t>{0});
    EXPECT_EQ(toolboxes.b()->CurrentItem, 0);
    EXPECT_EQ(toolboxes.b()->strip()->currentRow(), 0);
    EXPECT_FALSE(toolboxes.c()->button(0)->isEnabled());
    EXPECT_TRUE(toolboxes.c()->button(1)->isEnabled());
    for (int which : {CToolboxes::A, CToolboxes::B, CToolboxes::C})
        EXPECT_TRUE(toolboxes.isOpen(which)) << which;
}

// Activating the main window hands the keys to the toolbox shown; once it is
// closed the main window keeps them.
TEST_F(Toolboxes, ActivatingTheMainWindowFocusesTheToolboxShown)
{
    start(8);
    frame->show();
    CToolboxes& toolboxes = frame->toolboxes();
    ASSERT_TRUE(frame->runCommand(command::ToolboxJump));
    QCoreApplication::processEvents();
    QWidget* a = toolboxes.a();
    ASSERT_EQ(QApplication::activeWindow(), a);

    frame->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), a);

    toolboxes.OpenToolbox(CToolboxes::A, CToolboxes::Hide);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), frame);
}

// An opened toolbox hands its keys to a control, as a dialog given the focus
// does: the arrows move A's slider (and jump) and B's strip (and Enter jumps).
TEST_F(Toolboxes, AnOpenedToolboxTakesKeysInItsControl)
{
    start(8);
    frame->show();
    CToolboxes& toolboxes = frame->toolboxes();
    ASSERT_TRUE(frame->runCommand(command::ToolboxJump));
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), toolboxes.a()->slider());
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &right);
    EXPECT_EQ(frame->images().CurrentIndex, 1);
    toolboxes.OpenToolbox(CToolboxes::A, CToolboxes::Hide);
    QCoreApplication::processEvents();

    ASSERT_TRUE(frame->runCommand(command::Forward1));
    ASSERT_TRUE(frame->runCommand(command::ToolboxHistory));
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), toolboxes.b()->strip());
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &left);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &enter);
    EXPECT_EQ(frame->images().CurrentIndex, 1);
}

TEST_F(Toolboxes, EnterNeverClosesAToolbox)
{
    start(6);
    CDlgToolboxA box(app->resources(), host, 6, 1, frame);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &enter);
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.pos(), QPoint(-1000, -1000)); // until the main frame places it
}

} // namespace
} // namespace pelora::viewer
