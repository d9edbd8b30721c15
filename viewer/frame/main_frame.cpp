#include "main_frame.h"

#include "child_frame.h"
#include "command_ids.h"
#include "desktop_look.h"
#include "etcetera.h"
#include "gesture_table.h"
#include "image_view.h"
#include "looks.h"
#include "message_ids.h"
#include "property.h"
#include "resource_library.h"
#include "side_panel.h"
#include "thumbnail_grid.h"
#include "toolbox_owner.h"
#include "wait_cursor.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstring>

namespace pelora::viewer {

namespace {

// Command states are polled four times a second, so changes made elsewhere show up without a
// notification.
constexpr int IdleUpdateMs = 250;
// Upper bound on the nodes findAndShow visits, so the walk ends even if the list never reports an
// end.
constexpr int FindLimit = 100000;

} // namespace

CMainFrame::CMainFrame(ViewerServices& services, AppCommands app)
    : services_(services),
      app_(std::move(app)),
      images_(services.etcetera, services.lumora),
      history_(services.etcetera)
{
    // The title is what other copies recognise this window by.
    setWindowTitle(QStringLiteral("Pelora"));
    setAcceptDrops(true);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    auto* client = new QWidget(this);
    client->setBackgroundRole(QPalette::Dark);
    client->setAutoFillBackground(true);
    client->setAcceptDrops(false);
    setCentralWidget(client);
    pane_ = services_.property.settings().window.Pane;
    slideTimer_ = std::make_unique<QtSlideShowTimer>(this, [this](int id) { SlideShowStep(id); });

    chooseFolder = [this](const QString& title, const QString& initial) -> std::optional<QString> {
        const auto show = services_.etcetera.tes().tesShowDirListBox;
        if (show == nullptr)
            return std::nullopt;
        const QByteArray titleBytes = title.toUtf8();
        const QByteArray initialBytes = initial.toUtf8();
        TesFolderDialog dialog{};
        dialog.flags = 0x240;
        dialog.left = x() + 20;
        dialog.top = y() + 20;
        dialog.width = 500;
        dialog.height = 600;
        dialog.title = titleBytes.constData();
        dialog.initialFolder = initialBytes.constData();
        char folder[TES_MAX_PATH] = {};
        const bool chosen = show(&dialog, folder) != 0;
        switchInputMethodOff();
        if (!chosen)
            return std::nullopt;
        return QString::fromUtf8(folder, static_cast<qsizetype>(strnlen(folder, TES_MAX_PATH - 1)));
    };
    confirm = [this](int question, const QString& fileName, const QString& folder) {
        const QByteArray format = services_.resources.string(question).toUtf8();
        const QByteArray name = fileName.toUtf8();
        const QByteArray where = folder.toUtf8();
        const QString text = QString::asprintf(format.constData(), name.constData(), where.constData());
        QMessageBox box(QMessageBox::Question, QStringLiteral("Pelora"), text,
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setTextFormat(Qt::PlainText); // the file name as it is written
        return box.exec() == QMessageBox::Yes;
    };

    toolboxes_ = std::make_unique<CToolboxes>(*this, services_);
    handlers_ = {
        {command::CopyToFolder, [this] { FileOperation(command::CopyToFolder); }},
        {command::Delete, [this] { FileOperation(command::Delete); }},
        {command::DeleteToTrash, [this] { FileOperation(command::DeleteToTrash); }},
        {command::MoveToFolder, [this] { FileOperation(command::MoveToFolder); }},
        {command::OpenFolder, [this] { OnOpenFolder(); }},
        {command::HelpContents, [this] { openHelp(help::Contents); }},
        {command::HelpGestures, [this] { openHelp(help::Gestures); }},
        {command::HelpGettingStarted, [this] { openHelp(help::GettingStarted); }},
        {command::SlideShowForward, [this] { StartSlideShow(command::SlideShowForward); }},
        {command::SlideShowBackward, [this] { StartSlideShow(command::SlideShowBackward); }},
        {command::SlideShowRandom, [this] { StartSlideShow(command::SlideShowRandom); }},
        {command::SlideShowRandomPale, [this] { StartSlideShow(command::SlideShowRandomPale); }},
        {command::SlideShowRandomGrey, [this] { StartSlideShow(command::SlideShowRandomGrey); }},
        {command::SlideShowRandomColour, [this] { StartSlideShow(command::SlideShowRandomColour); }},
        // Toolboxes: opened (created when needed), placed and focused.
        {command::ToolboxSlideShow, [this] { toolboxes_->OpenToolbox(CToolboxes::C, CToolboxes::Open); }},
        {command::ToolboxJump, [this] { toolboxes_->OpenToolbox(CToolboxes::A, CToolboxes::Open); }},
        {command::ToolboxHistory, [this] { toolboxes_->OpenToolbox(CToolboxes::B, CToolboxes::Open); }},
        {command::SlideShowStop, [this] { StopSlideShow(); }},
        {command::Last, [this] { navigate(NavigateLast, 0); }},
        {command::Forward1, [this] { navigate(NavigateForward, 1); }},
        {command::Forward5, [this] { navigate(NavigateForward, 5); }},
        {command::Forward10, [this] { navigate(NavigateForward, 10); }},
        {command::First, [this] { navigate(NavigateFirst, 0); }},
        {command::Back1, [this] { navigate(NavigateBackward, 1); }},
        {command::Back5, [this] { navigate(NavigateBackward, 5); }},
        {command::Back10, [this] { navigate(NavigateBackward, 10); }},
        {command::HistoryBack, [this] { historyStep(command::HistoryBack); }},
        {command::HistoryForward, [this] { historyStep(command::HistoryForward); }},
        {command::MenuBar, [this] { toggleMenuBar(); }},
        {command::ToolbarToggle, [this] { toggleToolbar(); }},
        {command::SizeStandard, [this] { resizeTo(0); }},
        {command::SizeLarge, [this] { resizeTo(1); }},
        {command::SizeFull, [this] { resizeTo(2); }},
        {command::SizeUser, [this] { resizeTo(3); }},
        {command::About, [this] { app_.about(); }},
        {command::Settings, [this] { editSettings(); }},
        {command::LineUp, [this] { app_.lineUp(); }},
        {command::FullScreen, [this] { setFullScreen(!fullScreen_); }},
        {command::FullScreenSidePanel, [this] { toggleFullScreenSidePanel(); }},
        {command::Exit, [this] { close(); }},
    };
}

// reset() clears the pointer before it destroys the object, so the null checks in changeEvent and
// StopSlideShow hold if either is called during teardown. Both objects go while the image list and
// history still exist.
CMainFrame::~CMainFrame()
{
    toolboxes_.reset();
    slideTimer_.reset();
}

// Takes ownership and destroys the previous timer. StopSlideShow tolerates a null timer, but
// StartSlideShow does not.
void CMainFrame::setSlideShowTimer(std::unique_ptr<SlideShowTimer> timer)
{
    slideTimer_ = std::move(timer);
}

bool CMainFrame::LoadFrame()
{
    ApplyLook();
    const CResourceLibrary& resources = services_.resources;
    const QList<MenuItem> menu = resources.menu(201);
    if (menu.isEmpty()) {
        services_.etcetera.ErrorBoxById(this, message::NoMenuBar, BoxStop);
        return false;
    }
    menuFont_ = QApplication::font();
    menuFont_.setPixelSize(12);
    buildActions();
    buildMenuBar(menu);
    menuBar()->setFont(menuFont_);
    menuBar()->setVisible(services_.property.settings().Menubar == 5);
    if (!buildToolbar()) {
        services_.etcetera.ErrorBoxById(this, message::NoToolbar, BoxStop);
        return false;
    }
    if (!buildStatusBar()) {
        services_.etcetera.ErrorBoxById(this, message::NoStatusBar, BoxStop);
        return false;
    }
    resetStatusBar();
    updateTimer_ = new QTimer(this);
    connect(updateTimer_, &QTimer::timeout, this, [this] { updateCommandStates(); });
    updateTimer_->start(IdleUpdateMs);
    updateCommandStates();
    raise();
    activateWindow();
    return true;
}

// Keeps one action per command id, shared by menus, toolbar and keys, so enabling or checking it
// once changes it everywhere. The first caller decides text and checkability; later arguments for
// the same id are ignored. The frame owns the action, so it outlives rebuilt menus.
QAction* CMainFrame::ensureAction(int id, const QString& text, bool checkable)
{
    if (QAction* existing = actions_.value(id))
        return existing;
    auto* action = new QAction(text, this);
    action->setCheckable(checkable);
    action->setData(id);
    // Shortcuts stay live while the menu bar is hidden.
    addAction(action);
    connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    actions_.insert(id, action);
    return action;
}

void CMainFrame::buildActions()
{
    const CResourceLibrary& resources = services_.resources;
    std::function<void(const QList<MenuItem>&)> collect = [&](const QList<MenuItem>& items) {
        for (const MenuItem& item : items) {
            if (item.kind == MenuItem::Kind::Popup)
                collect(item.children);
            else if (item.kind == MenuItem::Kind::Command)
                ensureAction(item.id, item.text, item.checkable);
        }
    };
    collect(resources.menu(201));
    collect(resources.menu(200));
    useCommandTables(201);
}

// The frame's menu and keys are table 201 while no picture window is open and
// the picture window's table 200 while one is, as a multiple-document frame
// swaps them when its child becomes active. Table 200 holds the stepping keys
// (arrows, Space, Page Up/Down, Home/End), so without the swap they do nothing.
void CMainFrame::useCommandTables(int id)
{
    const CResourceLibrary& resources = services_.resources;
    const QHash<int, QList<QKeySequence>> keys = resources.accelerators(id);
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it)
        it.value()->setShortcuts(keys.value(it.key()));
    const QList<MenuItem> menu = resources.menu(id);
    if (!menu.isEmpty() && menuBar()->actions().size() > 0)
        buildMenuBar(menu);
}

// Recurses into popups; commands reuse the shared action rather than getting a copy for each menu.
void CMainFrame::fillMenu(QMenu* menu, const QList<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::Separator:
            menu->addSeparator();
            break;
        case MenuItem::Kind::Popup:
            fillMenu(menu->addMenu(item.text), item.children);
            break;
        case MenuItem::Kind::Command:
            menu->addAction(ensureAction(item.id, item.text, item.checkable));
            break;
        }
    }
}

