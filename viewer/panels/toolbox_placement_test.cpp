// Where the toolboxes stand and toolbox A's page size.
#include "toolbox.h"

#include <gtest/gtest.h>

#include <utility>

namespace pelora::viewer {
namespace {

TEST(ToolboxArithmetic, PageSizesAndPlacement)
{
    // Counts pair up around each step: 14 and 24 still belong to the smaller page, while 50
    // already takes the larger.
    for (auto [count, page] :
         {std::pair{5, 2}, {14, 2}, {15, 3}, {24, 3}, {25, 5}, {30, 5}, {49, 5}, {50, 10}})
        EXPECT_EQ(toolboxPageSize(count), page) << count;
    EXPECT_EQ(placeToolboxAB(1000, 400, QSize(260, 96)), QPoint(740, 352));
    // 200 - 260 and 20 - 48 are both negative, so both coordinates clamp to 0.
    EXPECT_EQ(placeToolboxAB(200, 20, QSize(260, 96)), QPoint(0, 0));
    EXPECT_EQ(placeToolboxC(500, 52, QSize(300, 96)), QPoint(350, 52));
    EXPECT_EQ(placeToolboxC(100, 0, QSize(300, 96)), QPoint(0, 0));
}

} // namespace
} // namespace pelora::viewer
