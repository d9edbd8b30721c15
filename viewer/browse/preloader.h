// CPreloader: pictures of the open folder decoded ahead of time on a worker
// thread, each already reduced the way the picture window holds it, so that
// stepping to one of them costs only the display copy.
//
// The cache is small on purpose: at most four pictures and a quarter of the
// physical memory, and only the pictures the last want() asked for. A picture
// is handed out only while its file is the one that was decoded (same inode,
// size and modification time): a deleted, moved or rewritten file is decoded
// again by the caller.
//
// Threads: want(), take() and the destructor belong to one thread (the GUI
// thread); the worker only ever touches the handles it is making. A handle
// changes threads only through take(), under the lock, so no handle is used on
// two threads at once.
#pragma once

#include "lumora_picture.h"

#include <QString>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pelora::viewer {

class CPictureSource;

// What decides the reduction a picture is held at: the zoom of the visible
// display, the work area's right and bottom edges and the frame's client
// size; and whether it is turned upright as its Exif orientation says. A
// prepared picture is only good for the geometry it was made for.
struct PreloadGeometry {
    int zoomPercent = 0;
    int workRight = 0, workBottom = 0;
    int clientWidth = 0, clientHeight = 0;
    bool upright = true;
    bool operator==(const PreloadGeometry&) const = default;
};

// The start picture decoded whole (the taker owns image), with the Exif
// orientation it was turned by.
struct StartPicture {
    LumHandle* image = nullptr;
    int orientation = 1;
};

// The library's load flags for pictures shown upright or as stored.
uint32_t loadFlags(bool upright);

// Identity of a file on disk; two stamps are equal only for the same file
// content as far as the file system tells.
struct FileStamp {
    uint64_t device = 0, inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
    // Empty when the file cannot be read (gone, moved, no access).
    static std::optional<FileStamp> of(const QString& path);
};

// A picture as the picture window holds it. The taker owns image.
struct PreparedPicture {
    LumHandle* image = nullptr;
    // The size shown, upright under the Exif orientation applied (1 for
    // none); the reduction was chosen on the stored size.
    int fileWidth = 0, fileHeight = 0, depth = 0;
    int orientation = 1;
    float loadScale = 1.0f;
    int loadedWidth = 0, loadedHeight = 0;
    // trunc(scale x 100) when the picture was reduced, 0 when kept whole.
    int reductionPercent = 0;
    // The file ends early or breaks part way: the picture holds what it
    // reached.
    bool damaged = false;
};

// The copy the picture window holds of a picture larger than its work area:
// one scale for both axes, the target size truncated. window is the window
// the copy reports to (0 for none). image is null when the target is empty or
// the copy fails; full stays the caller's either way.
struct ScaledCopy {
    LumHandle* image = nullptr;
    int width = 0, height = 0;
};
ScaledCopy scaledCopy(const LumoraEntries& lum, uint64_t window, LumHandle* full, int w, int h, int depth,
                      float scale);

// A picture loaded the way the picture window holds it, through the
// library's reduced load: a colour JPEG is reduced while it decodes, so the
// full-size picture is never held. decoded tells whether the file could be
// read at all; a picture whose reduced copy cannot be made comes with a null
// image and decoded set.
struct LoadOutcome {
    PreparedPicture picture;
    bool decoded = false;
};
// Reduced by the factor the picture window's rule gives for geometry, or whole.
LoadOutcome loadForGeometry(const LumoraEntries& lum, const QString& path, const PreloadGeometry& geometry);
// Reduced by a factor already chosen (a zoom that needs another reduction).
LoadOutcome loadAtScale(const LumoraEntries& lum, const QString& path, float scale, bool upright);

// Decodes path and reduces it for geometry exactly as the picture window's
// own load does; empty when the file cannot be decoded or reduced.
std::optional<PreparedPicture> preparePicture(const LumoraEntries& lum, const QString& path,
                                              const PreloadGeometry& geometry);

// The picture the program was started on, decoded on a thread of its own
// while the rest of the program starts, before the picture window that
// reduces it (and with it the decode-ahead worker) exists. The reduction
// depends on that window's size: given the geometry the window is expected to
// ask for (the one it had when the program last ended), the picture is
// reduced for it while it decodes, as the window's own load does, and the
// full-size picture is never held; without one it is decoded whole. The
// window takes it once, in place of its own decode; the same file-stamp rule
// as the cache's applies.
class CStartDecode {
public:
    CStartDecode(const LumoraEntries& lum, const QString& path,
                 std::optional<PreloadGeometry> expected = std::nullopt);
    // Waits for the decode and frees a picture nobody took.
    ~CStartDecode();
    CStartDecode(const CStartDecode&) = delete;
    CStartDecode& operator=(const CStartDecode&) = delete;

