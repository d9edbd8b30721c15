// CMainFrame: the viewer's top-level window. It carries the menu bar, the
// toolbar and the status bar, owns the image list and the visiting history,
// turns start requests, drops and the folder command into an open folder,
// and runs the navigation, file, window and slide-show commands.
#pragma once

#include "command_rules.h"
#include "file_operation.h"
#include "gesture_overlay.h"
#include "image_manager.h"
#include "preloader.h"
#include "reverse_buffer.h"
#include "services.h"
#include "slide_show.h"
#include "start_request.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;

namespace pelora::viewer {

class CChildFrame;
class CThumbnailGrid;
class CToolboxes;
struct MenuItem;

// What the frame asks of the application above it: the commands that belong
// to the whole program (About, settings, line-up, help), the count of running
// copies, and the picture the program was started on.
struct AppCommands {
    std::function<void()> about;
    std::function<void()> settings;
    std::function<void()> lineUp;
    // Opens a help page; false when no program could show it.
    std::function<bool(int topic)> openHelpTopic;
    // The help page's file, to name it when it cannot be shown.
    std::function<QString(int topic)> helpPage;
    std::function<int()> instanceWindowCount;
    // The copies whose sockets are listed, without asking any of them.
    std::function<int()> listedInstanceCount;
};

class CMainFrame : public QMainWindow {
public:
    CMainFrame(ViewerServices& services, AppCommands app);
    ~CMainFrame() override;

    // Builds menus, toolbar and status bar from resources 201 and 203; false
    // (after the message) when one of them is missing.
    bool LoadFrame();

    void Start(const StartRequest& request);
    // The decode of the picture the program was started on, begun before
    // the toolkit: held here until the first picture window takes it into
    // its picture source.
    void handOverStartDecode(std::unique_ptr<CStartDecode> decode);
    std::unique_ptr<CStartDecode> takeStartDecode();
    // Handles the window's pending first expose, so that the frame is
    // painted while the start picture still decodes and the picture reaches
    // the screen the moment it is painted.
    void paintBeforeWaiting();
    int OpenFolder(const QString& folder);
    void OnOpenFolder();
    // Opens one picture chosen in a file dialog (its folder, at it).
    void OnOpenPicture();
    int ShowNode(ImageNode* node, bool reload);
    void FileOperation(int command);
    void StartSlideShow(int command);
    void SlideShowStep(int id);
    void StopSlideShow();
    void StepHistory(int n);
    // The first dropped path opens like a command-line path.
    void DropFiles(const QList<QUrl>& urls);
    // Whether a drop of urls opens something (the first one counts).
    bool opensOnDrop(const QList<QUrl>& urls) const;
    void SetPane(int value) { pane_ = value; }
    bool RandomSlideShowEnabled() const { return randomSlideShowEnabled(frameState()); }
    void ApplyLook();

    // Runs a command as if chosen from a menu; false when it is disabled.
    bool runCommand(int command);
    // A stroke's command (the gesture table's): strokes step through the
    // list beside an open jump or slide-show toolbox and while a slide show
    // runs, where the menu commands are disabled, so they are judged by
    // their own conditions. True when it ran.
    bool runGestureCommand(int command);
    GestureContext gestureContext() const;
    CommandStatus status(int command) const { return commandStatus(command, frameState()); }
    FrameState frameState() const;
    void updateCommandStates();
    QAction* action(int command) const { return actions_.value(command); }

    CImageManager& images() { return images_; }
    CReverseBuffer& history() { return history_; }
    const StartRequest& startRequest() const { return request_; }
    int slideShowMode() const { return slideShowMode_; }
    uint32_t randomMask() const { return randomMask_; }
    QString paneText(int pane) const;
    QFont menuFont() const { return menuFont_; }
    // Picture window: the child frame of the open folder, null before one.
    CChildFrame* childFrame() const { return child_; }
    // The three toolbox windows (created on demand by OpenToolbox).
    CToolboxes& toolboxes() { return *toolboxes_; }
    bool closeRequested() const { return closeRequested_; }
    const AppCommands& appCommands() const { return app_; }
    // Thumbnail grid: the folder at a glance in place of the picture window.
    CThumbnailGrid* thumbnailGrid() const { return grid_; }
    bool thumbnailGridShown() const;
    bool thumbnailGridEnabled() const;
    void showThumbnailGrid();
    // Back to the picture window, showing the tile's picture (row -1: the
    // picture shown before).
    void leaveThumbnailGrid(int row);
    // Full screen: the picture window alone on the screen, without the bars.
    void setFullScreen(bool on);
    bool fullScreen() const { return fullScreen_; }

