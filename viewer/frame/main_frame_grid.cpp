// The main frame's side of the thumbnail grid: it takes the picture window's
// place in the client area, and a chosen tile is shown through the frame's
// own jump (ShowNode and the visiting history), as the toolboxes do.
#include "main_frame.h"

#include "child_frame.h"
#include "image_view.h"
#include "thumbnail_grid.h"
#include "toolbox_owner.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>

namespace pelora::viewer {

bool CMainFrame::thumbnailGridShown() const
{
    return grid_ != nullptr && grid_->isOpen();
}

bool CMainFrame::thumbnailGridEnabled() const
{
    const FrameState state = frameState();
    return state.child && state.slideShowMode == 0 && state.count > 0 && !state.toolboxVisible;
}

void CMainFrame::showThumbnailGrid()
{
    if (child_ == nullptr || thumbnailGridShown())
        return;
    QWidget* client = centralWidget();
    if (grid_ == nullptr) {
        // The grid's workers read embedded thumbnails through the metadata
        // library while the picture window, its only other caller, is hidden.
        const CKestra& kestra = services_.kestra;
        grid_ =
            new CThumbnailGrid(services_.lumora.lum(), kestra.isLoaded() ? &kestra.kes() : nullptr, client);
        grid_->hide();
        client->layout()->addWidget(grid_);
        grid_->chosen = [this](int row) { leaveThumbnailGrid(row); };
        grid_->cancelled = [this] { leaveThumbnailGrid(-1); };
        // The position pane follows the selected tile, as it follows the
        // picture shown; the grid may hold files found since the list was
        // read, so it counts its own tiles.
        grid_->selected = [this](int row) {
            if (panePosition_ != nullptr && grid_ != nullptr)
                panePosition_->setText(QStringLiteral("%1/%2").arg(row + 1).arg(grid_->tiles().rowCount()));
        };
    }
    std::vector<GridEntry> entries;
    entries.reserve(static_cast<size_t>(images_.Count));
    for (ImageNode* node = images_.Head; node != nullptr; node = node->Next)
        entries.push_back({node->Name, node->Index});
    const QByteArray accepted = images_.acceptedExtensions();
    grid_->open(images_.FolderName, entries, images_.CurrentIndex, [accepted](const QString& name) {
        const QByteArray tail = name.right(4).toUpper().toUtf8();
        return !tail.isEmpty() && accepted.contains(tail);
    });
    child_->hide();
    grid_->show();
    grid_->setFocus();
    grid_->requestVisible();
    showTitle(QString());
}

void CMainFrame::closeThumbnailGrid()
{
    if (!thumbnailGridShown())
        return;
    // The workers stop before anyone else enters the metadata library.
    grid_->close();
    grid_->hide();
    if (child_ != nullptr)
        child_->show();
}

void CMainFrame::leaveThumbnailGrid(int row)
{
    if (!thumbnailGridShown())
        return;
    const bool chosen = row >= 0 && row < grid_->tiles().rowCount();
    const CThumbnailModel::Tile tile = chosen ? grid_->tiles().tile(row) : CThumbnailModel::Tile{};
    closeThumbnailGrid();
    if (chosen && tile.nodeIndex < 0) {
        // A picture that arrived after the folder was opened: the folder is
        // opened again on it, as a dropped file would be.
        if (QFileInfo::exists(tile.path)) {
            StartRequest request = requestForPath(tile.path);
            request.mode = 2;
            Start(request);
            return;
        }
    }
    // The picture window shows its node again in any case: while the grid
    // showed, the metadata library read other files.
    ImageNode* node =
        chosen && tile.nodeIndex >= 0 ? images_.Navigate(NavigateToIndex, tile.nodeIndex) : images_.current();
    if (node == nullptr)
        return;
    ShowNode(node, false);
    if (chosen && tile.nodeIndex >= 0)
        history_.Record(node->Index);
    if (child_ != nullptr)
        child_->imageView()->setFocus();
}

void CMainFrame::showTitle(const QString& name)
{
    QString shown = name.startsWith(u'/') ? name.mid(1) : name;
    if (shown.isEmpty() && !images_.FolderName.isEmpty())
        shown = QDir(images_.FolderName).dirName();
    setWindowTitle(shown.isEmpty() ? QStringLiteral("Pelora") : shown + QStringLiteral(" \u2014 Pelora"));
}

} // namespace pelora::viewer
