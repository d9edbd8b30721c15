// The display arithmetic: reductions, zoom steps, turns, the visible span,
// the split layout and the slide show's saturation, against worked examples.
#include "display_geometry.h"

#include <gtest/gtest.h>

namespace pelora::viewer {
namespace {

TEST(Reduction, KeepsPicturesThatFitTheWorkAreaAndReducesLargerOnesByZoom)
{
    struct Case {
        int zoom;
        int w, h;
        std::optional<float> factor;
    } cases[] = {
        {ZoomFit, 1600, 1200, std::nullopt}, // 1,920,000 <= 1,996,800 pixels
        {ZoomFit, 2000, 1500, 0.7f},         // max(1400/2000, 800/1500)
        {80, 3000, 2000, 0.3f},
        {80, 2000, 1500, 0.6f},
        {100, 3000, 2000, 0.6f},
        {150, 3000, 2000, 0.6f},
        {200, 3000, 2000, 0.7f},
        {50, 3000, 2000, 0.3f},
        {50, 2000, 1500, 0.4f},
        // Past 200 the picture is held at its own size.
        {300, 3000, 2000, 1.0f},
        {1600, 6000, 4000, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.w << "x" << c.h);
        EXPECT_EQ(reductionFactor(c.zoom, c.w, c.h, 1920, 1040, 1400, 800), c.factor);
    }
    // The reduced sizes the factors give, truncated as the load does.
    EXPECT_EQ(static_cast<int>(2000 * 0.7f), 1400);
    EXPECT_EQ(static_cast<int>(1500 * 0.7f), 1050);
    EXPECT_EQ(static_cast<int>(3000 * 0.3f), 900);
    EXPECT_EQ(static_cast<int>(3000 * 0.7f), 2100);
    EXPECT_EQ(static_cast<int>(0.7f * 100.0f), 70);
    EXPECT_EQ(static_cast<int>(0.3f * 100.0f), 30);
}

TEST(ZoomStep, MovesAlongTheStepTableAndStopsAtItsEnds)
{
    EXPECT_EQ(zoomStep(ZoomFit, 0.27f, ZoomIn), 30);
    EXPECT_EQ(zoomStep(100, 1.0f, ZoomOut), 80);
    EXPECT_EQ(zoomStep(200, 2.0f, ZoomIn), 300);
    EXPECT_EQ(zoomStep(300, 3.0f, ZoomIn), 400);
    EXPECT_EQ(zoomStep(800, 8.0f, ZoomOut), 600);
    EXPECT_EQ(zoomStep(1600, 16.0f, ZoomIn), 1600);
    EXPECT_EQ(zoomStep(5, 0.05f, ZoomOut), 5);
    EXPECT_EQ(zoomStep(ZoomFit, 0.27f, ZoomOut), 20);
    EXPECT_EQ(zoomStep(ZoomFit, 3.0f, ZoomIn), 400);
    EXPECT_EQ(zoomStep(80, 0.8f, 0), ZoomFit);
}

TEST(Magnification, BringsEveryZoomWithinTheCopysScale)
{
    const struct {
        float zoom;
        int k;
    } cases[] = {{0.25f, 1}, {3.0f, 1}, {3.01f, 3}, {4.0f, 4}, {5.714f, 5}, {16.0f, 16}, {22.86f, 22}};
    for (const auto& c : cases) {
        EXPECT_EQ(magnification(c.zoom), c.k) << c.zoom;
        EXPECT_LE(c.zoom / static_cast<float>(c.k), MaxCopyScale) << c.zoom;
    }
}

TEST(Rotation, StepsStayWithinThreeQuarterTurns)
{
    int r = 0;
    const int expected[] = {-90, -180, -270, 0};
    for (int e : expected) {
        r = rotateStep(r, 4042);
        EXPECT_EQ(r, e);
    }
    EXPECT_EQ(rotateStep(270, 4044), 0);
    EXPECT_EQ(rotateStep(180, 4043), 0);
    EXPECT_EQ(rotateStep(90, 4043), 270);
    EXPECT_EQ(rotateStep(-270, 4041), 0);
    EXPECT_EQ(normalisedRotation(-270), 90);
    EXPECT_EQ(normalisedRotation(270), -90);
    EXPECT_EQ(normalisedRotation(-180), 180);
}

TEST(DisplayedZoom, CombinesTheLoadScaleUnlessBothAgree)
{
    EXPECT_NEAR(fitZoom(200, true, 0.7f, 2100, 1400, 1000, 800), 2.857f, 0.001f);
    EXPECT_FLOAT_EQ(displayedZoom(true, 2.857143f, 0.7f), 2.857143f * 0.7f);
    EXPECT_FLOAT_EQ(displayedZoom(true, 0.5f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(displayedZoom(false, 2.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(fitZoom(ZoomFit, true, 1.0f, 600, 400, 2000, 2000), 1.0f); // never enlarged
    EXPECT_FLOAT_EQ(fitZoom(ZoomFit, true, 1.0f, 4000, 3000, 1000, 800), 0.25f);
    EXPECT_FLOAT_EQ(fitZoom(ZoomFit, true, 1.0f, 0, 3000, 1000, 800), 0.0f);
}

TEST(VisibleSpan, WholePictureCentredWithoutScrollBars)
{
    // 4000 x 3000 at 0.25 in a 1030 x 830 client: 1000 x 750 displayed.
    const DisplayBuild d =
        buildDisplaySpan(1030, 830, 1000, 750, 0.25f, 0, 0, 0, false, false, 4000, 3000, 24);
    EXPECT_EQ(d.imageWidth, 1004);
    EXPECT_EQ(d.imageHeight, 754);
    EXPECT_EQ(d.x, 13);
    EXPECT_EQ(d.y, 38);
    EXPECT_EQ(d.transform.left, 0);
    EXPECT_EQ(d.transform.right, 4000);
    EXPECT_EQ(d.transform.bottom, 3000);
    EXPECT_EQ(d.transform.destX, 2);
    EXPECT_EQ(d.transform.outWidth, 1002);
    EXPECT_EQ(d.transform.outHeight, 752);
}

TEST(VisibleSpan, ScrolledAxisConvertsOnlyWhatIsVisible)
{
    // Zoom 2, client 800 wide, scrolled to 1200: source columns 600 to 1000.
    const AxisSpan middle = axisSpan(true, 1200, 800, 4000, 2.0f, 2000);
    EXPECT_EQ(middle.sourceStart, 600);
    EXPECT_EQ(middle.sourceEnd, 1000);
    // The copy reads two columns more, so that the picture reaches the far
    // edge: columns 600 to 999 alone cover 399 x 2 + 1 = 799 of the 800.
    EXPECT_EQ(middle.copyEnd, 1002);
    EXPECT_EQ(middle.spanLength, 800);
    EXPECT_EQ(middle.imageLength, 802);
    EXPECT_EQ(middle.destOffset, 0);
    EXPECT_EQ(middle.drawAt, 0);
    // At the start the picture keeps its 2-pixel margin.
    const AxisSpan start = axisSpan(true, 0, 800, 4000, 2.0f, 2000);
    EXPECT_EQ(start.destOffset, 2);
    EXPECT_EQ(start.drawAt, 2);
    // Past the end the span is cut to the picture.
    const AxisSpan end = axisSpan(true, 3300, 800, 4008, 2.0f, 2000);
    EXPECT_EQ(end.sourceStart, 1650);
    EXPECT_EQ(end.sourceEnd, 2000);
    EXPECT_EQ(end.copyEnd, 2000);
    EXPECT_EQ(end.spanLength, 700);
}

TEST(VisibleSpan, QuarterTurnsSelectTheOtherAxisAndMirrorBack)
{
    // 2000 x 1000 picture at zoom 2, turned: the display is 2000 wide (the
    // picture's rows) and 4000 high; the client shows 800 x 600 of it.
    const DisplayBuild turned =
        buildDisplaySpan(800, 600, 2000, 4000, 2.0f, 90, 400, 1000, true, true, 2000, 1000, 24);
    // Horizontal display 400..1200 / 2 = rows 200..600 (copied to 602),
    // mirrored: 398..800.
    EXPECT_EQ(turned.transform.top, 398);
    EXPECT_EQ(turned.transform.bottom, 800);
    // Vertical display 1000..1600 / 2 = columns 500..800 (copied to 802).
    EXPECT_EQ(turned.transform.left, 500);
    EXPECT_EQ(turned.transform.right, 802);
    EXPECT_EQ(turned.transform.angle, 90);

    const DisplayBuild back =
        buildDisplaySpan(800, 600, 2000, 4000, 2.0f, 270, 400, 1000, true, true, 2000, 1000, 24);
    EXPECT_EQ(back.transform.angle, -90);
    EXPECT_EQ(back.transform.top, 200);
    EXPECT_EQ(back.transform.bottom, 602);
    EXPECT_EQ(back.transform.left, 2000 - 802);
    EXPECT_EQ(back.transform.right, 1500);

    const DisplayBuild half =
        buildDisplaySpan(800, 600, 4000, 2000, 2.0f, -180, 400, 1000, true, true, 2000, 1000, 24);
    EXPECT_EQ(half.transform.left, 2000 - 602);
    EXPECT_EQ(half.transform.right, 2000 - 200);
    EXPECT_EQ(half.transform.top, 1000 - 802);
    EXPECT_EQ(half.transform.bottom, 1000 - 500);
}

TEST(Layout, ColumnsAndSnappingOfTheSplitterBar)
{
    EXPECT_EQ(layoutColumns(0, 300).side, 355);
    EXPECT_EQ(layoutColumns(0, 300).image, 0);
    EXPECT_EQ(layoutColumns(0, 1000).image, 645);
    EXPECT_EQ(layoutColumns(1, 1000).side, 1000);
    EXPECT_EQ(layoutColumns(2, -5).image, 0);

    int positions[4];
    columnPositions(1000, positions);
    EXPECT_EQ(positions[0], 150);
    EXPECT_EQ(positions[3], 850);
    struct Case {
        int panel, expected;
    } cases[] = {{100, 2}, {900, 1}, {500, 0}, {300, 1}, {150, 1}, {400, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(snapLayout(1, 1000, true, c.panel, 355, positions), c.expected) << c.panel;
    EXPECT_EQ(snapLayout(1, 1000, false, 100, 355, positions), 1); // the frame itself is resizing
    EXPECT_EQ(snapLayout(1, 1000, true, 355, 355, positions), 1);  // no drag
    int narrow[4];
    columnPositions(700, narrow);
    EXPECT_EQ(snapLayout(0, 700, true, 10, 355, narrow), 0); // a narrow frame never snaps
}

TEST(SlideShow, SaturationByMode)
{
    EXPECT_EQ(slideShowSaturation(103, 0), -60);
    EXPECT_EQ(slideShowSaturation(104, 0), -100);
    EXPECT_EQ(slideShowSaturation(102, 0xFF), 0);
    const int random[][2] = {{0x0, 0}, {0x2, -20}, {0x8, -80}, {0xA, -100}, {0xF5, -0}};
    for (const auto& r : random)
        EXPECT_EQ(slideShowSaturation(105, r[0]), r[1]) << r[0];
}

} // namespace
} // namespace pelora::viewer
