// Every command of the two menus, in both languages, as a user reaches it:
// the menu item and the key the resource library gives it, enabled exactly
// when the rules say, and the key (or, for a command without one, the menu
// item) sent to the window does what the command does. Each table below is
// written from the rules, not from the code that applies them.
#define QTEST_QPA_MOUSE_HANDLING
#include "command_ids.h"
#include "input_fixture.h"
#include "thumbnail_grid.h"
#include "toolbox_owner.h"

#include <QClipboard>
#include <QFile>
#include <QMenuBar>
#include <QSet>
#include <QStatusBar>
#include <QToolBar>

#include <functional>
#include <string_view>

namespace pelora::viewer {
namespace {

using namespace command;

// The menu's command items, by id, walked through every popup.
void collectIds(const QList<MenuItem>& items, QSet<int>& ids)
{
    // A popup is descended into but its own id is not collected, and any other kind of item adds
    // nothing. As a set, ids also absorbs a command that stands in two popups, so the comparison
    // with the ids seen is not upset by a repeat.
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::Popup)
            collectIds(item.children, ids);
        else if (item.kind == MenuItem::Kind::Command)
            ids.insert(item.id);
    }
}

// Searches the Qt menus depth first for the id kept in an action's data. An action without data
// reads as 0, so the search means something only for ids other than 0.
bool menuBarHolds(const QList<QAction*>& actions, int id)
{
    for (QAction* a : actions) {
        if (a->menu() != nullptr && menuBarHolds(a->menu()->actions(), id))
            return true;
        if (a->data().toInt() == id)
            return true;
    }
    return false;
}

// One step of a table: a command, how it is reached (a key, or its menu item
// when it has no key), whether it is enabled then, and what it did.
struct Step {
    // A step starts from the state the step before it left, so rows can't be moved or dropped
    // singly without working out the later ones again.
    int id;
    QKeyCombination key; // Qt::Key_unknown: the menu item
    // Compared before the key is sent. The key of a disabled command is sent all the same, so that
    // did can show that nothing happened: Back1 at picture 0 has false here and still expects
    // position 0.
    bool enabled;
    // May be nullptr, which makes an empty function; run() then checks the enabled state and sends
    // the key without judging the result.
    std::function<bool()> did; // checked after the key or the item
    // Goes into the failure trace. PictureWindowMenu also picks out one row by this text, so
    // rewording that row silently drops the Esc check tied to it.
    const char* what;
};

// Fixture for one interface language, given as the test parameter. A test starts the viewer in
// that language, compares menu and keys with the resource library, then feeds its tables to run().
// GoogleTest builds a new fixture for each test and parameter, so nothing recorded here carries
// over.
class CommandTable : public testing::InputTest, public ::testing::WithParamInterface<const char*> {
protected:
    QString language() const { return QString::fromLatin1(GetParam()); }

    // Every item of menu id is in the menu bar, with the keys of table id.
    void expectMenuAndKeys(int id)
    {
        const CResourceLibrary& resources = app->resources();
        QSet<int> ids;
        collectIds(resources.menu(id), ids);
        // With no ids the loop below would pass without checking anything. An ASSERT leaves just
        // this function, so the calling test goes on after a failure.
        ASSERT_FALSE(ids.isEmpty());
        const auto keys = resources.accelerators(id);
        for (int command : ids) {
            SCOPED_TRACE(command);
            QAction* a = frame->action(command);
            ASSERT_NE(a, nullptr);
            EXPECT_TRUE(menuBarHolds(frame->menuBar()->actions(), command));
            // The lists must agree in order as well as content. A command missing from the key
            // table gets a default, empty list from value(), so this also proves that it has no
            // shortcut in the window.
            EXPECT_EQ(a->shortcuts(), keys.value(command));
        }
    }

