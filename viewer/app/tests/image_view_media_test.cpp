// The image view on animated and colour-tagged pictures: frames paced by a
// hand-driven clock, held and stopped as the viewer steps, and the display
// copy matched to the screen only while the setting is on.
#include "display_fixture.h"

#include "animation_clock.h"
#include "animation_player.h"
#include "lumora_binder.h"

#include <QCoreApplication>
#include <QImage>

namespace pelora::viewer {
namespace {

// Frames advance only when the test says so.
class HandClock final : public AnimationClock {
public:
    void start(int delayMs) override { pending = delayMs; }
    void stop() override { pending = -1; }
    bool fire()
    {
        if (pending < 0)
            return false;
        pending = -1;
        tick();
        return true;
    }
    int pending = -1;
};

class MediaView : public testing::DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        testing::writePicture(folder + "/a.png", 8, 6);
        app = startApp({folder});
        ASSERT_NE(app, nullptr);
        shared = std::make_unique<CSplitView>(app->etcetera(), app->lumora(), app->resources(), QFont());
        view = std::make_unique<CSplitView2>(*shared, app->property()->settings(), [] { return 0; });
        auto owned = std::make_unique<HandClock>();
        clock = owned.get();
        view->setAnimationClock(std::move(owned));
        view->resize(200, 160);
        view->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        view.reset();
        for (PictureRecord* r : {&first, &second})
            if (r->Image != nullptr)
                app->lumora().lum().lumDestroyImage(r->Image);
        shared.reset();
        DisplayTest::TearDown();
    }
    // Loads the file whole into the record, as the child frame does for a
    // picture that fits the window.
    void load(PictureRecord& record, const QString& path)
    {
        auto& lum = app->lumora().lum();
        record.Path = path;
        record.Image = lum.lumLoadImage(0, path.toUtf8().constData());
        ASSERT_NE(record.Image, nullptr);
        lum.lumGetImageData(record.Image, &record.LoadedWidth, &record.LoadedHeight, &record.Depth);
        record.FileWidth = record.LoadedWidth;
        record.FileHeight = record.LoadedHeight;
        record.LoadScale = 1.0f;
    }
    void show(PictureRecord& record)
    {
        view->setPicture(&record);
        view->Relayout();
    }
    QColor centre() { return view->viewport()->grab().toImage().pixelColor(100, 80); }

    std::unique_ptr<CSplitView> shared;
    std::unique_ptr<CSplitView2> view;
    HandClock* clock = nullptr;
    PictureRecord first, second;
};

// Three frames (red, green with a black square, blue) shown 50, 0 and
// 100 ms, looping twice more.
const QString AnimatedGif = QStringLiteral(LUMORA_ANIMATION_CORPUS "/three_frames.gif");

TEST_F(MediaView, PlaysTheFramesHoldsThemForAStepAndStopsOnTheNextPicture)
{
    load(first, AnimatedGif);
    show(first);
    AnimationPlayer& player = view->animation();
    ASSERT_TRUE(player.playing());
    EXPECT_EQ(centre(), QColor(255, 0, 0));
    EXPECT_EQ(clock->pending, 50);

    ASSERT_TRUE(clock->fire());
    EXPECT_EQ(clock->pending, 20) << "a frame asks for 0 ms: shown for the minimum";
    EXPECT_EQ(centre(), QColor(0, 0, 0)) << "the second frame's black square";

    view->pauseAnimation(true);
    EXPECT_FALSE(clock->fire());
    view->pauseAnimation(false);
    ASSERT_TRUE(clock->fire());
    EXPECT_EQ(clock->pending, 100);
    EXPECT_EQ(centre(), QColor(0, 0, 255));
    // The record keeps the first frame for the side panel, report and clipboard.
    EXPECT_EQ(app->lumora().lum().lumGetColor(first.Image, 0, 0), 0x000000FFu);

    // Two more passes, then the last frame stays.
    while (clock->fire()) {
    }
    EXPECT_EQ(player.framesShown(), 9);
    EXPECT_EQ(centre(), QColor(0, 0, 255));

    show(first); // shown again: plays from the start
    EXPECT_EQ(player.framesShown(), 1);
    testing::writePicture(folder + "/still.png", 8, 6);
    load(second, folder + "/still.png");
    show(second);
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(clock->pending, -1);
}

TEST_F(MediaView, ReducedAnimationsShowTheirFirstFrame)
{
    load(first, AnimatedGif);
    first.FileWidth *= 4; // as if the load had reduced it
    first.FileHeight *= 4;
    show(first);
    EXPECT_FALSE(view->animation().playing());
    EXPECT_EQ(centre(), QColor(255, 0, 0));
}

// A picture tagged with a wide-gamut profile: converted to the screen (sRGB
// offscreen) while the setting is on, shown as stored when it is off.
TEST_F(MediaView, TaggedPicturesAreMatchedToTheScreenUnlessTurnedOff)
{
    const QColor stored(90, 160, 60);
    const QString path = folder + "/tagged.png";
    testing::writeAdobeRgbPicture(path, stored);
    load(first, path);

    app->property()->settings().view.Gamma = 10;
    app->property()->settings().view.ColourManagement = 1;
    show(first);
    const QColor expected = testing::adobeRgbInSrgb(stored);
    const QColor shown = centre();
    EXPECT_NEAR(shown.red(), expected.red(), 2);
    EXPECT_NEAR(shown.green(), expected.green(), 2);
    EXPECT_NEAR(shown.blue(), expected.blue(), 2);
    EXPECT_GT(std::abs(shown.red() - stored.red()) + std::abs(shown.blue() - stored.blue()), 10);
    EXPECT_EQ(app->lumora().lum().lumGetColor(first.Image, 5, 5), 0x003CA05Au)
        << "the picture keeps its values";

    app->property()->settings().view.ColourManagement = 0;
    view->Relayout();
    EXPECT_EQ(centre(), stored);
}

} // namespace
} // namespace pelora::viewer
