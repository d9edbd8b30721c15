/*
 * Shows a folder's pictures as tiles and keeps the model the view paints from, the loader that
 * makes the tiles, and the folder on disk in step. Row numbers link model and loader, so both are
 * given the same files in the same order. Scrolling and resizing start a timer that leads to
 * requestVisible, which asks the loader for rows near the view; results come back through
 * takeFinished into the model. Changes on disk reach rescanFolder through the watcher and a second
 * timer. Requests and rescans do nothing unless open has set open_, and close clears it.
 */
#include "thumbnail_grid.h"

#include "tile_loader.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace pelora::viewer {

namespace {

// Folder changes come in bursts (a copy writes many files); one look after
// the burst is enough.
constexpr int RescanDelayMs = 200;

// Every tile is drawn on a square of the tile's edge, its picture centred,
// so upright and wide pictures share one layout (the view places the name
// under the decoration's own height).
// On a screen of several device pixels per pixel the large thumbnails are
// drawn at that density within the same logical square.
QPixmap onSquare(QImage picture, int edge, qreal ratio)
{
    QPixmap square(QSize(edge, edge) * ratio);
    square.setDevicePixelRatio(ratio);
    square.fill(Qt::transparent);
    // The longer side is made to fit the edge through the density alone, without resampling here:
    // 256 x 192 on an edge of 128 gets a ratio of 2 and is drawn as 128 x 96 at (0, 16). The lower
    // bound of 1 keeps a small picture at its own size instead of enlarging it.
    picture.setDevicePixelRatio(
        std::max<qreal>(1.0, qreal(std::max(picture.width(), picture.height())) / edge));
    const QSizeF shown = picture.deviceIndependentSize();
    QPainter painter(&square);
    painter.drawImage(QPointF((edge - shown.width()) / 2, (edge - shown.height()) / 2), picture);
    return square;
}

bool isGridKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
    case Qt::Key_Backspace:
        return true;
    default:
        return false;
    }
}

} // namespace

CThumbnailGrid::CThumbnailGrid(const LumoraEntries& lum, const KestraEntries* kes, QWidget* parent)
    : QListView(parent), model_(std::make_unique<CThumbnailModel>())
{
    setObjectName(QStringLiteral("thumbnail-grid"));
    // Chosen once, here; open passes it to the loader for each folder. The logical edge below
    // stays 128 for both sizes, so the density of the screen changes the sharpness and not the
    // layout.
    size_ = devicePixelRatioF() > 1.0 ? ThumbnailSize::Large : ThumbnailSize::Normal;
    const int edge = 128;
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setIconSize(QSize(edge, edge));
    setTextElideMode(Qt::ElideMiddle);
    setWordWrap(false);
    const int text = fontMetrics().height();
    // visibleRows computes rows from this fixed cell, so it has to stay the real distance between
    // tiles. The extra height leaves room for one line of text, which is why word wrap is off.
    setGridSize(QSize(edge + 24, edge + text + 18));
    model_->setPlaceholders(placeholder(false), placeholder(true));
    setModel(model_.get());
    verticalScrollBar()->setSingleStep(gridSize().height() / 3);

    // The mutex is a member of the grid, handed over only when there are Kestra entries to guard.
    // It is declared before loader_, so it outlives the loader that uses it.
    loader_ =
        std::make_unique<CTileLoader>(CTileMaker(lum, kes, kes != nullptr ? &kestraLock_ : nullptr),
                                      CTileLoader::defaultWorkerCount(), this, [this] { takeFinished(); });
    requestTimer_ = new QTimer(this);
    requestTimer_->setSingleShot(true);
    // A zero interval fires once the event loop gets round to it, so a run of scroll and resize
    // events ends in one request.
    requestTimer_->setInterval(0);
    connect(requestTimer_, &QTimer::timeout, this, [this] { requestVisible(); });
    rescanTimer_ = new QTimer(this);
    rescanTimer_->setSingleShot(true);
    rescanTimer_->setInterval(RescanDelayMs);
    connect(rescanTimer_, &QTimer::timeout, this, [this] { rescanFolder(); });
    watcher_ = new QFileSystemWatcher(this);
    // Starting a running timer begins its wait again, so the rescan comes 200 ms after the last
    // change of a burst, not after the first.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { rescanTimer_->start(); });
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (chosen && index.isValid())
            chosen(index.row());
    });
}