    // The folder chooser (the utility library's folder dialog unless
    // replaced); empty when the user cancels.
    std::function<std::optional<QString>(const QString& title, const QString& initial)> chooseFolder;
    // The picture chooser of OnOpenPicture (a file dialog unless replaced);
    // empty when the user cancels.
    std::function<std::optional<QString>(const QString& title, const QString& folder, const QString& filter)>
        choosePicture = [this](const QString& title, const QString& folder, const QString& filter) {
            return askForPicture(title, folder, filter);
        };
    // Yes/no questions of the file commands.
    ConfirmFunction confirm;
    // Makes the picture window in the client area (a CChildFrame unless
    // replaced); it may throw, and the folder then opens without one.
    std::function<CChildFrame*(QWidget* client)> makeChildFrame;
    void setSlideShowTimer(std::unique_ptr<SlideShowTimer> timer);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Activation hands the keyboard focus on to the toolboxes shown.
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildActions();
    void useCommandTables(int id);
    QAction* ensureAction(int id, const QString& text, bool checkable);
    void buildMenuBar(const QList<MenuItem>& items);
    void fillMenu(QMenu* menu, const QList<MenuItem>& items);
    bool buildToolbar();
    bool buildStatusBar();
    void resetStatusBar();
    void setPaneIcon(QLabel* label, const QList<QPixmap>& icons, int index);
    void navigate(int mode, int count);
    void historyStep(int command);
    // asked: the user asked for the page, so a failure is reported.
    void openHelp(int topic, bool asked = true);
    void resizeTo(int sizeMode);
    void toggleMenuBar();
    void toggleToolbar();
    void toggleFullScreenSidePanel();
    // The side panel and the idle cursor follow full screen.
    void applyFullScreenToChild();
    std::optional<QString> runFolderDialog(int titleId);
    void switchInputMethodOff();
    bool findAndShow(const QString& fileName);
    // Picture window: made for each opened folder; its status panes.
    bool createChildFrame();
    void editSettings();
    void showPicturePanes();
    // File menu: open a picture, recent folders.
    static bool isFileMenuCommand(int command);
    void runFileMenuCommand(int command);
    std::optional<QString> askForPicture(const QString& title, const QString& folder, const QString& filter);
    void addRecentFoldersMenu();
    void fillRecentFolders(QMenu* menu);
    // Thumbnail grid: closed before the folder it shows goes.
    void closeThumbnailGrid();
    // Window title: the picture's name, or the folder's while none shows.
    void showTitle(const QString& name);

    ViewerServices& services_;
    AppCommands app_;
    CImageManager images_;
    CReverseBuffer history_;
    QToolBar* toolbar_ = nullptr;
    QLabel* paneIcon_ = nullptr;
    QLabel* paneZoomIcon_ = nullptr;
    QLabel* paneZoomText_ = nullptr;
    QLabel* panePosition_ = nullptr;
    QList<QPixmap> statusIcons24_;
    QList<QPixmap> statusIcons16_;
    QHash<int, QAction*> actions_;
    QHash<int, std::function<void()>> handlers_;
    QTimer* updateTimer_ = nullptr;
    std::unique_ptr<SlideShowTimer> slideTimer_;
    QFont menuFont_;
    StartRequest request_;
    std::unique_ptr<CStartDecode> startDecode_;
    uint32_t randomMask_ = 1;
    int pane_ = 0;
    int slideShowMode_ = 0;
    int instanceWindows_ = 1;
    bool closeRequested_ = false;
    bool fullScreen_ = false;
    bool fullScreenSidePanel_ = true;
    // The bars shown before full screen, shown again after it.
    bool menuBarBefore_ = false, toolbarBefore_ = false, statusBarBefore_ = false;
    CChildFrame* child_ = nullptr;
    // Toolboxes: destroyed with the frame, before the list they move through.
    std::unique_ptr<CToolboxes> toolboxes_;
    CThumbnailGrid* grid_ = nullptr;
};

} // namespace pelora::viewer