    // Checks the enabled state, sends the key or triggers the item, checks the effect, then
    // records the id. The state has to be read first because the command may change it: stepping
    // from picture 10 to 11 would disable Forward1.
    void run(const Step& step)
    {
        SCOPED_TRACE(QStringLiteral("%1 %2 (%3)")
                         .arg(step.id)
                         .arg(QKeySequence(step.key).toString(), QString::fromLatin1(step.what))
                         .toStdString());
        EXPECT_EQ(actionEnabled(step.id), step.enabled);
        if (step.key.key() == Qt::Key_unknown) {
            popupsDuring([&] { frame->action(step.id)->trigger(); });
        } else {
            // Without this check a key belonging to another command could be pressed and the row
            // would blame the wrong one. Failing here returns before the id is recorded, so the
            // coverage check at the end of the test can fail too.
            ASSERT_TRUE(frame->action(step.id)->shortcuts().contains(QKeySequence(step.key)))
                << "not a key of the command";
            popupsDuring([&] { press(step.key.key(), step.key.keyboardModifiers()); });
        }
        // The message names the focus widget because a key press goes to the widget with the
        // focus, and a wrong one there can explain why a command did nothing.
        if (step.did)
            EXPECT_TRUE(step.did()) << "at picture " << position() << ", keys to "
                                    << (QApplication::focusWidget() != nullptr
                                            ? QApplication::focusWidget()->metaObject()->className()
                                            : "no widget");
        seen.insert(step.id);
    }

    // Among ids, exactly those in enabledIds are enabled now.
    void expectOnlyEnabled(const QSet<int>& ids, const QSet<int>& enabledIds)
    {
        // Works in both directions: an id in enabledIds must be enabled and any other id in ids
        // must be disabled. An id that stands in enabledIds but not in ids is not looked at.
        for (int id : ids)
            EXPECT_EQ(actionEnabled(id), enabledIds.contains(id)) << id;
    }

    // Reads the ids from the resource library and not from the tables, so a command added to a
    // menu without a row in the test makes the final comparison with seen fail.
    QSet<int> menuIds(int id) const
    {
        QSet<int> ids;
        collectIds(app->resources().menu(id), ids);
        return ids;
    }

    QRect sized(int mode) const
    {
        // The edges are turned into origin and size because a QRect built from two corners counts
        // the last pixel in and would come out one larger each way.
        const WindowRect r = app->property()->GetSizedWindowRect(mode);
        return QRect(r.left, r.top, r.width(), r.height());
    }
    // In Qt pos() includes the window's frame and size() leaves it out, which are the values
    // move() and resize() take. With geometry() the position would be off by the width of the
    // frame.
    bool sizedTo(int mode) const { return QRect(frame->pos(), frame->size()) == sized(mode); }
    bool gridShown() const
    {
        // The frame may have no grid at all, so the pointer is tested first; a grid that exists
        // but is hidden counts as not shown.
        return frame->thumbnailGrid() != nullptr && frame->thumbnailGrid()->isVisible();
    }

    // Ids that run() has carried through, disabled ones included. Commands used by a bare press()
    // are not recorded.
    QSet<int> seen;
};

// What ZoomPercent holds while the picture is fitted: a marker and not a real percentage. It lies
// far above the largest step, 1600, so the two can't be confused.
constexpr int FitPercent = 10000;
// run() compares just the key part with Key_unknown, and triggers the action itself for such a
// row.
constexpr QKeyCombination ByMenu = QKeyCombination(Qt::Key_unknown);

