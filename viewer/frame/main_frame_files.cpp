// The main frame's File menu beyond the folder dialog: opening one picture
// (its folder opens at it, as a dropped file's does) and the recent folders,
// which the settings store keeps.
#include "main_frame.h"

#include "command_ids.h"
#include "property.h"
#include "resource_library.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

namespace pelora::viewer {

namespace {

constexpr int RecentFoldersTitle = 3552;
constexpr int OpenPictureTitle = 3553;
constexpr int PicturesFilterName = 3554;

// "Pictures (*.jpg *.JPG …)" from the decoders' import filter text.
QString pictureFilter(const CLumora& lumora)
{
    const std::string text = lumora.importFilter();
    if (text.empty())
        return {};
    QStringList patterns;
    static const QRegularExpression pattern(QStringLiteral("\\*\\.[A-Za-z0-9]+"));
    for (auto it = pattern.globalMatch(QString::fromStdString(text)); it.hasNext();) {
        const QString p = it.next().captured(0);
        for (const QString& spelling : {p.toLower(), p.toUpper()})
            if (!patterns.contains(spelling))
                patterns.append(spelling);
    }
    return QStringLiteral("(%1)").arg(patterns.join(u' '));
}

} // namespace

bool CMainFrame::isFileMenuCommand(int command)
{
    return command == command::OpenPicture ||
           (command >= command::RecentFolder1 && command <= command::RecentFolder8);
}

void CMainFrame::runFileMenuCommand(int command)
{
    if (command == command::OpenPicture) {
        OnOpenPicture();
        return;
    }
    const QStringList recent = services_.property.RecentFolders();
    const int index = command - command::RecentFolder1;
    if (index < 0 || index >= recent.size())
        return;
    const QString folder = recent[index];
    if (request_.mode == 2)
        request_.mode = 1;
    if (OpenFolder(folder) == 0)
        services_.property.SetFolder(folder);
}

void CMainFrame::OnOpenPicture()
{
    const QString title = services_.resources.string(OpenPictureTitle);
    // A filter without a name shows as a bare list of patterns in the
    // dialog's file-type box.
    const QString patterns = pictureFilter(services_.lumora);
    const QString filter =
        patterns.isEmpty() ? QString() : services_.resources.string(PicturesFilterName) + u' ' + patterns;
    const auto chosen = choosePicture(title, services_.property.GetFolder(), filter);
    // A file the folder scan would not list (a name typed into the dialog:
    // another type, a hidden file) would end in the named-file-missing
    // message, which closes the window.
    if (!chosen || !images_.Lists(*chosen))
        return;
    StartRequest request = requestForPath(QFileInfo(*chosen).absoluteFilePath());
    request.mode = 2;
    request_ = request;
    if (OpenFolder(request.folder) == 0)
        services_.property.SetFolder(request.folder);
}

std::optional<QString> CMainFrame::askForPicture(const QString& title, const QString& folder,
                                                 const QString& filter)
{
    const QString path = QFileDialog::getOpenFileName(this, title, folder, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// The recent folders follow the item that opens a picture (or a folder) in
// the File menu; the list is read when the menu opens, so a folder removed
// meanwhile is not offered.
void CMainFrame::addRecentFoldersMenu()
{
    QAction* anchor = actions_.value(command::OpenPicture);
    if (anchor == nullptr)
        anchor = actions_.value(command::OpenFolder);
    for (QAction* top : menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (menu == nullptr || anchor == nullptr || !menu->actions().contains(anchor))
            continue;
        const qsizetype at = menu->actions().indexOf(anchor);
        QAction* before = at + 1 < menu->actions().size() ? menu->actions().at(at + 1) : nullptr;
        auto* recent = new QMenu(services_.resources.string(RecentFoldersTitle), menu);
        recent->setObjectName(QStringLiteral("recent-folders"));
        menu->insertMenu(before, recent);
        connect(recent, &QMenu::aboutToShow, this, [this, recent] { fillRecentFolders(recent); });
        connect(menu, &QMenu::aboutToShow, this, [this, recent] {
            recent->menuAction()->setEnabled(slideShowMode_ == 0 &&
                                             !services_.property.RecentFolders().isEmpty());
        });
    }
}

void CMainFrame::fillRecentFolders(QMenu* menu)
{
    menu->clear();
    const QStringList recent = services_.property.RecentFolders();
    for (int i = 0; i < recent.size(); ++i) {
        // "&1 /home/…": the number is the mnemonic.
        QString label = QStringLiteral("&%1  %2").arg(i + 1).arg(recent[i]);
        QAction* action =
            menu->addAction(label.replace(u'&', QStringLiteral("&&")).replace(0, 2, QStringLiteral("&")));
        const int id = command::RecentFolder1 + i;
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    }
}

} // namespace pelora::viewer
