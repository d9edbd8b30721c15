// Default rectangle, placement of new copies and line-up, on one screen of
// each size class.
#include "lining_up.h"
#include "work_area.h"

#include <gtest/gtest.h>

namespace pelora::viewer {
namespace {

struct DefaultCase {
    WorkArea area;
    int left, top, width, height;
};

TEST(WindowArithmetic, DefaultRectangleBySizeClass)
{
    const DefaultCase cases[] = {
        {{1920, 1040}, 288, 144, 1344, 752}, // class 2
        {{1024, 768}, 51, 75, 921, 617},     // class 0
        {{1280, 1024}, 128, 225, 1024, 573}, // class 1
        {{1300, 400}, 195, 0, 910, 400},     // height capped by the bottom edge
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(c.area.right);
        CLiningUp lining;
        lining.ComputeDefault(c.area);
        EXPECT_EQ(lining.DefaultLeft, c.left);
        EXPECT_EQ(lining.DefaultTop, c.top);
        EXPECT_EQ(lining.DefaultWidth, c.width);
        EXPECT_EQ(lining.DefaultHeight, c.height);
    }
}

TEST(WindowArithmetic, PlaceNewInstanceFollowsTheCircle)
{
    CLiningUp::resetPlacementOffset();
    CLiningUp lining;
    lining.ComputeDefault({1920, 1040});
    WindowRect rect;
    lining.PlaceNewInstance(1, rect); // 210 degrees
    EXPECT_EQ(rect, (WindowRect{16, 59, 16 + 1344, 59 + 752}));
    lining.PlaceNewInstance(11, rect); // 360 degrees, taken as 0
    EXPECT_EQ(rect.left, 240);
    EXPECT_EQ(rect.top, 120);
    lining.PlaceNewInstance(63, rect);
    EXPECT_EQ(rect.width(), 1344);
}

TEST(WindowArithmetic, LineUpSkipsTheUpperLeftQuarterAndMovesTheCentre)
{
    const QList<QPoint> positions = CLiningUp::lineUpPositions(18);
    ASSERT_EQ(positions.size(), 18);
    EXPECT_EQ(positions[0], QPoint(4, 88));     // 195 degrees around (120, 120)
    EXPECT_EQ(positions[11], QPoint(240, 120)); // 360 degrees becomes 0
    EXPECT_EQ(positions[16], QPoint(151, 235)); // 75 degrees, the last before the jump
    // Then 90 degrees turns into 180 and the centre moves to 240.
    EXPECT_EQ(positions[17], QPoint(120, 240));
}

} // namespace
} // namespace pelora::viewer