void CMainFrame::buildMenuBar(const QList<MenuItem>& items)
{
    menuBar()->clear();
    for (const MenuItem& item : items) {
        if (item.kind != MenuItem::Kind::Popup)
            continue;
        QMenu* menu = menuBar()->addMenu(item.text);
        fillMenu(menu, item.children);
        // Counting the other copies asks each of them over its socket, so
        // only the menu that holds the line-up command does it.
        const bool holdsLineUp = menu->actions().contains(actions_.value(command::LineUp));
        connect(menu, &QMenu::aboutToShow, this, [this, holdsLineUp] {
            if (holdsLineUp)
                instanceWindows_ = app_.instanceWindowCount();
            updateCommandStates();
        });
    }
    // File menu: the recent folders after the open commands.
    addRecentFoldersMenu();
}

bool CMainFrame::buildToolbar()
{
    const CResourceLibrary& resources = services_.resources;
    const Toolbar bar = resources.toolbar(203);
    const QList<QPixmap> images =
        iconsForPalette(resources.bitmapStrip(bar.bitmap, bar.tile), QApplication::palette());
    if (bar.buttons.isEmpty() || images.isEmpty())
        return false;
    toolbar_ = addToolBar(resources.string(strings::ToolbarTitle));
    toolbar_->setObjectName(QStringLiteral("toolbar203"));
    toolbar_->setMovable(false);
    toolbar_->setIconSize(QSize(bar.tile, bar.tile));
    for (const ToolbarButton& button : bar.buttons) {
        if (button.id == 0) {
            toolbar_->addSeparator();
            continue;
        }
        QAction* action = ensureAction(button.id, button.tip, false);
        if (button.image >= 0 && button.image < images.size())
            action->setIcon(QIcon(images[button.image]));
        action->setToolTip(button.tip);
        toolbar_->addAction(action);
    }
    toolbar_->setVisible(services_.property.settings().Toolbar == 5);
    return true;
}

