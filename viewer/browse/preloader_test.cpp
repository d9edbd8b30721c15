// Decoding ahead with the real picture and utility libraries: what is
// prepared, what a new request drops, the bounds, files changed behind the
// cache's back, and the plans for stepping and random walks.
#include "decode_ahead.h"
#include "display_geometry.h"
#include "etcetera.h"
#include "image_manager.h"
#include "lookahead.h"
#include "lumora_binder.h"
#include "picture_source.h"
#include "preloader.h"
#include "resource_library.h"
#include "scratch_test.h"
#include "slide_show.h"

#include <QDir>
#include <QFile>
#include <QSize>

namespace pelora::viewer {
namespace {

// A work area of 40 x 30 pixels: every test picture is "larger than the
// work area" and gets reduced, as a camera picture on a real screen does.
constexpr PreloadGeometry Small{80, 40, 30, 300, 200};

class Preloading : public testing::ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        ASSERT_TRUE(tessel.isLoaded());
        ASSERT_TRUE(lumora.isLoaded());
        folder = scratch() + "/pictures";
        QDir().mkpath(folder);
    }

    // Picture i is 60 + i pixels wide, so its width tells which file a
    // prepared picture came from.
    QString picture(int i)
    {
        const QString path = folder + "/" + QString::number(i) + ".jpg";
        if (!QFile::exists(path))
            testing::writePicture(path, 60 + i, 40);
        return path;
    }
    std::vector<QString> pictures(std::initializer_list<int> numbers)
    {
        std::vector<QString> paths;
        for (int i : numbers)
            paths.push_back(picture(i));
        return paths;
    }
    int widthOf(std::optional<PreparedPicture>& prepared)
    {
        if (!prepared)
            return -1;
        const int width = prepared->fileWidth;
        lumora.lum().lumDestroyImage(prepared->image);
        prepared.reset();
        return width;
    }

    CResourceLibrary resources;
    CEtcetera tessel{PELORA_BIN_DIR, resources};
    CLumora lumora{PELORA_BIN_DIR};
    // What the worker makes its pictures with, as in the picture window.
    CPictureSource source{lumora.lum()};
    QString folder;
};