CThumbnailGrid::~CThumbnailGrid()
{
    // The workers go before the model their results are for.
    loader_.reset();
}

QPixmap CThumbnailGrid::placeholder(bool broken) const
{
    QImage pixmap(128, 96, QImage::Format_ARGB32_Premultiplied);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor frame = palette().color(QPalette::Mid);
    painter.setPen(QPen(frame, 1));
    painter.setBrush(palette().color(broken ? QPalette::Window : QPalette::AlternateBase));
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so without
    // the adjustment its right and bottom sides would fall outside the image.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    if (broken) {
        // A torn picture: a jagged break across the frame.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(190, 40, 40), 3));
        const QPointF tear[] = {{54, 12}, {70, 34}, {56, 50}, {74, 66}, {60, 84}};
        painter.drawPolyline(tear, 5);
    }
    painter.end();
    return onSquare(pixmap, 128, 1.0);
}

void CThumbnailGrid::open(const QString& folder, const std::vector<GridEntry>& entries, int currentNode,
                          std::function<bool(const QString& name)> accepts)
{
    folder_ = folder;
    accepts_ = std::move(accepts);
    std::vector<CThumbnailModel::Tile> tiles;
    tiles.reserve(entries.size());
    QStringList paths;
    paths.reserve(static_cast<qsizetype>(entries.size()));
    for (const GridEntry& entry : entries) {
        CThumbnailModel::Tile tile;
        // The slash is dropped from the name because rescanFolder compares names with QDir's bare
        // ones; the path below still needs it as its separator, so folder comes without a trailing
        // slash.
        tile.name = entry.name.startsWith(u'/') ? entry.name.mid(1) : entry.name;
        tile.path = folder + entry.name;
        tile.nodeIndex = entry.nodeIndex;
        paths.append(tile.path);
        tiles.push_back(std::move(tile));
    }
    model_->reset(std::move(tiles));
    loader_->setFiles(paths, size_);
    // Qt prints a warning when asked to remove an empty list of paths.
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    watcher_->addPath(folder);
    open_ = true;
    // An unknown node falls back to the first tile, and in an empty folder selectRow ignores row
    // 0. Selecting also runs the selected callback, so it can be called before open returns.
    const int row = model_->rowOfNode(currentNode);
    selectRow(row >= 0 ? row : 0);
    requestVisible();
}

void CThumbnailGrid::close()
{
    // Cleared first, so that a late scroll, resize or folder signal can no longer lead to a
    // request or a rescan.
    open_ = false;
    requestTimer_->stop();
    rescanTimer_->stop();
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    loader_->pause();
}

// Runs for selections made by code as well as by the user, so a handler of selected that calls
// selectRow with another row is entered again.
void CThumbnailGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    if (selected && current.isValid())
        selected(current.row());
}

int CThumbnailGrid::selectedRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void CThumbnailGrid::selectRow(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    const QModelIndex index = model_->index(row);
    setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
}

std::pair<int, int> CThumbnailGrid::visibleRows() const
{
    const int count = model_->rowCount();
    if (count == 0)
        return {0, -1};
    const QSize cell = gridSize();
    const int columns = std::max(1, viewport()->width() / std::max(1, cell.width()));
    const int top = verticalScrollBar()->value();
    const int firstLine = top / std::max(1, cell.height());
    const int lastLine = (top + viewport()->height()) / std::max(1, cell.height());
    const int first = std::min(count - 1, firstLine * columns);
    const int last = std::min(count - 1, (lastLine + 1) * columns - 1);
    return {first, last};
}