bool CMainFrame::buildStatusBar()
{
    const CResourceLibrary& resources = services_.resources;
    statusIcons24_ = iconsForPalette(resources.bitmapStrip(228, 24), QApplication::palette());
    statusIcons16_ = iconsForPalette(resources.bitmapStrip(229, 16), QApplication::palette());
    QStatusBar* bar = statusBar();
    paneIcon_ = new QLabel(bar);
    paneIcon_->setFixedWidth(25);
    paneIcon_->setAlignment(Qt::AlignCenter);
    auto* zoom = new QWidget(bar);
    auto* zoomLayout = new QHBoxLayout(zoom);
    zoomLayout->setContentsMargins(0, 0, 0, 0);
    zoomLayout->setSpacing(2);
    paneZoomIcon_ = new QLabel(zoom);
    paneZoomText_ = new QLabel(zoom);
    zoomLayout->addWidget(paneZoomIcon_);
    zoomLayout->addWidget(paneZoomText_, 1);
    zoom->setFixedWidth(80);
    panePosition_ = new QLabel(bar);
    panePosition_->setMinimumWidth(60);
    panePosition_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addPermanentWidget(paneIcon_);
    bar->addPermanentWidget(zoom);
    bar->addPermanentWidget(panePosition_);
    return true;
}

// An index outside the strip clears the label instead of leaving the previous icon standing.
void CMainFrame::setPaneIcon(QLabel* label, const QList<QPixmap>& icons, int index)
{
    if (label != nullptr)
        label->setPixmap(index >= 0 && index < icons.size() ? icons[index] : QPixmap());
}

// Shows the state without a picture: default icons, zero zoom and position 0/0. Does nothing until
// buildStatusBar has made the panes.
void CMainFrame::resetStatusBar()
{
    if (paneIcon_ == nullptr)
        return;
    setPaneIcon(paneIcon_, statusIcons24_, 4);
    setPaneIcon(paneZoomIcon_, statusIcons16_, 1);
    paneZoomText_->setText(QStringLiteral(" x0.000"));
    panePosition_->setText(QStringLiteral("%1/%2").arg(0).arg(0));
}

// The rotation pane holds a pixmap, so its text is empty. Ids other than the three panes give the
// temporary message of the status bar.
QString CMainFrame::paneText(int pane) const
{
    switch (pane) {
    case command::PaneRotation:
        return paneIcon_ != nullptr ? paneIcon_->text() : QString();
    case command::PaneZoom:
        return paneZoomText_ != nullptr ? paneZoomText_->text() : QString();
    case command::PanePosition:
        return panePosition_ != nullptr ? panePosition_->text() : QString();
    default:
        return statusBar()->currentMessage();
    }
}

