// The picture display as the next-picture command runs it, offscreen with
// the real libraries: the whole step, each of its stages, the decode alone
// for comparison, and a repaint of a scrolled, zoomed picture.
//
// The step is timed cold: before each one the decode-ahead worker is let
// finish and its cache emptied, so the picture is decoded by the step itself
// and no neighbour is being decoded on the second core when it starts (the
// neighbours the step asks for do decode beside its paint, as they would for
// a user). ShowNextWarm is the other case, clearly apart: the picture was
// prepared ahead while its neighbour showed, as when a user steps through a
// folder at reading pace.
#include "child_frame.h"
#include "image_view.h"
#include "lumora_binder.h"
#include "main_frame.h"
#include "pelora_app.h"
#include "picture_window.h"
#include "property.h"
#include "side_panel.h"
#include "work_area.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace pelora::viewer {
namespace {

// One viewer for the whole run, on a folder with the 24 MP sample, a 2 MP
// JPEG made from it (no metadata, just over the work area, so it is
// reduced), a 12 MP camera photo and a 2 MP camera photo with its full
// metadata (under the work area, so it is held whole).
struct Viewer {
    Viewer()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("TESSEL_REGISTRY_DIR", scratch.path().toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", scratch.path().toLocal8Bit());
        static int argc = 1;
        static char name[] = "viewer_display_bench";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
        setWorkAreaOverride(WorkArea{1920, 1040});
        folder = scratch.path() + "/pictures";
        QDir().mkpath(folder);
        // The 24 MP sample is made by the first run of the program; without it a
        // plain 24 MP picture stands in.
        if (!QFile::copy(QStringLiteral(PELORA_SOURCE_DIR "/samples/pictures/large-6000x4000.jpg"),
                         folder + "/large.jpg")) {
            QImage large(6000, 4000, QImage::Format_RGB888);
            large.fill(QColor(80, 140, 200));
            large.save(folder + "/large.jpg", "JPEG", 90);
        }
        QImage(folder + "/large.jpg")
            .scaled(1732, 1155, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .save(folder + "/two-mp.jpg", "JPEG", 90);
        // A real camera photo: the decode of a busy picture dominates the step.
        QFile::copy(QStringLiteral(PELORA_SHARED_DIR "/data/exif-samples/jpg/tests/42_IndexError.jpg"),
                    folder + "/camera-12mp.jpg");
        QFile::copy(QStringLiteral(PELORA_SHARED_DIR "/data/exif-samples/jpg/tests/22-canon_tags.jpg"),
                    folder + "/camera-2mp.jpg");
        // A camera photo stored on its side (Exif orientation 6): shown
        // upright, and (the last entry of Pictures) as stored.
        QFile::copy(QStringLiteral(PELORA_SHARED_DIR "/data/exif-samples/jpg/hdr/canon_hdr_YES.jpg"),
                    folder + "/camera-turned.jpg");
        // The 12-megapixel photo with its orientation entry saying 6: larger
        // than the work area, so it is the reduced copy that is turned.
        QFile source(folder + "/camera-12mp.jpg");
        if (source.open(QIODevice::ReadOnly)) {
            QByteArray bytes = source.readAll();
            const QByteArray upright("\x12\x01\x03\x00\x01\x00\x00\x00\x01\x00", 10);
            const qsizetype at = bytes.indexOf(upright);
            if (at >= 0) {
                bytes[at + 8] = 6;
                QFile turned(folder + "/camera-12mp-turned.jpg");
                if (turned.open(QIODevice::WriteOnly))
                    turned.write(bytes);
            }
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
        frame = testing::openPictureWindow(*app, 1280, 760, 0);
    }
    ImageNode* node(const QString& name) { return testing::findPicture(*app, name); }
    // Nothing prepared ahead and nothing decoding: the next step starts cold.
    void settle()
    {
        CPreloader& ahead = frame->decodeAhead().preloader();
        ahead.waitIdle();
        ahead.want({}, {});
    }
    // Paints the window once, as the screen would after the step: the
    // pending update request paints what the step changed into the window's
    // backing store (the picture itself was painted during the step).
    void paint() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

    QTemporaryDir scratch;
    QString folder;
    std::unique_ptr<QApplication> application;
    std::unique_ptr<CPeloraApp> app;
    std::unique_ptr<CChildFrame> frame;
};

Viewer& viewer()
{
    static Viewer v;
    return v;
}

const char* const Pictures[] = {
    "large.jpg",         "two-mp.jpg",        "camera-12mp.jpg",        "camera-2mp.jpg",
    "camera-turned.jpg", "camera-turned.jpg", "camera-12mp-turned.jpg", "camera-12mp-turned.jpg"};
// Entries 5 and 7 are shown as stored: the orientation setting is off for them.
bool asStored(int64_t picture)
{
    return picture == 5 || picture == 7;
}
void showUpright(int64_t picture)
{
    viewer().app->property()->settings().view.ExifOrientation = asStored(picture) ? 0 : 1;
}

// The camera photos come from the shared test data, which a checkout may lack.
bool present(benchmark::State& state)
{
    if (QFile::exists(viewer().folder + "/" + Pictures[state.range(0)]))
        return true;
    state.SkipWithError("picture missing");
    return false;
}

// The decode alone: TurboJPEG into a 24-bit buffer, the file already read.
class TurboDecode {
public:
    explicit TurboDecode(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        jpeg_ = file.readAll();
        tjDecompressHeader3(decoder_, bytes(), size(), &width_, &height_, &subsampling_, &colourspace_);
        pixels_.resize(size_t(width_) * size_t(height_) * 3);
    }
    ~TurboDecode() { tjDestroy(decoder_); }
    TurboDecode(const TurboDecode&) = delete;
    TurboDecode& operator=(const TurboDecode&) = delete;
    void run() { tjDecompress2(decoder_, bytes(), size(), pixels_.data(), width_, 0, height_, TJPF_BGR, 0); }

private:
    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(jpeg_.constData()); }
    unsigned long size() const { return static_cast<unsigned long>(jpeg_.size()); }
    QByteArray jpeg_;
    tjhandle decoder_ = tjInitDecompress();
    int width_ = 0, height_ = 0, subsampling_ = 0, colourspace_ = 0;
    std::vector<unsigned char> pixels_;
};

void DecodeAlone(benchmark::State& state)
{
    if (!present(state))
        return;
    TurboDecode decode(viewer().folder + "/" + Pictures[state.range(0)]);
    for (auto _ : state)
        decode.run();
    state.SetLabel(Pictures[state.range(0)]);
}
BENCHMARK(DecodeAlone)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole step of the next-picture command, cold: show the node, paint once.
void ShowNext(benchmark::State& state)
{
    if (!present(state))
        return;
    Viewer& v = viewer();
    ImageNode* node = v.node(Pictures[state.range(0)]);
    for (auto _ : state) {
        state.PauseTiming();
        v.settle();
        state.ResumeTiming();
        v.frame->ShowPicture(v.app->mainFrame()->images(), node, false);
        v.paint();
    }
    state.SetLabel(Pictures[state.range(0)]);
}
BENCHMARK(ShowNext)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cold step against the decode alone, each iteration timing one of each
// back to back: on a shared or throttled machine the speed drifts from run to
// run (and from process to process), and a ratio of figures taken apart
// carries that drift. The time reported is the step's; step_per_decode is
// the ratio of the two sums.
void ShowNextPerDecode(benchmark::State& state)
{
    if (!present(state))
        return;
    using Clock = std::chrono::steady_clock;
    Viewer& v = viewer();
    ImageNode* node = v.node(Pictures[state.range(0)]);
    TurboDecode decode(v.folder + "/" + Pictures[state.range(0)]);
    showUpright(state.range(0));
    double decodeSeconds = 0, stepSeconds = 0;
    auto seconds = [](auto&& run) {
        const auto start = Clock::now();
        run();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    auto step = [&] {
        v.frame->ShowPicture(v.app->mainFrame()->images(), node, false);
        v.paint();
    };
    bool decodeFirst = true;
    for (auto _ : state) {
        // The two take turns going first, so that neither is timed only
        // after the other has warmed the caches and the clock for it; a
        // decode after the step waits for the neighbours the step asked for.
        v.settle();
        double decodeTime = 0, stepTime = 0;
        if (decodeFirst) {
            decodeTime = seconds([&] { decode.run(); });
            stepTime = seconds(step);
        } else {
            stepTime = seconds(step);
            v.settle();
            decodeTime = seconds([&] { decode.run(); });
        }
        decodeSeconds += decodeTime;
        stepSeconds += stepTime;
        state.SetIterationTime(stepTime);
        decodeFirst = !decodeFirst;
    }
    state.counters["decode_ms"] = 1000.0 * decodeSeconds / static_cast<double>(state.iterations());
    state.counters["step_per_decode"] = decodeSeconds > 0 ? stepSeconds / decodeSeconds : 0.0;
    state.SetLabel(std::string(Pictures[state.range(0)]) + (asStored(state.range(0)) ? " as stored" : ""));
    showUpright(0);
}
BENCHMARK(ShowNextPerDecode)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Arg(6)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Warm: the step to a picture the decode-ahead cache prepared while the
// picture before it showed. Only the step to the picture is timed.
void ShowNextWarm(benchmark::State& state)
{
    if (!present(state))
        return;
    Viewer& v = viewer();
    ImageNode* node = v.node(Pictures[state.range(0)]);
    ImageNode* before = node->Prev != nullptr ? node->Prev : node->Next;
    for (auto _ : state) {
        state.PauseTiming();
        v.settle();
        v.frame->ShowPicture(v.app->mainFrame()->images(), before, false);
        v.paint();
        v.frame->decodeAhead().preloader().waitIdle();
        state.ResumeTiming();
        v.frame->ShowPicture(v.app->mainFrame()->images(), node, false);
        v.paint();
    }
    state.SetLabel(std::string(Pictures[state.range(0)]) + " (prepared ahead)");
}
BENCHMARK(ShowNextWarm)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cold step taken apart, stage by stage in the order ShowPicture runs
// them: milliseconds per picture. The histogram is part of the side panel's
// stage; it is also timed alone (outside the total) to show its share.
void ShowNextStages(benchmark::State& state)
{
    if (!present(state))
        return;
    using Clock = std::chrono::steady_clock;
    Viewer& v = viewer();
    const QString path = v.folder + "/" + Pictures[state.range(0)];
    const auto& lum = v.app->lumora().lum();
    CChildFrame& frame = *v.frame;
    CSplitView2& image = *frame.imageView();
    CSplitView1& side = *frame.sidePanel();
    showUpright(state.range(0));
    double load = 0, picture = 0, panel = 0, window = 0, histogram = 0;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    for (auto _ : state) {
        state.PauseTiming();
        v.settle();
        state.ResumeTiming();
        frame.picture.Path = path;
        const auto t0 = Clock::now();
        frame.LoadPicture(image.ZoomPercent); // decode and reduce
        const auto t1 = Clock::now();
        image.setPicture(&frame.picture);
        image.Relayout();
        image.viewport()->repaint(); // display copy and the picture's paint
        const auto t2 = Clock::now();
        side.ShowPictureInfo(&frame.picture, 0); // file information, histogram, metadata list
        const auto t3 = Clock::now();
        v.paint(); // the window as the screen shows it
        const auto t4 = Clock::now();
        LumHistogram alone{};
        lum.lumGetHistogram(0, frame.picture.Image, &alone, nullptr);
        const auto t5 = Clock::now();
        load += ms(t0, t1);
        picture += ms(t1, t2);
        panel += ms(t2, t3);
        window += ms(t3, t4);
        histogram += ms(t4, t5);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_reduce_ms"] = load / n;
    state.counters["copy_paint_ms"] = picture / n;
    state.counters["side_panel_ms"] = panel / n;
    state.counters["window_paint_ms"] = window / n;
    state.counters["histogram_alone_ms"] = histogram / n;
    state.SetLabel(std::string(Pictures[state.range(0)]) + (asStored(state.range(0)) ? " as stored" : ""));
    showUpright(0);
}
BENCHMARK(ShowNextStages)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Arg(6)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One frame of scrolling a zoomed picture: move, rebuild the visible span,
// paint the view.
void ScrollZoomed(benchmark::State& state)
{
    Viewer& v = viewer();
    v.frame->ShowPicture(v.app->mainFrame()->images(), v.node("large.jpg"), false);
    v.frame->runCommand(4028); // 200 %
    CSplitView2& view = *v.frame->imageView();
    QImage target(view.viewport()->size(), QImage::Format_RGB32);
    QScrollBar* bar = view.horizontalScrollBar();
    int step = 37;
    for (auto _ : state) {
        int next = bar->value() + step;
        if (next > bar->maximum() || next < 0) {
            step = -step;
            next = bar->value() + step;
        }
        bar->setValue(next);
        view.viewport()->render(&target);
    }
    v.frame->runCommand(4029);
}
BENCHMARK(ScrollZoomed)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace pelora::viewer