void CThumbnailGrid::requestVisible()
{
    if (!open_)
        return;
    const auto [first, last] = visibleRows();
    if (last < first)
        return;
    const int screen = last - first + 1;
    const int count = model_->rowCount();
    QList<int> rows;
    // Rows beyond either end are dropped here, so the loops below need no clamping. Broken and
    // gone tiles are not pending and so are not asked for again.
    auto add = [&](int row) {
        if (row >= 0 && row < count && model_->tile(row).picture.isNull() &&
            model_->tile(row).state == CThumbnailModel::TileState::Pending)
            rows.append(row);
    };
    // The order of the list is the order of need, starting with what is in view. For rows 10 to 34
    // a screen is 25 rows: next come 35 to 59, then 9 down to 0, nearest first.
    for (int row = first; row <= last; ++row)
        add(row);
    // Then the screen below (where scrolling usually goes) and the one above.
    for (int row = last + 1; row <= last + screen; ++row)
        add(row);
    for (int row = first - 1; row >= first - screen; --row)
        add(row);
    // The range kept is the range requested, so a tile that loses its picture here is never one
    // that the list should have held.
    model_->keepOnly(first - screen, last + screen);
    loader_->want(rows);
}

void CThumbnailGrid::scheduleRequest()
{
    if (open_)
        requestTimer_->start();
}

void CThumbnailGrid::takeFinished()
{
    // Measured now, not when the tiles were requested, since the view may have scrolled meanwhile.
    const auto [first, last] = visibleRows();
    const int screen = last - first + 1;
    for (FinishedTile& tile : loader_->takeFinished()) {
        if (tile.row < 0 || tile.row >= model_->rowCount())
            continue;
        // Handled before the distance check: a broken mark holds no picture of its own, so it is
        // worth keeping for rows far away too.
        if (tile.result.broken) {
            model_->setBroken(tile.row);
            continue;
        }
        // Tiles the background fill made far from the view went to the cache;
        // holding them too would make memory follow the folder.
        if (tile.result.image.isNull() || tile.row < first - screen || tile.row > last + screen)
            continue;
        model_->setPicture(tile.row, onSquare(tile.result.image, iconSize().width(), devicePixelRatioF()));
    }
}

void CThumbnailGrid::rescanFolder()
{
    if (!open_)
        return;
    const QDir dir(folder_);
    // Hidden files are listed too; otherwise a tile of a hidden file would be marked as gone.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    const QSet<QString> present(names.cbegin(), names.cend());
    QSet<QString> known;
    for (int row = 0; row < model_->rowCount(); ++row) {
        const CThumbnailModel::Tile& tile = model_->tile(row);
        // Gone tiles count as known as well, so a name does not get a second tile. A renamed file
        // shows as one gone tile and one new tile at the end.
        known.insert(tile.name);
        const bool exists = present.contains(tile.name);
        if (!exists && tile.state != CThumbnailModel::TileState::Gone)
            model_->setGone(row);
    }
    std::vector<CThumbnailModel::Tile> added;
    QStringList paths;
    for (const QString& name : names) {
        if (known.contains(name) || !accepts_ || !accepts_(name))
            continue;
        CThumbnailModel::Tile tile;
        tile.name = name;
        tile.path = folder_ + u'/' + name;
        paths.append(tile.path);
        added.push_back(std::move(tile));
    }
    if (!added.empty()) {
        // Both lists grow at the end and in the same order, so existing row numbers keep their
        // meaning and results still find their tiles.
        loader_->addFiles(paths);
        model_->append(std::move(added));
    }
    requestVisible();
}

bool CThumbnailGrid::event(QEvent* event)
{
    // The frame's keys would step the hidden picture window; in the grid
    // they move the selection.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is masked out because keypad keys carry it; with Ctrl, Shift or Alt
        // held, the key is left to the frame's shortcuts.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && isGridKey(key->key())) {
            event->accept();
            return true;
        }
    }
    return QListView::event(event);
}

void CThumbnailGrid::keyPressEvent(QKeyEvent* event)
{
    // Escape goes no further even when no handler is set. Enter passes to the base class, whose
    // activated signal leads to chosen.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (cancelled)
            cancelled();
        return;
    }
    QListView::keyPressEvent(event);
}

void CThumbnailGrid::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    scheduleRequest();
}

void CThumbnailGrid::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    scheduleRequest();
}

} // namespace pelora::viewer