FrameState CMainFrame::frameState() const
{
    FrameState state;
    state.child = child_ != nullptr;
    // Picture window: its splitter and the state of its picture.
    state.splitterReady = child_ != nullptr && child_->Created == 1;
    state.pictureState = child_ != nullptr ? child_->picture.State : 1;
    state.slideShowMode = slideShowMode_;
    state.count = images_.Count;
    state.currentIndex = images_.CurrentIndex;
    state.toolboxVisible = toolboxes_ != nullptr && toolboxes_->anyVisible();
    state.pane = pane_;
    state.historyPushes = history_.Pushes;
    state.historyCanBack = history_.canStepBack();
    state.historyCanForward = history_.canStepForward();
    state.instanceWindows = instanceWindows_;
    state.menuBarVisible = menuBar()->isVisibleTo(this);
    state.toolbarVisible = toolbar_ != nullptr && toolbar_->isVisibleTo(this);
    state.fullScreen = fullScreen_;
    state.fullScreenSidePanel = fullScreenSidePanel_;
    return state;
}

void CMainFrame::updateCommandStates()
{
    // The line-up key works only while its command is enabled, so the other
    // copies are counted here too; this count only lists their sockets (the
    // command itself asks each copy before it moves any).
    instanceWindows_ = app_.listedInstanceCount();
    const FrameState state = frameState();
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it) {
        if (it.key() == command::OpenPicture) {
            it.value()->setEnabled(slideShowMode_ == 0);
            continue;
        }
        // Thumbnail grid: on while the grid shows.
        if (it.key() == command::ThumbnailGrid) {
            it.value()->setEnabled(thumbnailGridShown() || thumbnailGridEnabled());
            it.value()->setChecked(thumbnailGridShown());
            continue;
        }
        // Picture window: its own commands follow its rules.
        if (child_ != nullptr && child_->handles(it.key())) {
            bool checked = false;
            it.value()->setEnabled(child_->enabled(it.key(), &checked));
            if (it.value()->isCheckable())
                it.value()->setChecked(checked);
            continue;
        }
        const CommandStatus s = commandStatus(it.key(), state);
        // Commands of the picture window are handled there; without it
        // they stay disabled.
        it.value()->setEnabled(s.known && s.enabled);
        if (it.value()->isCheckable())
            it.value()->setChecked(s.checked);
    }
}

bool CMainFrame::runCommand(int command)
{
    // Thumbnail grid: its key toggles it; any other command is for the
    // picture window, which comes back first.
    if (command == command::ThumbnailGrid) {
        if (thumbnailGridShown())
            leaveThumbnailGrid(thumbnailGrid()->selectedRow());
        else if (thumbnailGridEnabled())
            showThumbnailGrid();
        else
            return false;
        updateCommandStates();
        return true;
    }
    if (thumbnailGridShown())
        leaveThumbnailGrid(-1);
    // File menu: a picture, a recent folder; like the folder dialog, not
    // during a slide show.
    if (isFileMenuCommand(command)) {
        if (slideShowMode_ != 0)
            return false;
        runFileMenuCommand(command);
        updateCommandStates();
        return true;
    }
    // Picture window: zoom, rotation, layout, clipboard and export commands.
    if (child_ != nullptr && child_->handles(command)) {
        const bool ran = child_->runCommand(command);
        updateCommandStates();
        return ran;
    }
    if (command == command::LineUp)
        instanceWindows_ = app_.instanceWindowCount();
    const CommandStatus s = status(command);
    const auto handler = handlers_.constFind(command);
    if (!s.known || !s.enabled || handler == handlers_.constEnd())
        return false;
    (*handler)();
    updateCommandStates();
    return true;
}

bool CMainFrame::runGestureCommand(int commandId)
{
    using namespace command;
    const auto closeToolbox = [this](int which) {
        if (!toolboxes_->isOpen(which))
            return false;
        // The frame's own close keeps its account of the toolboxes right; the
        // window is destroyed once the stroke's release is over.
        toolboxes_->OpenToolbox(which, CToolboxes::Hide);
        activateWindow();
        setFocus();
        return true;
    };
    // Opening does what the frame's own command does (create, place,
    // focus), but a stroke asks only that the frame be ready: the menu's
    // rules (no other toolbox shown, no slide show) are not the stroke's.
    const auto openToolbox = [this](bool allowed, int which) {
        if (!allowed || closeRequested_)
            return false;
        WaitCursor wait;
        toolboxes_->OpenToolbox(which, CToolboxes::Open);
        return true;
    };
    const auto showMenuBar = [this](bool show) {
        menuBar()->setVisible(show);
        services_.property.settings().Menubar = show ? 5 : 0;
        return true;
    };
    const bool historyToolboxOpen = toolboxes_->isOpen(CToolboxes::B);
    switch (commandId) {
    case CloseToolboxJump:
        return closeToolbox(CToolboxes::A);
    case CloseToolboxHistory:
        return closeToolbox(CToolboxes::B);
    case CloseToolboxSlideShow:
        return closeToolbox(CToolboxes::C);
    case ToolboxHistory:
        return openToolbox(history_.Pushes > 1, CToolboxes::B);
    case ToolboxJump:
        return openToolbox(images_.Count > 4, CToolboxes::A);
    case ToolboxSlideShow:
        return openToolbox(true, CToolboxes::C);
    case ShowMenuBar:
        return showMenuBar(true);
    case HideMenuBar:
        return showMenuBar(false);
    case HistoryBack:
    case HistoryForward:
        if (historyToolboxOpen)
            return false;
        runCommand(commandId);
        return true;
    default:
        break;
    }
    if (!gestureNavigates(commandId) || historyToolboxOpen)
        return false;
    // The navigation itself, without the menu's enabling rules.
    handlers_.value(commandId)();
    return true;
}