TEST_F(Preloading, ABombAmongTheNeighboursIsRefusedAndTheOthersArePrepared)
{
    // A 20 KB progressive JPEG declaring 65500 x 65500 pixels: decoding it
    // ahead must neither take its gigabytes nor hold up the next picture.
    QFile seed(
        QStringLiteral(PELORA_SOURCE_DIR "/libs/lumora/fuzz/corpus/reduced_load/progressive-65500-bomb.jpg"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    QFile bomb(folder + "/bomb.jpg");
    ASSERT_TRUE(bomb.open(QIODevice::WriteOnly));
    bomb.write(seed.readAll().mid(1)); // the seed's first byte picks a fuzzing scale
    bomb.close();
    CPreloader preloader(lumora.lum(), source, CPreloader::Threading::Manual);
    preloader.want({folder + "/bomb.jpg", picture(1)}, Small);
    while (preloader.runOne()) {
    }
    EXPECT_FALSE(preloader.holds(folder + "/bomb.jpg"));
    EXPECT_TRUE(preloader.holds(picture(1)));
    EXPECT_LT(preloader.heldBytes(), size_t{1} << 20);
}

TEST_F(Preloading, PreparesTheReductionTheWindowKeeps)
{
    const QString path = picture(40); // 100 x 40
    struct Case {
        PreloadGeometry geometry;
        float scale;
        int width, height, percent;
    } cases[] = {
        {{80, 40, 30, 300, 200}, 0.6f, 60, 24, 60}, // zoom 80, under 5 Mpixel
        {{200, 40, 30, 300, 200}, 0.7f, 70, 28, 70},
        {{ZoomFit, 40, 30, 50, 10}, 0.5f, 50, 20, 50},  // the larger of 50/100 and 10/40
        {{80, 1920, 1040, 300, 200}, 1.0f, 100, 40, 0}, // fits the work area: kept whole
    };
    for (const Case& c : cases) {
        std::optional<PreparedPicture> prepared = preparePicture(lumora.lum(), path, c.geometry);
        ASSERT_TRUE(prepared) << c.geometry.zoomPercent;
        EXPECT_EQ(prepared->loadScale, c.scale);
        EXPECT_EQ(prepared->loadedWidth, c.width);
        EXPECT_EQ(prepared->loadedHeight, c.height);
        EXPECT_EQ(prepared->reductionPercent, c.percent);
        EXPECT_EQ(prepared->fileWidth, 100);
        EXPECT_EQ(prepared->fileHeight, 40);
        int32_t w = 0, h = 0, depth = 0;
        lumora.lum().lumGetImageData(prepared->image, &w, &h, &depth);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(depth, prepared->depth);
        lumora.lum().lumDestroyImage(prepared->image);
    }
    QFile(folder + "/broken.jpg").open(QIODevice::WriteOnly);
    EXPECT_FALSE(preparePicture(lumora.lum(), folder + "/broken.jpg", Small));
    EXPECT_FALSE(preparePicture(lumora.lum(), folder + "/missing.jpg", Small));
}

TEST_F(Preloading, HandsOverWhatWasWantedOnceAndOnlyForItsGeometry)
{
    CPreloader preloader(lumora.lum(), source, CPreloader::Threading::Manual);
    const std::vector<QString> paths = pictures({1, 2, 3});
    preloader.want(paths, Small);
    while (preloader.runOne()) {
    }
    EXPECT_EQ(preloader.heldCount(), 3);
    EXPECT_EQ(preloader.heldBytes(), pictureBytes(36, 24, 24) + 2 * pictureBytes(37, 24, 24));

    PreloadGeometry wider = Small;
    wider.clientWidth += 1;
    auto other = preloader.take(paths[1], wider);
    EXPECT_EQ(widthOf(other), -1);
    auto taken = preloader.take(paths[1], Small);
    EXPECT_EQ(widthOf(taken), 62);
    auto again = preloader.take(paths[1], Small);
    EXPECT_EQ(widthOf(again), -1);
    EXPECT_EQ(preloader.heldCount(), 2);
}

TEST_F(Preloading, ANewRequestOutranksQueuedWorkAndFreesWhatIsNoLongerWanted)
{
    CPreloader preloader(lumora.lum(), source, CPreloader::Threading::Manual);
    preloader.want(pictures({1, 2, 3}), Small);
    ASSERT_TRUE(preloader.runOne()); // 1 is ready, 2 and 3 are queued
    preloader.want(pictures({4, 1}), Small);
    ASSERT_TRUE(preloader.runOne());  // 4: the new request comes first
    EXPECT_FALSE(preloader.runOne()); // 2 and 3 were dropped, 1 is held
    EXPECT_TRUE(preloader.holds(picture(1)));
    EXPECT_TRUE(preloader.holds(picture(4)));
    EXPECT_EQ(preloader.heldCount(), 2);

    // Another geometry makes everything held useless.
    PreloadGeometry fit = Small;
    fit.zoomPercent = ZoomFit;
    fit.clientWidth = 32; // fit reduces by half (a factor above 3 is refused)
    fit.clientHeight = 20;
    preloader.want(pictures({4}), fit);
    EXPECT_EQ(preloader.heldCount(), 0);
    ASSERT_TRUE(preloader.runOne());
    auto taken = preloader.take(picture(4), fit);
    EXPECT_EQ(widthOf(taken), 64);
}

TEST_F(Preloading, HoldsAtMostFourPicturesAndStaysWithinItsBudget)
{
    {
        CPreloader preloader(lumora.lum(), source, CPreloader::Threading::Manual);
        preloader.want(pictures({1, 2, 3, 4, 5, 6}), Small);
        while (preloader.runOne()) {
        }
        EXPECT_EQ(preloader.heldCount(), 4);
        EXPECT_FALSE(preloader.holds(picture(5)));
    }
    // Room for two reduced pictures only: the third is decoded and let go.
    const size_t budget = pictureBytes(36, 24, 24) + pictureBytes(37, 24, 24);
    CPreloader preloader(lumora.lum(), source, CPreloader::Threading::Manual, budget);
    preloader.want(pictures({1, 2, 3}), Small);
    while (preloader.runOne()) {
    }
    EXPECT_EQ(preloader.heldCount(), 2);
    EXPECT_LE(preloader.heldBytes(), budget);
    EXPECT_FALSE(preloader.holds(picture(3)));
    EXPECT_GT(CPreloader::defaultByteBudget(), size_t{0});
}

TEST_F(Preloading, NeverServesAFileChangedSinceItWasDecoded)
{
    const QString path = picture(1);
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"deleted", [&] { ASSERT_TRUE(QFile::remove(path)); }},
        {"moved away", [&] { ASSERT_TRUE(QFile::rename(path, folder + "/moved.jpg")); }},
        {"replaced by another file",
         [&] {
             const QString other = picture(9);
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QFile::rename(other, path));
         }},
        {"rewritten in place",
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("tail");
         }},
    };
    for (const Case& c : cases) {
        QFile::remove(folder + "/moved.jpg");
        QFile::remove(path);
        picture(1);
        CPreloader preloader(lumora.lum(), source, CPreloader::Threading::Manual);
        preloader.want({path}, Small);
        ASSERT_TRUE(preloader.runOne());
        ASSERT_TRUE(preloader.holds(path));
        c.change();
        auto taken = preloader.take(path, Small);
        EXPECT_EQ(widthOf(taken), -1) << c.what;
    }
}

