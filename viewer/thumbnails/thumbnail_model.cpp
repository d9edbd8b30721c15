/*
 * Holds the grid's tiles as a flat list and decides which picture each one shows. A tile waits as
 * Pending, becomes Ready with its picture or Broken without one, and falls back to Pending when
 * keepOnly takes its picture away; Gone lasts until the next reset. The counter clock_ stamps
 * pictures as they arrive or are kept in range, which gives keepOnly its order of age. Rows are
 * only appended between resets, so a row number held elsewhere stays valid until then.
 */
#include "thumbnail_model.h"

#include <algorithm>

namespace pelora::viewer {

void CThumbnailModel::reset(std::vector<Tile> tiles)
{
    beginResetModel();
    tiles_ = std::move(tiles);
    endResetModel();
}

void CThumbnailModel::append(std::vector<Tile> tiles)
{
    if (tiles.empty())
        return;
    const int first = static_cast<int>(tiles_.size());
    // Qt takes the last row inclusively: adding 3 tiles to 10 announces rows 10 to 12. An empty
    // list would announce a last row before the first, hence the early return.
    beginInsertRows({}, first, first + static_cast<int>(tiles.size()) - 1);
    for (Tile& t : tiles)
        tiles_.push_back(std::move(t));
    endInsertRows();
}

int CThumbnailModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(tiles_.size());
}

QVariant CThumbnailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Tile& t = tiles_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return t.name;
    case Qt::ToolTipRole:
        return t.path;
    case Qt::DecorationRole:
        // Gone tiles share the broken placeholder; a view that must tell them apart reads
        // StateRole.
        if (t.state == TileState::Broken || t.state == TileState::Gone)
            return broken_;
        return t.picture.isNull() ? pending_ : t.picture;
    case StateRole:
        return static_cast<int>(t.state);
    case PathRole:
        return t.path;
    default:
        return {};
    }
}

int CThumbnailModel::rowOfPath(const QString& path) const
{
    for (size_t i = 0; i < tiles_.size(); ++i)
        if (tiles_[i].path == path)
            return static_cast<int>(i);
    return -1;
}

int CThumbnailModel::rowOfNode(int nodeIndex) const
{
    for (size_t i = 0; i < tiles_.size(); ++i)
        if (tiles_[i].nodeIndex == nodeIndex)
            return static_cast<int>(i);
    return -1;
}

void CThumbnailModel::setPicture(int row, const QPixmap& picture)
{
    if (row < 0 || row >= rowCount())
        return;
    Tile& t = tiles_[static_cast<size_t>(row)];
    // A tile may still be in the making when its file disappears; its late result must not bring
    // the tile back.
    if (t.state == TileState::Gone)
        return;
    t.picture = picture;
    t.state = TileState::Ready;
    t.lastSeen = ++clock_;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {Qt::DecorationRole, StateRole});
}

void CThumbnailModel::setBroken(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    Tile& t = tiles_[static_cast<size_t>(row)];
    if (t.state == TileState::Gone)
        return;
    t.state = TileState::Broken;
    t.picture = QPixmap();
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {Qt::DecorationRole, StateRole});
}

void CThumbnailModel::setGone(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    Tile& t = tiles_[static_cast<size_t>(row)];
    t.state = TileState::Gone;
    t.picture = QPixmap();
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {Qt::DecorationRole, StateRole});
}

// Drops the pictures seen longest ago once more than SpareTiles are held outside the range. If
// SpareTiles were 100, 130 such pictures would lose the 30 with the lowest stamps. The range may
// reach past either end of the list, as it is only compared with rows.
void CThumbnailModel::keepOnly(int first, int last)
{
    std::vector<std::pair<quint64, size_t>> others;
    for (size_t i = 0; i < tiles_.size(); ++i) {
        Tile& t = tiles_[i];
        if (t.picture.isNull())
            continue;
        const int row = static_cast<int>(i);
        if (row >= first && row <= last)
            t.lastSeen = ++clock_;
        else
            others.push_back({t.lastSeen, i});
    }
    if (others.size() <= static_cast<size_t>(SpareTiles))
        return;
    std::sort(others.begin(), others.end());
    const size_t drop = others.size() - static_cast<size_t>(SpareTiles);
    for (size_t k = 0; k < drop; ++k) {
        Tile& t = tiles_[others[k].second];
        t.picture = QPixmap();
        // Back to Pending, or requestVisible would pass over the tile and it would keep showing
        // the placeholder.
        if (t.state == TileState::Ready)
            t.state = TileState::Pending;
    }
}

int CThumbnailModel::picturesHeld() const
{
    // Counts the tiles' own pictures; the two shared placeholders are not included.
    return static_cast<int>(
        std::count_if(tiles_.begin(), tiles_.end(), [](const Tile& t) { return !t.picture.isNull(); }));
}

} // namespace pelora::viewer