// Without a picture window (an empty folder) the frame's own menu and keys.
TEST_P(CommandTable, FrameMenuWithoutAPictureWindow)
{
    start(language());
    // The whole table rests on this: with a picture window the other menu and other enabling rules
    // would apply.
    ASSERT_EQ(child(), nullptr);
    expectMenuAndKeys(201);
    // The help rows count from here, so that addresses opened before the table do no harm: the
    // three rows expect urls + 1, urls + 2 and urls + 3, which ties them to this order.
    const int urls = int(openedUrls.size());
    // The order matters. The first MenuBar row expects the bar to appear and the second to vanish,
    // so the bar must start hidden, and Exit comes last because it closes the window the other
    // rows need.
    const Step steps[] = {
        {OpenFolder, Qt::CTRL | Qt::Key_O, true, [&] { return folderDialogs == 1; }, "folder dialog"},
        {OpenPicture, Qt::CTRL | Qt::SHIFT | Qt::Key_O, true, [&] { return pictureDialogs == 1; },
         "picture dialog"},
        {MenuBar, Qt::CTRL | Qt::Key_M, true, [&] { return frame->menuBar()->isVisibleTo(frame); },
         "menu bar shown"},
        {MenuBar, Qt::CTRL | Qt::Key_M, true, [&] { return !frame->menuBar()->isVisibleTo(frame); },
         "hidden"},
        {ToolbarToggle, Qt::CTRL | Qt::Key_T, true,
         [&] { return frame->findChild<QToolBar*>()->isVisibleTo(frame); }, "toolbar shown"},
        {SizeStandard, Qt::ALT | Qt::Key_1, true, [&] { return sizedTo(0); }, "standard size"},
        {SizeLarge, Qt::ALT | Qt::Key_2, true, [&] { return sizedTo(1); }, "large"},
        {SizeFull, Qt::ALT | Qt::Key_3, true, [&] { return sizedTo(2); }, "full width"},
        {SizeUser, Qt::ALT | Qt::Key_4, true, [&] { return sizedTo(3); }, "the user's size"},
        {Settings, Qt::CTRL | Qt::Key_Comma, true, [&] { return settingsSheets == 1; }, "settings sheet"},
        {HelpContents, Qt::Key_F1, true, [&] { return openedUrls.size() == urls + 1; }, "help"},
        {HelpGestures, ByMenu, true, [&] { return openedUrls.size() == urls + 2; }, "help"},
        {HelpGettingStarted, ByMenu, true, [&] { return openedUrls.size() == urls + 3; }, "help"},
        {About, ByMenu, true, nullptr, "about box (closed at once)"},
        {LineUp, Qt::CTRL | Qt::SHIFT | Qt::Key_L, false, nullptr, "only one copy runs"},
        {FullScreen, Qt::Key_F11, true,
         [&] { return frame->isFullScreen() && !frame->statusBar()->isVisible(); },
         "full screen without the bars"},
        {Exit, Qt::CTRL | Qt::Key_Q, true, [&] { return !frame->isVisible(); }, "the window closes"},
    };
    for (const Step& step : steps) {
        run(step);
        // Done between the FullScreen and Exit rows, while the window is full screen and still
        // open. The status bar, which the row saw hidden, must be back afterwards.
        if (step.id == FullScreen) {
            press(Qt::Key_Escape);
            EXPECT_FALSE(frame->isFullScreen()) << "Esc leaves full screen";
            EXPECT_TRUE(frame->statusBar()->isVisible()) << "the bars come back";
        }
    }
    // Compares whole sets, so it fails for a menu command without a row and equally for a row
    // whose command is not in this menu.
    EXPECT_EQ(seen, menuIds(201)) << "every command of the menu has a row";
    // The picture window's commands stay disabled without one.
    for (int id : {Forward1, ExportMetadata, ZoomIn, RotateLeft, SlideShowForward, ClearOverlay, LayoutBoth})
        EXPECT_FALSE(actionEnabled(id)) << id;
}