    // The whole decoded picture of path (the caller owns it), turned upright,
    // waiting for the decode when it still runs. Null when path is another
    // file, the picture is wanted as stored (upright false), the decode was a
    // reduced one or failed, it was taken already, or the file changed since.
    StartPicture take(const QString& path, bool upright = true);
    // The picture of path reduced for geometry (the caller owns its image),
    // waiting likewise. Empty when path is another file, the picture was
    // decoded whole or for another geometry, the decode failed, it was taken
    // already, or the file changed since.
    std::optional<PreparedPicture> takePrepared(const QString& path, const PreloadGeometry& geometry);

private:
    // Waits for the decode; false when path is not this decode's file or the
    // file changed since (what was decoded is freed then).
    bool finish(const QString& path);
    // The decode on the thread when no geometry is expected.
    void decodeWhole();

    const LumoraEntries& lum_;
    const QString path_;
    const std::optional<PreloadGeometry> expected_;
    std::optional<FileStamp> stamp_;
    LumoraPicture image_;
    int orientation_ = 1;
    PreparedPicture prepared_;
    std::thread thread_;
};

class CPreloader {
public:
    enum class Threading {
        Worker, // a thread of its own does the work
        Manual, // the owner calls runOne(): tests step the work themselves
    };
    static constexpr int MaxPictures = 4;

    // source makes each picture (its file step, on the worker); it must
    // outlive the preloader.
    CPreloader(const LumoraEntries& lum, const CPictureSource& source,
               Threading threading = Threading::Worker, size_t byteBudget = defaultByteBudget(),
               int maxPictures = MaxPictures);
    ~CPreloader();
    CPreloader(const CPreloader&) = delete;
    CPreloader& operator=(const CPreloader&) = delete;

    // A quarter of the physical memory.
    static size_t defaultByteBudget();

    // The pictures wanted next, best first (at most maxPictures are kept).
    // Queued work for any other picture or geometry is dropped, and held
    // pictures no longer wanted are freed; a decode already running finishes
    // and is kept only if still wanted.
    void want(const std::vector<QString>& paths, const PreloadGeometry& geometry);

    // The prepared picture of path for geometry, removed from the cache; when
    // it is being decoded right now, waits for that decode (it is further
    // along than a fresh one). Empty when it is not held, was made for another
    // geometry, or its file changed since; the caller then loads it itself.
    std::optional<PreparedPicture> take(const QString& path, const PreloadGeometry& geometry);

    // Manual threading: prepares the best wanted picture not yet held on the
    // calling thread; false when there is nothing left to do.
    bool runOne();
    // Blocks until nothing is queued or being decoded (explicit hand-over
    // point for tests and for shutting a folder).
    void waitIdle();

    // What the cache holds now (finished pictures only).
    int heldCount() const;
    size_t heldBytes() const;
    bool holds(const QString& path) const;

private:
    struct Job {
        QString path;
        PreloadGeometry geometry;
    };
    struct Held {
        QString path;
        PreloadGeometry geometry;
        FileStamp stamp;
        PreparedPicture picture;
        size_t bytes = 0;
    };

    void workerLoop();
    // Runs job unlocked and files the result; lock is held on entry and exit.
    void runJob(std::unique_lock<std::mutex>& lock, const Job& job);
    bool wanted(const QString& path, const PreloadGeometry& geometry) const;
    void dropUnwanted(std::vector<LumoraPicture>& garbage);
    void destroyAll(std::vector<LumoraPicture>& handles);

    const LumoraEntries& lum_;
    const CPictureSource& source_;
    const Threading threading_;
    const size_t byteBudget_;
    const int maxPictures_;

    mutable std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable jobFinished_;
    std::vector<QString> wanted_;
    PreloadGeometry geometry_;
    std::deque<Job> queue_;
    std::vector<Job> running_;
    std::vector<Held> held_;
    bool stopping_ = false;
    std::thread worker_;
};

// Bytes a picture of the given size and depth holds (rows padded to four
// bytes, as bitmaps are).
size_t pictureBytes(int width, int height, int depth);

} // namespace pelora::viewer
