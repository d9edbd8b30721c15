// CTileLoader: the grid's worker threads. The tiles the grid shows come
// first, in the order it asks for them; while none is asked for, the workers
// go through the rest of the folder so that its thumbnails are in the cache
// by the time the user scrolls there. A new request replaces the previous
// one: tiles that scrolled out of view before a worker took them are dropped.
// Finished tiles are handed to the GUI thread in batches.
//
// Threads: every public function belongs to the GUI thread; the workers only
// call the tile maker and push results under the lock.
#pragma once

#include "tile_maker.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pelora::viewer {

struct FinishedTile {
    int row = 0;
    TileResult result;
};

class CTileLoader {
public:
    // The most tile requests kept waiting; more than a few screens' worth is
    // never useful, as the view asks again whenever it moves.
    static constexpr size_t RequestLimit = 512;

    // delivered runs on the GUI thread (through receiver's event queue) after
    // tiles were finished.
    CTileLoader(CTileMaker maker, int workers, QObject* receiver, std::function<void()> delivered);
    ~CTileLoader();
    CTileLoader(const CTileLoader&) = delete;
    CTileLoader& operator=(const CTileLoader&) = delete;

    // Starts over on a new list of files; nothing of the old one is delivered.
    void setFiles(const QStringList& absolutePaths, ThumbnailSize size);
    // Adds files at the end of the list.
    void addFiles(const QStringList& absolutePaths);
    // The rows the grid needs now, most urgent first.
    void want(const QList<int>& rows);
    // Whether the workers also fill the cache for the rows not asked for.
    void setBackgroundFill(bool on);
    // Drops every request and waits for the tiles being made; afterwards no
    // worker touches the libraries until the next request.
    void pause();
    // Takes the tiles finished so far.
    std::vector<FinishedTile> takeFinished();

    // Tests: waits until the workers have nothing left to do.
    void waitIdle();
    static int defaultWorkerCount();

private:
    void run();
    bool nextJob(int& row, QString& path, ThumbnailSize& size, uint64_t& generation, bool& asked);

    CTileMaker maker_;
    QPointer<QObject> receiver_;
    std::function<void()> delivered_;

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    QStringList paths_;
    std::vector<uint8_t> filled_; // 1 once a worker took the row
    std::deque<int> wanted_;
    size_t fillCursor_ = 0;
    bool fill_ = true;
    bool paused_ = false;
    bool stopping_ = false;
    int busy_ = 0;
    uint64_t generation_ = 0;
    ThumbnailSize size_ = ThumbnailSize::Normal;
    std::vector<FinishedTile> finished_;
    bool deliveryPosted_ = false;
    std::vector<std::thread> workers_;
};

} // namespace pelora::viewer
