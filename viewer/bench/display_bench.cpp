// The picture display as the next-picture command runs it, offscreen with
// the real libraries: the whole step, each of its stages, the decode alone
// for comparison, and a repaint of a scrolled, zoomed picture.
#include "app/lumora_binder.h"
#include "app/pelora_app.h"
#include "app/work_area.h"
#include "frame/child_frame.h"
#include "frame/main_frame.h"
#include "testing/picture_window.h"
#include "views/image_view.h"
#include "views/side_panel.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <vector>

namespace pelora::viewer {
namespace {

// One viewer for the whole run, on a folder with the 24 MP sample, a 2 MP
// JPEG made from it and a 12 MP camera photo.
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
        QImage(folder + "/large.jpg").scaled(1732, 1155, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .save(folder + "/two-mp.jpg", "JPEG", 90);
        // A real camera photo: the decode of a busy picture dominates the step.
        QFile::copy(QStringLiteral(PELORA_SHARED_DIR "/data/exif-samples/jpg/tests/42_IndexError.jpg"),
                    folder + "/camera-12mp.jpg");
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
    // Paints the window once, as the screen would after the step.
    void paint()
    {
        static QImage target(frame->size(), QImage::Format_RGB32);
        frame->render(&target);
    }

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

const char* const Pictures[] = {"large.jpg", "two-mp.jpg", "camera-12mp.jpg"};

// The camera photo comes from the shared test data, which a checkout may lack.
bool present(benchmark::State& state)
{
    if (QFile::exists(viewer().folder + "/" + Pictures[state.range(0)]))
        return true;
    state.SkipWithError("picture missing");
    return false;
}

// The decode alone: TurboJPEG into a 24-bit buffer, the file already read.
void DecodeAlone(benchmark::State& state)
{
    if (!present(state))
        return;
    Viewer& v = viewer();
    QFile file(v.folder + "/" + Pictures[state.range(0)]);
    file.open(QIODevice::ReadOnly);
    const QByteArray jpeg = file.readAll();
    tjhandle decoder = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    tjDecompressHeader3(decoder, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                        static_cast<unsigned long>(jpeg.size()), &width, &height, &subsampling, &colourspace);
    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    for (auto _ : state)
        tjDecompress2(decoder, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                      static_cast<unsigned long>(jpeg.size()), pixels.data(), width, 0, height, TJPF_BGR, 0);
    tjDestroy(decoder);
    state.SetLabel(Pictures[state.range(0)]);
}
BENCHMARK(DecodeAlone)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole step of the next-picture command: show the node, paint once.
void ShowNext(benchmark::State& state)
{
    if (!present(state))
        return;
    Viewer& v = viewer();
    ImageNode* node = v.node(Pictures[state.range(0)]);
    for (auto _ : state) {
        v.frame->ShowPicture(v.app->mainFrame()->images(), node, false);
        v.paint();
    }
    state.SetLabel(Pictures[state.range(0)]);
}
BENCHMARK(ShowNext)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same step taken apart: milliseconds per picture for each stage.
void ShowNextStages(benchmark::State& state)
{
    if (!present(state))
        return;
    using Clock = std::chrono::steady_clock;
    Viewer& v = viewer();
    const QString path = v.folder + "/" + Pictures[state.range(0)];
    const auto& lum = v.app->lumora().lum();
    CChildFrame& frame = *v.frame;
    double load = 0, reduce = 0, histogram = 0, metadata = 0, paint = 0;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    for (auto _ : state) {
        frame.picture.Path = path;
        const auto t0 = Clock::now();
        LumHandle* loaded = lum.lumLoadImage(0, path.toUtf8().constData());
        int32_t w = 0, h = 0, depth = 0;
        lum.lumGetImageData(loaded, &w, &h, &depth);
        const auto t1 = Clock::now();
        frame.ReducePicture(frame.imageView()->ZoomPercent, loaded, w, h, depth);
        const auto t2 = Clock::now();
        LumHistogram hist{};
        lum.lumGetHistogram(0, frame.picture.Image, &hist, nullptr);
        const auto t3 = Clock::now();
        CSplitView1& side = *frame.sidePanel();
        side.ShowPictureInfo(&frame.picture, 0); // file information, histogram again and the list
        const auto t4 = Clock::now();
        frame.imageView()->setPicture(&frame.picture);
        frame.imageView()->Relayout();
        v.paint(); // display copy and paint
        const auto t5 = Clock::now();
        load += ms(t0, t1);
        reduce += ms(t1, t2);
        histogram += ms(t2, t3);
        metadata += ms(t3, t4) - ms(t2, t3);
        paint += ms(t4, t5);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = load / n;
    state.counters["reduce_ms"] = reduce / n;
    state.counters["histogram_ms"] = histogram / n;
    state.counters["info_metadata_ms"] = metadata / n;
    state.counters["copy_paint_ms"] = paint / n;
    state.SetLabel(Pictures[state.range(0)]);
}
BENCHMARK(ShowNextStages)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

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
