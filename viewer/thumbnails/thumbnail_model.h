// CThumbnailModel: the tiles of the folder in the grid, in the image list's
// order, each with its state and, while it is on screen or near it, its
// picture. Only those pictures are kept (plus a small number of the last
// ones seen), so memory follows the window, not the folder.
#pragma once

#include <QAbstractListModel>
#include <QPixmap>
#include <QString>

#include <vector>

namespace pelora::viewer {

class CThumbnailModel : public QAbstractListModel {
public:
    enum class TileState { Pending, Ready, Broken, Gone };
    struct Tile {
        QString name;       // file name, without the folder
        QString path;       // absolute path
        int nodeIndex = -1; // the image list's index; -1 for a file found later
        TileState state = TileState::Pending;
        QPixmap picture;
        quint64 lastSeen = 0;
    };
    // Pictures kept beyond those in view.
    static constexpr int SpareTiles = 200;
    enum Role { StateRole = Qt::UserRole + 1, PathRole };

    explicit CThumbnailModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void reset(std::vector<Tile> tiles);
    void append(std::vector<Tile> tiles);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const Tile& tile(int row) const { return tiles_[static_cast<size_t>(row)]; }
    const std::vector<Tile>& tiles() const { return tiles_; }
    int rowOfPath(const QString& path) const;
    int rowOfNode(int nodeIndex) const;

    void setPicture(int row, const QPixmap& picture);
    void setBroken(int row);
    void setGone(int row);
    // Rows in [first, last] are in view: their pictures stay, and only the
    // SpareTiles most recently seen others are kept.
    void keepOnly(int first, int last);
    int picturesHeld() const;

    void setPlaceholders(const QPixmap& pending, const QPixmap& broken)
    {
        pending_ = pending;
        broken_ = broken;
    }

private:
    std::vector<Tile> tiles_;
    QPixmap pending_, broken_;
    quint64 clock_ = 0;
};

} // namespace pelora::viewer