// With a picture window, twelve pictures with metadata: menu 200 and its keys.
TEST_P(CommandTable, PictureWindowMenu)
{
    // The copies must be there before the viewer starts and lists the folder. Two digits keep the
    // order by name equal to the order by number, p02 before p10. Twelve is enough for Forward10
    // to land on 10 with Last still one further, on 11.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(QFile::copy(QStringLiteral(PELORA_SOURCE_DIR "/samples/pictures/harbour-intel.jpg"),
                                QStringLiteral("%1/p%2.jpg").arg(folder).arg(i, 2, 10, QChar(u'0'))));
    start(language());
    ASSERT_NE(child(), nullptr);
    expectMenuAndKeys(200);
    CSplitView2* view = imageView();
    CToolboxes& toolboxes = frame->toolboxes();
    // This helper and those below return a check to be run later. They capture their arguments by
    // value, since the helper's own parameters are gone by the time run() calls the check.
    const auto at = [this](int index) { return [this, index] { return position() == index; }; };
    const auto zoom = [view](int percent) {
        return [view, percent] { return view->ZoomPercent == percent; };
    };
    const auto checkedZoom = [this, view](int id, int percent) {
        return [this, view, id, percent] {
            // The check marks are brought up to date before isChecked() is read; otherwise the
            // mark could still be that of the step before.
            frame->updateCommandStates();
            return view->ZoomPercent == percent && frame->action(id)->isChecked();
        };
    };
    // The angle is signed: a left turn from upright gives -90, and the right turn after it brings
    // back 0, not 360.
    const auto turned = [view](int rotation) {
        return [view, rotation] { return view->rotation() == rotation; };
    };
    // The number l is both the Layout value and the distance from LayoutBoth: layout(2) wants
    // Layout 2 and the item LayoutBoth + 2 checked. The three layout ids must therefore stay
    // consecutive and in this order.
    const auto layout = [this](int l) {
        return [this, l] {
            frame->updateCommandStates();
            return child()->Layout == l && frame->action(LayoutBoth + l)->isChecked();
        };
    };
    // Mode and timer are checked together, here and in idle, so a show that has its mode but no
    // running timer fails, as does a stopped one whose timer still runs.
    const auto showing = [this](int mode) {
        return [this, mode] { return frame->slideShowMode() == mode && timer->active; };
    };
    const auto idle = [this] { return frame->slideShowMode() == 0 && !timer->active; };
    const auto boxOpen = [&toolboxes](int which) {
        return [&toolboxes, which] { return toolboxes.isOpen(which); };
    };
    // Hiding the box is not enough for the next row: its key has to reach the picture window. So
    // pending events are handled first, then the frame is made active again and the focus put back
    // in the active pane.
    const auto closeToolbox = [this, &toolboxes](int which) {
        toolboxes.OpenToolbox(which, CToolboxes::Hide);
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(frame);
        child()->focusActivePane();
    };
    const int urls = int(openedUrls.size());
    // The files in list order.
    QStringList files;
    // Name is appended to FolderName with nothing between, so FolderName has to end in its own
    // separator.
    for (ImageNode* node = frame->images().Head; node != nullptr; node = node->Next)
        files.append(frame->images().FolderName + node->Name);
    // The file rows further down index this list directly, so a short list must end the test here.
    ASSERT_EQ(files.size(), 12);
    // mid() keeps the slash it starts from, so a first file p00.jpg gives the other folder's path
    // followed by /p00.jpg.
    const QString copied = elsewhere + files[0].mid(files[0].lastIndexOf(u'/'));

    // The rows form one continuous walk: positions 0, 1, 2, 1, 0, 5, 0, 10, 0, 11, 0, after which
    // history goes back to 11 and forward to 0. The zoom ids count up from two bases: Zoom5 + 0 to
    // + 9 stand for 5, 10, 20, 30, 40, 50, 80, 100, 150 and 200 per cent, Zoom300 + 0 to + 2 for
    // 300, 400 and 800. Later rows count on picture 0 still being shown.
    const Step steps[] = {
        // Navigation: the picture shown, and the ends disable their side.
        {Back1, Qt::Key_Left, false, at(0), "nothing before the first"},
        {Forward1, Qt::Key_Right, true, at(1), "next"},
        {Forward1, Qt::Key_Space, true, at(2), "next"},
        {Back1, Qt::Key_Left, true, at(1), "previous"},
        {Back1, Qt::Key_Backspace, true, at(0), "previous"},
        {Forward5, Qt::Key_PageDown, true, at(5), "five on"},
        {Back5, Qt::Key_PageUp, true, at(0), "five back"},
        {Forward10, Qt::SHIFT | Qt::Key_PageDown, true, at(10), "ten on"},
        {Back10, Qt::SHIFT | Qt::Key_PageUp, true, at(0), "ten back"},
        {Last, Qt::Key_End, true, at(11), "last"},
        {Forward1, Qt::Key_Right, false, at(11), "nothing after the last"},
        {First, Qt::Key_Home, true, at(0), "first"},
        {HistoryBack, Qt::ALT | Qt::Key_Left, true, at(11), "back to the last visited"},
        {HistoryForward, Qt::ALT | Qt::Key_Right, true, at(0), "and forward again"},
        // Zoom: keys, then every menu item, each checked while it applies.
        {Zoom5 + 7, Qt::CTRL | Qt::Key_1, true, checkedZoom(Zoom5 + 7, 100), "100 per cent"},
        {ZoomIn, Qt::Key_Plus, true, zoom(150), "in"},
        {ZoomIn, Qt::Key_Equal, true, zoom(200), "in"},
        {ZoomIn, Qt::Key_Plus, true, zoom(300), "on past 200"},
        {ZoomOut, Qt::Key_Minus, true, zoom(200), "out"},
        {ZoomFit, Qt::CTRL | Qt::Key_0, true, checkedZoom(ZoomFit, FitPercent), "fit"},
        {Zoom5 + 7, Qt::CTRL | Qt::Key_1, true, zoom(100), "100 per cent"},
        {ZoomFit, Qt::Key_Asterisk, true, zoom(FitPercent), "fit"},
        {Zoom5, ByMenu, true, checkedZoom(Zoom5, 5), "5"},
        {Zoom5 + 1, ByMenu, true, checkedZoom(Zoom5 + 1, 10), "10"},
        {Zoom5 + 2, ByMenu, true, checkedZoom(Zoom5 + 2, 20), "20"},
        {Zoom5 + 3, ByMenu, true, checkedZoom(Zoom5 + 3, 30), "30"},
        {Zoom5 + 4, ByMenu, true, checkedZoom(Zoom5 + 4, 40), "40"},
        {Zoom5 + 5, ByMenu, true, checkedZoom(Zoom5 + 5, 50), "50"},
        {Zoom5 + 6, ByMenu, true, checkedZoom(Zoom5 + 6, 80), "80"},
        {Zoom5 + 8, ByMenu, true, checkedZoom(Zoom5 + 8, 150), "150"},
        {Zoom5 + 9, ByMenu, true, checkedZoom(Zoom5 + 9, 200), "200"},
        {Zoom300, ByMenu, true, checkedZoom(Zoom300, 300), "300"},
        {Zoom300 + 1, ByMenu, true, checkedZoom(Zoom300 + 1, 400), "400"},
        {Zoom300 + 2, ByMenu, true, checkedZoom(Zoom300 + 2, 800), "800"},
        {Zoom1600, ByMenu, true, checkedZoom(Zoom1600, 1600), "1600"},
        {ZoomIn, Qt::Key_Plus, true, zoom(1600), "no step beyond 1600"},
        {ZoomFit, ByMenu, true, zoom(FitPercent), "fit"},
        // Rotation.
        {RotateLeft, Qt::CTRL | Qt::Key_Left, true, turned(-90), "left"},
        {RotateRight, Qt::CTRL | Qt::Key_Right, true, turned(0), "right"},
        {RotateHalf, Qt::CTRL | Qt::Key_Down, true, turned(180), "half"},
        {RotateUpright, Qt::CTRL | Qt::Key_Up, true, turned(0), "upright"},
        // The overlay, the clipboard, the metadata exports.
        {ClearOverlay, Qt::CTRL | Qt::Key_L, true,
         [this] { return child()->strokeOverlay().showPoints + child()->strokeOverlay().showCurve == 0; },
         "cleared"},
        {CopyPicture, Qt::CTRL | Qt::Key_C, true,
         [] { return !QGuiApplication::clipboard()->image().isNull(); }, "on the clipboard"},
        {ExportMetadata, Qt::CTRL | Qt::Key_E, true, [this] { return saveDialogs == 1; }, "CSV"},
        {ExportMetadataHtml, Qt::CTRL | Qt::SHIFT | Qt::Key_E, true, [this] { return saveDialogs == 2; },
         "HTML"},
        {ExportMetadataHtmlPicture, ByMenu, true, [this] { return saveDialogs == 3; }, "HTML"},
        // Layouts: the side panel alone zooms nothing and shows no random show.
        {LayoutSidePanel, Qt::Key_F3, true, layout(1), "side panel alone"},
        {ZoomIn, Qt::Key_Plus, false, zoom(FitPercent), "no zoom in layout 1"},
        {SlideShowRandom, Qt::CTRL | Qt::Key_F5, false, idle, "no random show in layout 1"},
        {LayoutImageView, Qt::Key_F4, true, layout(2), "picture alone"},
        {LayoutBoth, Qt::Key_F2, true, layout(0), "both"},
        // Bars, window sizes, settings, help, the About box, the folder.
        {MenuBar, Qt::CTRL | Qt::Key_M, true, [this] { return frame->menuBar()->isVisibleTo(frame); },
         "menu bar"},
        {ToolbarToggle, Qt::CTRL | Qt::Key_T, true,
         [this] { return frame->findChild<QToolBar*>()->isVisibleTo(frame); }, "toolbar"},
        // Full screen: the bars go and come back as they were; the side
        // panel can leave the picture alone there.
        {FullScreenSidePanel, Qt::Key_F9, false, nullptr, "only in full screen"},
        {FullScreen, Qt::Key_F11, true,
         [this] {
             // Both bars were switched on by the MenuBar and ToolbarToggle rows above; without
             // those rows their absence here would prove nothing.
             return frame->isFullScreen() && !frame->menuBar()->isVisible() &&
                    !frame->findChild<QToolBar*>()->isVisible() && child()->sidePanel()->isVisible();
         },
         "full screen"},
        {FullScreenSidePanel, Qt::Key_F9, true,
         [this] { return !child()->sidePanel()->isVisible() && child()->Layout == 0; }, "side panel hidden"},
        {FullScreenSidePanel, Qt::Key_F9, true, [this] { return child()->sidePanel()->isVisible(); },
         "shown"},
        {FullScreenSidePanel, Qt::Key_F9, true, [this] { return !child()->sidePanel()->isVisible(); },
         "hidden"},
        {FullScreen, Qt::Key_F11, true,
         [this] {
             // The side panel was last hidden by F9, yet it must show again in the window: that
             // choice holds for full screen alone. The next row enters full screen once more and
             // expects the panel hidden as before.
             return !frame->isFullScreen() && frame->menuBar()->isVisible() &&
                    frame->findChild<QToolBar*>()->isVisible() && child()->sidePanel()->isVisible();
         },
         "left: bars and panel as before"},
        {FullScreen, ByMenu, true,
         [this] { return frame->isFullScreen() && !child()->sidePanel()->isVisible(); },
         "again, the panel's choice kept"},
        {SizeStandard, Qt::ALT | Qt::Key_1, true, [this] { return sizedTo(0); }, "standard"},
        {SizeLarge, Qt::ALT | Qt::Key_2, true, [this] { return sizedTo(1); }, "large"},
        {SizeFull, Qt::ALT | Qt::Key_3, true, [this] { return sizedTo(2); }, "full width"},
        {SizeUser, Qt::ALT | Qt::Key_4, true, [this] { return sizedTo(3); }, "the user's"},
        {Settings, Qt::CTRL | Qt::Key_Comma, true, [this] { return settingsSheets == 1; }, "settings"},
        {HelpContents, Qt::Key_F1, true, [&] { return openedUrls.size() == urls + 1; }, "help"},
        {HelpGestures, ByMenu, true, [&] { return openedUrls.size() == urls + 2; }, "help"},
        {HelpGettingStarted, ByMenu, true, [&] { return openedUrls.size() == urls + 3; }, "help"},
        {About, ByMenu, true, nullptr, "about box"},
        {OpenFolder, Qt::CTRL | Qt::Key_O, true, [this] { return folderDialogs == 1 && position() == 0; },
         "cancelled: the folder stays"},
        {OpenPicture, Qt::CTRL | Qt::SHIFT | Qt::Key_O, true,
         [this] { return pictureDialogs == 1 && position() == 0; }, "cancelled: the picture stays"},
        {ThumbnailGrid, Qt::Key_G, true, [this] { return gridShown(); }, "the grid"},
        {ThumbnailGrid, Qt::Key_G, true, [this] { return !gridShown() && position() == 0; },
         "the picture again"},
        {LineUp, Qt::CTRL | Qt::SHIFT | Qt::Key_L, false, nullptr, "one copy"},
    };
    for (const Step& step : steps) {
        run(step);
        // string_view compares the characters, where comparing two const char* would compare
        // addresses. Full screen has to be left at this row because the size rows that follow
        // expect the frame to take a window's position and size.
        if (step.what == std::string_view("again, the panel's choice kept")) {
            press(Qt::Key_Escape);
            QCoreApplication::processEvents();
            EXPECT_FALSE(frame->isFullScreen()) << "Esc leaves full screen";
            EXPECT_TRUE(child()->sidePanel()->isVisible());
        }
    }

    // Toolboxes: each opens by its key; while one is shown the stepping, the
    // slide shows and the other toolboxes wait, the rest stays.
    const Step toolboxSteps[] = {
        {ToolboxJump, Qt::CTRL | Qt::Key_J, true, boxOpen(CToolboxes::A), "jump"},
        {ToolboxHistory, Qt::CTRL | Qt::Key_H, true, boxOpen(CToolboxes::B), "history"},
        {ToolboxSlideShow, Qt::Key_F6, true, boxOpen(CToolboxes::C), "slide-show controls"},
    };
    // The toolbox commands are in the set themselves, so an open box disables its own command too.
    // That is why the loop below closes a box through closeToolbox() and not by pressing its key
    // again.
    const QSet<int> waitForToolbox = {Last,
                                      Forward1,
                                      Forward5,
                                      Forward10,
                                      First,
                                      Back1,
                                      Back5,
                                      Back10,
                                      HistoryBack,
                                      HistoryForward,
                                      SlideShowForward,
                                      SlideShowBackward,
                                      SlideShowRandom,
                                      SlideShowRandomPale,
                                      SlideShowRandomGrey,
                                      SlideShowRandomColour,
                                      ToolboxSlideShow,
                                      ToolboxJump,
                                      ToolboxHistory};
    // which picks the row and is also the box number passed to closeToolbox(), so the rows must
    // stand in the order of the CToolboxes constants.
    for (int which = 0; which < 3; ++which) {
        run(toolboxSteps[which]);
        for (int id : menuIds(200))
            if (waitForToolbox.contains(id))
                EXPECT_FALSE(actionEnabled(id)) << id << " with toolbox " << which;
        // Zooming and rotating stand here for the commands a toolbox leaves alone.
        EXPECT_TRUE(actionEnabled(ZoomIn));
        EXPECT_TRUE(actionEnabled(RotateLeft));
        // The next row expects its command enabled, which it is not while this box is open.
        closeToolbox(which);
    }

    // Slide shows: each starts by its key or item; while one runs only the
    // stop, the layouts, the window sizes, help and exit stay enabled; Esc
    // stops it.
    const QSet<int> duringShow = {
        SlideShowStop, FullScreen, LayoutBoth,   LayoutSidePanel, LayoutImageView,    SizeStandard, SizeLarge,
        SizeFull,      SizeUser,   HelpContents, HelpGestures,    HelpGettingStarted, Exit};
    // The expected modes don't follow the order of the rows: forward is 101 and backward 100, then
    // the random shows run from 102 to 105.
    const Step shows[] = {
        {SlideShowForward, Qt::Key_F5, true, showing(101), "forward"},
        {SlideShowBackward, Qt::SHIFT | Qt::Key_F5, true, showing(100), "backward"},
        {SlideShowRandom, Qt::CTRL | Qt::Key_F5, true, showing(102), "random"},
        {SlideShowRandomPale, ByMenu, true, showing(103), "pale"},
        {SlideShowRandomGrey, ByMenu, true, showing(104), "grey"},
        {SlideShowRandomColour, ByMenu, true, showing(105), "changing colour"},
    };
    // Position 5 of 0 to 11 leaves six pictures after it and five before, enough for both
    // directions. It is set again for each show, so that no show depends on where the last one
    // ended.
    for (const Step& show : shows) {
        // Forward needs four pictures after the current one, backward three
        // before it.
        frame->images().Navigate(NavigateToIndex, 5);
        run(show);
        expectOnlyEnabled(menuIds(200), duringShow);
        // Stopping goes through run() so that SlideShowStop is recorded as seen, and so that the
        // next show starts from an idle viewer.
        run({SlideShowStop, Qt::Key_Escape, true, idle, "stopped"});
    }
    EXPECT_FALSE(actionEnabled(SlideShowStop));

    // In full screen Esc stops a running show first and leaves full screen
    // only at the next press.
    frame->images().Navigate(NavigateToIndex, 5);
    run({FullScreen, Qt::Key_F11, true, [this] { return frame->isFullScreen(); }, "full screen"});
    run({SlideShowForward, Qt::Key_F5, true, showing(101), "a show in full screen"});
    // The same key has two meanings here, so the check wants both halves: the show has ended and
    // the window is still full screen.
    run({SlideShowStop, Qt::Key_Escape, true, [&] { return idle() && frame->isFullScreen(); },
         "stopped only"});
    press(Qt::Key_Escape);
    EXPECT_FALSE(frame->isFullScreen()) << "the next Esc leaves";

    // File commands on the first pictures; a picture that is gone disables
    // them until the next one shows.
    frame->images().Navigate(NavigateFirst, 0);
    // The list is moved first, because ShowNode() is given whichever node is current after the
    // move.
    frame->ShowNode(frame->images().current(), false);
    chosenFolder = elsewhere;
    // Each command that removes a file uses up one entry: files[0] is moved, files[1] trashed,
    // files[2] deleted. The list keeps its places when a file goes, so Forward1 leads from 0 to 1
    // and then from 1 to 2 without the numbers shifting.
    const Step fileSteps[] = {
        {CopyToFolder, Qt::CTRL | Qt::SHIFT | Qt::Key_C, true,
         [&] { return QFile::exists(files[0]) && QFile::exists(copied); }, "copied"},
        {MoveToFolder, Qt::CTRL | Qt::SHIFT | Qt::Key_M, true,
         [&] {
             // This check also clears the file out of the other folder; the move itself is judged
             // by the source being gone.
             QFile::remove(copied);
             return !QFile::exists(files[0]);
         },
         "moved"},
        {DeleteToTrash, Qt::Key_Delete, false, nullptr, "the picture has gone"},
        {Forward1, Qt::Key_Right, true, at(1), "next"},
        {DeleteToTrash, Qt::Key_Delete, true, [&] { return !QFile::exists(files[1]); }, "trashed"},
        {Forward1, Qt::Key_Right, true, at(2), "next"},
        {Delete, Qt::SHIFT | Qt::Key_Delete, true, [&] { return !QFile::exists(files[2]); }, "deleted"},
        {Exit, Qt::CTRL | Qt::Key_Q, true, [this] { return !frame->isVisible(); }, "the window closes"},
    };
    for (const Step& step : fileSteps)
        run(step);
    // Can be compared only here, since the ids come from all the tables together: the long one,
    // the toolboxes, the shows with their stop, and the file commands.
    EXPECT_EQ(seen, menuIds(200)) << "every command of the menu has a row";
}

