// The sized window rectangles of the settings store, on screens of two size
// classes.
#include "property.h"
#include "scratch_test.h"
#include "tessel_binder.h"
#include "work_area.h"

namespace pelora::viewer {
namespace {

class SizedWindowRect : public testing::ScratchTest {};

TEST_F(SizedWindowRect, ModesAndValidation)
{
    CTessel tessel(PELORA_BIN_DIR);
    ASSERT_TRUE(tessel.isLoaded());
    CProperty property(tessel);
    setWorkAreaOverride(WorkArea{1366, 728});
    EXPECT_EQ(property.GetSizedWindowRect(2), (WindowRect{68, 20, 68 + 1229, 20 + 688}));

    setWorkAreaOverride(WorkArea{1920, 1040});
    property.settings().window.UserWidth = 1024;
    property.settings().window.UserHeight = 720;
    EXPECT_EQ(property.GetSizedWindowRect(3), (WindowRect{448, 160, 448 + 1024, 160 + 720}));
    EXPECT_EQ(property.GetSizedWindowRect(0), (WindowRect{288, 144, 288 + 1344, 144 + 752}));
    // Mode 1: 80 per cent of 1920 = 1536 wide, 56 per cent of that high.
    EXPECT_EQ(property.GetSizedWindowRect(1), (WindowRect{192, 90, 192 + 1536, 90 + 860}));

    property.settings().StartUp = 0;
    WindowRect fits{10, 10, 810, 610};
    property.ValidateWindowRect(fits);
    EXPECT_EQ(fits, (WindowRect{10, 10, 810, 610}));
    const WindowRect mode1 = property.GetSizedWindowRect(1);
    for (WindowRect bad : {WindowRect{-5, 10, 800, 600}, WindowRect{10, 10, 1930, 600},
                           WindowRect{10, 10, 11, 600}, WindowRect{0, 0, 0, 0}}) {
        property.ValidateWindowRect(bad);
        EXPECT_EQ(bad, mode1);
    }
    // A first run always starts from the centred rectangle.
    property.settings().StartUp = 1;
    WindowRect first{10, 10, 810, 610};
    property.ValidateWindowRect(first);
    EXPECT_EQ(first, mode1);
}

} // namespace
} // namespace pelora::viewer