// The start picture is the file as decoded whole, for its own path only,
// once, and never after the file changed.
TEST_F(Preloading, TheStartPictureIsTakenOnceForItsOwnUnchangedFile)
{
    const QString path = picture(3);
    auto widthOfHandle = [this](LumHandle* image) {
        if (image == nullptr)
            return -1;
        int32_t w = 0, h = 0, depth = 0;
        lumora.lum().lumGetImageData(image, &w, &h, &depth);
        lumora.lum().lumDestroyImage(image);
        return static_cast<int>(w);
    };
    {
        CStartDecode start(lumora.lum(), path);
        EXPECT_EQ(widthOfHandle(start.take(picture(4)).image), -1);
        EXPECT_EQ(widthOfHandle(start.take(path).image), 63);
        EXPECT_EQ(widthOfHandle(start.take(path).image), -1);
    }
    {
        CStartDecode start(lumora.lum(), path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("tail");
        file.close();
        EXPECT_EQ(widthOfHandle(start.take(path).image), -1);
    }
    {
        CStartDecode missing(lumora.lum(), folder + "/none.jpg");
        EXPECT_EQ(widthOfHandle(missing.take(folder + "/none.jpg").image), -1);
    }
    // Never taken: the destructor frees it (the sanitizers see a leak).
    CStartDecode untaken(lumora.lum(), picture(5));
}

// Started with the geometry the picture window had when the program last
// ended, the start picture is reduced while it decodes, exactly as the
// window's own load reduces it, and only that geometry takes it.
TEST_F(Preloading, TheStartPictureIsReducedForTheRememberedGeometryOnly)
{
    const QString path = picture(40);
    auto sizeOf = [this](std::optional<PreparedPicture> prepared) {
        if (!prepared)
            return QSize();
        lumora.lum().lumDestroyImage(prepared->image);
        return QSize(prepared->loadedWidth, prepared->reductionPercent);
    };
    const QSize windowsOwn = sizeOf(preparePicture(lumora.lum(), path, Small));
    ASSERT_EQ(windowsOwn, QSize(60, 60)); // 100 x 40 reduced to 60 %
    {
        CStartDecode start(lumora.lum(), path, Small);
        PreloadGeometry resized = Small;
        resized.clientWidth += 1;
        EXPECT_FALSE(start.takePrepared(path, resized));
        EXPECT_FALSE(start.takePrepared(picture(4), Small));
        EXPECT_EQ(start.take(path).image, nullptr); // never held whole
        EXPECT_EQ(sizeOf(start.takePrepared(path, Small)), windowsOwn);
        EXPECT_FALSE(start.takePrepared(path, Small));
    }
    {
        CStartDecode changed(lumora.lum(), path, Small);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("tail");
        file.close();
        EXPECT_FALSE(changed.takePrepared(path, Small));
    }
    // Decoded whole, it is no prepared picture; nor is one nobody took kept
    // (the sanitizers see a leak).
    CStartDecode whole(lumora.lum(), picture(5));
    EXPECT_FALSE(whole.takePrepared(picture(5), Small));
    CStartDecode untaken(lumora.lum(), picture(6), Small);
}

// A camera portrait stored on its side (Exif orientation 6) is reduced by
// the factor of its stored raster on every way to the window, as the
// user's own quarter turns leave the factor alone: fitted into 30 x 20, the
// stored 90 x 40 gets max(30 / 90, 20 / 40) = 0.5 (the upright 40 x 90
// would get 0.75), and every path shows the same 20 x 45 copy.
TEST_F(Preloading, ATurnedPictureIsReducedOnItsStoredSizeByEveryPath)
{
    const QString path = folder + "/turned.jpg";
    testing::writePicture(path, 90, 40);
    testing::tagOrientation(path, 6);
    constexpr PreloadGeometry fit{ZoomFit, 40, 30, 30, 20};

    std::vector<std::pair<const char*, std::optional<PreparedPicture>>> paths;
    paths.emplace_back("own load", preparePicture(lumora.lum(), path, fit));
    {
        CPreloader ahead(lumora.lum(), source, CPreloader::Threading::Manual);
        ahead.want({path}, fit);
        ASSERT_TRUE(ahead.runOne());
        paths.emplace_back("decode ahead", ahead.take(path, fit));
    }
    {
        CStartDecode start(lumora.lum(), path, fit);
        paths.emplace_back("start reduced", start.takePrepared(path, fit));
    }
    {
        CStartDecode start(lumora.lum(), path);
        const StartPicture whole = start.take(path);
        ASSERT_NE(whole.image, nullptr);
        EXPECT_EQ(whole.orientation, 6);
        int32_t w = 0, h = 0, depth = 0;
        lumora.lum().lumGetImageData(whole.image, &w, &h, &depth);
        paths.emplace_back("start whole",
                           reduceWhole(lumora.lum(), 0, whole.image, w, h, depth, fit, whole.orientation));
    }
    for (auto& [name, prepared] : paths) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(prepared && prepared->image != nullptr);
        EXPECT_EQ(prepared->orientation, 6);
        EXPECT_EQ(QSize(prepared->fileWidth, prepared->fileHeight), QSize(40, 90));
        EXPECT_FLOAT_EQ(prepared->loadScale, 0.5f);
        EXPECT_EQ(prepared->reductionPercent, 50);
        EXPECT_EQ(QSize(prepared->loadedWidth, prepared->loadedHeight), QSize(20, 45));
        lumora.lum().lumDestroyImage(prepared->image);
    }
}

