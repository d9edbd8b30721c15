// The thumbnail grid on a folder of 2,000 camera photos (copies of real
// camera files under other names, each 2 to 12 megapixels with the 160 x 120
// Exif thumbnail cameras write), offscreen with the real libraries, the grid
// at 1280 x 800:
// - VisibleCold: from the grid command until every tile in view holds its
//   picture, the thumbnail cache empty;
// - WholeCold: until every tile of the folder is made and in the cache;
// - WholeFromCache: the same with the cache filled by an earlier visit;
// - ScrollFrame: one step of the scroll bar and the repaint while the
//   workers are busy on a cold folder (the paint uses what the grid holds);
// - WholeColdNoExif: 100 camera photos without an Exif thumbnail (reduced
//   decodes), per folder.
// Run under taskset -c 0,1 for the two-core figures.
#include "command_ids.h"
#include "main_frame.h"
#include "pelora_app.h"
#include "thumbnail_grid.h"
#include "tile_loader.h"
#include "work_area.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace pelora::viewer {

struct Session;
std::unique_ptr<Session>& sessionSlot();

namespace {

using Clock = std::chrono::steady_clock;

// makeFolder deals these out in turn: for 2000 pictures the first two are copied 334 times each
// and the other four 333 times.
const char* const CameraFiles[] = {"hdr/iphone_hdr_NO.jpg",   "hdr/iphone_hdr_YES.jpg",
                                   "tests/42_IndexError.jpg", "hdr/canon_hdr_NO.jpg",
                                   "tests/35-empty.jpg",      "tests/28-hex_value.jpg"};

} // namespace

// Keeps one QApplication for the whole run and at most one viewer at a time inside it; open
// replaces the viewer. The scratch folder is the first member, so it is removed last, after the
// viewer that works in it is gone.
struct Session {
    Session()
    {
        // These must be set before QApplication is constructed, since it picks its platform plugin
        // then. The cache path lies in the scratch folder, so clearCache deletes nothing outside
        // it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("TESSEL_REGISTRY_DIR", scratch.path().toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", scratch.path().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (scratch.path() + "/cache").toLocal8Bit());
        // QApplication keeps references to argc and argv, so they have to outlive it; hence the
        // statics.
        static int argc = 1;
        static char name[] = "viewer_thumbnail_bench";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
        setWorkAreaOverride(WorkArea{1920, 1040});
        makeFolder(scratch.path() + "/cameras", 2000, std::size(CameraFiles), "IMG_%1.JPG");
        makeFolder(scratch.path() + "/plain", 100, 1, "DSC_%1.JPG", "mobile/jolla.jpg");
    }

    // Copies count pictures into folder, numbered with four digits: i = 7 with IMG_%1.JPG gives
    // IMG_0007.JPG. When only is given, it is the source of each copy and kinds is not used. A
    // failed copy ends the program, so no figure comes from a folder with fewer pictures.
    static void makeFolder(const QString& folder, int count, size_t kinds, const char* pattern,
                           const char* only = nullptr)
    {
        QDir().mkpath(folder);
        for (int i = 0; i < count; ++i) {
            const QString source =
                QStringLiteral(PELORA_SHARED_DIR "/data/exif-samples/jpg/") +
                QString::fromLatin1(only != nullptr ? only : CameraFiles[size_t(i) % kinds]);
            if (!QFile::copy(source, folder + u'/' + QString::fromLatin1(pattern).arg(i, 4, 10, QChar(u'0'))))
                std::abort();
        }
    }

    // Member destruction alone would take app before application, but would not call ExitInstance,
    // which has to run while both still exist. app is null if open was never called.
    ~Session()
    {
        if (app)
            app->ExitInstance();
        app.reset();
        application.reset();
    }

    // Starts a fresh viewer on folder, shutting down the earlier one first. Frame and grid
    // pointers taken before the call must not be used after it.
    void open(const QString& folder)
    {
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        AppOptions options;
        options.libraryFolder = PELORA_BIN_DIR;
        options.programPath = std::string(PELORA_BIN_DIR) + "/pelora";
        options.language = QStringLiteral("ENU");
        options.instanceFolder = scratch.path();
        options.arguments = {folder};
        app = std::make_unique<CPeloraApp>(options);
        if (!app->InitInstance())
            std::abort();
        frame = app->mainFrame();
        frame->resize(1280, 860);
        frame->show();
        // Handles the events posted by the resize and show here, so they do not fall into the
        // first timed pass.
        QCoreApplication::processEvents();
    }

    // The cold benchmarks call this before showGrid, so that the loader finds no stored thumbnails
    // when the grid opens.
    void clearCache() { QDir(scratch.path() + "/cache").removeRecursively(); }

    // Shows the grid and returns it with its first tiles asked for.
    CThumbnailGrid* showGrid()
    {
        frame->updateCommandStates();
        if (!frame->runCommand(command::ThumbnailGrid))
            std::abort();
        return frame->thumbnailGrid();
    }

    // Runs the same command as showGrid, which works as a toggle, so the two calls must alternate.
    void hideGrid() { frame->runCommand(command::ThumbnailGrid); }