// A double click on the picture toggles full screen; there the cursor hides
// once the idle timer runs out and comes back with the next move.
TEST_P(CommandTable, DoubleClickAndIdleCursorInFullScreen)
{
    addPictures(2, 640, 480);
    start(language());
    ASSERT_NE(child(), nullptr);
    CSplitView2* view = imageView();
    // The view is a scroll area, whose mouse events arrive at its viewport; the cursor shape is
    // read from the same widget.
    QWidget* picture = view->viewport();
    const QPoint centre = picture->rect().center();
    EXPECT_FALSE(view->cursorTimer().isActive()) << "no hiding outside full screen";
    QTest::mouseDClick(picture, Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(frame->isFullScreen());
    EXPECT_TRUE(view->cursorTimer().isActive());
    EXPECT_EQ(view->cursorTimer().interval(), 2000);
    // Called directly, which spares the test the two seconds of waiting.
    view->hideIdleCursor(); // the timer's run-out
    EXPECT_TRUE(view->cursorHidden());
    EXPECT_EQ(picture->cursor().shape(), Qt::BlankCursor);
    // A plain move without a button, as the tracking viewport receives it.
    const QPointF moved = centre + QPoint(20, 10);
    // Built by hand with no button held, since a move with a button down would be a drag. The
    // point lies 20 by 10 pixels off the centre, where the double click was, so the position
    // really changes.
    QMouseEvent move(QEvent::MouseMove, moved, picture->mapToGlobal(moved), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent() delivers the event before it returns, so the checks can follow at once.
    QApplication::sendEvent(picture, &move);
    EXPECT_FALSE(view->cursorHidden());
    EXPECT_NE(picture->cursor().shape(), Qt::BlankCursor);
    EXPECT_TRUE(view->cursorTimer().isActive()) << "the move starts the two seconds again";
    QTest::mouseDClick(picture, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_FALSE(frame->isFullScreen());
    EXPECT_FALSE(view->cursorTimer().isActive());
    // Stands for a timeout that arrives after full screen was left: hideIdleCursor() must look at
    // the state itself and not count on the timer having been stopped.
    view->hideIdleCursor();
    EXPECT_FALSE(view->cursorHidden()) << "a late run-out hides nothing outside full screen";
}

// Runs each test above once per language, so three tests give six runs. The parameter is the
// language code that language() hands to start().
INSTANTIATE_TEST_SUITE_P(Languages, CommandTable, ::testing::Values("ENU", "JPN"));

} // namespace
} // namespace pelora::viewer