GestureContext CMainFrame::gestureContext() const
{
    GestureContext where;
    if (images_.Count > 0)
        where.pictureNumber = images_.CurrentIndex + 1;
    where.historyMark = !history_.canStepBack() ? 0 : !history_.canStepForward() ? 1 : -1;
    return where;
}

void CMainFrame::ApplyLook()
{
    WaitCursor wait;
    applyLook(services_.property.settings().window.ApplicationLook);
    update();
}

// Repeated after folder dialogs and file operations so that the attribute set in the constructor
// still holds afterwards.
void CMainFrame::switchInputMethodOff()
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void CMainFrame::handOverStartDecode(std::unique_ptr<CStartDecode> decode)
{
    startDecode_ = std::move(decode);
}

std::unique_ptr<CStartDecode> CMainFrame::takeStartDecode()
{
    return std::move(startDecode_);
}

void CMainFrame::paintBeforeWaiting()
{
    if (windowHandle() != nullptr && !windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CMainFrame::Start(const StartRequest& request)
{
    request_ = request;
    const SettingsRecord& settings = services_.property.settings();
    if (settings.folder.ShowFolderDialog == 1 && request_.mode == StartRequest::AskForFolder) {
        if (settings.StartUp == 1)
            openHelp(help::GettingStarted, false);
        else
            OnOpenFolder();
        return;
    }
    const int result = OpenFolder(request_.folder);
    if (settings.StartUp == 1 && result == 0)
        openHelp(help::GettingStarted, false);
}

void CMainFrame::OnOpenFolder()
{
    std::optional<QString> folder;
    {
        // At start this runs under the busy cursor.
        const NormalCursor normal;
        folder = chooseFolder(services_.resources.string(strings::OpenFolderTitle),
                              services_.property.GetFolder());
    }
    if (!folder)
        return;
    if (request_.mode == StartRequest::OpenFolder)
        request_.mode = StartRequest::AskForFolder;
    if (OpenFolder(*folder) == 0)
        services_.property.SetFolder(*folder);
}

int CMainFrame::OpenFolder(const QString& folder)
{
    if (slideShowMode_ != 0)
        StopSlideShow();
    closeThumbnailGrid();
    // Picture window: the previous folder's goes first.
    if (child_ != nullptr) {
        delete child_;
        child_ = nullptr;
        useCommandTables(201);
    }
    images_.Scan(this, folder);
    showTitle(QString());
    // Toolboxes: whatever the outcome, the ones shown follow the new list and
    // history once the folder is open (or refused).
    struct RefreshToolboxes {
        CToolboxes& toolboxes;
        ~RefreshToolboxes() { toolboxes.RefreshAll(); }
    } refreshToolboxes{*toolboxes_};
    if (images_.Count == 0) {
        // A folder or file that is not there is not an empty folder: say
        // which.
        const bool missing = (!folder.isEmpty() && !QFileInfo(folder).isDir()) ||
                             (request_.mode == StartRequest::OpenFolder && !request_.fileName.isEmpty() &&
                              !QFileInfo::exists(folder + request_.fileName));
        const int message = missing ? message::FolderOrFileMissing : message::EmptyFolder;
        services_.etcetera.ErrorBoxById(this, message, BoxInformation);
        resetStatusBar();
        return message;
    }
    if (!createChildFrame())
        return message::NoPictureWindow;
    // Toolboxes: A learns the new count.
    toolboxes_->TellCount(images_.Count);
    history_.Reset();
    if (request_.mode == StartRequest::OpenFolder && !request_.fileName.isEmpty()) {
        // A name that is in the folder in no spelling is simply not there:
        // say so, as for a missing folder, and show the folder. A file that
        // is there but is not one of the list's pictures, or differs only in
        // case, is refused.
        const QString named =
            request_.fileName.startsWith(u'/') ? request_.fileName.mid(1) : request_.fileName;
        const QStringList present = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        const bool absent = std::none_of(present.begin(), present.end(), [&](const QString& name) {
            return name.compare(named, Qt::CaseInsensitive) == 0;
        });
        if (absent) {
            services_.etcetera.ErrorBoxById(this, message::FolderOrFileMissing, BoxInformation);
            request_.mode = StartRequest::AskForFolder;
            request_.fileName.clear();
        } else {
            if (findAndShow(request_.fileName)) {
                services_.property.AddRecentFolder(folder);
                return 0;
            }
            services_.etcetera.ErrorBoxById(this, message::NamedPictureMissing, BoxStop);
            closeRequested_ = true;
            close();
            return message::NamedPictureMissing;
        }
    }
    ImageNode* node = images_.Navigate(NavigateFirst, 0);
    if (node != nullptr && ShowNode(node, false) == 0) {
        history_.Record(node->Index);
        services_.property.AddRecentFolder(folder);
        return 0;
    }
    services_.etcetera.ErrorBoxById(this, message::FirstPictureNotShown, BoxExclamation);
    resetStatusBar();
    return message::FirstPictureNotShown;
}

// Walks forward from the first node, moving the list's current position along, so a match is also
// the current picture. The comparison is exact, including case. A match counts as success whatever
// ShowNode returns.
bool CMainFrame::findAndShow(const QString& fileName)
{
    ImageNode* node = images_.Navigate(NavigateFirst, 0);
    for (int visited = 0; node != nullptr && visited < FindLimit; ++visited) {
        if (node->Name == fileName) {
            ShowNode(node, false);
            history_.Record(node->Index);
            return true;
        }
        // Stops at the last node instead of relying on what Navigate does at the end of the list.
        if (node->Next == nullptr)
            break;
        node = images_.Navigate(NavigateForward, 1);
    }
    // After a failed search neither the list nor the old request stays behind; mode 1 with empty
    // names is the neutral state.
    images_.Clear(this);
    request_ = StartRequest{1, {}, {}};
    return false;
}

int CMainFrame::ShowNode(ImageNode* node, bool reload)
{
    if (node == nullptr)
        return -1;
    setEnabled(false);
    int result = 0;
    {
        WaitCursor wait;
        // Picture window: it shows the node; the position is the main
        // frame's to report.
        if (child_ != nullptr)
            result = child_->ShowPicture(images_, node, reload);
        panePosition_->setText(QStringLiteral("%1/%2").arg(node->Index + 1).arg(images_.Count));
        showTitle(node->Name);
        // Toolboxes: A follows the picture shown.
        toolboxes_->TellPosition(node->Index + 1);
    }
    setEnabled(true);
    // A disabled window gives its focus away; the picture's pane takes the
    // keys again (a toolbox that has them keeps them: it is another window).
    if (child_ != nullptr)
        child_->focusActivePane();
    return result;
}

// Picture window: one per opened folder, filling the client area. A window
// that cannot be made is reported with the exception's own text; the frame
// then stays without one.
bool CMainFrame::createChildFrame()
{
    QWidget* client = centralWidget();
    if (client->layout() == nullptr) {
        auto* layout = new QVBoxLayout(client);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    try {
        child_ = makeChildFrame ? makeChildFrame(client)
                                : new CChildFrame(services_, this, menuFont_, pane_, client);
    } catch (const std::exception& exception) {
        services_.etcetera.ExceptionErrorBox(this, -1000, exception);
        child_ = nullptr;
    }
    if (child_ == nullptr)
        return false;
    child_->StatusBarHeight = statusBar()->height();
    child_->setPane = [this](int layout) { pane_ = layout; };
    child_->statusChanged = [this] { showPicturePanes(); };
    child_->placeToolboxes = [this] { toolboxes_->PlaceAll(); };
    // Ctrl+Tab in either view hands the focus to the toolboxes in turn.
    child_->imageView()->focusToolboxes = [this] { toolboxes_->FocusInTurn(); };
    child_->sidePanel()->focusToolboxes = [this] { toolboxes_->FocusInTurn(); };
    child_->imageView()->stopSlideShow = [this] { StopSlideShow(); };
    child_->stopSlideShow = [this] { StopSlideShow(); };
    child_->imageView()->toggleFullScreen = [this] { runCommand(command::FullScreen); };
    applyFullScreenToChild();
    client->layout()->addWidget(child_);
    child_->show();
    client->layout()->activate();
    // The pointer starts over the picture, where strokes are drawn: at the
    // window's horizontal centre, a third of the way down.
    QCursor::setPos(child_->mapToGlobal(QPoint(child_->width() / 2, child_->height() / 3)));
    useCommandTables(200);
    return true;
}

// Picture window: status panes 1 (rotation) and 2 (zoom); an icon is only
// replaced when it changed.
void CMainFrame::showPicturePanes()
{
    // Reached through the statusChanged callback of the picture window.
    if (child_ == nullptr || paneIcon_ == nullptr)
        return;
    const CChildFrame::Pane rotation = child_->rotationPane();
    if (rotation.iconChanged)
        setPaneIcon(paneIcon_, statusIcons24_, rotation.icon);
    const CChildFrame::Pane zoom = child_->zoomPane();
    if (zoom.iconChanged)
        setPaneIcon(paneZoomIcon_, statusIcons16_, zoom.icon);
    paneZoomText_->setText(zoom.text);
}

// Moves and records the picture reached. When the list gives no node, view and history stay as
// they are.
void CMainFrame::navigate(int mode, int count)
{
    ImageNode* node = images_.Navigate(mode, count);
    if (node == nullptr)
        return;
    ShowNode(node, false);
    history_.Record(node->Index);
}

// Shows the picture without recording it, because recording would change the history being walked
// through.
void CMainFrame::historyStep(int command)
{
    const int32_t index = history_.Step(command);
    if (index < 0)
        return;
    if (ImageNode* node = images_.Navigate(NavigateToIndex, index))
        ShowNode(node, false);
}

// Positive n goes back, negative goes forward. With n = 3 the first loop steps back three times
// and the second, testing i < -3, never runs. With n = 0 the index stays -1 and nothing happens.
// Only the last step's picture is shown, so the ones in between are not loaded.
void CMainFrame::StepHistory(int n)
{
    int32_t index = -1;
    for (int i = 0; i < n; ++i)
        index = history_.Step(command::HistoryBack);
    for (int i = 0; i < -n; ++i)
        index = history_.Step(command::HistoryForward);
    if (index < 0)
        return;
    if (ImageNode* node = images_.Navigate(NavigateToIndex, index))
        ShowNode(node, false);
}

void CMainFrame::FileOperation(int commandId)
{
    ImageNode* node = images_.current();
    if (images_.Count == 0 || node == nullptr)
        return;
    const QString source = images_.FolderName + node->Name;
    FileOperationKind kind = FileOperationKind::Delete;
    unsigned flags = FileOperationFilesOnly;
    QString destination;
    if (commandId == command::CopyToFolder || commandId == command::MoveToFolder) {
        kind = commandId == command::CopyToFolder ? FileOperationKind::Copy : FileOperationKind::Move;
        const auto chosen = chooseFolder(services_.resources.string(commandId == command::CopyToFolder
                                                                        ? strings::CopyToFolderTitle
                                                                        : strings::MoveToFolderTitle),
                                         services_.property.GetFolder());
        if (!chosen)
            return;
        destination = *chosen;
    } else if (commandId == command::DeleteToTrash) {
        flags |= FileOperationAllowUndo;
    }
    const int result = runFileOperation(kind, source, destination, flags, confirm);
    if (result == FileOperationDone) {
        if (kind == FileOperationKind::Delete)
            node->Flags |= NodeDeleted;
        else if (kind == FileOperationKind::Move)
            node->Flags |= NodeMoved;
        // Shown again for a copy too: the side panel's facts are those of
        // the file as it is now, and a deleted or moved one shows as gone.
        ShowNode(node, true);
    } else if (result != FileOperationCancelled) {
        services_.etcetera.ErrorBoxById(this, messageForFileOperation(result), BoxExclamation);
    }
    switchInputMethodOff();
}

void CMainFrame::StartSlideShow(int commandId)
{
    const SlideShowStart start = slideShowFor(commandId, images_.Count);
    if (start.mode == SlideModeIdle)
        return;
    slideShowMode_ = start.mode;
    randomMask_ = start.mask;
    // Picture window: both views follow the mode, shown at fit.
    if (child_ != nullptr) {
        child_->setSlideShowMode(slideShowMode_);
        child_->SetZoom(10000);
    }
    ImageNode* node = images_.Navigate(start.timerId, static_cast<int32_t>(randomMask_));
    if (node != nullptr) {
        if (start.timerId != NavigateRandom && (node->Next == nullptr || node->Prev == nullptr))
            StopSlideShow();
        ShowNode(node, false);
    }
    if (slideShowMode_ != SlideModeIdle)
        slideTimer_->start(start.timerId, services_.property.settings().view.ViewTimerElapse);
}

void CMainFrame::SlideShowStep(int id)
{
    // An animation holds its frame while the step loads the next picture,
    // which then stops it.
    if (child_ != nullptr)
        child_->imageView()->pauseAnimation(true);
    ImageNode* node = images_.Navigate(id, static_cast<int32_t>(randomMask_));
    if (node == nullptr) {
        if (child_ != nullptr)
            child_->imageView()->pauseAnimation(false);
        return;
    }
    if (id != NavigateRandom && (node->Next == nullptr || node->Prev == nullptr))
        StopSlideShow();
    ShowNode(node, false);
}

// May be called when no show is running. The timer is stopped first, then the mode is cleared,
// which is also what StartSlideShow tests before starting the timer.
void CMainFrame::StopSlideShow()
{
    if (slideTimer_)
        slideTimer_->stop();
    slideShowMode_ = SlideModeIdle;
    // Picture window: both views back to the plain picture, redrawn whole.
    if (child_ != nullptr) {
        child_->setSlideShowMode(SlideModeIdle);
        child_->redrawViews();
    }
    update();
}

void CMainFrame::openHelp(int topic, bool asked)
{
    // Without a browser the page opens nowhere; name the file, so that the
    // user can open it by hand. The page shown at a first start was not
    // asked for, and a box there would only be in the way.
    if ((app_.openHelpTopic && app_.openHelpTopic(topic)) || !asked)
        return;
    QString text = services_.resources.string(message::HelpPageNotOpened);
    text.replace(QStringLiteral("%s"),
                 QDir::toNativeSeparators(app_.helpPage ? app_.helpPage(topic) : QString()));
    services_.etcetera.ErrorBox(this, message::HelpPageNotOpened, text, BoxExclamation);
}

void CMainFrame::resizeTo(int sizeMode)
{
    const WindowRect rect = services_.property.GetSizedWindowRect(sizeMode);
    showNormal();
    move(rect.left, rect.top);
    resize(rect.width(), rect.height());
    update();
}

void CMainFrame::editSettings()
{
    app_.settings();
    // The gamma and the other display settings show only in a rebuilt copy
    // of the picture.
    if (child_ != nullptr)
        child_->redrawViews();
}

void CMainFrame::toggleMenuBar()
{
    const bool show = !menuBar()->isVisibleTo(this);
    menuBar()->setVisible(show);
    services_.property.settings().Menubar = show ? 5 : 0;
}

void CMainFrame::toggleToolbar()
{
    if (toolbar_ == nullptr)
        return;
    const bool show = !toolbar_->isVisibleTo(this);
    toolbar_->setVisible(show);
    services_.property.settings().Toolbar = show ? 5 : 0;
}

void CMainFrame::setFullScreen(bool on)
{
    if (on == fullScreen_)
        return;
    fullScreen_ = on;
    if (on) {
        // The bars go without touching the settings: leaving full screen
        // brings back what was shown before.
        menuBarBefore_ = menuBar()->isVisibleTo(this);
        toolbarBefore_ = toolbar_ != nullptr && toolbar_->isVisibleTo(this);
        statusBarBefore_ = statusBar()->isVisibleTo(this);
        menuBar()->hide();
        if (toolbar_ != nullptr)
            toolbar_->hide();
        statusBar()->hide();
        showFullScreen();
    } else {
        showNormal();
        menuBar()->setVisible(menuBarBefore_);
        if (toolbar_ != nullptr)
            toolbar_->setVisible(toolbarBefore_);
        statusBar()->setVisible(statusBarBefore_);
    }
    applyFullScreenToChild();
}

void CMainFrame::keyPressEvent(QKeyEvent* event)
{
    // Esc is the slide show's stop while one runs (its shortcut takes the
    // key first); otherwise it reaches the frame here and leaves full
    // screen, so one press does one thing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && fullScreen_) {
        setFullScreen(false);
        updateCommandStates();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void CMainFrame::toggleFullScreenSidePanel()
{
    fullScreenSidePanel_ = !fullScreenSidePanel_;
    applyFullScreenToChild();
}

void CMainFrame::applyFullScreenToChild()
{
    if (child_ == nullptr)
        return;
    child_->setSidePanelHidden(fullScreen_ && !fullScreenSidePanel_);
    child_->imageView()->setCursorHiding(fullScreen_);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() && opensOnDrop(event->mimeData()->urls()))
        event->acceptProposedAction();
}

// A folder, or a picture its folder's list holds. Any other file would end
// in the named-file-missing message, which closes the program.
bool CMainFrame::opensOnDrop(const QList<QUrl>& urls) const
{
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return false;
    const QString path = urls.first().toLocalFile();
    return QFileInfo(path.trimmed()).isDir() || images_.Lists(path);
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // The drop is acknowledged before the folder opens, since opening can take a while and may put
    // up a message box.
    event->acceptProposedAction();
    DropFiles(urls);
}

void CMainFrame::DropFiles(const QList<QUrl>& urls)
{
    if (!opensOnDrop(urls))
        return;
    StartRequest request = requestForPath(urls.first().toLocalFile());
    request.mode = StartRequest::OpenFolder;
    Start(request);
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Toolboxes: while one is shown it is the way to move, so it keeps the
    // keys even when the user clicks the main window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && toolboxes_ != nullptr)
        toolboxes_->FocusInTurn();
}

// The menu borrows the frame's shared actions, so choosing one runs through runCommand and
// destroying the menu leaves them intact. The states are refreshed first to get the check marks
// right.
void CMainFrame::contextMenuEvent(QContextMenuEvent* event)
{
    // The way back to a hidden menu bar or toolbar without the keyboard.
    updateCommandStates();
    QMenu menu(this);
    for (int id : {int(command::MenuBar), int(command::ToolbarToggle)}) {
        if (QAction* a = actions_.value(id))
            menu.addAction(a);
    }
    menu.exec(event->globalPos());
}

} // namespace pelora::viewer
