// CThumbnailGrid: the open folder at a glance, one tile per picture in the
// image list's order. Tiles come from the worker threads of CTileLoader; the
// view only ever paints what it holds, so scrolling never waits on a decode.
// The folder is watched while the grid shows: a file that disappears keeps
// its tile, marked as gone; a new picture file gets a tile at the end.
#pragma once

#include "kestra_binder.h"
#include "lumora_binder.h"
#include "thumbnail_cache.h"
#include "thumbnail_model.h"

#include <QListView>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace pelora::viewer {

class CTileLoader;

struct GridEntry {
    QString name; // as the image list holds it, "/name.jpg"
    int nodeIndex = 0;
};

class CThumbnailGrid : public QListView {
public:
    // kes may be null (no embedded thumbnails are read then).
    CThumbnailGrid(const LumoraEntries& lum, const KestraEntries* kes, QWidget* parent = nullptr);
    ~CThumbnailGrid() override;

    // Shows the folder's entries with the tile of currentNode selected.
    // accepts tells whether a file name found later is a picture.
    void open(const QString& folder, const std::vector<GridEntry>& entries, int currentNode,
              std::function<bool(const QString& name)> accepts);
    // Stops the workers (waiting for the tiles being made) and the watching.
    void close();
    bool isOpen() const { return open_; }

    CThumbnailModel& tiles() { return *model_; }
    CTileLoader& loader() { return *loader_; }
    int selectedRow() const;
    void selectRow(int row);
    QString folder() const { return folder_; }
    ThumbnailSize tileSize() const { return size_; }

    // Enter or a double click on a tile; Esc.
    std::function<void(int row)> chosen;
    std::function<void()> cancelled;
    // The selected tile changed (by key, click or a rescan): its row.
    std::function<void(int row)> selected;

    // Compares the folder with the tiles (the watcher runs it after a change).
    void rescanFolder();
    // Asks the workers for the tiles in view and the screens around them.
    void requestVisible();
    // The rows in view now.
    std::pair<int, int> visibleRows() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void scheduleRequest();
    void takeFinished();
    QPixmap placeholder(bool broken) const;

    std::mutex kestraLock_;
    std::unique_ptr<CThumbnailModel> model_;
    std::unique_ptr<CTileLoader> loader_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* requestTimer_ = nullptr;
    QTimer* rescanTimer_ = nullptr;
    QString folder_;
    std::function<bool(const QString&)> accepts_;
    ThumbnailSize size_ = ThumbnailSize::Normal;
    bool open_ = false;
};

} // namespace pelora::viewer