    // Both ends of the row range are included. A tile in any state but Pending counts as done, so
    // a picture that ends in some other state cannot keep the waiting loops going.
    static bool visibleDone(CThumbnailGrid* grid)
    {
        const auto [first, last] = grid->visibleRows();
        for (int row = first; row <= last; ++row)
            if (grid->tiles().tile(row).state == CThumbnailModel::TileState::Pending)
                return false;
        return true;
    }

    QTemporaryDir scratch;
    std::unique_ptr<QApplication> application;
    std::unique_ptr<CPeloraApp> app;
    // Null until open has run, so showGrid and hideGrid need open first.
    CMainFrame* frame = nullptr;
};

std::unique_ptr<Session>& sessionSlot()
{
    // Holds a pointer rather than a Session, so that main can destroy the session at a moment of
    // its choosing.
    static std::unique_ptr<Session> s;
    return s;
}

namespace {

Session& session()
{
    // Built on first use: a run whose filter selects no benchmark copies no pictures and starts no
    // viewer.
    if (!sessionSlot())
        sessionSlot() = std::make_unique<Session>();
    return *sessionSlot();
}

void VisibleCold(benchmark::State& state)
{
    Session& s = session();
    s.open(s.scratch.path() + "/cameras");
    int tiles = 0;
    for (auto _ : state) {
        s.clearCache();
        const auto start = Clock::now();
        CThumbnailGrid* grid = s.showGrid();
        // The tiles are checked on the thread that also handles the window's events, so events
        // must run between checks. Each turn allows them about 5 ms, which limits how finely the
        // end is seen.
        while (!Session::visibleDone(grid))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // Only the time given here is reported, so clearing the cache, counting tiles and hiding
        // the grid stay out of the figure.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        const auto [first, last] = grid->visibleRows();
        tiles = last - first + 1;
        s.hideGrid();
    }
    state.counters["tiles_in_view"] = tiles;
}

void WholeCold(benchmark::State& state)
{
    Session& s = session();
    s.open(s.scratch.path() + "/cameras");
    for (auto _ : state) {
        s.clearCache();
        const auto start = Clock::now();
        CThumbnailGrid* grid = s.showGrid();
        grid->loader().waitIdle();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // Runs after the clock has stopped but before the count is read, so results posted to this
        // thread are counted without being timed.
        QCoreApplication::processEvents();
        state.counters["pictures_held"] = grid->tiles().picturesHeld();
        s.hideGrid();
    }
    // QDir also counts the . and .. entries, so 2000 thumbnails give 2002 before the subtraction.
    // The cache is cleared in each iteration, so this is what the last one wrote.
    state.counters["cache_files"] = double(QDir(s.scratch.path() + "/cache/thumbnails/normal").count() - 2);
}

void WholeFromCache(benchmark::State& state)
{
    Session& s = session();
    s.open(s.scratch.path() + "/cameras");
    // An untimed visit fills the cache, and the loop below never clears it.
    s.showGrid()->loader().waitIdle();
    s.hideGrid();
    for (auto _ : state) {
        const auto start = Clock::now();
        CThumbnailGrid* grid = s.showGrid();
        while (!Session::visibleDone(grid))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double visible = std::chrono::duration<double>(Clock::now() - start).count();
        grid->loader().waitIdle();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // Part of the total, measured from the same start. Each iteration overwrites it, so the
        // last one's value is reported, in seconds.
        state.counters["visible_s"] = visible;
        s.hideGrid();
    }
}

void ScrollFrame(benchmark::State& state)
{
    Session& s = session();
    s.open(s.scratch.path() + "/cameras");
    s.clearCache();
    CThumbnailGrid* grid = s.showGrid();
    QScrollBar* bar = grid->verticalScrollBar();
    double worst = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Moves half a page, going back to the top once the step would reach the end. With a page
        // step of 800 and a maximum of 10000, the bar goes from 9200 to 9600 and then to 0.
        bar->setValue(
            bar->value() + bar->pageStep() / 2 >= bar->maximum() ? 0 : bar->value() + bar->pageStep() / 2);
        // repaint paints before it returns, whereas update would only post a request that could be
        // merged with others. The events handled next are timed as part of the frame too.
        grid->viewport()->repaint();
        QCoreApplication::processEvents();
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        worst = std::max(worst, took);
        state.SetIterationTime(took);
    }
    state.counters["worst_ms"] = worst * 1000;
    state.counters["pictures_held"] = grid->tiles().picturesHeld();
    s.hideGrid();
}

void WholeColdNoExif(benchmark::State& state)
{
    Session& s = session();
    s.open(s.scratch.path() + "/plain");
    for (auto _ : state) {
        s.clearCache();
        const auto start = Clock::now();
        s.showGrid()->loader().waitIdle();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        s.hideGrid();
    }
}

// The fixed iteration counts stop the library from choosing its own to fill a minimum time, which
// would repeat these slow passes.
BENCHMARK(VisibleCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WholeCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WholeFromCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ScrollFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(WholeColdNoExif)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
} // namespace pelora::viewer

// The viewer is taken down before the program's exit handlers run, while the
// toolkit is still whole.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows; anything left ends the run before a session is
    // built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    pelora::viewer::sessionSlot().reset();
    benchmark::Shutdown();
    return 0;
}