TEST_F(Preloading, TheWorkerPreparesInTheBackgroundAndNeverMixesUpFiles)
{
    std::vector<QString> paths;
    for (int i = 0; i < 8; ++i)
        paths.push_back(picture(i));
    CPreloader preloader(lumora.lum(), source);
    preloader.want({paths[1], paths[0], paths[2]}, Small);
    preloader.waitIdle();
    EXPECT_EQ(preloader.heldCount(), 3);
    auto first = preloader.take(paths[1], Small);
    EXPECT_EQ(widthOf(first), 61);

    // Quick stepping: every request overtakes the last while the worker is
    // busy; whatever is handed over must be the file asked for.
    int served = 0;
    for (int step = 0; step < 40; ++step) {
        const int at = (step * 3) % 8;
        auto taken = preloader.take(paths[at], Small);
        if (taken) {
            ++served;
            EXPECT_EQ(widthOf(taken), 60 + at);
        }
        preloader.want({paths[(at + 1) % 8], paths[(at + 7) % 8], paths[(at + 2) % 8]}, Small);
    }
    preloader.waitIdle();
    EXPECT_LE(preloader.heldCount(), 3);
    (void)served; // how many were ready depends on the machine's speed
}

TEST(Lookahead, RanksAheadThenBehindThenFurtherAhead)
{
    ImageNode nodes[6];
    for (int i = 0; i < 6; ++i) {
        nodes[i].Index = i;
        nodes[i].Prev = i > 0 ? &nodes[i - 1] : nullptr;
        nodes[i].Next = i < 5 ? &nodes[i + 1] : nullptr;
    }
    struct Case {
        int shown, direction;
        std::vector<int> expected;
    } cases[] = {
        {2, 1, {3, 1, 4, 5}}, {2, -1, {1, 3, 0}},    {0, 1, {1, 2, 3, 4}}, // nothing behind: one more ahead
        {5, 1, {4}},          {5, -1, {4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        for (const ImageNode* node : lookahead(&nodes[c.shown], c.direction))
            got.push_back(node->Index);
        EXPECT_EQ(got, c.expected) << c.shown << " " << c.direction;
    }
    EXPECT_TRUE(lookahead(nullptr, 1).empty());
}

TEST_F(Preloading, TheNextRandomStepIsKnownBeforeItIsTakenAndThePeekLeavesTheSequenceAlone)
{
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names << QString::number(i) + ".jpg";
    for (const QString& name : names)
        QFile(folder + "/" + name).open(QIODevice::WriteOnly);
    CImageManager images(tessel, lumora);
    images.Scan(nullptr, folder);
    ASSERT_EQ(images.Count, 40);
    const auto& tes = tessel.tes();
    for (uint32_t seed = 0; seed < 300; ++seed) {
        const uint32_t mask = (1u << (seed % 4 + 1)) - 1u; // 1, 3, 7, 15
        tes.tesSetSeed(seed * 2654435761u);
        images.Navigate(NavigateToIndex, static_cast<int32_t>(seed % 40));
        const std::vector<uint32_t> draws = upcomingDraws(tes.tesRand0i, tes.tesSetSeed, 16);
        size_t next = 0;
        const ImageNode* predicted =
            randomWalkTarget(images.current(), images.walkDirection(), mask, [&] { return draws[next++]; });
        const ImageNode* reached = images.Navigate(NavigateRandom, static_cast<int32_t>(mask));
        ASSERT_EQ(predicted, reached) << "seed " << seed;
    }
    tes.tesSetSeed(12345);
    const std::vector<uint32_t> peeked = upcomingDraws(tes.tesRand0i, tes.tesSetSeed, 3);
    for (uint32_t value : peeked)
        EXPECT_EQ(tes.tesRand0i(), value);
}

TEST_F(Preloading, DecodeAheadFollowsTheDirectionOfTravelAndTheRandomShow)
{
    for (int i = 0; i < 12; ++i)
        picture(i);
    CImageManager images(tessel, lumora);
    images.Scan(nullptr, folder);
    ASSERT_EQ(images.Count, 12);
    CDecodeAhead ahead(lumora, tessel, source, CPreloader::Threading::Manual);
    const auto names = [&] {
        QStringList out;
        for (const QString& path : ahead.lastWanted())
            out << path.mid(folder.size());
        return out;
    };
    ImageNode* node = images.Navigate(NavigateToIndex, 5);
    const QString n4 = images.Navigate(NavigateToIndex, 4)->Name;
    const QString n6 = images.Navigate(NavigateToIndex, 6)->Name;
    const QString n3 = images.Navigate(NavigateToIndex, 3)->Name;
    images.setCurrent(node);
    ahead.shown(images, node, Small, 0);
    EXPECT_EQ(names().value(0), n6); // no step yet: forward
    ImageNode* back = images.Navigate(NavigateBackward, 1);
    ahead.shown(images, back, Small, 0);
    EXPECT_EQ(names().value(0), n3);
    EXPECT_EQ(names().value(1), node->Name);
    // A prepared picture is what the window takes for the next step.
    while (ahead.preloader().runOne()) {
    }
    auto prepared = ahead.take(folder + n3, Small);
    ASSERT_TRUE(prepared);
    lumora.lum().lumDestroyImage(prepared->image);
    EXPECT_FALSE(ahead.take(folder + n4, Small)); // n4 is shown, never asked for

    // Random show: the first wish is where the next tick goes.
    const int32_t mask = static_cast<int32_t>(randomSlideMask(images.Count));
    for (uint32_t seed = 1; seed < 40; ++seed) {
        tessel.tes().tesSetSeed(seed * 40503u);
        ImageNode* current = images.current();
        ahead.shown(images, current, Small, SlideModeRandom);
        ImageNode* reached = images.Navigate(NavigateRandom, mask);
        if (reached != current) {
            EXPECT_EQ(names().value(0), reached->Name) << seed;
        }
    }
}

} // namespace
} // namespace pelora::viewer
